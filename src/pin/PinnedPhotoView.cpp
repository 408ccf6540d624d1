#include "pin/PinnedPhotoView.h"

#include "pin/PinMotion.h"
#include "platform/ui/tap_gesture_recognizer.h"

namespace kv {

PinnedPhotoView::PinnedPhotoView(const gfx::Rect& frame, const gfx::Rect& photoFrame, gfx::ImagePtr image,
                                 double badgeTouchMargin)
    : View(frame) {
  std::weak_ptr<bool> alive = alive_;
  imageView_ = std::make_shared<ui::ImageView>(photoFrame);
  imageView_->setImage(std::move(image));
  imageView_->setUserInteractionEnabled(true);
  imageView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this, alive](ui::GestureRecognizer& r) {
    if (!alive.expired()) handleTapGestureRecognizer(r);
  }));
  addSubview(imageView_);

  auto pressed = [this, alive](ui::Control& sender) {
    if (!alive.expired()) pinButtonPressed(sender);
  };
  auto panned = [this, alive](ui::GestureRecognizer& r) {
    if (!alive.expired()) handlePanGestureRecognizer(r);
  };
  pinButton_ = makeUnplacedPin();
  makeDraggable(*pinButton_, this, pressed, panned);
  imageView_->addSubview(pinButton_);

  const double side = photoFrame.width();
  pinFinishedButton_ = makePinBadge({side / 2, side / 2});
  if (badgeTouchMargin > 0)
    pinFinishedButton_->setHitTestEdgeInsets({-badgeTouchMargin, -badgeTouchMargin, -badgeTouchMargin, -badgeTouchMargin});
  makeDraggable(*pinFinishedButton_, this, pressed, panned);
  imageView_->addSubview(pinFinishedButton_);
}

PinnedPhotoView::~PinnedPhotoView() = default;

void PinnedPhotoView::handleTapGestureRecognizer(ui::GestureRecognizer& recognizer) {
  std::weak_ptr<bool> alive = alive_;
  const auto p = dropPinsOnTap(recognizer, *imageView_, pinButton_, *pinFinishedButton_, [this, alive] {
    // The first drop since the count was zeroed presses the pin (the pin steps open the search).
    if (alive.expired()) return;
    if (pinButtonClickTimes_ == 0) pinButton_->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    ++pinButtonClickTimes_;
  });
  if (p) pinPosition_ = *p;
}

void PinnedPhotoView::handlePanGestureRecognizer(ui::GestureRecognizer& recognizer) {
  if (auto c = dragPins(recognizer, *this, *pinButton_, *pinFinishedButton_, imageView_->bounds().size)) pinPosition_ = *c;
}

}  // namespace kv
