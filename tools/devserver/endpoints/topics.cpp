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

}  // namespace devserver::topics
