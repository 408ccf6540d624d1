#pragma once
// The body of a profile screen: a collection view over a ProfileViewModel with the stretching
// cover and the profile header at its top, the section header reserving the header's height,
// pull-down refresh (which also reloads the record) and load-more. It handles the header items
// that stay on the page (share, the three views) and hands the others to itemClickAction; it
// follows the record as it changes, a login, a deleted picture and, on the tab root, changed
// fields of the signed-in user and the end of the account's session (nothing of it stays).
// Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/BaseListView.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/observer_token.h"
#include "platform/foundation/weak_bind.h"
#include "platform/ui/controls/button.h"
#include "profile/ProfileHeaderView.h"
#include "profile/ProfileViewModel.h"
#include "profile/StretchCoverView.h"

namespace kv {

// The collection's section header: white, as tall as the profile header above it.
class ProfileCollectionReusableView : public ui::CollectionReusableView {
 public:
  explicit ProfileCollectionReusableView(const gfx::Rect& frame = {});
  std::string className() const override { return "ProfileCollectionReusableView"; }
};

class ProfileContentView : public BaseListView {
 public:
  using ItemClickAction = std::function<void(long item, const ModelPtr& object)>;
  using UserNameAction = std::function<void(const std::string& name)>;

  static constexpr char kEmptyText[] = "暂无数据";
  static constexpr double kTabBarHeight = 49;
  static constexpr double kHeaderBuildHeight = 385;
  static constexpr char kPinsEvent[] = "enterPersonalGoods";

  static std::vector<ListCellClass> registerClasses();

  // The page of `userModel` (none: the header is empty until a record arrives). The tab root
  // (`isTabRoot`) leaves room for the tab bar and has the find-users and settings buttons on its
  // cover. Nothing is asked for until loadFirstPages.
  ProfileContentView(const gfx::Rect& frame, std::shared_ptr<UserModel> userModel, bool isTabRoot);
  // Adds pull-down and load-more and asks for the first page of pictures and the record. Call it
  // once the page is owned and its actions are set: answers the cache gives come at once.
  void loadFirstPages();
  ~ProfileContentView() override;
  std::string className() const override { return "ProfileContentView"; }

  // The user the page was made for; it never changes.
  const std::shared_ptr<UserModel>& userModel() const { return userModel_; }
  bool isTabRoot() const { return isTabRoot_; }
  std::shared_ptr<ProfileViewModel> profileViewModel() const {
    return std::static_pointer_cast<ProfileViewModel>(viewModel());
  }
  const std::shared_ptr<ProfileHeaderView>& headerView() const { return headerView_; }
  std::shared_ptr<StretchCoverView> coverView() const;
  // The tab root's cover buttons; null elsewhere.
  const std::shared_ptr<ui::Button>& finduserButton() const { return finduserButton_; }
  const std::shared_ptr<ui::Button>& settingButton() const { return settingButton_; }

  // The items that leave the page (2 to 6, 10 to 12).
  const ItemClickAction& itemClickAction() const { return itemClickAction_; }
  void setItemClickAction(ItemClickAction action) { itemClickAction_ = std::move(action); }
  // A pushed profile's screen hears the name of each record that arrives, for its title.
  void setUserNameAction(UserNameAction action) { userNameAction_ = std::move(action); }

  // Share (1) and the three views (7 to 9) are handled here; any other item goes to
  // itemClickAction.
  void handleHeaderItemAction(long item, const ModelPtr& object);
  // The changed fields of the signed-in user, under the record's JSON keys, merged into the
  // shown record, which becomes the signed-in user's too. Nothing for a value that is no object.
  void updateUserData(const fnd::Value& fields);
  // A new login: the record again, both lists emptied, the shown list from its first page.
  void loginSuccessNotification();
  // A picture that went away leaves the picture list (and the collection, when it shows it).
  void deletePictureNotification(const fnd::Notification& notification);
  void finduserButtonPressed();
  void settingButtonPressed();
  // Asks for the record and the shown list from its first page.
  void requestData();

 private:
  void setupHeaderView();
  // A record replaced an older one in the view model.
  void userModelDidChange(const std::shared_ptr<UserModel>& record, const std::shared_ptr<UserModel>& old);
  void headerHeightDidChange(double height);
  // The collection leaves `height` for the header, and the spinner and the list's texts sit in
  // the middle of what is left.
  void placeHeaderSpace(double height);
  // The record of the user the page names could not be had (ProfileViewModel::userFailure).
  void userFailed();
  // Whether record changes count as the signed-in user's own.
  bool isOwnProfile() const;
  // Loads `background` into the cover; when nothing loads and the cover has no picture yet, the
  // default cover shows.
  void loadCover(const Text& background);
  void reportItem(long item, const ModelPtr& object);

  std::shared_ptr<UserModel> userModel_;
  bool isTabRoot_ = false;
  std::shared_ptr<ProfileHeaderView> headerView_;
  std::shared_ptr<ui::Button> finduserButton_;
  std::shared_ptr<ui::Button> settingButton_;
  ItemClickAction itemClickAction_;
  UserNameAction userNameAction_;
  fnd::ObserverToken userModelToken_;
  fnd::ObserverToken headerHeightToken_;
  fnd::ObserverToken deleteToken_;
  fnd::ObserverToken loginToken_;
  fnd::WeakAnchor anchor_;
};

}  // namespace kv
