#pragma once
// What the owner's and the guesser's pin views share: a square photo holding the unplaced pin
// and the badge. A single tap on the photo while the badge is hidden drops the pin there (the
// first landing since the count was last zeroed presses it); a drag of either moves both, kept
// whole on the photo, and the pin point with them; taps on either reach pinButtonPressed.
// Main thread only.
#include <memory>

#include "platform/foundation/weak_bind.h"
#include "platform/graphics/image.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/core/view.h"
#include "platform/ui/gestures/gesture_recognizer.h"

namespace kv {

class PinnedPhotoView : public ui::View {
 public:
  ~PinnedPhotoView() override;

  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<ui::Button>& pinButton() const { return pinButton_; }
  const std::shared_ptr<ui::Button>& pinFinishedButton() const { return pinFinishedButton_; }
  // Drops since the count was last zeroed; only the first presses the pin by itself.
  long pinButtonClickTimes() const { return pinButtonClickTimes_; }
  // The pin point in the photo's points, origin at its top-left corner.
  gfx::Point pinPosition() const { return pinPosition_; }

  // A single tap on the photo while the badge is hidden: the badge (still hidden) and the pin
  // point move there and the pin falls there from 80 points above, landing with a squash.
  void handleTapGestureRecognizer(ui::GestureRecognizer& recognizer);
  // A changed or ended drag of the pin or the badge.
  void handlePanGestureRecognizer(ui::GestureRecognizer& recognizer);
  // A tap on the pin or the badge.
  virtual void pinButtonPressed(ui::Control& sender) = 0;

 protected:
  // The photo `image` at `photoFrame`, taking taps; the pin and the badge hidden on it, the
  // badge in its middle; `badgeTouchMargin` grows the badge's touch area on every side.
  PinnedPhotoView(const gfx::Rect& frame, const gfx::Rect& photoFrame, gfx::ImagePtr image, double badgeTouchMargin);

  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::Button> pinButton_;
  std::shared_ptr<ui::Button> pinFinishedButton_;
  long pinButtonClickTimes_ = 0;
  gfx::Point pinPosition_;
  // Gone with the view: callbacks that outlive it check it first.
  fnd::WeakAnchor anchor_;
};

}  // namespace kv
