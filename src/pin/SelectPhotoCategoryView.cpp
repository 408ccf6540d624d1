/*
 * A three-button kind picker laid out in a row around the view's centre, reusing ProductTypeView's
 * round button. A press maps the button's tag to dining, shopping or other, reports it through the
 * select block and fades the view out. Hiding here only hides the view and restores its alpha;
 * nothing is ever removed, so the same view can be shown again.
 */
#include "pin/SelectPhotoCategoryView.h"

#include "pin/GoodsKind.h"
#include "pin/ProductTypeView.h"
#include "platform/foundation/weak_bind.h"
#include "platform/ui/core/screen.h"

namespace kv {

namespace {

// The gap between neighbouring buttons, by the screen's height.
double buttonGap() {
  const double height = ui::Screen::main().bounds().height();
  // Heights are compared exactly: only 667 and 736 get their own gap, and every other height gets
  // 10.
  if (height == 667) return 25;
  if (height == 736) return 30;
  return 10;
}

}  // namespace

SelectPhotoCategoryView::SelectPhotoCategoryView(const gfx::Rect& frame) : View(frame) {
  setBackgroundColor(kBackgroundColor);
  // The lambda captures by reference and is used only while the constructor runs.
  auto make = [&](const char* title, const char* image, gfx::Color color, int tag) {
    auto button = ProductTypeView::categoryButtonWithTitle(title, image);
    button->setBackgroundColor(color);
    button->setTag(tag);
    button->addAction(this, ui::ControlEvent::TouchUpInside,
                      fnd::weakBind(anchor_, this, &SelectPhotoCategoryView::categoryButtonPressed));
    addSubview(button);
    return button;
  };
  edibleButton_ = make("吃的", "photo_category_edible", style::kCategoryEdible, kEdibleTag);
  usefulButton_ = make("用的", "photo_category_useful", style::kAccent, kUsefulTag);
  otherButton_ = make("其他", "photo_category_other", style::kCategoryOther, kOtherTag);

  const double side = ProductTypeView::kButtonSide;
  const double gap = buttonGap();
  // The middle button is centred in the view, and the other two are shifted by one button width
  // plus the gap. For a view 375 wide with a gap of 25, the middle one starts at x = 142.5, "用的"
  // at 27.5 and "其他" at 257.5.
  edibleButton_->setCenter({bounds().width() / 2, bounds().height() / 2});
  const gfx::Rect middle = edibleButton_->frame();
  usefulButton_->setFrame(middle.offsetBy(-(side + gap), 0));
  otherButton_->setFrame(middle.offsetBy(side + gap, 0));
}

void SelectPhotoCategoryView::showWithAnimated(bool animated) {
  setHidden(false);
  // Without animation the buttons keep their current alpha.
  if (!animated) return;
  const std::vector<ui::ViewPtr> buttons = {usefulButton_, edibleButton_, otherButton_};
  for (const auto& button : buttons) button->setAlpha(0);
  ui::View::animate(0.3, 0.3, ui::AnimationOption::None, [buttons] {
    for (const auto& button : buttons) button->setAlpha(1);
  });
}

void SelectPhotoCategoryView::hiddenWithAnimated(bool animated) {
  if (!animated) {
    setHidden(true);
    return;
  }
  auto self = shared_from_this();
  ui::View::animate(
      0.2, [self] { self->setAlpha(0); },
      [self](bool) {
        self->setHidden(true);
        // The alpha goes back to 1 after hiding, so the next show, animated or not, starts
        // visible.
        self->setAlpha(1);
      });
}

void SelectPhotoCategoryView::categoryButtonPressed(ui::Control& sender) {
  long kind = 0;
  if (sender.tag() == kEdibleTag) kind = kGoodsKindDining;
  else if (sender.tag() == kUsefulTag) kind = kGoodsKindShopping;
  else if (sender.tag() == kOtherTag) kind = kGoodsKindOther;
  // Only an unknown tag stops here. Without a block a known kind is not reported, but the view
  // still fades out.
  if (kind == 0) return;
  if (auto block = selectBlock_) block(kind);
  hiddenWithAnimated(true);
}

}  // namespace kv
