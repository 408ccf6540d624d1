#pragma once
// The guesser's search overlay: a blurred, darkened copy of the photo, an intro ("我想了想", the
// owner's name and "照片中分享的好物是") over a keyword field, and, once the field is used, the
// goods search's result list under the field moved to the top. It follows the keyboard between
// the intro and the search layouts and reports the back and cancel buttons and the picked row
// to its screen. The rows and their requests are the goods search's. Made with create(); main
// thread only.
#include <functional>
#include <memory>
#include <string>

#include "base/BaseListView.h"
#include "base/Style.h"
#include "models/Model.h"
#include "pin/GoodsSearchViewModel.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/observer_token.h"
#include "platform/graphics/image.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/text_field.h"
#include "services/blur_view/blur_view.h"

namespace kv {

// The guess search's keyword field: its placeholder sits in the middle of the field, or at the
// top when taller than the field.
class PinSearchTextField : public ui::TextField {
 public:
  static constexpr gfx::Color kTextColor = style::kBorder;

  using ui::TextField::TextField;
  std::string className() const override { return "PinSearchTextField"; }
  // How far down the placeholder is drawn in `rect`: half the room left, rounded up; 0 when
  // there is none.
  double placeholderOffset(const gfx::Rect& rect) const;
  void drawPlaceholderInRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
};

class PicturePinSearchView : public BaseListView, public ui::TextFieldDelegate {
 public:
  using ButtonAction = std::function<void()>;

  static constexpr double kTopBarBottom = style::kTopBarsHeight;
  static constexpr double kFieldHeight = 34;
  static constexpr double kFieldX = 32.5;
  static constexpr double kCancelWidth = 60;
  // The intro's return when no keyboard slides, and the intro texts' fade back.
  static constexpr double kIntroDuration = 0.3;
  static constexpr double kIntroFadeDelay = 0.1;
  static constexpr gfx::Color kFieldBorderColor = style::kDarkFieldBorder.withAlpha(0.5);

  static std::vector<ListCellClass> registerClasses();

  // The overlay over the main screen's bounds, `backgroundImage` blurred behind it; no request.
  static std::shared_ptr<PicturePinSearchView> create(gfx::ImagePtr backgroundImage, Text ownerName);
  ~PicturePinSearchView() override;
  std::string className() const override { return "PicturePinSearchView"; }

  const Text& keywords() const { return keywords_; }
  long goodsType() const { return goodsType_; }
  void setGoodsType(long goodsType) { goodsType_ = goodsType; }
  const Text& ownerName() const { return ownerName_; }
  bool cancelButtnClicked() const { return cancelButtnClicked_; }
  std::shared_ptr<GoodsSearchViewModel> goodsViewModel() const;

  const ButtonAction& backButtonActionEvent() const { return backAction_; }
  void setBackButtonActionEvent(ButtonAction action) { backAction_ = std::move(action); }
  const ButtonAction& cancelButtonActionEvent() const { return cancelAction_; }
  void setCancelButtonActionEvent(ButtonAction action) { cancelAction_ = std::move(action); }

  const std::shared_ptr<ui::ImageView>& backgroundView() const { return backgroundView_; }
  const std::shared_ptr<svc::BlurView>& blurView() const { return blurView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Button>& backButton() const { return backButton_; }
  const std::shared_ptr<ui::Label>& textLabel() const { return textLabel_; }
  const std::shared_ptr<ui::Label>& detailTextLabel() const { return detailTextLabel_; }
  const std::shared_ptr<PinSearchTextField>& textField() const { return textField_; }
  const std::shared_ptr<ui::Button>& cancelButton() const { return cancelButton_; }

  // Shows the overlay and focuses the field (the search layout follows the keyboard).
  void showSearchTableView();
  // Ends a search: hides the list and returns to the intro, over the keyboard's slide when the
  // field has the focus, else in 0.3 s.
  void cancelSearchWithCancelButton();
  // Searches `keywords` for goodsType().
  void requestWithKeywords(const std::string& keywords);
  // Nothing when the same keyword and kind already show rows; the spinner first when another
  // search starts over an empty list.
  void requestWithKeywords(const std::string& keywords, long goodsType);

  void pinSearchBackButtonPressed(ui::Control& sender);
  void pinSearchCancelButtonPressed(ui::Control& sender);

  // Return with text searches it and drops the keyboard; with none it does nothing.
  bool textFieldShouldReturn(ui::TextField& field) override;

  void keyboardWillShow(const fnd::Notification& notification);
  void keyboardWillHide(const fnd::Notification& notification);
  // The intro layout again: the field and the cancel button over `duration`, the intro texts
  // shown at once and faded in 0.1 s later.
  void hideKeyboardWithDuration(double duration);

 private:
  PicturePinSearchView() = default;
  void build(gfx::ImagePtr backgroundImage, Text ownerName);
  std::vector<ui::ViewPtr> introViews() const;
  gfx::Rect introFieldFrame() const;

  Text keywords_;
  long goodsType_ = 0;
  Text ownerName_;
  ButtonAction backAction_;
  ButtonAction cancelAction_;
  bool cancelButtnClicked_ = false;
  std::shared_ptr<ui::ImageView> backgroundView_;
  std::shared_ptr<svc::BlurView> blurView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Button> backButton_;
  std::shared_ptr<ui::Label> textLabel_;
  std::shared_ptr<ui::Label> detailTextLabel_;
  std::shared_ptr<PinSearchTextField> textField_;
  std::shared_ptr<ui::Button> cancelButton_;
  fnd::ObserverToken draggingObservation_;
};

}  // namespace kv
