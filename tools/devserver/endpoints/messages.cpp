// The signed-in user's messages: how many are new, the list itself, and the owner's verdict on a
// guess, which the guess's messages show from then on.
#include <algorithm>
#include <map>
#include <optional>

#include "tools/devserver/endpoints.h"

namespace devserver::messages {
namespace {

// The count a message of this event kind adds to, or none for events that are no message.
const char* countKey(const std::string& kind) {
  static const std::map<std::string, const char*> keys = {
      {"like", "like"},           {"comment", "comment"},    {"tag", "tag"},           {"follow", "follow"},
      {"guess", "pin"},           {"verdict", "pin"},        {"game", "game"},         {"official", "official"},
      {"share", "other"},         {"featured", "other"},     {"topic-share", "other"}, {"topic-passed", "other"},
      {"topic-refused", "other"}, {"topic-waiting", "other"}};
  auto it = keys.find(kind);
  return it == keys.end() ? nullptr : it->second;
}

// The app's numbers for the kinds of message; 0 is a like. Kinds 10 and 12 to 16 have no event
// of the store behind them.
enum Kind : int {
  kLike = 0,
  kShare = 1,
  kComment = 2,
  kFollow = 3,
  kNotice = 4,
  kFeatured = 5,
  kTopicShared = 6,
  kTopicPassed = 7,
  kTopicRefused = 8,
  kTopicWaiting = 9,
  kTagGiven = 11,
  kGuess = 17,
  kGame = 18,
};

// The message kind of a logged event; none for events that are no message.
std::optional<int> messageKind(const std::string& kind) {
  static const std::map<std::string, int> kinds = {{"like", kLike},
                                                   {"share", kShare},
                                                   {"comment", kComment},
                                                   {"follow", kFollow},
                                                   {"official", kNotice},
                                                   {"featured", kFeatured},
                                                   {"topic-share", kTopicShared},
                                                   {"topic-passed", kTopicPassed},
                                                   {"topic-refused", kTopicRefused},
                                                   {"topic-waiting", kTopicWaiting},
                                                   {"tag", kTagGiven},
                                                   {"guess", kGuess},
                                                   {"verdict", kGuess},
                                                   {"game", kGame}};
  auto it = kinds.find(kind);
  if (it == kinds.end()) return std::nullopt;
  return it->second;
}

const Guess* guessOf(const Picture* p, const std::string& id) {
  if (!p) return nullptr;
  for (const Guess& g : p->guesses)
    if (g.id == id) return &g;
  return nullptr;
}

// The state of a guess as the message's reader sees it: on their own photo 1 waiting, 2 right,
// 3 wrong; of their own guess 4 right, 5 wrong.
int pinType(const Event& e, const Guess& g) {
  if (e.kind == "verdict") return g.verdict == "right" ? 4 : 5;
  return g.verdict == "waiting" ? 1 : g.verdict == "right" ? 2 : 3;
}

fnd::Value message(const View& view, const Event& e, int kind) {
  const Store& store = view.store;
  fnd::Value out = {{"event_type", kind},
                    {"create_time", view.zone.format(e.at)},
                    {"read_status", view.viewer && e.at <= view.viewer->messagesReadAt}};
  if (const User* actor = store.user(e.actor)) out["user"] = userBrief(view, *actor);
  if (const User* target = store.user(e.target)) out["to_user"] = userBrief(view, *target);
  const Picture* p = store.picture(e.picture);
  if (p) out["pic"] = picture(view, *p, {.likers = 0, .comments = 0});
  if (const Topic* t = store.topic(e.topic)) {
    out["theme"] = topicBrief(view, *t);
    out["title"] = t->name;
    // The content line names the topic (a review puts the name on it, as "#<name>").
    if (kind >= kTopicShared && kind <= kTopicWaiting) out["content"] = kind == kTopicShared ? "#" + t->name : t->name;
  }
  if (!e.text.empty()) out["content"] = e.text;

  // A comment carries the tags its writer gave the picture; a tagging, the tags given.
  fnd::Value tags = fnd::Value::array();
  std::vector<std::string> tagIds = e.tags;
  if (kind == kComment && p)
    for (const TagMark& mark : p->tags)
      if (mark.user == e.actor) tagIds.push_back(mark.tag);
  for (const std::string& id : tagIds)
    if (const Tag* t = store.tag(id)) tags.push_back(tagCount(*t, 0, store.tagUses(id)));
  out["tags"] = std::move(tags);

  if (const Guess* g = guessOf(p, e.guess)) {
    const Goods* goods = store.goods(g->goods);
    out["pin"] = {{"id", g->id}, {"type", pinType(e, *g)}, {"title", goods ? goods->title : ""}};
  }
  return out;
}

}  // namespace

// The signer's messages, newest first, twenty a page and paged by time like the feeds: what
// others did to them or their pictures and topics, and what the editors told them.
Answer eventList(Store& store, const Call& call) {
  std::vector<std::pair<const Event*, int>> shown;
  for (const Event& e : store.events()) {
    if (e.target != call.signer->id || e.actor == e.target) continue;
    auto kind = messageKind(e.kind);
    if (!kind) continue;
    if (const Picture* p = store.picture(e.picture); p && p->hidden) continue;
    shown.emplace_back(&e, *kind);
  }
  PageRange range = timePage(call, shown.size(), [&](size_t i) { return shown[i].first->at; });
  View view = call.view(store);
  fnd::Value list = fnd::Value::array();
  for (size_t i = range.begin; i < range.end; ++i) list.push_back(message(view, *shown[i].first, shown[i].second));
  return answer({{"data", std::move(list)}, {"has_more", range.hasMore}});
}

// The owner's verdict on a guess at one of their photos: "type" 1 right, 0 wrong. The guesser
// hears of it in their messages; the photo is open for guesses again after a wrong one.
Answer checkPin(Store& store, const Call& call) {
  const std::string id = call.text("pin_id");
  const std::string type = call.text("type");
  if (type != "1" && type != "0") return refusal("不支持的操作");
  std::string pictureId;
  for (const Picture& p : store.pictures())
    if (!id.empty() && guessOf(&p, id)) pictureId = p.id;
  Picture* p = store.picture(pictureId);
  if (!p || p->owner != call.signer->id || p->hidden) return refusal("猜测不存在");
  Guess& g = *std::find_if(p->guesses.begin(), p->guesses.end(), [&](const Guess& g) { return g.id == id; });
  if (g.verdict != "waiting") return refusal("已经回复过了");
  g.verdict = type == "1" ? "right" : "wrong";
  g.decided = call.now;
  store.addEvent({.kind = "verdict",
                  .actor = p->owner,
                  .target = g.user,
                  .picture = p->id,
                  .goods = g.goods,
                  .guess = g.id,
                  .at = call.now});
  const bool waiting = std::any_of(p->guesses.begin(), p->guesses.end(),
                                   [](const Guess& other) { return other.verdict == "waiting"; });
  if (!waiting) p->guessing = g.verdict == "right" ? "closed" : "open";
  store.touch();
  return answer(nullptr, "回复成功");
}

// How many messages of each kind arrived since the user last read their messages.
Answer newCounts(Store& store, const Call& call) {
  fnd::Value counts = {{"comment", 0}, {"msg_count", 0}, {"like", 0},     {"pin", 0}, {"tag", 0},
                       {"follow", 0},  {"other", 0},     {"official", 0}, {"game", 0}};
  if (call.signer) {
    for (const Event& e : store.events()) {
      if (e.at <= call.signer->messagesReadAt) break;  // newest first
      const char* key = countKey(e.kind);
      if (!key || e.target != call.signer->id || e.actor == e.target) continue;
      counts[key] = counts[key].get<int>() + 1;
      counts["msg_count"] = counts["msg_count"].get<int>() + 1;
    }
  }
  return answer(std::move(counts));
}

}  // namespace devserver::messages
