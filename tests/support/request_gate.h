#pragma once
// Holding requests at the development server until the test lets them go: a request "still on
// its way" for exactly as long as the test needs, however slow or busy the machine.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "tools/devserver/devserver.h"

namespace kvtest {

// A handle: copies share one gate. Thread-safe; the server's workers wait in it. Release before
// the server stops, which waits for the requests it is answering.
class RequestGate {
 public:
  // How long a held request waits for its release at most, as the test servers' hold: a safety
  // net, generous because a loaded machine is slow (a passing test never waits this long). A
  // request let go so is a failure of the running test naming it: one that reached the gate after
  // its test gave up would otherwise hold the server's stop() until the program is killed.
  static constexpr double kHoldLimit = 30;

  explicit RequestGate(double holdLimit = kHoldLimit) { state_->holdLimit = holdLimit; }

  // Where a request waits: on arrival, before the server carries it out (takes its fault,
  // changes the store), or once carried out, before its answer is written.
  enum class At { Arrival, Answer };
  using Match = std::function<bool(const devserver::ObservedRequest&)>;

  // From now on holds each request `matches` picks at `at`, until release().
  void hold(Match matches, At at = At::Arrival) {
    std::lock_guard lock(state_->mutex);
    state_->matches = std::move(matches);
    state_->at = at;
    state_->held = false;
  }
  void hold(const std::string& path, At at = At::Arrival) {
    hold([path](const devserver::ObservedRequest& r) { return r.path == path; }, at);
  }
  // Whether a request has been held since hold().
  bool held() const {
    std::lock_guard lock(state_->mutex);
    return state_->held;
  }
  // Blocks until a request is held (for a test with no run loop to turn meanwhile); false when
  // none came within `seconds`.
  bool waitUntilHeld(double seconds) const {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return state_->held; });
  }
  // Lets every held request go; later ones pass until the next hold(), whose requests wait for
  // a release of their own.
  void release() {
    {
      std::lock_guard lock(state_->mutex);
      state_->matches = nullptr;
      ++state_->releases;
    }
    state_->changed.notify_all();
  }

  // Puts the gate into the server's hooks, after whatever `options` observes already.
  void attach(devserver::Options& options) const {
    options.observe = [state = state_, before = std::move(options.observe)](const devserver::ObservedRequest& r) {
      if (before) before(r);
      pass(*state, At::Arrival, r);
    };
    options.answering = [state = state_, before = std::move(options.answering)](const devserver::ObservedRequest& r) {
      if (before) before(r);
      pass(*state, At::Answer, r);
    };
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    Match matches;
    At at = At::Arrival;
    bool held = false;
    std::uint64_t releases = 0;
    double holdLimit = kHoldLimit;
  };

  static void pass(State& state, At at, const devserver::ObservedRequest& r) {
    std::unique_lock lock(state.mutex);
    if (!state.matches || state.at != at || !state.matches(r)) return;
    state.held = true;
    state.changed.notify_all();
    const std::uint64_t round = state.releases;
    if (state.changed.wait_for(lock, std::chrono::duration<double>(state.holdLimit),
                               [&] { return state.releases != round; }))
      return;
    ADD_FAILURE() << "the request " << r.method << " " << r.path << " was held at a RequestGate for " << state.holdLimit
                  << " s and never released; it goes on now";
  }

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace kvtest
