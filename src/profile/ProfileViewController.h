#pragma once
// A profile screen (stands in until the profile pages are built): the signed-in user's own
// (plain construction, the profile tab's root) or the given user's.
#include <memory>

#include "app/PlaceholderViewController.h"
#include "models/CoreModels.h"

namespace kv {

class ProfileViewController : public PlaceholderViewController {
 public:
  ProfileViewController();
  explicit ProfileViewController(std::shared_ptr<UserModel> userModel);
  std::string className() const override { return "ProfileViewController"; }

  // The user shown; none for the signed-in user's own profile.
  const std::shared_ptr<UserModel>& userModel() const { return userModel_; }

 private:
  std::shared_ptr<UserModel> userModel_;
};

}  // namespace kv
