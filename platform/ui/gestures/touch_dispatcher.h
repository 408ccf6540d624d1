#pragma once
// A window's touch machinery: binds each finger to the view it came down on, feeds the gesture
// recognisers of that view and its ancestors, decides which of them may recognise, and hands the
// touches to the views (held back or cancelled as the recognisers ask). Used by ui::Window and
// ui::GestureRecognizer; main thread only.
#include <list>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/ui/core/event.h"
#include "platform/ui/core/window.h"

namespace ui {

class GestureRecognizer;

class TouchDispatcher : public std::enable_shared_from_this<TouchDispatcher> {
 public:
  // Two touches count as taps of one series when the second comes down within this time after
  // the first lifted, this close to it, and neither moved further than kTapSlop.
  static constexpr double kMultiTapInterval = 0.35;
  static constexpr double kMultiTapDistance = 45;
  static constexpr double kTapSlop = 10;

  explicit TouchDispatcher(Window& window) : window_(window) {}

  // See Window::sendTouches.
  fnd::Status dispatch(const std::vector<Window::TouchInput>& inputs);
  // Cancels every finger that is down.
  void cancelAll();
  // Settles what the recognisers asked for since the last time: who may begin, who fails,
  // which held-back touches the views get now, who is reset. Safe to call from inside an
  // action (the outer call goes round again).
  void settle();
  // Drops a recogniser from the game (it was detached from its view).
  void forget(GestureRecognizer& recognizer);

 private:
  enum class Verdict { Wait, Fail, Go };

  struct Record {
    int finger = 0;
    bool down = true;
    std::shared_ptr<Touch> touch;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers;  // those that were given it
    gfx::Point start;
    bool moved = false;              // further than the tap slop
    bool viewBegan = false;          // the view got touchesBegan
    bool viewDone = false;           // the view got its end or cancel, or will get nothing more
    std::vector<Touch::Phase> held;  // deliveries waiting for recognisers to decide
  };

  // One event: each finger changes at most once; changes that no longer fit (the finger was
  // cancelled by an earlier event of the batch) are skipped.
  void deliver(const std::vector<Window::TouchInput>& inputs);
  Record* findDown(int finger);
  Record* findRecord(const Touch* touch);
  // Whether a finger coming down on `hit` is kept from every view: a finger is down on another
  // view and one of the two takes touches exclusively.
  bool excludedByExclusiveTouch(const View& hit) const;
  std::vector<std::shared_ptr<GestureRecognizer>> collectRecognizers(const std::shared_ptr<View>& hit,
                                                                     const Touch& touch);
  void join(const std::shared_ptr<GestureRecognizer>& recognizer);
  bool participates(const GestureRecognizer& recognizer) const;
  Verdict arbitrate(GestureRecognizer& recognizer);
  bool shouldBegin(GestureRecognizer& recognizer);
  bool mayPrevent(GestureRecognizer& winner, GestureRecognizer& loser);
  void preventOthers(GestureRecognizer& winner);
  void cancelViewTouches(GestureRecognizer& winner);
  // Whether a recogniser that has not decided yet holds back the view's began (or end) of the
  // touch.
  bool holdsBegan(const Record& record) const;
  bool holdsEnded(const Record& record) const;
  void flushHeld();
  void resetFinished();
  // Drops the records of touches that are up and done with their view.
  void forgetFinishedTouches();
  void deliverToView(Touch::Phase phase, const std::vector<Record*>& records);
  // An event at the current time holding every finger that is down, and `also`.
  Event makeEvent(const std::vector<Record*>& also) const;
  static bool shares(const GestureRecognizer& a, const GestureRecognizer& b);
  bool simultaneous(GestureRecognizer& a, GestureRecognizer& b);

  Window& window_;
  std::list<Record> records_;  // stable addresses
  std::vector<std::shared_ptr<GestureRecognizer>> participants_;
  bool settling_ = false;
  int dispatching_ = 0;  // records are not forgotten while an event is being delivered
  bool settleAgain_ = false;
  // The last tap, for tap counts.
  struct LastTap {
    gfx::Point location;
    double time = 0;
    int count = 0;
  };
  std::optional<LastTap> lastTap_;
};

}  // namespace ui
