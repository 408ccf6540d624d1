#include "profile/ProfileViewController.h"

namespace kv {

ProfileViewController::ProfileViewController() : PlaceholderViewController("我的", "个人主页正在建设中") {}

ProfileViewController::ProfileViewController(std::shared_ptr<UserModel> userModel)
    : PlaceholderViewController(userModel && userModel->username && !userModel->username->empty() ? *userModel->username
                                                                                                   : "个人主页",
                                "个人主页正在建设中", idLine("用户", userModel ? userModel->didudozed : Text())),
      userModel_(std::move(userModel)) {}

}  // namespace kv
