/*
 * Implements the base pop-up and the shared card motions. The constructor lays out the overlay,
 * the card, the content and the close button. `show` puts the overlay on the key window and calls
 * `springCardIn`. `hidden` and the close button call `dropCardAway`, which, like `fadeCardAway`,
 * ends in `takeAway` removing the overlay's subviews and then the overlay.
 */
#include "base/PopView.h"

#include "platform/graphics/image.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/view_animation.h"
#include "platform/ui/core/window.h"

namespace kv {

PopView::PopView() : View(ui::Screen::main().bounds()) {
  setBackgroundColor(gfx::Color::rgb(0, 0, 0).withAlpha(0.5));

  // The card is centred in the overlay.
  backgroundView_ = std::make_shared<ui::View>(gfx::Rect{0, 0, kCardSize.width, kCardSize.height});
  backgroundView_->setCenter({bounds().midX(), bounds().midY()});
  addSubview(backgroundView_);

  const gfx::Rect card = backgroundView_->bounds();
  // Content is 25 smaller each way and centred, leaving a 12.5 margin: 285 x 414 gives 260 x 389
  // at (12.5, 12.5).
  contentView_ = std::make_shared<ui::View>(gfx::Rect{0, 0, card.size.width - 25, card.size.height - 25});
  contentView_->setBackgroundColor(gfx::Color::rgb(255, 255, 255));
  contentView_->setCenter({card.size.width / 2, card.size.height / 2});
  contentView_->setAutoresizingMask(ui::Autoresizing::FlexibleHeight);
  backgroundView_->addSubview(contentView_);

  // The close button fills the 25 x 25 top-right corner, at x 260 on a 285-wide card.
  cancelButton_ = std::make_shared<ui::Button>(gfx::Rect{card.size.width - 25, 0, 25, 25});
  cancelButton_->setImage(gfx::Image::named("pop_close"), ui::ControlStates::Normal);
  // Negative insets grow the touch area by 10 on each side, to 45 x 45.
  cancelButton_->setHitTestEdgeInsets({-10, -10, -10, -10});
  cancelButton_->addAction(this, ui::ControlEvent::TouchUpInside, [this](ui::Control&) {
    // The button lives in this pop-up, so the pop-up is alive while it sends.
    hidden();
  });
  backgroundView_->addSubview(cancelButton_);
}

void PopView::show() {
  auto window = ui::Window::keyWindow();
  if (!window) return;
  window->addSubview(shared_from_this());
  // Resting top centres the card vertically: (667 - 414) / 2 = 126.5.
  springCardIn(backgroundView_, (bounds().size.height - backgroundView_->frame().size.height) / 2, animationDuration_);
}

void PopView::hidden() { dropCardAway(shared_from_this(), backgroundView_, kHideDuration); }

void springCardIn(const std::shared_ptr<ui::View>& card, double y, double duration) {
  gfx::Rect frame = card->frame();
  // The card's top is set to minus its height, so it starts just above the overlay.
  frame.origin.y = -frame.size.height;
  card->setFrame(frame);
  ui::View::animate(duration, 0, 0.9, 0.3, ui::AnimationOption::AllowAnimatedContent, [card, y] {
    gfx::Rect moved = card->frame();
    moved.origin.y = y;
    card->setFrame(moved);
  });
}

namespace {

void takeAway(const std::shared_ptr<ui::View>& overlay) {
  auto subviews = overlay->subviews();
  // Iterates a copy, since each removal changes the overlay's own list.
  for (const auto& view : subviews) view->removeFromSuperview();
  overlay->removeFromSuperview();
}

}  // namespace

void dropCardAway(const std::shared_ptr<ui::View>& overlay, const std::shared_ptr<ui::View>& card, double duration) {
  ui::View::animate(
      duration, 0, ui::AnimationOption::CurveEaseIn,
      [overlay, card] {
        overlay->setAlpha(0);
        gfx::Point center = card->center();
        center.y += overlay->bounds().size.height;
        card->setCenter(center);
        card->setTransform(gfx::AffineTransform::rotation(0.5));
      },
      [overlay](bool) { takeAway(overlay); });
}

void fadeCardAway(const std::shared_ptr<ui::View>& overlay, const std::shared_ptr<ui::View>& card, double duration) {
  ui::View::animate(
      duration, [card] { card->setAlpha(0); }, [overlay](bool) { takeAway(overlay); });
}

}  // namespace kv
