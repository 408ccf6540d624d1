#pragma once
// The upper part of a profile page, laid over the stretching cover: the avatar, name, points,
// description (two lines and "[展开]" when long), personal tags, the four counts, the switch
// between list, grid and pinned goods, and the share button with either the edit button (one's
// own profile) or the follow button (another user's). Its top 120 points are open so the cover
// shows through. It sizes itself to its content and publishes the height as headerHeight.
//
// Every action is reported as a header item (ProfileHeaderItem) through headerItemAction; the
// header itself only opens the avatar's viewer and follows or unfollows. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "models/CoreModels.h"
#include "platform/foundation/observable_property.h"
#include "platform/foundation/weak_bind.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/gestures/gesture_recognizer.h"
#include "services/segmented_control/segmented_control.h"
#include "tags/TagItemsDisplayView.h"

namespace kv {

// What a header item reports (with the object named).
enum ProfileHeaderItem : long {
  kProfileHeaderItemShare = 1,       // the header's user
  kProfileHeaderItemEdit = 2,        // none
  kProfileHeaderItemScore = 3,       // none
  kProfileHeaderItemFollowing = 4,   // the header's user
  kProfileHeaderItemFans = 5,        // the header's user
  kProfileHeaderItemLikes = 6,       // the header's user
  kProfileHeaderItemList = 7,        // none
  kProfileHeaderItemGrid = 8,        // none
  kProfileHeaderItemPins = 9,        // none
  kProfileHeaderItemTag = 10,        // the tapped TagModel
  kProfileHeaderItemFindUsers = 11,  // none (the tab root's cover button)
  kProfileHeaderItemSettings = 12,   // none (the tab root's cover button)
};

class ProfileHeaderView : public ui::View {
 public:
  using HeaderItemAction = std::function<void(long item, const ModelPtr& object)>;

  static constexpr double kCoverOpening = 120;
  static constexpr double kMenuHeight = 40;
  static constexpr double kSwitchHeight = 44;
  // The description collapses to two lines when its text needs more than this.
  static constexpr double kCollapsedDescriptionHeight = 42;
  static constexpr char kNoDescriptionText[] = "暂无简介";
  static constexpr char kExpandText[] = "[展开]";
  static constexpr char kScoreFormat[] = "积分：";
  static constexpr double kFollowGrowDuration = 0.15;
  static constexpr double kFollowSettleDuration = 0.3;
  // Accessibility identifiers of the buttons scripts and people's tools find.
  static constexpr char kEditIdentifier[] = "profile.edit";
  static constexpr char kFollowIdentifier[] = "profile.follow";
  static constexpr char kShareIdentifier[] = "profile.share";
  static constexpr char kAvatarIdentifier[] = "profile.avatar";

  explicit ProfileHeaderView(const gfx::Rect& frame);
  std::string className() const override { return "ProfileHeaderView"; }

  const std::shared_ptr<UserModel>& userModel() const { return userModel_; }
  // Refills every part from `userModel` (none shows an empty header) and lays out again.
  void setUserModel(std::shared_ptr<UserModel> userModel);

  // The height of the last layout; 0 before it.
  double headerHeight() const { return headerHeight_.get(); }
  fnd::ObservableProperty<double>& headerHeightProperty() { return headerHeight_; }

  const HeaderItemAction& headerItemAction() const { return headerItemAction_; }
  void setHeaderItemAction(HeaderItemAction action) { headerItemAction_ = std::move(action); }

  // Places the name, points, description, tags, counts and switch; the header's height follows
  // its content and is published.
  void layoutSubviews() override;

  // --- Actions ---

  // Presents the avatar in the full-screen viewer.
  void avatarButtonPressed();
  // A tap on the collapsed description's lower right corner, where "[展开]" is, expands it.
  void spreadDescTextTap(ui::GestureRecognizer& recognizer);
  // Another user's profile: signed out, the login card; followed, the unfollow confirmation;
  // else a follow after the button's pulse.
  void followButtonPressed();
  // Sends the follow (or unfollow): the button shows it at once and goes back when it is
  // refused or fails.
  void handleFollowActionWithIsUnfollow(bool isUnfollow);

  // --- Parts ---

  const std::shared_ptr<ui::ImageView>& whiteOverlayView() const { return whiteOverlayView_; }
  const std::shared_ptr<ui::Button>& editButton() const { return editButton_; }
  const std::shared_ptr<ui::Button>& followButton() const { return followButton_; }
  const std::shared_ptr<ui::Button>& shareButton() const { return shareButton_; }
  const std::shared_ptr<ui::Button>& scoreButton() const { return scoreButton_; }
  const std::shared_ptr<ui::Button>& avatarButton() const { return avatarButton_; }
  const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<ui::Label>& descLabel() const { return descLabel_; }
  const std::shared_ptr<TagItemsDisplayView>& tagDisplayView() const { return tagDisplayView_; }
  const std::shared_ptr<ui::ImageView>& followFansMenuView() const { return followFansMenuView_; }
  const std::shared_ptr<ui::Button>& postMenuButton() const { return postMenuButton_; }
  const std::shared_ptr<ui::Button>& followMenuButton() const { return followMenuButton_; }
  const std::shared_ptr<ui::Button>& fansMenuButton() const { return fansMenuButton_; }
  const std::shared_ptr<ui::Button>& likeMenuButton() const { return likeMenuButton_; }
  const std::shared_ptr<svc::SegmentedControl>& segmentedControl() const { return segmentedControl_; }
  const std::shared_ptr<ui::GestureRecognizer>& descTapRecognizer() const { return descTapRecognizer_; }
  bool isSpreadDescText() const { return isSpreadDescText_; }

 private:
  void report(long item, const ModelPtr& object = nullptr);
  void fillDescription();

  std::shared_ptr<UserModel> userModel_;
  fnd::ObservableProperty<double> headerHeight_;
  HeaderItemAction headerItemAction_;
  bool isSpreadDescText_ = false;

  std::shared_ptr<ui::ImageView> whiteOverlayView_;
  std::shared_ptr<ui::Button> editButton_;
  std::shared_ptr<ui::Button> followButton_;
  std::shared_ptr<ui::Button> shareButton_;
  std::shared_ptr<ui::Button> scoreButton_;
  std::shared_ptr<ui::Button> avatarButton_;
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::Label> descLabel_;
  std::shared_ptr<ui::GestureRecognizer> descTapRecognizer_;
  std::shared_ptr<TagItemsDisplayView> tagDisplayView_;
  std::shared_ptr<ui::ImageView> followFansMenuView_;
  std::shared_ptr<ui::Button> postMenuButton_;
  std::shared_ptr<ui::Button> followMenuButton_;
  std::shared_ptr<ui::Button> fansMenuButton_;
  std::shared_ptr<ui::Button> likeMenuButton_;
  std::shared_ptr<svc::SegmentedControl> segmentedControl_;
  // Lets actions that outlive the header (animations) tell that it is gone.
  fnd::WeakAnchor anchor_;
};

}  // namespace kv
