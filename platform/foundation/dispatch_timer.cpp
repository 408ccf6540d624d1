#include "platform/foundation/dispatch_timer.h"

#include <cmath>
#include <mutex>
#include <utility>

#include "platform/foundation/run_loop.h"

namespace fnd {

// Shared with the run loop task that waits for the next deadline and with the fires posted to
// the target queue; both hold it weakly, so a destroyed timer is simply not called.
struct DispatchTimer::State : std::enable_shared_from_this<State> {
  explicit State(DispatchQueue q) : target(std::move(q)) {}

  DispatchQueue target;
  mutable std::mutex mutex;
  std::function<void()> handler;
  bool armed = false;  // a schedule is set and has deadlines left
  double deadline = 0;
  double interval = kNoRepeat;
  double leeway = 0;
  int suspendCount = 1;
  bool cancelled = false;
  bool fireDue = false;  // a fire is due but not yet handed to the handler
  bool deliveryPosted = false;
  bool delivering = false;
  TaskHandle tick;

  // Waits on the main loop for the next deadline, if the timer is live. Lock held.
  void armTick() {
    tick.cancel();
    if (!armed || suspendCount > 0 || cancelled) return;
    tick = RunLoop::main().postAt(deadline, [weak = weak_from_this()] {
      if (auto self = weak.lock()) self->onDeadline();
    });
  }

  // Takes in the deadline if it has passed (one fire however many grid points were missed) and
  // moves to the next deadline after now. Lock held.
  void collectDue(double now) {
    if (!armed || now < deadline) return;
    fireDue = true;
    if (std::isinf(interval)) {
      armed = false;
    } else {
      deadline += (std::floor((now - deadline) / interval) + 1) * interval;
    }
  }

  // Main thread, when the loop reaches the deadline.
  void onDeadline() {
    std::lock_guard lock(mutex);
    if (suspendCount > 0 || cancelled) return;
    collectDue(RunLoop::main().now());
    if (fireDue) postDelivery();
    armTick();
  }

  // Lock held.
  void postDelivery() {
    if (deliveryPosted) return;
    deliveryPosted = true;
    target.async([weak = weak_from_this()] {
      if (auto self = weak.lock()) self->deliver();
    });
  }

  // On the target queue: runs the handler once for all fires gathered so far, and again if more
  // arrive meanwhile. A concurrent delivery leaves the fires to the one already running.
  void deliver() {
    std::unique_lock lock(mutex);
    deliveryPosted = false;
    if (delivering) return;
    delivering = true;
    while (fireDue && suspendCount == 0 && !cancelled) {
      fireDue = false;
      auto call = handler;
      lock.unlock();
      if (call) call();
      call = nullptr;
      lock.lock();
    }
    delivering = false;
  }
};

DispatchTimer::DispatchTimer(DispatchQueue target) : state_(std::make_shared<State>(std::move(target))) {}

DispatchTimer::~DispatchTimer() { cancel(); }

void DispatchTimer::setTimer(double start, double interval, double leeway) {
  std::lock_guard lock(state_->mutex);
  if (state_->cancelled) return;
  state_->deadline = RunLoop::main().now() + (start > 0 ? start : 0.0);
  state_->interval = interval > 0 ? interval : kNoRepeat;
  state_->leeway = leeway > 0 ? leeway : 0.0;
  state_->armed = true;
  state_->fireDue = false;
  state_->armTick();
}

void DispatchTimer::setEventHandler(std::function<void()> handler) {
  std::function<void()> old;  // freed unlocked: its captures may call back into the timer
  std::lock_guard lock(state_->mutex);
  if (state_->cancelled) return;
  old = std::exchange(state_->handler, std::move(handler));
}

void DispatchTimer::resume() {
  std::lock_guard lock(state_->mutex);
  if (state_->cancelled || state_->suspendCount == 0) return;
  if (--state_->suspendCount > 0) return;
  // Deadlines passed while suspended make one fire, now.
  state_->collectDue(RunLoop::main().now());
  if (state_->fireDue) state_->postDelivery();
  state_->armTick();
}

void DispatchTimer::suspend() {
  std::lock_guard lock(state_->mutex);
  if (state_->cancelled) return;
  if (state_->suspendCount++ == 0) state_->tick.cancel();
}

void DispatchTimer::cancel() {
  std::function<void()> handler;
  std::lock_guard lock(state_->mutex);
  if (state_->cancelled) return;
  state_->cancelled = true;
  state_->tick.cancel();
  state_->fireDue = false;
  handler = std::move(state_->handler);
  state_->handler = nullptr;
}

bool DispatchTimer::isCancelled() const {
  std::lock_guard lock(state_->mutex);
  return state_->cancelled;
}

double DispatchTimer::leeway() const {
  std::lock_guard lock(state_->mutex);
  return state_->leeway;
}

}  // namespace fnd
