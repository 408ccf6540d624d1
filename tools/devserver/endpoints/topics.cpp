// Topics.
#include <algorithm>

#include "tools/devserver/endpoints.h"

namespace devserver::topics {

// "type" "1" follows the topic "theme", "0" stops following it.
Answer topicAction(Store& store, const Call& call) {
  Topic* topic = store.topic(call.text("theme"));
  if (!topic) return refusal("话题不存在");
  const std::string& me = call.signer->id;
  std::string type = call.text("type");
  bool following = std::any_of(topic->followers.begin(), topic->followers.end(),
                               [&](const Mark& m) { return m.user == me; });
  if (type == "1") {
    if (!following) {
      topic->followers.push_back({me, call.now});
      store.addEvent({.kind = "topic-follow", .actor = me, .topic = topic->id, .at = call.now});
    }
    return answer(nullptr, "关注成功");
  }
  if (type == "0") {
    std::erase_if(topic->followers, [&](const Mark& m) { return m.user == me; });
    store.touch();
    return answer(nullptr, "已取消关注");
  }
  return refusal("不支持的操作");
}

namespace {

// The signer's follow of `topic`, or none.
const Mark* followOf(const Topic& topic, const User* signer) {
  if (!signer) return nullptr;
  for (const Mark& m : topic.followers)
    if (m.user == signer->id) return &m;
  return nullptr;
}

// One group of "topic_list": page "page" of `topics`, each with what the signer has not seen of
// it: the pictures others posted into it since the signer began following it.
fnd::Value topicGroup(const Store& store, const Call& call, const std::vector<const Topic*>& topics) {
  const View view = call.view(store);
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
  const long type = call.has("type") ? call.number("type").value_or(-1) : 0;
  if (type < 0 || type > 3) return refusal("不支持的类型");
  std::vector<const Topic*> featured, followed, recommended;
  for (const Topic& t : store.topics()) {
    if (t.review != "passed") continue;
    if (t.group == "featured") featured.push_back(&t);
    if (t.group == "recommended") recommended.push_back(&t);
    if (followOf(t, call.signer)) followed.push_back(&t);
  }
  // The latest follow first.
  std::stable_sort(followed.begin(), followed.end(), [&](const Topic* a, const Topic* b) {
    return followOf(*a, call.signer)->at > followOf(*b, call.signer)->at;
  });
  fnd::Value data = fnd::Value::object();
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
  std::stable_sort(topics.begin(), topics.end(), [](const Topic* a, const Topic* b) { return a->created > b->created; });
  const View view = call.view(store);
  const size_t pictureCount = rowPictureCount(call);
  const PageRange range = plainPage(call, topics.size());
  fnd::Value list = fnd::Value::array();
  for (size_t i = range.begin; i < range.end; ++i) {
    fnd::Value row = topicBrief(view, *topics[i]);
    fnd::Value pictures = fnd::Value::array();
    // The store lists pictures newest first.
    for (const Picture& p : store.pictures()) {
      if (pictures.size() >= pictureCount) break;
      if (p.topic == topics[i]->id && !p.hidden) pictures.push_back(picture(view, p, {.likers = 0, .comments = 0}));
    }
    row["pictures"] = std::move(pictures);
    list.push_back(std::move(row));
  }
  return answer({{"theme_list", std::move(list)}, {"has_more", range.hasMore}});
}

}  // namespace devserver::topics
