#pragma once
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/foundation/observer_token.h"
#include "platform/foundation/value.h"

namespace fnd {

// One broadcast: a name, an optional sender or payload object and a dictionary of details.
struct Notification {
  std::string name;
  std::any object;
  Value userInfo;

  // The object as a shared pointer when it holds exactly a std::shared_ptr<T>; null otherwise
  // (no object, or an object of another type).
  template <class T>
  std::shared_ptr<T> objectAs() const {
    if (auto p = std::any_cast<std::shared_ptr<T>>(&object)) return *p;
    return nullptr;
  }
};

// Synchronous broadcasts by name. Posting calls every matching observer on the posting thread,
// in registration order, before `post` returns. Observers registered with an empty name receive
// every notification. An observer removed during a delivery is not called by the rest of it; one
// added during a delivery does not receive that post. Thread-safe; no lock is held while an
// observer runs, so observers may post, register and unregister.
class NotificationCenter {
 public:
  using Observer = std::function<void(const Notification&)>;

  NotificationCenter();

  // The centre of the current environment (a fresh one after each environment set-up). Any
  // thread.
  static std::shared_ptr<NotificationCenter> defaultCenter();

  // Delivers a notification to the current observers of `name` and of every name, on the
  // calling thread. Returns when all have run.
  void post(const std::string& name, std::any object = {}, Value userInfo = {});

  // Registers `fn` for `name` ("" for every name) until the returned token is destroyed or
  // removed. Any thread.
  [[nodiscard]] ObserverToken addObserver(std::string name, Observer fn);

  // Registers `fn` on behalf of `owner`, which is held weakly: while the owner lives, each
  // matching post calls fn(*owner, notification) with the owner kept alive for the call; once it
  // is gone the registration is never called and is dropped. Lasts until the owner dies or
  // `removeObserver(owner)`. A null owner registers nothing. Any thread.
  template <class Owner>
  void addObserver(const std::shared_ptr<Owner>& owner, std::string name,
                   std::type_identity_t<std::function<void(Owner&, const Notification&)>> fn) {
    if (!owner || !fn) return;
    std::weak_ptr<Owner> weak = owner;
    addOwned(owner.get(), owner, std::move(name), [weak, fn = std::move(fn)](const Notification& n) {
      auto self = weak.lock();
      if (!self) return false;
      fn(*self, n);
      return true;
    });
  }

  // Drops every registration made on behalf of `owner`, identified by the address given when
  // registering (so a destructor may pass `this`). Any thread.
  void removeObserver(const void* owner);
  template <class Owner>
  void removeObserver(const std::shared_ptr<Owner>& owner) {
    removeObserver(static_cast<const void*>(owner.get()));
  }

 private:
  struct Registration {
    std::string name;
    const void* ownerAddress = nullptr;  // null for token registrations
    std::weak_ptr<const void> owner;
    // Calls the observer; false when its owner is gone.
    std::function<bool(const Notification&)> deliver;
  };
  using List = detail::ObserverList<Registration>;

  void addOwned(const void* address, std::weak_ptr<const void> owner, std::string name,
                std::function<bool(const Notification&)> deliver);

  std::shared_ptr<List> list_;
};

}  // namespace fnd
