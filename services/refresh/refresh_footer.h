#pragma once
// The load-more footer of a scroll view: a strip of kHeight points just below the content,
// for which the bottom inset grows while the footer is shown. When the user scrolls the
// content towards its end until the strip comes into view, the footer starts loading: its
// spinner turns and the handler runs, once, and not again until endRefreshing.
//
// When the end of the content is in view without any scrolling (a page shorter than the view,
// or a page that did not fill it), the footer loads on by itself, shortly after it is shown,
// enabled or attached, and after a load that made the content grow. A load that ended without
// new content (it failed, or brought nothing) is not tried again until the user drags the
// content towards its end: then once per drag, short content included.
//
// Disabled, it stays in place but triggers nothing. Hidden, it also takes no room (the bottom
// inset shrinks back) and triggers nothing. Attach it with addRefreshFooter (or addSubview of a
// ScrollView) after setting the scroll view's own insets. Main thread only.
#include <memory>

#include "platform/ui/controls/activity_indicator_view.h"
#include "services/refresh/refresh_component.h"

namespace svc {

class RefreshFooter : public RefreshComponent {
 public:
  enum class State {
    Idle,        // waiting for the end of the content to come into view
    Refreshing,  // loading, until endRefreshing
  };

  // The strip's height; the handler runs once the content is scrolled to within this of its
  // end.
  static constexpr double kHeight = 44;

  // A detached footer, enabled and shown.
  explicit RefreshFooter(Handler handler = {});

  std::string className() const override { return "RefreshFooter"; }

  State state() const { return state_; }
  bool isRefreshing() const override { return state_ == State::Refreshing; }

  // Ends the loading: the spinner stops and the footer waits again. Nothing when not loading.
  void endRefreshing();

  // Whether scrolling to the end starts loading (true by default). Disabling does not end a
  // load that runs.
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);

  // Hiding also gives back the room in the bottom inset (scrolling up over it, animated, when
  // the content was scrolled into it) and stops the triggering; showing takes the room again.
  void setHidden(bool hidden) override;

  // The spinner shown while loading; Gray by default.
  ui::ActivityIndicatorStyle activityIndicatorViewStyle() const { return spinner_->style(); }
  void setActivityIndicatorViewStyle(ui::ActivityIndicatorStyle style);
  const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicatorView() const { return spinner_; }

  // The spinner in the middle.
  void layoutSubviews() override;

 protected:
  void didAttach(ui::ScrollView& scrollView) override;
  void willDetach(ui::ScrollView& scrollView) override;
  void contentOffsetDidChange(ui::ScrollView& scrollView, gfx::Point offset, gfx::Point oldOffset) override;
  void contentSizeDidChange(ui::ScrollView& scrollView) override;
  void draggingDidChange(ui::ScrollView& scrollView, bool dragging) override;

 private:
  // Whether the content is no taller than the room the view gives it.
  bool contentFits(const ui::ScrollView& scrollView) const;
  // Whether the top edge of the strip (the end of the content) is within the view at `offset`.
  bool endInView(const ui::ScrollView& scrollView, gfx::Point offset) const;
  void startLoading(const ui::ScrollView& scrollView);
  // Looks, on the next turn of the run loop (once the list has applied what it was told), whether
  // the end is in view with nothing to scroll, and loads on if so.
  void scheduleLoadOnCheck();
  void loadOnIfEndInView();

  // Adds or removes the footer's room in the bottom inset to match whether it shows.
  void updateInset(ui::ScrollView& scrollView);
  void placeInScrollView(const ui::ScrollView& scrollView);

  State state_ = State::Idle;
  bool enabled_ = true;
  double insetAdded_ = 0;          // what the footer added to the bottom inset
  double heightAtLoad_ = 0;        // the content's height when the last load started
  bool loadEnded_ = false;         // a load ended and its outcome has not been looked at yet
  bool broughtNothing_ = false;    // the last load added no content: tries wait for drags
  bool draggedSinceLoad_ = false;  // a drag began since the last load started
  bool checkScheduled_ = false;
  std::shared_ptr<ui::ActivityIndicatorView> spinner_;
};

// Adds a new footer calling `handler` to `scrollView`, in place of any footer it had, and
// returns it.
std::shared_ptr<RefreshFooter> addRefreshFooter(ui::ScrollView& scrollView, RefreshComponent::Handler handler);
// The footer attached to `scrollView`, or null.
std::shared_ptr<RefreshFooter> refreshFooter(const ui::ScrollView& scrollView);

}  // namespace svc
