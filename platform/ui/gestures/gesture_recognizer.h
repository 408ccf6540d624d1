#pragma once
// Gesture recognisers: objects attached to a view that watch the touches on it (and on its
// subviews) and turn them into a gesture: a tap, a long press, a pan, a swipe. They see each
// touch before the view does, may hold the view's touches back while they decide, and cancel
// them once they recognise. Created with std::make_shared; main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/graphics/geometry.h"
#include "platform/ui/core/event.h"
#include "platform/ui/core/touch.h"

namespace ui {

class GestureRecognizer;
class TouchDispatcher;
class View;

// What the owner of a recogniser may decide about it. Every answer has a default, so a delegate
// overrides only what it needs.
class GestureRecognizerDelegate {
 public:
  virtual ~GestureRecognizerDelegate() = default;
  // Asked when `recognizer` is about to begin (or recognise); false makes it fail.
  virtual bool shouldBegin(GestureRecognizer& recognizer) { return true; }
  // Asked when a touch comes down on the recogniser's view or a subview; false keeps that touch
  // from the recogniser (the view still gets it).
  virtual bool shouldReceiveTouch(GestureRecognizer& recognizer, const Touch& touch) { return true; }
  // Asked when one of the two would keep the other from recognising; true lets both.
  virtual bool shouldRecognizeSimultaneouslyWith(GestureRecognizer& recognizer, GestureRecognizer& other) {
    return false;
  }
};

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
 public:
  // Discrete gestures (tap, swipe) go from Possible to Recognized (the same as Ended) or to
  // Failed; continuous ones (long press, pan) go Began, Changed..., then Ended or Cancelled.
  enum class State { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };
  using Action = std::function<void(GestureRecognizer&)>;

  // A recogniser that calls `action` (when given) at each state change but Failed.
  explicit GestureRecognizer(Action action = {});
  virtual ~GestureRecognizer();
  GestureRecognizer(const GestureRecognizer&) = delete;
  GestureRecognizer& operator=(const GestureRecognizer&) = delete;

  // Adds an action, called with the recogniser on Began, Changed, Recognized/Ended and
  // Cancelled, after the others. Empty functions are ignored.
  void addAction(Action action);
  void removeAllActions() { actions_.clear(); }

  State state() const { return state_; }

  // A disabled recogniser sees no touches; disabling one in the middle of a gesture cancels
  // it (a continuous gesture under way) or makes it fail.
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);

  // The view it is attached to; null while it is not attached or the view has gone.
  std::shared_ptr<View> view() const { return view_.lock(); }

  // Held weakly: the delegate is usually the view or controller that owns the recogniser.
  std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }

  // Whether the view's touches are cancelled once the gesture is recognised (true by default).
  bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
  void setCancelsTouchesInView(bool on) { cancelsTouchesInView_ = on; }
  // Whether the view sees a touch come down only once this recogniser has failed (false by
  // default); moves and the end wait with it. A recognised gesture never shows them to the view.
  bool delaysTouchesBegan() const { return delaysTouchesBegan_; }
  void setDelaysTouchesBegan(bool on) { delaysTouchesBegan_ = on; }
  // Whether the view sees a touch end only once this recogniser has decided (true by default):
  // the end when it fails, a cancel when it recognises.
  bool delaysTouchesEnded() const { return delaysTouchesEnded_; }
  void setDelaysTouchesEnded(bool on) { delaysTouchesEnded_ = on; }

  // Makes this recogniser wait for `other` to fail before it begins or recognises; it fails
  // when `other` recognises. Only a recogniser that is watching the same touches makes it wait.
  // Held weakly; nothing for null or this recogniser itself.
  void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);

  // Where the gesture is: the middle of the touches it is tracking, or of the last ones it saw,
  // in `view`'s bounds space (window coordinates for null).
  gfx::Point locationInView(const View* view) const;
  // How many touches it is tracking now.
  size_t numberOfTouches() const { return touches_.size(); }

 protected:
  // Subclasses report what they decided. From Possible, Began and Recognized take effect once
  // the failure requirements, the delegate and the other recognisers allow (else it fails);
  // Failed takes effect at once. Changed, Ended and Cancelled follow Began or Changed.
  void setState(State state);

  // The recogniser's view of the touches: only touches it was given, in the order of the event.
  // The touches that end are still in `trackedTouches()` during touchesEnded.
  virtual void touchesBegan(const TouchSet& touches, const Event& event) {}
  virtual void touchesMoved(const TouchSet& touches, const Event& event) {}
  virtual void touchesEnded(const TouchSet& touches, const Event& event) {}
  virtual void touchesCancelled(const TouchSet& touches, const Event& event) {}
  // Clears the subclass's gesture state; called when a gesture is over and its touches are up.
  // Overrides call the base.
  virtual void reset();

  // Whether recognising this gesture makes `other` fail (true by default), and whether `other`
  // recognising makes this one fail; both must hold, unless the delegates allow both.
  virtual bool canPrevent(const GestureRecognizer& other) const { return true; }
  virtual bool canBePreventedBy(const GestureRecognizer& other) const { return true; }

  // One timer per recogniser on the main run loop: starting replaces the running one; it stops
  // at reset. timerFired is called when it runs out.
  void startTimer(double seconds);
  void stopTimer();
  virtual void timerFired() {}

  const TouchSet& trackedTouches() const { return touches_; }
  // The middle of the tracked touches (window coordinates); the last known one when none.
  gfx::Point centroid() const;
  // The window of the view, for recognisers that care where the screen's edges are.
  const View* windowView() const;

 private:
  friend class TouchDispatcher;
  friend class View;

  bool isFinal() const { return state_ == State::Ended || state_ == State::Cancelled || state_ == State::Failed; }
  bool hasSeen(const Touch* touch) const;
  // Called by the dispatcher with the touches of one phase of an event.
  void receive(Touch::Phase phase, const TouchSet& touches, const Event& event);
  // Sets the state and calls the actions (not for Failed, nor without a view).
  void enter(State state);
  // Back to Possible, out of its dispatcher's game.
  void resetAll();

  std::vector<Action> actions_;
  State state_ = State::Possible;
  // A Began or Recognized waiting for the dispatcher's leave.
  std::optional<State> requested_;
  bool endAfterBegan_ = false;  // Ended asked while Began was waiting
  bool enabled_ = true;
  bool cancelsTouchesInView_ = true;
  bool delaysTouchesBegan_ = false;
  bool delaysTouchesEnded_ = true;
  std::weak_ptr<View> view_;
  std::weak_ptr<GestureRecognizerDelegate> delegate_;
  std::vector<std::weak_ptr<GestureRecognizer>> mustFail_;

  // The touch machinery that is feeding this recogniser, while it takes part in a gesture.
  std::weak_ptr<TouchDispatcher> dispatcher_;
  TouchSet touches_;  // down now
  TouchSet seen_;     // every touch of the current gesture
  gfx::Point lastCentroid_;
  fnd::TaskHandle timer_;
};

}  // namespace ui
