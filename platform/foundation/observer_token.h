#pragma once
// The removal handle shared by every observation in the platform layer (notification centre,
// observable properties), and the registration list behind them.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace fnd {

namespace detail {

// Something that can drop a registration by id. Tokens hold it weakly, so a token may outlive
// the centre or property it came from.
class ObserverRegistry {
 public:
  virtual ~ObserverRegistry() = default;
  virtual void unregister(std::uint64_t id) = 0;
};

// A thread-safe list of registrations. Delivery works on a snapshot taken under the lock and
// calls out unlocked, so observers may register, unregister or deliver again. Each entry has a
// live flag: an entry removed while a delivery is under way is skipped by the rest of it, and an
// entry added meanwhile is not in the snapshot.
template <class Payload>
class ObserverList final : public ObserverRegistry {
 public:
  struct Entry {
    Entry(std::uint64_t i, Payload p) : id(i), payload(std::move(p)) {}
    const std::uint64_t id;
    const Payload payload;
    std::atomic<bool> live{true};
  };
  using EntryPtr = std::shared_ptr<Entry>;

  std::uint64_t add(Payload payload) {
    std::lock_guard lock(mutex_);
    std::uint64_t id = ++lastId_;
    entries_.push_back(std::make_shared<Entry>(id, std::move(payload)));
    return id;
  }

  void unregister(std::uint64_t id) override {
    removeIf([id](const Entry& e) { return e.id == id; });
  }

  // Drops (and marks dead) every entry for which `pred(entry)` is true. `pred` runs locked.
  template <class Pred>
  void removeIf(Pred pred) {
    std::vector<EntryPtr> dropped;  // destroyed unlocked: payloads may own arbitrary objects
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const EntryPtr& e) {
      if (!pred(*e)) return false;
      e->live = false;
      dropped.push_back(e);
      return true;
    });
  }

  // The live entries for which `pred(entry)` is true, in registration order. `pred` runs locked.
  template <class Pred>
  std::vector<EntryPtr> snapshot(Pred pred) const {
    std::lock_guard lock(mutex_);
    std::vector<EntryPtr> out;
    for (const auto& e : entries_)
      if (e->live && pred(*e)) out.push_back(e);
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::uint64_t lastId_ = 0;
  std::vector<EntryPtr> entries_;
};

}  // namespace detail

// Keeps one observation registered while it lives. Destroying the token or calling `remove()`
// unregisters it; a delivery already running on another thread may still finish its call.
// Movable, not copyable. Safe to destroy after the centre or property it came from is gone.
// Any thread.
class ObserverToken {
 public:
  ObserverToken() = default;
  ObserverToken(std::weak_ptr<detail::ObserverRegistry> registry, std::uint64_t id)
      : registry_(std::move(registry)), id_(id) {}
  ObserverToken(ObserverToken&& other) noexcept
      : registry_(std::move(other.registry_)), id_(std::exchange(other.id_, 0)) {}
  ObserverToken& operator=(ObserverToken&& other) noexcept {
    if (this != &other) {
      remove();
      registry_ = std::move(other.registry_);
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  ObserverToken(const ObserverToken&) = delete;
  ObserverToken& operator=(const ObserverToken&) = delete;
  ~ObserverToken() { remove(); }

  // Unregisters the observation; later calls (and an empty token) do nothing.
  void remove() {
    if (id_ == 0) return;
    if (auto registry = registry_.lock()) registry->unregister(id_);
    registry_.reset();
    id_ = 0;
  }

 private:
  std::weak_ptr<detail::ObserverRegistry> registry_;
  std::uint64_t id_ = 0;
};

}  // namespace fnd
