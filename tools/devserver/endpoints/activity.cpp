// The friends' activity: what the people the signer follows did, as the app's activity list
// shows it.
#include <algorithm>

#include "tools/devserver/endpoints.h"

namespace devserver::activity {
namespace {

// The app's numbers for the kinds of activity. 16 is one the app has no words for (a game
// played), so the list also carries a kind it must show without them.
enum Kind : int {
  kTagGiven = 11,
  kPostInTopic = 12,
  kTopicFollowed = 13,
  kTopicCreated = 14,
  kUserTagsAdded = 15,
  kGamePlayed = 16,
  kGoodsRecorded = 17,
};

// The activity kind of a logged event; 0 for events that are no friend activity (likes,
// comments and follows reach their addressee as messages instead).
int kindOf(const Event& e) {
  if (e.kind == "tag") return kTagGiven;
  // A post in a topic is taking part in it; any other post records the goods it shows.
  if (e.kind == "post") return e.topic.empty() ? kGoodsRecorded : kPostInTopic;
  // Taking part in a topic that has gone since: the row names no topic.
  if (e.kind == "topic-join") return kPostInTopic;
  if (e.kind == "topic-follow") return kTopicFollowed;
  if (e.kind == "topic-create") return kTopicCreated;
  if (e.kind == "user-tags") return kUserTagsAdded;
  if (e.kind == "game") return kGamePlayed;
  return 0;
}

// A topic's pictures, newest first, at most `limit`.
std::vector<const Picture*> topicPictures(const Store& store, const std::string& topicId, size_t limit) {
  std::vector<const Picture*> out;
  for (const Picture& p : store.pictures()) {
    if (out.size() >= limit) break;
    if (p.topic == topicId && !p.hidden) out.push_back(&p);
  }
  return out;
}

fnd::Value record(const View& view, const Event& e, int kind, size_t pictureCount) {
  const Store& store = view.store;
  fnd::Value out = {{"event_type", kind}, {"create_time", view.zone.format(e.at)}};
  if (const User* actor = store.user(e.actor)) out["user"] = userBrief(view, *actor);
  const Topic* topic = store.topic(e.topic);
  if (topic) out["theme"] = topicBrief(view, *topic);

  // A row's pictures: the topic's latest for a topic followed or created, else the picture
  // the event is about.
  std::vector<const Picture*> shown;
  if (topic && (kind == kTopicFollowed || kind == kTopicCreated)) shown = topicPictures(store, topic->id, pictureCount);
  else if (const Picture* p = store.picture(e.picture)) shown.push_back(p);
  fnd::Value pictures = fnd::Value::array();
  for (const Picture* p : shown) pictures.push_back(picture(view, *p, {.likers = 0, .comments = 0}));
  out["pictures"] = std::move(pictures);

  fnd::Value tags = fnd::Value::array();
  for (const std::string& id : e.tags)
    if (const Tag* t = store.tag(id)) tags.push_back(tagCount(*t, kind == kUserTagsAdded ? 1 : 0, store.tagUses(id)));
  out["tags"] = std::move(tags);

  if (const Goods* g = store.goods(e.goods)) {
    const Picture* on = store.picture(e.picture);
    const Pin* pin = nullptr;
    if (on)
      for (const Pin& candidate : on->pins)
        if (candidate.goods == g->id) pin = &candidate;
    out["goods"] = goods(view, *g, on, pin);
  }
  return out;
}

}  // namespace

// The events of the users the signer follows, newest first, paged by time like the feeds;
// "pic_count" (5 when absent, at most a page) caps the pictures of a topic's row. Nobody
// follows anyone while signed out: the list is empty.
Answer friendEvents(Store& store, const Call& call) {
  std::vector<std::pair<const Event*, int>> shown;
  if (call.signer) {
    for (const Event& e : store.events()) {
      const int kind = kindOf(e);
      if (!kind || !store.follows(call.signer->id, e.actor)) continue;
      // Gone with the picture its owner removed.
      if (const Picture* p = store.picture(e.picture); p && p->hidden) continue;
      shown.emplace_back(&e, kind);
    }
  }
  const size_t pictureCount = static_cast<size_t>(
      std::clamp(call.number("pic_count").value_or(5), 0L, long(kPageSize)));
  PageRange range = timePage(call, shown.size(), [&](size_t i) { return shown[i].first->at; });
  View view = call.view(store);
  fnd::Value events = fnd::Value::array();
  for (size_t i = range.begin; i < range.end; ++i)
    events.push_back(record(view, *shown[i].first, shown[i].second, pictureCount));
  return answer({{"event_list", std::move(events)}, {"has_more", range.hasMore}});
}

}  // namespace devserver::activity
