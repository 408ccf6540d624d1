#pragma once
// What the pull-down header and the load-more footer share: each is a subview of the scroll
// view it serves, watches that view's content offset, content size and dragging while it is
// attached, and calls its handler when the user asks for a refresh. Taking it out of the scroll
// view (removeFromSuperview) detaches it and gives back the room it took in the insets.
// Main thread only, like every view.
#include <functional>
#include <memory>

#include "platform/foundation/observer_token.h"
#include "platform/ui/lists/scroll_view.h"

namespace svc {

class RefreshComponent : public ui::View {
 public:
  using Handler = std::function<void()>;

  // Called each time a refresh starts; may be empty.
  const Handler& refreshingHandler() const { return handler_; }
  void setRefreshingHandler(Handler handler) { handler_ = std::move(handler); }

  // Whether a refresh is running (from its start until endRefreshing).
  virtual bool isRefreshing() const = 0;

  // The scroll view this is attached to (its superview), or null.
  std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_.lock(); }

  void willMoveToSuperview(View* newSuperview) override;
  void didMoveToSuperview() override;

 protected:
  explicit RefreshComponent(const gfx::Rect& frame) : View(frame) {}

  // Told when the component joins a scroll view (after the observers are in place) and before
  // it leaves one.
  virtual void didAttach(ui::ScrollView& scrollView) {}
  virtual void willDetach(ui::ScrollView& scrollView) {}
  // The scroll view's changes, while attached.
  virtual void contentOffsetDidChange(ui::ScrollView& scrollView, gfx::Point offset, gfx::Point oldOffset) {}
  virtual void contentSizeDidChange(ui::ScrollView& scrollView) {}
  virtual void draggingDidChange(ui::ScrollView& scrollView, bool dragging) {}

  // Calls the handler (a copy, so the handler may replace itself or detach this component).
  void callHandler();

 private:
  void detach();

  Handler handler_;
  std::weak_ptr<ui::ScrollView> scrollView_;
  fnd::ObserverToken offsetToken_, sizeToken_, draggingToken_;
};

}  // namespace svc
