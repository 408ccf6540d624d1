#pragma once
#include <memory>
#include <mutex>

#include "platform/foundation/environment.h"

namespace fnd {

// One-time creation of an app-wide object (`sharedManager`): the first caller, on any thread,
// creates it; every caller gets the same instance until the environment is set up again, when
// it is dropped and the next call creates a fresh one.
template <class T>
class Singleton {
 public:
  template <class Factory>
  static std::shared_ptr<T> get(Factory&& make) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.instance) {
      s.instance = make();
      if (!s.hooked) {
        s.hooked = true;
        Environment::addResetHook([] { reset(); });
      }
    }
    return s.instance;
  }

  static std::shared_ptr<T> get() {
    return get([] { return std::make_shared<T>(); });
  }

  // Forgets the instance; holders of the old one keep it alive.
  static void reset() {
    std::shared_ptr<T> old;
    State& s = state();
    {
      std::lock_guard lock(s.mutex);
      old.swap(s.instance);
    }
  }

 private:
  struct State {
    std::mutex mutex;
    std::shared_ptr<T> instance;
    bool hooked = false;
  };
  // Never destroyed: objects that outlive main (the application and its windows, released by
  // the exit handlers) may still reach the instance while they go.
  static State& state() {
    static State* s = new State;
    return *s;
  }
};

}  // namespace fnd
