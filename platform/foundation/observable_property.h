#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/foundation/observer_token.h"

namespace fnd {

enum class ObserveOption {
  changes,  // called on each later `set`
  initial,  // also called once at once, with the current value as both new and old
};

// A value that others can watch, for a property one object observes on another. Every `set`
// notifies, even when the value is unchanged (a repeated "started dragging" is news each time).
// Observers run on the thread that calls `set`, in registration order, with no lock held; the
// same removal rules as the notification centre apply. Thread-safe; concurrent `set`s from
// different threads may notify in either order. Not copyable: observers belong to this instance.
template <class T>
class ObservableProperty {
 public:
  using Observer = std::function<void(const T& newValue, const T& oldValue)>;

  ObservableProperty() : ObservableProperty(T{}) {}
  explicit ObservableProperty(T initial) : value_(std::move(initial)), observers_(std::make_shared<List>()) {}
  ObservableProperty(const ObservableProperty&) = delete;
  ObservableProperty& operator=(const ObservableProperty&) = delete;

  // A copy of the current value. Any thread.
  T get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

  // Stores `value`, then calls every observer with the new and the previous value on this
  // thread.
  void set(T value) {
    auto [newValue, oldValue] = [&] {
      std::lock_guard lock(mutex_);
      T previous = std::exchange(value_, std::move(value));
      return std::pair<T, T>(value_, std::move(previous));
    }();
    for (const auto& entry : observers_->snapshot([](const auto&) { return true; })) {
      if (entry->live) entry->payload(newValue, oldValue);
    }
  }

  // Registers `fn` until the returned token is destroyed or removed. With
  // ObserveOption::initial, `fn` is also called before this returns, on this thread.
  [[nodiscard]] ObserverToken observe(Observer fn, ObserveOption option = ObserveOption::changes) {
    if (!fn) return {};
    auto id = observers_->add(fn);
    ObserverToken token(observers_, id);
    if (option == ObserveOption::initial) {
      T now = get();
      fn(now, now);
    }
    return token;
  }

 private:
  using List = detail::ObserverList<Observer>;
  mutable std::mutex mutex_;
  T value_;
  std::shared_ptr<List> observers_;
};

}  // namespace fnd
