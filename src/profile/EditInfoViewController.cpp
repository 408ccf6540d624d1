#include "profile/EditInfoViewController.h"

namespace kv {

EditInfoViewController::EditInfoViewController() : PlaceholderViewController("修改个人资料", "资料编辑正在建设中") {}

}  // namespace kv
