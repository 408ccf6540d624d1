#pragma once
// The base of the app's pop-up cards: a half-black overlay over the whole screen holding a
// 285 x 414 card (`backgroundView`) with a white `contentView` that subclasses fill, and a close
// button in the card's top right corner. `show` springs the card in from above the screen;
// `hidden` turns it away downwards and removes the pop-up when that ends. A pop-up is shown
// once. Main thread only.
#include <memory>

#include "platform/ui/controls/button.h"
#include "platform/ui/core/view.h"

namespace kv {

// The motions the app's cards share. `springCardIn`: `card` starts just above the screen (its
// top at minus its height) and springs down to the top `y` over `duration` (damping 0.9,
// initial velocity 0.3). `dropCardAway`: over `duration`, easing in, `overlay` fades out while
// `card` falls by the overlay's height turning by 0.5 radians; then the overlay's subviews and
// the overlay itself are taken away.
void springCardIn(const std::shared_ptr<ui::View>& card, double y, double duration);
void dropCardAway(const std::shared_ptr<ui::View>& overlay, const std::shared_ptr<ui::View>& card, double duration);
// `fadeCardAway`: over `duration` `card` fades to nothing while `overlay` stays as it is; then
// the overlay's subviews and the overlay itself are taken away.
void fadeCardAway(const std::shared_ptr<ui::View>& overlay, const std::shared_ptr<ui::View>& card, double duration);

class PopView : public ui::View {
 public:
  static constexpr gfx::Size kCardSize{285, 414};
  static constexpr double kHideDuration = 0.3;

  // Builds the pop-up off screen: the overlay of the main screen's bounds, the card centred in
  // it, the content and the close button on the card.
  PopView();
  std::string className() const override { return "PopView"; }

  // Adds the pop-up to the key window and springs the card from just above the screen to the
  // vertical middle over animationDuration. Nothing without a key window.
  virtual void show();
  // Over 0.3 s fades the pop-up out, moves the card down by the pop-up's height turning it by
  // 0.5 radians; then removes every subview and the pop-up itself.
  virtual void hidden();

  const std::shared_ptr<ui::View>& backgroundView() const { return backgroundView_; }
  const std::shared_ptr<ui::View>& contentView() const { return contentView_; }
  const std::shared_ptr<ui::Button>& cancelButton() const { return cancelButton_; }
  double animationDuration() const { return animationDuration_; }
  void setAnimationDuration(double duration) { animationDuration_ = duration; }

 private:
  std::shared_ptr<ui::View> backgroundView_;
  std::shared_ptr<ui::View> contentView_;
  std::shared_ptr<ui::Button> cancelButton_;
  double animationDuration_ = 0.6;
};

}  // namespace kv
