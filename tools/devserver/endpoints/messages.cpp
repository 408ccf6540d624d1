// The signed-in user's messages.
#include "tools/devserver/endpoints.h"

namespace devserver::messages {
namespace {

// The count a message of this event kind adds to, or none for events that are no message.
const char* countKey(const std::string& kind) {
  static const std::map<std::string, const char*> keys = {
      {"like", "like"},          {"comment", "comment"},      {"tag", "tag"},
      {"follow", "follow"},      {"guess", "pin"},            {"verdict", "pin"},
      {"game", "game"},          {"official", "official"},    {"share", "other"},
      {"featured", "other"},     {"topic-share", "other"},    {"topic-passed", "other"},
      {"topic-refused", "other"}, {"topic-waiting", "other"}};
  auto it = keys.find(kind);
  return it == keys.end() ? nullptr : it->second;
}

}  // namespace

// How many messages of each kind arrived since the user last read their messages.
Answer newCounts(Store& store, const Call& call) {
  fnd::Value counts = {{"comment", 0}, {"msg_count", 0}, {"like", 0}, {"pin", 0}, {"tag", 0},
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
