#include "profile/FinduserViewController.h"

namespace kv {

FinduserViewController::FinduserViewController() : PlaceholderViewController("找朋友", "找朋友正在建设中") {}

}  // namespace kv
