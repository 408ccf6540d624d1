/*
 * Attaches the component to the scroll view it becomes a subview of and detaches it when it moves
 * elsewhere. didMoveToSuperview records that scroll view, registers three observers that forward
 * offset, size and dragging changes to the virtual hooks, then calls didAttach.
 * willMoveToSuperview calls willDetach before detach removes the observers and the weak link.
 */
#include "services/refresh/refresh_component.h"

namespace svc {

void RefreshComponent::willMoveToSuperview(View* newSuperview) {
  // Only a move to a different superview detaches, so the observers stay in place otherwise.
  if (auto sv = scrollView(); sv && sv.get() != newSuperview) {
    willDetach(*sv);
    detach();
  }
}

void RefreshComponent::didMoveToSuperview() {
  View* parent = superview();
  // Already attached to this parent: returning here avoids registering a second set of observers.
  if (!parent || scrollView().get() == parent) return;
  auto sv = std::dynamic_pointer_cast<ui::ScrollView>(parent->weak_from_this().lock());
  if (!sv) return;
  scrollView_ = sv;
  // The callbacks hold this component weakly: the scroll view owns it, not the other way.
  auto weak = std::weak_ptr<View>(weak_from_this());
  auto self = [weak] { return std::static_pointer_cast<RefreshComponent>(weak.lock()); };
  offsetToken_ = sv->observeContentOffset([self](const gfx::Point& now, const gfx::Point& old) {
    if (auto me = self())
      if (auto s = me->scrollView()) me->contentOffsetDidChange(*s, now, old);
  });
  sizeToken_ = sv->observeContentSize([self](const gfx::Size&, const gfx::Size&) {
    if (auto me = self())
      if (auto s = me->scrollView()) me->contentSizeDidChange(*s);
  });
  draggingToken_ = sv->observeDragging([self](const bool& dragging, const bool&) {
    if (auto me = self())
      if (auto s = me->scrollView()) me->draggingDidChange(*s, dragging);
  });
  didAttach(*sv);
}

void RefreshComponent::detach() {
  offsetToken_.remove();
  sizeToken_.remove();
  draggingToken_.remove();
  scrollView_.reset();
}

void RefreshComponent::callHandler() {
  // Holding a strong reference keeps this component alive while the handler runs, even if the
  // handler removes it from its scroll view.
  auto keep = weak_from_this().lock();
  if (Handler handler = handler_) handler();
}

}  // namespace svc
