/*
 * Builds the shared photo with its pin and badge, and turns gestures into pin points. Taps go to
 * dropPinsOnTap and drags to dragPins; either may return a point, which then becomes pinPosition_.
 * Both buttons share one press handler and one pan handler, so subclasses get a single
 * pinButtonPressed for both. Every callback is bound through anchor_, so one that fires after the
 * view is gone finds it missing.
 */
#include "pin/PinnedPhotoView.h"

#include "pin/PinMotion.h"
#include "platform/foundation/weak_bind.h"
#include "platform/ui/gestures/tap_gesture_recognizer.h"

namespace kv {

PinnedPhotoView::PinnedPhotoView(const gfx::Rect& frame, const gfx::Rect& photoFrame, gfx::ImagePtr image,
                                 double badgeTouchMargin)
    : View(frame) {
  imageView_ = std::make_shared<ui::ImageView>(photoFrame);
  imageView_->setImage(std::move(image));
  imageView_->setUserInteractionEnabled(true);
  imageView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
      fnd::weakBind(anchor_, this, &PinnedPhotoView::handleTapGestureRecognizer)));
  addSubview(imageView_);

  auto pressed = fnd::weakBind(anchor_, this, &PinnedPhotoView::pinButtonPressed);
  auto panned = fnd::weakBind(anchor_, this, &PinnedPhotoView::handlePanGestureRecognizer);
  pinButton_ = makeUnplacedPin();
  makeDraggable(*pinButton_, this, pressed, panned);
  imageView_->addSubview(pinButton_);

  const double side = photoFrame.width();
  // The badge starts in the middle of the photo: for a 375-point photo it sits at (187.5, 187.5).
  pinFinishedButton_ = makePinBadge({side / 2, side / 2});
  // Negative insets widen the touch area. A margin of 0 or less keeps the button's own bounds.
  if (badgeTouchMargin > 0)
    pinFinishedButton_->setHitTestEdgeInsets(
        {-badgeTouchMargin, -badgeTouchMargin, -badgeTouchMargin, -badgeTouchMargin});
  makeDraggable(*pinFinishedButton_, this, pressed, panned);
  imageView_->addSubview(pinFinishedButton_);
}

PinnedPhotoView::~PinnedPhotoView() = default;

void PinnedPhotoView::handleTapGestureRecognizer(ui::GestureRecognizer& recognizer) {
  const auto p = dropPinsOnTap(recognizer, *imageView_, pinButton_, *pinFinishedButton_,
                               fnd::weakBind(anchor_, this, [](PinnedPhotoView& self) {
                                 // The first drop since the count was zeroed presses the pin (the pin
                                 // steps open the search).
                                 if (self.pinButtonClickTimes_ == 0)
                                   self.pinButton_->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
                                 // The count grows on every drop, so only the drop made while it
                                 // is 0 sends the press; later drops only move the pin.
                                 ++self.pinButtonClickTimes_;
                               }));
  // No point comes back when the tap does not drop the pin, and the pin point stays as it was.
  if (p) pinPosition_ = *p;
}

void PinnedPhotoView::handlePanGestureRecognizer(ui::GestureRecognizer& recognizer) {
  // The photo's size is passed so the drag keeps both buttons inside it. When no point comes back,
  // the pin point is unchanged.
  if (auto c = dragPins(recognizer, *this, *pinButton_, *pinFinishedButton_, imageView_->bounds().size))
    pinPosition_ = *c;
}

}  // namespace kv
