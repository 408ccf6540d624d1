/*
 * Lays out and runs the kind chooser. The constructor puts the photo backdrop under the view, sets
 * the two kind buttons around its vertical middle and the optional prompt above them, all inside
 * the blur view. startShowWithAnimated hands these parts to showOverlay. A button press maps the
 * button's tag to a goods kind, passes it to the select block, then fades the chooser out and
 * removes it. categoryButtonWithTitle is also used by SelectPhotoCategoryView.
 */
#include "pin/ProductTypeView.h"

#include <tuple>

#include "base/ScreenSize.h"
#include "pin/GoodsKind.h"
#include "pin/PhotoBackdrop.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/font.h"

namespace kv {

namespace {

constexpr double kButtonGap = 15;   // between the two buttons
constexpr double kAboveMiddle = 7;  // from the upper button's bottom to the middle
constexpr double kPromptGap = 20;   // from the prompt's bottom to the upper button
constexpr double kIconTop = 20;
constexpr double kTitleUnderIcon = 5;
constexpr gfx::Color kUsefulColor = gfx::Color::rgb(148, 185, 104);

}  // namespace

std::shared_ptr<ui::Button> ProductTypeView::categoryButtonWithTitle(const std::string& title,
                                                                     const std::string& imageName) {
  auto button = std::make_shared<ui::Button>(gfx::Rect{0, 0, kButtonSide, kButtonSide});
  button->layer().setCornerRadius(kButtonSide / 2);
  button->setClipsToBounds(true);
  // Top-left content alignment lets the insets alone place the icon and the title, measured from
  // the button's top-left corner.
  button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
  button->setContentVerticalAlignment(ui::ContentVerticalAlignment::Top);
  button->titleLabel()->setFont(gfx::Font::systemFont(style::kPromptTextSize));
  button->setTitleColor(gfx::Color::whiteColor(), ui::ControlStates::Normal);
  button->setTitle(title, ui::ControlStates::Normal);
  gfx::ImagePtr image = gfx::Image::named(imageName);
  button->setImage(image, ui::ControlStates::Normal);
  // Without an image the icon counts as 0 by 0, so the title is centred from the top inset alone.
  const gfx::Size icon = image ? image->size() : gfx::Size{0, 0};
  // Fitting to a zero size gives the title's natural width on one line.
  const double titleWidth = button->titleLabel()->sizeThatFits({0, 0}).width;
  // With the content at the left, the title follows the icon: its left inset takes the icon's
  // width back, so both centre on their own.
  button->setImageEdgeInsets({kIconTop, (kButtonSide - icon.width) / 2, 0, 0});
  // Example with a 40-point icon and a 30-point title: the icon's left inset is (90 − 40) / 2 =
  // 25. The title, which would start at x = 40, gets (90 − 30) / 2 − 40 = −10 and lands at 30,
  // which is centred. Its top is 40 + 20 + 5 = 65.
  button->setTitleEdgeInsets(
      {icon.height + kIconTop + kTitleUnderIcon, (kButtonSide - titleWidth) / 2 - icon.width, 0, 0});
  return button;
}

ProductTypeView::ProductTypeView(const gfx::Rect& frame, gfx::ImagePtr image, Text text)
    : View(frame), text_(std::move(text)) {
  setBackgroundColor(kBackgroundColor);
  std::tie(backgroundView_, blurView_) = addPhotoBackdrop(*this, image);

  // Widths come from the blur view, while the height comes from this view's own bounds.
  const double width = blurView_->bounds().width();
  const double height = bounds().height();
  auto pressed = fnd::weakBind(anchor_, this, &ProductTypeView::categoryButtonPressed);
  usefulButton_ = categoryButtonWithTitle("购物", "photo_category_useful");
  // For a view 375 points high, the upper button's top is 187.5 − 90 − 7 = 90.5 and its bottom is
  // 180.5. The lower button starts 15 below that, at 195.5.
  usefulButton_->setFrame(
      {(width - kButtonSide) / 2, height / 2 - kButtonSide - kAboveMiddle, kButtonSide, kButtonSide});
  usefulButton_->setBackgroundColor(kUsefulColor);
  usefulButton_->setTag(kUsefulTag);
  usefulButton_->addAction(this, ui::ControlEvent::TouchUpInside, pressed);
  blurView_->addSubview(usefulButton_);

  edibleButton_ = categoryButtonWithTitle("餐饮", "photo_category_edible");
  edibleButton_->setFrame(
      {(width - kButtonSide) / 2, usefulButton_->frame().maxY() + kButtonGap, kButtonSide, kButtonSide});
  edibleButton_->setBackgroundColor(style::kCategoryEdible);
  edibleButton_->setTag(kEdibleTag);
  edibleButton_->addAction(this, ui::ControlEvent::TouchUpInside, pressed);
  blurView_->addSubview(edibleButton_);

  // With no text, or empty text, textLabel_ stays null and startShowWithAnimated leaves it out.
  if (text_ && !text_->empty()) {
    textLabel_ = makeOverlayPrompt(*text_, gfx::Font::boldSystemFont(20), width);
    gfx::Rect prompt = textLabel_->frame();
    // The prompt keeps its own height and is moved so its bottom sits 20 points above the upper
    // button.
    prompt.origin.y = usefulButton_->frame().minY() - prompt.height() - kPromptGap;
    textLabel_->setFrame(prompt);
    blurView_->addSubview(textLabel_);
  }
  setHidden(true);
}

void ProductTypeView::startShowWithAnimated(bool animated) {
  std::vector<ui::ViewPtr> parts = {usefulButton_, edibleButton_};
  if (textLabel_) parts.push_back(textLabel_);
  showOverlay(*this, parts, animated, 0.7);
}

void ProductTypeView::hiddenWithAnimated(bool animated, bool remove) {
  // Hiding always happens; removing the subviews and then the view happens only with `remove`. The
  // subview list is copied before the removals.
  auto finish = [remove](ui::View& view) {
    view.setHidden(true);
    if (!remove) return;
    const auto subviews = view.subviews();
    for (const auto& subview : subviews) subview->removeFromSuperview();
    view.removeFromSuperview();
  };
  if (!animated) {
    finish(*this);
    return;
  }
  // The view is held until it has gone: its superview may be its last owner.
  auto self = shared_from_this();
  ui::View::animate(
      kFadeDuration, [self] { self->setAlpha(0); }, [self, finish](bool) { finish(*self); });
}

void ProductTypeView::categoryButtonPressed(ui::Control& sender) {
  // 0 marks a tag that matches neither button.
  long kind = 0;
  if (sender.tag() == kEdibleTag) kind = kGoodsKindDining;
  else if (sender.tag() == kUsefulTag) kind = kGoodsKindShopping;
  // With an unknown tag or no block, the press does nothing and the chooser stays up.
  if (kind == 0 || !selectBlock_) return;
  // The block is called through a copy, so it stays alive even if the call replaces or clears
  // selectBlock_.
  auto block = selectBlock_;
  block(kind);
  // The chooser fades out and takes itself out of the view tree; the controller's weak pointer to
  // it then reads null once nothing else holds it.
  hiddenWithAnimated(true, true);
}

}  // namespace kv
