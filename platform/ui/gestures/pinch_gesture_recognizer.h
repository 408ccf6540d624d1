#pragma once
// Pinches: two fingers moving apart or together. Continuous: Began once their distance has
// changed enough, Changed as they move, Ended when fewer than two are down. The scale is the
// fingers' distance now over their distance when the pinch was set up (or since setScale).
#include <deque>

#include "platform/ui/gestures/gesture_recognizer.h"

namespace ui {

class PinchGestureRecognizer : public GestureRecognizer {
 public:
  // How far (points) the fingers' distance must change before the pinch begins.
  static constexpr double kMinimumChange = 5;
  // The span of recent moves the velocity is measured over.
  static constexpr double kVelocityWindow = 0.1;

  using GestureRecognizer::GestureRecognizer;

  // The fingers' distance now over the distance they started from; 1 before a pinch and kept
  // after it ends, until the next one starts.
  double scale() const { return scale_; }
  // Makes the scale read `scale` from now on (1: each change then reports the change since the
  // last handler call). Values that are not positive and finite are ignored.
  void setScale(double scale);
  // Scale per second over the last tenth of a second; 0 before two moves.
  double velocity() const;

 protected:
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;
  void reset() override;

 private:
  struct Sample {
    double time, scale;
  };
  // The distance between the first two tracked fingers; 0 with fewer.
  double spread() const;

  bool pinching_ = false;
  double startSpread_ = 0;  // the distance the scale counts from
  double firstSpread_ = 0;  // the distance when the second finger came down
  double scale_ = 1;
  std::deque<Sample> samples_;
};

}  // namespace ui
