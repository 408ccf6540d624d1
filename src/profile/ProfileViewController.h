#pragma once
// A profile screen. Made plainly it is the profile tab's root, the signed-in user's own page: no
// navigation bar, a light status bar, the find-users and settings buttons on the cover; it alone
// follows changes of the signed-in user's record and the tab's double tap. Made for a user it is
// pushed over another screen, under a navigation bar titled with the user's name and with the
// back item. The page itself is a ProfileContentView; the screen opens what the header's items
// ask for. Main thread only.
#include <memory>
#include <string>

#include "base/BaseViewController.h"
#include "models/CoreModels.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/observer_token.h"
#include "profile/ProfileContentView.h"

namespace kv {

class ProfileViewController : public BaseViewController {
 public:
  static constexpr char kPageName[] = "个人主页View";

  // The tab root: the signed-in user, taken when the view loads.
  ProfileViewController();
  // The profile of `userModel`.
  explicit ProfileViewController(std::shared_ptr<UserModel> userModel);
  std::string className() const override { return "ProfileViewController"; }

  // The user shown; the tab root's is the signed-in user once the view loaded.
  const std::shared_ptr<UserModel>& userModel() const { return userModel_; }
  void setUserModel(std::shared_ptr<UserModel> userModel) { userModel_ = std::move(userModel); }
  // The page, once the view loaded.
  const std::shared_ptr<ProfileContentView>& contentView() const { return contentView_; }
  // Whether the screen is its navigation stack's root, as it was when the view loaded.
  bool isTabRoot() const { return isTabRoot_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Pushes the screen a header item asks for: 2 the editor, 3 the points ranking, 4 and 5 the
  // user's follows or fans, 10 the related content of a tag, 11 find users, 12 settings. Any
  // other item does nothing.
  void hanleItemClickAction(long item, const ModelPtr& object);
  // The signed-in user's changed fields (tab root only).
  void updateUserModelNotification(const fnd::Notification& notification);
  // A double tap of the profile tab scrolls the page to its top.
  void tabBarItemDoubleTapNotification();

 private:
  void pushScreen(const ui::ViewControllerPtr& screen);

  std::shared_ptr<UserModel> userModel_;
  std::shared_ptr<ProfileContentView> contentView_;
  bool isTabRoot_ = false;
  fnd::ObserverToken updateUserToken_;
  fnd::ObserverToken doubleTapToken_;
};

}  // namespace kv
