#pragma once
// Pans: fingers dragged across the view. Continuous: Began once they have moved far enough,
// Changed as they move, Ended when they lift. The translation is measured from where they came
// down (or from where the handler last set it), the velocity from the last moves.
#include <deque>
#include <limits>

#include "platform/ui/gestures/gesture_recognizer.h"

namespace ui {

class PanGestureRecognizer : public GestureRecognizer {
 public:
  // How far the fingers must move before the pan begins.
  static constexpr double kMinimumDistance = 10;
  // The span of recent moves the velocity is measured over.
  static constexpr double kVelocityWindow = 0.1;

  using GestureRecognizer::GestureRecognizer;

  // Fingers that may drive the pan (1 to unlimited by default).
  int minimumNumberOfTouches() const { return minTouches_; }
  void setMinimumNumberOfTouches(int n) { minTouches_ = n < 1 ? 1 : n; }
  int maximumNumberOfTouches() const { return maxTouches_; }
  void setMaximumNumberOfTouches(int n) { maxTouches_ = n < 1 ? 1 : n; }

  // How far the fingers have moved since they came down, or since setTranslation, as a vector
  // in `view`'s bounds space (window coordinates for null). Kept after the pan ends, until the
  // next one starts.
  gfx::Point translationInView(const View* view) const;
  // Makes the translation in `view` read `translation` from now on (zero: each change then
  // reports the movement since the last handler call).
  void setTranslation(gfx::Point translation, const View* view);
  // Points per second in `view`'s bounds space, from the moves of the last tenth of a second;
  // zero before two moves and when the fingers rested before lifting.
  gfx::Point velocityInView(const View* view) const;

 protected:
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;
  void reset() override;

  // Asked once the fingers have moved far enough, with the movement so far (window space);
  // false makes the pan fail. The default accepts any direction.
  virtual bool acceptsMovement(gfx::Point movement) const { return true; }

 private:
  struct Sample {
    double time;
    gfx::Point location;
  };
  // Moves the translation's origin with the centroid when a finger joins or leaves, so the
  // translation does not jump.
  void rebase(gfx::Point before, gfx::Point after);
  void addSample(double time, gfx::Point location);
  gfx::Point windowVelocity() const;

  int minTouches_ = 1;
  int maxTouches_ = std::numeric_limits<int>::max();
  bool panning_ = false;  // under way (or waiting to begin)
  gfx::Point start_;
  gfx::Point origin_;   // the centroid the translation is measured from (window space)
  gfx::Point current_;  // the centroid now (window space)
  std::deque<Sample> samples_;
};

}  // namespace ui
