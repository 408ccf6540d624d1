#pragma once
#include "models/Model.h"

namespace kv {

// The new-message counts per kind, the answer of "user_msg_notify".
struct MessageNewCountModel : ModelBase<MessageNewCountModel> {
  std::int64_t commentCount = 0;   // "comment"
  std::int64_t messageCount = 0;   // "msg_count"
  std::int64_t likeCount = 0;      // "like"
  std::int64_t pinCount = 0;       // "pin"
  std::int64_t tagCount = 0;       // "tag"
  std::int64_t followCount = 0;    // "follow"
  std::int64_t otherCount = 0;     // "other"
  std::int64_t officialCount = 0;  // "official"
  std::int64_t gameCount = 0;      // "game"

  static const ModelClass& classInfo();
};

}  // namespace kv
