/*
 * Builds a hidden chooser over the blurred photo: a bar with a centred title and a back button, a
 * hairline, an optional prompt, and a column of three category buttons, all inside the blur view.
 * The back and category buttons share one weakly bound handler that tells them apart by tag, calls
 * the select block and then hides the view. startShowWithAnimated passes the buttons and prompt to
 * showOverlay. hiddenWithAnimated fades or hides the view and, on request, detaches it and its
 * subviews.
 */
#include "pin/PhotoCategoryView.h"

#include <tuple>
#include <vector>

#include "base/ScreenSize.h"
#include "pin/GoodsKind.h"
#include "pin/PhotoBackdrop.h"
#include "pin/ProductTypeView.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/font.h"

namespace kv {

namespace {

constexpr double kStatusBarGap = 20;
constexpr double kBackX = 16;
// Applied as negative insets, so the back button's touch area reaches 20 points past each of its
// edges.
constexpr double kBackTouchGrowth = 20;
constexpr double kButtonsUnderPrompt = 20;
constexpr double kRaiseDelay = 0.2;  // the parts rise this long after a plain show
constexpr double kHideFade = 0.2;

}  // namespace

PhotoCategoryView::PhotoCategoryView(const gfx::Rect& frame, gfx::ImagePtr image, Text text, bool showNavbar)
    : View(frame), text_(std::move(text)), showNavbar_(showNavbar) {
  setBackgroundColor(kBackgroundColor);
  std::tie(backgroundView_, blurView_) = addPhotoBackdrop(*this, image);

  const double width = blurView_->bounds().width();
  const double height = blurView_->bounds().height();
  // With showNavbar the bar starts 20 points down, so the hairline's bottom is 20 + 44 + 0.5 =
  // 64.5, and 44.5 without it.
  const double top = showNavbar_ ? kStatusBarGap : 0;
  const bool small = isSmallScreen();
  const double gap = small ? 15 : 30;
  // Bound through anchor_, so a tap that arrives after the view is gone does not call into it.
  auto pressed = fnd::weakBind(anchor_, this, &PhotoCategoryView::categoryButtonPressed);

  titleLabel_ = std::make_shared<ui::Label>();
  titleLabel_->setText("分享的好物是");
  titleLabel_->setFont(gfx::Font::systemFont(style::kTitleTextSize));
  titleLabel_->setTextColor(gfx::Color::whiteColor());
  titleLabel_->sizeToFit();
  const gfx::Size title = titleLabel_->frame().size;
  titleLabel_->setFrame({(width - title.width) / 2, top + (kBarHeight - title.height) / 2, title.width, title.height});
  blurView_->addSubview(titleLabel_);

  backButton_ = std::make_shared<ui::Button>();
  backButton_->setImage(gfx::Image::named("nav_left_back"), ui::ControlStates::Normal);
  backButton_->sizeToFit();
  const gfx::Size back = backButton_->frame().size;
  backButton_->setFrame({kBackX, top + (kBarHeight - back.height) / 2, back.width, back.height});
  backButton_->setTag(kBackTag);
  backButton_->setHitTestEdgeInsets({-kBackTouchGrowth, -kBackTouchGrowth, -kBackTouchGrowth, -kBackTouchGrowth});
  backButton_->addAction(this, ui::ControlEvent::TouchUpInside, pressed);
  blurView_->addSubview(backButton_);

  line_ = std::make_shared<ui::View>(gfx::Rect{0, top + kBarHeight, width, 0.5});
  line_->setBackgroundColor(gfx::Color::whiteColor().withAlpha(0.3));
  blurView_->addSubview(line_);
  const double lineBottom = line_->frame().maxY();

  if (text_ && !text_->empty()) {
    textLabel_ = makeOverlayPrompt(*text_, gfx::Font::systemFont(style::kPromptTextSize), width);
    gfx::Rect prompt = textLabel_->frame();
    prompt.origin.y = lineBottom + (small ? 20 : 50);
    textLabel_->setFrame(prompt);
    blurView_->addSubview(textLabel_);
  }

  auto make = [&](const char* name, const char* imageName, gfx::Color color, int tag) {
    auto button = ProductTypeView::categoryButtonWithTitle(name, imageName);
    button->setBackgroundColor(color);
    button->setTag(tag);
    button->addAction(this, ui::ControlEvent::TouchUpInside, pressed);
    blurView_->addSubview(button);
    return button;
  };
  edibleButton_ = make("吃的", "photo_category_edible", style::kCategoryEdible, kEdibleTag);
  usefulButton_ = make("用的", "photo_category_useful", style::kAccent, kUsefulTag);
  otherButton_ = make("其他", "photo_category_other", style::kCategoryOther, kOtherTag);

  const double side = ProductTypeView::kButtonSide;
  const double x = (width - side) / 2;
  // With a prompt the column hangs from it: useful 20 points under the prompt, then edible and
  // other below. Without one, edible is placed first and useful goes one gap and one side above
  // it. For example, with no navbar, a blur height of 600, a side of 100 and a gap of 30, edible's
  // y is 44.5 + (600 − 44 − 100) / 2 = 272.5, useful's is 142.5 and other's is 402.5.
  if (textLabel_) {
    usefulButton_->setFrame({x, textLabel_->frame().maxY() + kButtonsUnderPrompt, side, side});
    edibleButton_->setFrame({x, usefulButton_->frame().maxY() + gap, side, side});
  } else {
    edibleButton_->setFrame({x, lineBottom + (height - kBarHeight - side) / 2, side, side});
    usefulButton_->setFrame({x, edibleButton_->frame().minY() - gap - side, side, side});
  }
  otherButton_->setFrame({x, edibleButton_->frame().maxY() + gap, side, side});
  // Built hidden; startShowWithAnimated is what shows it.
  setHidden(true);
}

PhotoCategoryView::~PhotoCategoryView() = default;

void PhotoCategoryView::startShowWithAnimated(bool animated) {
  std::vector<ui::ViewPtr> parts = {usefulButton_, edibleButton_, otherButton_};
  if (textLabel_) parts.push_back(textLabel_);
  showOverlay(*this, parts, animated, kRaiseDelay);
}

void PhotoCategoryView::hiddenWithAnimated(bool animated, bool remove) {
  // The view is held until it has gone: its superview may be its last owner.
  auto self = shared_from_this();
  if (animated) {
    ui::View::animate(
        kHideFade, [self] { self->setAlpha(0); }, [self](bool) { self->setHidden(true); });
  } else {
    setHidden(true);
  }
  if (!remove) return;
  // Iterates over a copy, because each removeFromSuperview changes this view's subview list.
  const auto subviews = this->subviews();
  for (const auto& subview : subviews) subview->removeFromSuperview();
  removeFromSuperview();
}

void PhotoCategoryView::categoryButtonPressed(ui::Control& sender) {
  // With no block set, a tap does nothing at all: no answer is sent and the view is not hidden. An
  // unknown tag is ignored the same way.
  if (!selectBlock_) return;
  long answer = -1;
  switch (sender.tag()) {
    case kBackTag: answer = 0; break;
    case kEdibleTag: answer = kGoodsKindDining; break;
    case kUsefulTag: answer = kGoodsKindShopping; break;
    case kOtherTag: answer = kGoodsKindOther; break;
    default: return;
  }
  // The block may release the owner's hold on this view; keep it until the hide is done.
  auto self = shared_from_this();
  // The block is copied before the call, so it stays alive even if the call replaces selectBlock_.
  auto block = selectBlock_;
  block(answer);
  // Back removes the view at once, with no fade. A kind only fades the view out and leaves it
  // attached.
  if (answer == 0) hiddenWithAnimated(false, true);
  else hiddenWithAnimated(true, false);
}

}  // namespace kv
