/*
 * Builds and drives a full-view overlay: a dark rounded box holding a spinner and two wrapping
 * labels, plus static helpers that find, show and hide such overlays among a view's direct
 * subviews. show() and hide() flip showing_ and bump generation_, so a fade-out completion that
 * sees a newer generation leaves the overlay up. A delayed hide posts a weakly held task that
 * later calls hide(). layoutSubviews sizes each part, stacks the ones with content and centres the
 * box above the keyboard, and keyboard notifications trigger a fresh layout. Hit testing depends
 * on mode: text mode lets touches pass, busy mode takes them.
 */
#include "services/hud/progress_hud.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "platform/foundation/notification_center.h"
#include "platform/ui/core/keyboard.h"
#include "platform/ui/gestures/gesture_recognizer.h"

namespace svc {

namespace {

const gfx::Color kBoxColor = gfx::Color::black().withAlpha(0.8);

// Zero lines with word wrap let the label grow as tall as sizeThatFits reports for the width cap
// that layoutSubviews passes in.
std::shared_ptr<ui::Label> makeLabel(double fontSize) {
  auto label = std::make_shared<ui::Label>();
  label->setFont(gfx::Font::boldSystemFont(fontSize));
  label->setTextColor(gfx::Color::whiteColor());
  label->setTextAlignment(gfx::TextAlignment::Center);
  label->setNumberOfLines(0);
  label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
  return label;
}

}  // namespace

ProgressHUD::ProgressHUD(const gfx::Rect& frame) : View(frame) {
  setBackgroundColor(gfx::Color::clear());
  setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  // Starts hidden at alpha 0, matching showing_ false, so allHUDsForView ignores it until show().
  View::setHidden(true);
  setAlpha(0);

  // Touches land on the overlay itself, never on its parts, so it alone decides about them.
  box_ = std::make_shared<ui::View>();
  box_->setBackgroundColor(kBoxColor);
  box_->layer().setCornerRadius(kCornerRadius);
  box_->setUserInteractionEnabled(false);
  addSubview(box_);

  indicator_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::WhiteLarge);
  box_->addSubview(indicator_);
  label_ = makeLabel(16);
  box_->addSubview(label_);
  detailsLabel_ = makeLabel(12);
  box_->addSubview(detailsLabel_);

  // A keyboard show, hide or frame change only marks layout dirty, so the box is recentred on the
  // next layout pass.
  for (const char* name :
       {ui::kKeyboardWillShowNotification, ui::kKeyboardWillHideNotification, ui::kKeyboardWillChangeFrameNotification})
    keyboardObservers_.push_back(fnd::NotificationCenter::defaultCenter()->addObserver(
        name, [this](const fnd::Notification&) { setNeedsLayout(); }));
}

// Drops a pending delayed hide; its task holds the overlay only weakly in any case.
ProgressHUD::~ProgressHUD() { delayedHide_.cancel(); }

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(ui::View& view, bool animated) {
  auto hud = std::make_shared<ProgressHUD>(view.bounds());
  view.addSubview(hud);
  hud->show(animated);
  return hud;
}

std::vector<std::shared_ptr<ProgressHUD>> ProgressHUD::allHUDsForView(const ui::View& view) {
  std::vector<std::shared_ptr<ProgressHUD>> huds;
  // Only ProgressHUD subviews that are still showing count, so one already fading out is skipped;
  // the order follows subviews, which is why back() is the front-most.
  for (const auto& sub : view.subviews())
    if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(sub); hud && hud->isShowing()) huds.push_back(hud);
  return huds;
}

std::shared_ptr<ProgressHUD> ProgressHUD::HUDForView(const ui::View& view) {
  auto huds = allHUDsForView(view);
  return huds.empty() ? nullptr : huds.back();
}

bool ProgressHUD::hideHUDForView(ui::View& view, bool animated) {
  auto hud = HUDForView(view);
  if (!hud) return false;
  // Set before hide() so that a non-animated hide, which finishes at once, also removes the
  // overlay.
  hud->setRemoveFromSuperViewOnHide(true);
  hud->hide(animated);
  return true;
}

size_t ProgressHUD::hideAllHUDsForView(ui::View& view, bool animated) {
  auto huds = allHUDsForView(view);
  for (const auto& hud : huds) {
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(animated);
  }
  return huds.size();
}

void ProgressHUD::show(bool animated) {
  // Cancelling first means a show() during a pending delayed hide keeps the overlay up.
  delayedHide_.cancel();
  if (showing_) return;
  showing_ = true;
  // A fade-out still in flight sees the mismatch and skips finishHide. For example, hide() sets 3
  // and captures it, show() sets 4, and the completion then compares 4 with 3.
  ++generation_;
  updateIndicator();
  View::setHidden(false);
  setNeedsLayout();
  if (animated) {
    // Touches are taken from the first frame on, not only once the fade has ended.
    setAlpha(0);
    View::animate(kFadeDuration, 0,
                  ui::AnimationOption::AllowUserInteraction | ui::AnimationOption::BeginFromCurrentState,
                  [this] { setAlpha(1); });
  } else {
    setAlpha(1);
  }
}

void ProgressHUD::hide(bool animated) {
  delayedHide_.cancel();
  if (!showing_) return;
  showing_ = false;
  const unsigned generation = ++generation_;
  if (!animated) {
    finishHide();
    return;
  }
  // The completion holds the overlay weakly, so it does not keep a removed overlay alive until the
  // fade ends.
  std::weak_ptr<View> weak = weak_from_this();
  View::animate(
      kFadeDuration, 0, ui::AnimationOption::BeginFromCurrentState, [this] { setAlpha(0); },
      [weak, generation](bool) {
        auto self = std::static_pointer_cast<ProgressHUD>(weak.lock());
        // A show() since then wins: the overlay stays.
        if (self && self->generation_ == generation) self->finishHide();
      });
}

void ProgressHUD::hide(bool animated, double delay) {
  delayedHide_.cancel();
  std::weak_ptr<View> weak = weak_from_this();
  // Each call replaces delayedHide_. When the task fires it goes through hide(), which does
  // nothing if the overlay is no longer showing.
  delayedHide_ = fnd::RunLoop::main().postDelayed(delay, [weak, animated] {
    if (auto self = std::static_pointer_cast<ProgressHUD>(weak.lock())) self->hide(animated);
  });
}

void ProgressHUD::finishHide() {
  // Removal may release the overlay; keep it alive to the end of this call.
  auto keep = shared_from_this();
  setAlpha(0);
  View::setHidden(true);
  indicator_->stopAnimating();
  if (removeOnHide_) removeFromSuperview();
}

void ProgressHUD::setMode(ProgressHUDMode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  updateIndicator();
  setNeedsLayout();
}

void ProgressHUD::updateIndicator() {
  // The spinner runs only in busy mode while showing; show(), setMode and finishHide each keep
  // this in step.
  if (mode_ == ProgressHUDMode::Indeterminate && showing_) indicator_->startAnimating();
  else indicator_->stopAnimating();
}

const std::string& ProgressHUD::labelText() const { return label_->text(); }

void ProgressHUD::setLabelText(std::string text) {
  label_->setText(std::move(text));
  setNeedsLayout();
}

const std::string& ProgressHUD::detailsLabelText() const { return detailsLabel_->text(); }

void ProgressHUD::setDetailsLabelText(std::string text) {
  detailsLabel_->setText(std::move(text));
  setNeedsLayout();
}

gfx::Rect ProgressHUD::boxFrame() const { return box_->frame(); }

void ProgressHUD::layoutSubviews() {
  const gfx::Rect b = bounds();
  // Leaves two margins on each side; for example, a 320-wide overlay allows 240 for text.
  const double maxWidth = std::max(0.0, b.size.width - 4 * kMargin);

  const bool busy = mode_ == ProgressHUDMode::Indeterminate;
  const gfx::Size indicatorSize = busy ? ui::ActivityIndicatorView::sizeForStyle(indicator_->style()) : gfx::Size{};
  // Empty text gets zero size, which stack skips, so it adds no padding.
  gfx::Size labelSize = label_->text().empty() ? gfx::Size{} : label_->sizeThatFits({maxWidth, 0});
  labelSize.width = std::min(labelSize.width, maxWidth);
  gfx::Size detailsSize = detailsLabel_->text().empty() ? gfx::Size{} : detailsLabel_->sizeThatFits({maxWidth, 0});
  detailsSize.width = std::min(detailsSize.width, maxWidth);

  // The parts stack top to bottom with kPadding between those that show.
  double contentHeight = 0;
  // Returns each part's top within the content; a zero height returns 0 and leaves contentHeight
  // as it was. With a spinner 37 high and a label 20 high, the tops are 0 and 41 and contentHeight
  // is 61.
  auto stack = [&contentHeight](double height) {
    if (height <= 0) return 0.0;
    if (contentHeight > 0) contentHeight += kPadding;
    const double top = contentHeight;
    contentHeight += height;
    return top;
  };
  const double indicatorTop = stack(indicatorSize.height);
  const double labelTop = stack(labelSize.height);
  const double detailsTop = stack(detailsSize.height);

  const double contentWidth = std::max({indicatorSize.width, labelSize.width, detailsSize.width});
  // Rounded up so the box covers fractional content; width 240 and height 61 give a 280 by 101
  // box.
  const gfx::Size boxSize{std::ceil(contentWidth + 2 * kMargin), std::ceil(contentHeight + 2 * kMargin)};
  // Centred in what the keyboard leaves of the overlay, so a notice shown while typing is not
  // half under the keys; never above the overlay's top.
  double visibleHeight = b.size.height;
  if (ui::Keyboard::main().isVisible() && window()) {
    const gfx::Rect keys = convertRectFrom(ui::Keyboard::main().frame(), nullptr);
    // If the keys start above the bottom of the bounds, only the part above them counts, down to 0
    // when they cover it all.
    if (keys.origin.y < b.origin.y + visibleHeight) visibleHeight = std::max(0.0, keys.origin.y - b.origin.y);
  }
  // A box taller than the visible part would get a negative offset; this clamp starts it at the
  // overlay's top instead.
  const double top = std::max(b.origin.y, b.origin.y + (visibleHeight - boxSize.height) / 2);
  box_->setFrame(
      {std::round(b.origin.x + (b.size.width - boxSize.width) / 2), std::round(top), boxSize.width, boxSize.height});

  auto centred = [&boxSize](gfx::Size size, double top) {
    // Frames are in box_ coordinates and offset by kMargin; x is rounded, while tops come from the
    // stacked offsets.
    return gfx::Rect{std::round((boxSize.width - size.width) / 2), kMargin + top, size.width, size.height};
  };
  indicator_->setFrame(centred(indicatorSize, indicatorTop));
  label_->setFrame(centred(labelSize, labelTop));
  detailsLabel_->setFrame(centred(detailsSize, detailsTop));
}

ui::ViewPtr ProgressHUD::hitTest(gfx::Point point) {
  // A notice that only tells must not cost the user the tap they make meanwhile.
  if (mode_ == ProgressHUDMode::Text) return nullptr;
  return View::hitTest(point);
}

bool ProgressHUD::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) {
  // True only for recognisers attached to the overlay itself; any other recogniser asking this
  // view is refused.
  return recognizer.view().get() == this;
}

void ProgressHUD::addDumpFields(nlohmann::json& node) const {
  // Any mode other than Indeterminate is reported as "text".
  node["mode"] = mode_ == ProgressHUDMode::Indeterminate ? "indeterminate" : "text";
  node["showing"] = showing_;
}

}  // namespace svc
