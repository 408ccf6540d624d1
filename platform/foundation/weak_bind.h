#pragma once
// Callbacks that outlive their object: `weakBind(owner, fn)` makes a callable that runs `fn` on
// the owner while it lives, holding it for the call, and does nothing once it is gone.
//
//   button->addAction(this, ui::ControlEvent::TouchUpInside, fnd::weakBind(this, &Screen::donePressed));
//   model->setLoaded(fnd::weakBind(this, [](Screen& self, const Page& page) { self.show(page); }));
//
// `fn` is a member function or a callable taking the owner first; arguments it does not take
// are dropped from the end (an action's sender, say). A result is discarded. A callback with
// work of its own besides the object's takes `fnd::weakFrom(this)` and locks it.
#include <cstddef>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace fnd {

// Stands for its object's life where weakBind(this, ...) cannot: in the constructor, before
// anything owns the object. A member; a copy is another object's, so it gets its own life.
class WeakAnchor {
 public:
  WeakAnchor() = default;
  WeakAnchor(const WeakAnchor&) {}
  WeakAnchor& operator=(const WeakAnchor&) { return *this; }

  std::weak_ptr<const void> life() const { return token_; }

 private:
  std::shared_ptr<const void> token_ = std::make_shared<char>();
};

namespace weak_bind_detail {

// clang-format 14 splits a template lambda from its call and from its requires clause.
// clang-format off
// Whether fn(self, args...) can be called once trailing arguments it does not take are dropped.
template <class F, class T, class... Args>
constexpr bool callable() {
  if constexpr (std::is_invocable_v<const F&, T&, Args...>) {
    return true;
  } else if constexpr (sizeof...(Args) == 0) {
    return false;
  } else {
    return []<size_t... I>(std::index_sequence<I...>) {
      return callable<F, T, std::tuple_element_t<I, std::tuple<Args...>>...>();
    }(std::make_index_sequence<sizeof...(Args) - 1>{});
  }
}

template <class F, class T, class... Args>
void invoke(const F& fn, T& self, Args&&... args) {
  if constexpr (std::is_invocable_v<const F&, T&, Args...>) {
    std::invoke(fn, self, std::forward<Args>(args)...);
  } else {
    [&]<size_t... I>(std::index_sequence<I...>) {
      [[maybe_unused]] auto tuple = std::forward_as_tuple(std::forward<Args>(args)...);
      invoke(fn, self, std::get<I>(std::move(tuple))...);
    }(std::make_index_sequence<sizeof...(Args) - 1>{});
  }
}

template <class T>
concept HasWeakFromThis = requires(T& t) { t.weak_from_this().lock(); };
// clang-format on

}  // namespace weak_bind_detail

// Bound to a shared owner, held weakly: safe to call from any thread (each call locks it).
template <class T, class F>
auto weakBind(std::weak_ptr<T> owner, F fn) {
  // clang-format off
  return [owner = std::move(owner), fn = std::move(fn)]<class... Args>(Args&&... args) -> void
    requires(weak_bind_detail::callable<F, T, Args...>())
  {
    if (auto self = owner.lock()) weak_bind_detail::invoke(fn, *self, std::forward<Args>(args)...);
  };
  // clang-format on
}

template <class T, class F>
auto weakBind(const std::shared_ptr<T>& owner, F fn) {
  return weakBind(std::weak_ptr<T>(owner), std::move(fn));
}

// `self` as a weak pointer of its own type (weak_from_this() gives its base's), for a callback
// with work of its own besides the object's. Empty, as weak_from_this() is, until a shared_ptr
// owns `self`.
template <class T>
std::weak_ptr<T> weakFrom(T* self) {
  auto owner = self->weak_from_this().lock();
  return owner ? std::shared_ptr<T>(std::move(owner), self) : nullptr;
}

// `self` derives from enable_shared_from_this and should already be owned by a shared_ptr: as
// with weak_from_this(), a callback bound before that (in a constructor) never runs. Bind to a
// WeakAnchor member there.
template <class T, class F>
auto weakBind(T* self, F fn) {
  return weakBind(weakFrom(self), std::move(fn));
}

// Bound to `anchor`, a member of `self`: runs while the anchor lives, holding `self` for the
// call once something owns it. Call it on the thread that destroys `self` (the main thread for
// views): the anchor says whether `self` is there, not that it stays there.
template <class T, class F>
auto weakBind(const WeakAnchor& anchor, T* self, F fn) {
  // clang-format off
  return [life = anchor.life(), self, fn = std::move(fn)]<class... Args>(Args&&... args) -> void
    requires(weak_bind_detail::callable<F, T, Args...>())
  {
    if (life.expired()) return;
    std::shared_ptr<const void> held;
    if constexpr (weak_bind_detail::HasWeakFromThis<T>) held = self->weak_from_this().lock();
    weak_bind_detail::invoke(fn, *self, std::forward<Args>(args)...);
  };
  // clang-format on
}

}  // namespace fnd
