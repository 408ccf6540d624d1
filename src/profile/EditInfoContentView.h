#pragma once
// The profile editor's form: a vertically bouncing page with the stretching cover at its top,
// the round avatar over the cover's lower edge, and three rows (name, introduction, personal
// tags) on a white panel. Taps on its parts are reported by number through the item action:
// 0 cover, 1 avatar, 2 name, 3 introduction, 4 tags. The avatar and cover pictures start as the
// signed-in user's and change only when the editor sets new ones. Main thread only.
#include <functional>
#include <memory>

#include "models/CoreModels.h"
#include "platform/foundation/weak_bind.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/control.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/lists/scroll_view.h"
#include "profile/StretchCoverView.h"
#include "tags/TagItemsDisplayView.h"

namespace kv {

class EditInfoContentView : public ui::ScrollView {
 public:
  enum Item : long { kItemCover = 0, kItemAvatar = 1, kItemName = 2, kItemIntro = 3, kItemTags = 4 };

  static constexpr double kCoverButtonHeight = 120;
  static constexpr double kNameRowHeight = 43;
  static constexpr char kNameTitle[] = "昵称";
  static constexpr char kIntroTitle[] = "简介";
  static constexpr char kTagsTitle[] = "个性标签";
  static constexpr char kNoIntroText[] = "暂无简介";

  // initWithFrame: builds the form over `frame` with the signed-in user's cover and avatar;
  // shows no user until setUserModel. (The cover follows the page, so the page is made first.)
  static std::shared_ptr<EditInfoContentView> create(const gfx::Rect& frame);
  explicit EditInfoContentView(const gfx::Rect& frame) : ui::ScrollView(frame) {}
  ~EditInfoContentView() override;
  std::string className() const override { return "EditInfoContentView"; }

  // The profile shown (changes handed back by the field editor included).
  const std::shared_ptr<UserModel>& userModel() const { return userModel_; }
  // Shows `user`'s name, introduction and tags and lays the form out again; the pictures stay.
  void setUserModel(std::shared_ptr<UserModel> user);
  // Sizes the rows to what they show and the page to the rows.
  void layoutContentView();

  using ItemAction = std::function<void(long item)>;
  void setEditInfoItemAction(ItemAction action) { itemAction_ = std::move(action); }

  std::shared_ptr<StretchCoverView> coverView() const;
  const std::shared_ptr<ui::Button>& coverButton() const { return coverButton_; }
  const std::shared_ptr<ui::Button>& avatarButton() const { return avatarButton_; }
  const std::shared_ptr<ui::ImageView>& whiteOverlayView() const { return whiteOverlayView_; }
  const std::shared_ptr<ui::View>& whiteBackgroundView() const { return whiteBackgroundView_; }
  const std::shared_ptr<ui::Control>& nameControl() const { return nameControl_; }
  const std::shared_ptr<ui::Control>& introControl() const { return introControl_; }
  const std::shared_ptr<ui::Control>& tagControl() const { return tagControl_; }
  const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<ui::Label>& introLabel() const { return introLabel_; }
  const std::shared_ptr<TagItemsDisplayView>& tagDisplayView() const { return tagDisplayView_; }

  // Each calls the item action, when set, with its item.
  void editCoverButtonPressed() { report(kItemCover); }
  void editAvatarPressed() { report(kItemAvatar); }
  void nameControlPressed() { report(kItemName); }
  void introControlPressed() { report(kItemIntro); }
  void tagControlPressed() { report(kItemTags); }

 private:
  void commonInit();
  void setupNameControl();
  void setupIntroControl();
  void setupTagControl();
  // A row control reporting `item`, with its title label and arrow.
  std::shared_ptr<ui::Control> makeRow(const gfx::Rect& frame, const char* title, long item,
                                       std::shared_ptr<ui::ImageView>& arrow);
  void report(long item);

  std::shared_ptr<UserModel> userModel_;
  ItemAction itemAction_;
  std::shared_ptr<ui::Button> coverButton_;
  std::shared_ptr<ui::Button> avatarButton_;
  std::shared_ptr<ui::ImageView> whiteOverlayView_;
  std::shared_ptr<ui::View> whiteBackgroundView_;
  std::shared_ptr<ui::Control> nameControl_, introControl_, tagControl_;
  std::shared_ptr<ui::Label> nameLabel_, introLabel_;
  std::shared_ptr<ui::View> nameLine_, tagLine_;
  std::shared_ptr<TagItemsDisplayView> tagDisplayView_;
  std::shared_ptr<ui::ImageView> nameArrowView_, introArrowView_, tagArrowView_;
  fnd::WeakAnchor anchor_;
};

}  // namespace kv
