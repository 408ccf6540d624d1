#include "models/MessageNewCountModel.h"

namespace kv {

// One field a line, as written (the formatter would pack the lists into paragraphs).
// clang-format off
KV_DEFINE_MODEL(MessageNewCountModel,
    KV_FIELD_KEY(commentCount, "comment"),
    KV_FIELD_KEY(messageCount, "msg_count"),
    KV_FIELD_KEY(likeCount, "like"),
    KV_FIELD_KEY(pinCount, "pin"),
    KV_FIELD_KEY(tagCount, "tag"),
    KV_FIELD_KEY(followCount, "follow"),
    KV_FIELD_KEY(otherCount, "other"),
    KV_FIELD_KEY(officialCount, "official"),
    KV_FIELD_KEY(gameCount, "game"))
// clang-format on

}  // namespace kv
