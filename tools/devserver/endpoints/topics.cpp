// Topics.
#include <algorithm>

#include "tools/devserver/endpoints.h"

namespace devserver::topics {

// "type" "1" follows the topic "theme", "0" stops following it.
Answer topicAction(Store& store, const Call& call) {
  // An unknown topic id is refused before "type" is read, so a bad id gets the topic message
  // rather than the unsupported-operation one.
  Topic* topic = store.topic(call.text("theme"));
  if (!topic) return refusal("话题不存在");
  const std::string& me = call.signer->id;
  std::string type = call.text("type");
  bool following = std::any_of(topic->followers.begin(), topic->followers.end(),
                               [&](const Mark& m) { return m.user == me; });
  // Following a topic the signer already follows answers success again, without a second mark or a
  // second "topic-follow" event.
  if (type == "1") {
    if (!following) {
      topic->followers.push_back({me, call.now});
      store.addEvent({.kind = "topic-follow", .actor = me, .topic = topic->id, .at = call.now});
    }
    return answer(nullptr, "关注成功");
  }
  if (type == "0") {
    // Every mark of the signer is removed, and the answer is success even when there was none;
    // unlike a follow, no event is added, only store.touch().
    std::erase_if(topic->followers, [&](const Mark& m) { return m.user == me; });
    store.touch();
    return answer(nullptr, "已取消关注");
  }
  return refusal("不支持的操作");
}

namespace {

// The signer's follow of `topic`, or none.
const Mark* followOf(const Topic& topic, const User* signer) {
  // With no signer there is no follow, so a guest's rows always show zero unread.
  if (!signer) return nullptr;
  for (const Mark& m : topic.followers)
    if (m.user == signer->id) return &m;
  return nullptr;
}

// One group of "topic_list": page "page" of `topics`, each with what the signer has not seen of
// it: the pictures others posted into it since the signer began following it.
fnd::Value topicGroup(const Store& store, const Call& call, const std::vector<const Topic*>& topics) {
  const View view = call.view(store);
  // Pages count from 1: page 3 with a page size of 10 starts at index 20. Both ends are clamped to
  // the list size, so a page past the end gives an empty list with has_more false.
  const size_t begin = std::min(topics.size(), (call.page() - 1) * kTopicGroupPageSize);
  const size_t end = std::min(topics.size(), begin + kTopicGroupPageSize);
  fnd::Value list = fnd::Value::array();
  for (size_t i = begin; i < end; ++i) {
    const Topic& topic = *topics[i];
    std::int64_t unread = 0;
    if (const Mark* follow = followOf(topic, call.signer))
      for (const Picture& p : store.pictures())
        unread += p.topic == topic.id && !p.hidden && p.owner != call.signer->id && p.posted > follow->at;
    fnd::Value row = topicBrief(view, topic);
    row["unread"] = unread;
    list.push_back(std::move(row));
  }
  return {{"theme_list", std::move(list)}, {"has_more", end < topics.size()}};
}

}  // namespace

Answer topicList(Store& store, const Call& call) {
  // A missing "type" means 0, all three groups; a "type" that is sent but is not a number becomes
  // -1 and is refused.
  const long type = call.has("type") ? call.number("type").value_or(-1) : 0;
  if (type < 0 || type > 3) return refusal("不支持的类型");
  std::vector<const Topic*> featured, followed, recommended;
  for (const Topic& t : store.topics()) {
    if (t.review != "passed") continue;
    if (t.group == "featured") featured.push_back(&t);
    if (t.group == "recommended") recommended.push_back(&t);
    // Only topics that passed review are listed. The same topic can sit in "followed" and also in
    // "featured" or "recommended".
    if (followOf(t, call.signer)) followed.push_back(&t);
  }
  // The latest follow first.
  std::stable_sort(followed.begin(), followed.end(), [&](const Topic* a, const Topic* b) {
    // followOf cannot be null here, because only followed topics were put in this vector.
    return followOf(*a, call.signer)->at > followOf(*b, call.signer)->at;
  });
  fnd::Value data = fnd::Value::object();
  // Type 1 gives only "featured", 2 only "followed", 3 only "recommend"; type 0 gives all three.
  if (type == 0 || type == 1) data["featured"] = topicGroup(store, call, featured);
  if (type == 0 || type == 2) data["followed"] = topicGroup(store, call, followed);
  if (type == 0 || type == 3) data["recommend"] = topicGroup(store, call, recommended);
  return answer(std::move(data));
}

Answer latestTopics(Store& store, const Call& call) {
  if (call.has("type") && call.text("type") != "1") return refusal("不支持的类型");
  std::vector<const Topic*> topics;
  for (const Topic& t : store.topics())
    if (t.review == "passed") topics.push_back(&t);
  // The sort is stable, so topics created at the same time keep the store's order.
  std::stable_sort(topics.begin(), topics.end(),
                   [](const Topic* a, const Topic* b) { return a->created > b->created; });
  const View view = call.view(store);
  const size_t pictureCount = rowPictureCount(call);
  const PageRange range = plainPage(call, topics.size());
  fnd::Value list = fnd::Value::array();
  for (size_t i = range.begin; i < range.end; ++i) {
    fnd::Value row = topicBrief(view, *topics[i]);
    fnd::Value pictures = fnd::Value::array();
    // The store lists pictures newest first.
    for (const Picture& p : store.pictures()) {
      // Because the store lists pictures newest first, stopping at pictureCount keeps each row's
      // newest pictures.
      if (pictures.size() >= pictureCount) break;
      if (p.topic == topics[i]->id && !p.hidden) pictures.push_back(picture(view, p, {.likers = 0, .comments = 0}));
    }
    row["pictures"] = std::move(pictures);
    list.push_back(std::move(row));
  }
  return answer({{"theme_list", std::move(list)}, {"has_more", range.hasMore}});
}

}  // namespace devserver::topics

namespace devserver::topics {

namespace {

// 24 × 60 × 60 = 86400: how far back from call.now a picture may be posted and still count for
// order "1".
constexpr Time kHeatWindow = 24 * 60 * 60;

// The server's own collections, shown as topic pages with ids below the topics' own: 1 every
// picture, 2 those the editors featured, 3 those posted into a topic. Nobody posts into them.
struct Collection {
  const char* id;
  const char* name;
  const char* text;
  bool (*holds)(const Picture&);
};
const Collection kCollections[] = {
    {"1", "最新", "大家刚刚发布的图片。", [](const Picture&) { return true; }},
    {"2", "编辑精选", "编辑从大家的图片里挑出来的。", [](const Picture& p) { return !p.editorTitle.empty(); }},
    {"3", "话题图片", "发布在各个话题里的图片。", [](const Picture& p) { return !p.topic.empty(); }},
};

// The collection ids are checked first, so a store topic with id "1", "2" or "3" is never reached
// by topicDetail.
const Collection* collection(const std::string& id) {
  for (const Collection& c : kCollections)
    if (id == c.id) return &c;
  return nullptr;
}

}  // namespace

Answer topicDetail(Store& store, const Call& call) {
  const std::string id = call.text("theme");
  const Collection* kind = collection(id);
  const Topic* topic = kind ? nullptr : store.topic(id);
  // A topic that has not passed review is refused with the same message as a missing one.
  if (!kind && (!topic || topic->review != "passed")) return refusal("话题不存在");
  const std::string order = call.has("order_type") ? call.text("order_type") : "0";
  if (order != "0" && order != "1") return refusal("不支持的排序");

  // Newest first, as the store keeps them.
  std::vector<const Picture*> shown;
  for (const Picture& p : store.pictures()) {
    // A collection picks its pictures with its holds function; a topic picks the pictures posted
    // into it.
    if (p.hidden || (kind ? !kind->holds(p) : p.topic != topic->id)) continue;
    if (order == "1" && p.posted < call.now - kHeatWindow) continue;
    shown.push_back(&p);
  }
  PageRange range;
  if (order == "1") {
    // The most liked of the last day first.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const Picture* a, const Picture* b) { return a->likes.size() > b->likes.size(); });
    // The heat order pages by position. The default order pages by timePage, keyed on each
    // picture's posted time.
    range = plainPage(call, shown.size());
  } else {
    range = timePage(call, shown.size(), [&](size_t i) { return shown[i]->posted; });
  }

  const View view = call.view(store);
  fnd::Value pictures = fnd::Value::array();
  for (size_t i = range.begin; i < range.end; ++i) pictures.push_back(picture(view, *shown[i]));
  fnd::Value theme;
  if (topic) {
    theme = topicBrief(view, *topic);
  } else {
    // A collection has no stored topic to describe, so it answers fixed values: official, not
    // joinable, never followed.
    theme = {{"id", kind->id},   {"theme_name", kind->name}, {"desc", kind->text},
             {"official", true}, {"can_join", false},        {"followed", false}};
  }
  return answer({{"pictures", std::move(pictures)}, {"theme", std::move(theme)}, {"has_more", range.hasMore}});
}

}  // namespace devserver::topics
