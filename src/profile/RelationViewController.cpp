#include "profile/RelationViewController.h"

namespace kv {

RelationViewController::RelationViewController(Text didudozEd, long relationType)
    : PlaceholderViewController(relationType == kFans ? "粉丝" : "关注",
                                relationType == kFans ? "粉丝列表正在建设中" : "关注列表正在建设中",
                                idLine("用户", didudozEd)),
      didudozEd_(std::move(didudozEd)),
      relationType_(relationType) {}

}  // namespace kv
