#pragma once
// A repeating (or one-shot) timer whose fires run on a dispatch queue.
#include <functional>
#include <limits>
#include <memory>

#include "platform/foundation/dispatch_queue.h"

namespace fnd {

// A timer source in the manner of the dispatch API. Its schedule runs on the main run loop's
// clock (virtual in tests) and each fire is posted to the target queue, where the handler runs
// (never two at once). It starts suspended: `resume()` once to start it; suspends and resumes
// are counted and must balance. Fires that fall due while it is suspended are coalesced into one
// fire at resume. On the virtual clock it fires exactly at each deadline; leeway only permits
// lateness. Destroying the timer cancels it. All methods: any thread.
class DispatchTimer {
 public:
  static constexpr double kNoRepeat = std::numeric_limits<double>::infinity();

  explicit DispatchTimer(DispatchQueue target);
  ~DispatchTimer();
  DispatchTimer(const DispatchTimer&) = delete;
  DispatchTimer& operator=(const DispatchTimer&) = delete;

  // Sets the schedule: first fire `start` seconds from now (0: at once), then every `interval`
  // seconds on that grid (`kNoRepeat`, 0 or less: a single fire). Replaces any earlier schedule
  // and forgets fires not yet delivered. Ignored once cancelled.
  void setTimer(double start, double interval, double leeway = 0);
  // The handler for each fire. Ignored once cancelled.
  void setEventHandler(std::function<void()> handler);
  // Undoes one `suspend()` (or the initial suspension). An unbalanced call is ignored.
  void resume();
  // Holds fires back until the matching `resume()`.
  void suspend();
  // Stops for good: no fire is delivered after this, even one already posted to the queue (a
  // call already under way on another thread finishes). The handler and its captures are freed.
  void cancel();

  bool isCancelled() const;
  double leeway() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace fnd
