#pragma once
// The pull-down header of a scroll view: a strip of kHeight points just above the content (in
// the top inset), showing an arrow and a state text. Pulling the content down until the whole
// strip shows turns the arrow up and asks to release; letting go there starts a refresh: the
// top inset grows by the strip's height so it stays in view with a spinner and "正在载入...",
// and the handler runs, once. endRefreshing gives the room back, scrolling up (animated).
//
// At rest the strip lies in the top inset, often under a translucent bar: it shows only once
// the content is pulled down past the inset, and while refreshing.
//
// Attach it with addRefreshHeader (or addSubview of a ScrollView); it turns on vertical
// bouncing so even a short or empty list can be pulled. Set the scroll view's own insets first:
// the header adds to them while it refreshes. Main thread only.
#include <memory>
#include <optional>

#include "platform/ui/controls/activity_indicator_view.h"
#include "platform/ui/controls/label.h"
#include "services/refresh/refresh_component.h"

namespace svc {

// The header's texts, per state.
inline constexpr const char kRefreshHeaderIdleText[] = "下拉刷新...";
inline constexpr const char kRefreshHeaderPullingText[] = "松开立即刷新...";
inline constexpr const char kRefreshHeaderRefreshingText[] = "正在载入...";

class RefreshArrowView;

class RefreshHeader : public RefreshComponent {
 public:
  enum class State {
    Idle,        // at rest, or pulled less than the header's height
    Pulling,     // pulled past the header's height with the finger still down
    Refreshing,  // loading, until endRefreshing
  };

  // The strip's height; pulling this far past the top inset is the threshold.
  static constexpr double kHeight = 60;
  // How long the arrow takes to turn.
  static constexpr double kArrowDuration = 0.25;

  // A detached header; addSubview of a scroll view (or addRefreshHeader) puts it in place.
  explicit RefreshHeader(Handler handler = {});

  std::string className() const override { return "RefreshHeader"; }

  State state() const { return state_; }
  bool isRefreshing() const override { return state_ == State::Refreshing; }

  // Starts a refresh from code: shows the header (the content scrolls down to it, animated,
  // not as a drag of the user), then runs the handler once. Nothing while refreshing already
  // or when not attached to a scroll view.
  void beginRefreshing();
  // The same, with the content gliding to the vertical offset `contentOffsetY` instead (the
  // horizontal offset kept), for a screen that shows more above its content while it loads.
  void beginRefreshing(double contentOffsetY);
  // Ends the refresh: back to idle, the top inset as it was before, the content scrolled up
  // over it (animated) when the header was showing. Nothing when not refreshing.
  void endRefreshing();

  // The colour of the state text; RGB 90/90/90 by default.
  gfx::Color textColor() const;
  void setTextColor(gfx::Color color);
  // The arrow's colour; RGB 90/90/90 by default.
  gfx::Color arrowColor() const;
  void setArrowColor(gfx::Color color);
  // The spinner shown while refreshing; Gray by default.
  ui::ActivityIndicatorStyle activityIndicatorViewStyle() const { return spinner_->style(); }
  void setActivityIndicatorViewStyle(ui::ActivityIndicatorStyle style);

  // The parts, for layout checks and dumps.
  const std::shared_ptr<ui::Label>& stateLabel() const { return label_; }
  const std::shared_ptr<RefreshArrowView>& arrowView() const { return arrow_; }
  const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicatorView() const { return spinner_; }

  // The text centred across the width, the arrow (or spinner) to its left.
  void layoutSubviews() override;

 protected:
  void didAttach(ui::ScrollView& scrollView) override;
  void willDetach(ui::ScrollView& scrollView) override;
  void contentOffsetDidChange(ui::ScrollView& scrollView, gfx::Point offset, gfx::Point oldOffset) override;
  void draggingDidChange(ui::ScrollView& scrollView, bool dragging) override;

 private:
  void setState(State state);
  // Into Refreshing: room in the top inset, the content moved (animated) to show the header, or
  // to `offsetY` when given.
  void startRefreshing(ui::ScrollView& scrollView, std::optional<double> offsetY = std::nullopt);
  // The top inset without what the header added.
  double originalTopInset(const ui::ScrollView& scrollView) const;
  void placeInScrollView(const ui::ScrollView& scrollView);
  // Hidden unless refreshing or pulled into view.
  void showWhenPulled(const ui::ScrollView& scrollView);

  State state_ = State::Idle;
  double insetAdded_ = 0;  // what the header added to the top inset while refreshing
  // Until when the content may still be gliding down to the header (run loop time), so an
  // early endRefreshing can turn it back.
  double revealUntil_ = -1;
  std::shared_ptr<ui::Label> label_;
  std::shared_ptr<RefreshArrowView> arrow_;
  std::shared_ptr<ui::ActivityIndicatorView> spinner_;
};

// The arrow of the header: a shaft with a head, pointing down, drawn in its colour.
class RefreshArrowView : public ui::View {
 public:
  static constexpr gfx::Size kSize{15, 36};
  RefreshArrowView();
  std::string className() const override { return "RefreshArrowView"; }
  gfx::Color color() const { return color_; }
  void setColor(gfx::Color color) {
    if (color_ == color) return;
    color_ = color;
    setNeedsDisplay();
  }
  gfx::Size sizeThatFits(gfx::Size) const override { return kSize; }
  void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;

 private:
  gfx::Color color_;
};

// Adds a new header calling `handler` to `scrollView`, in place of any header it had, and
// returns it.
std::shared_ptr<RefreshHeader> addRefreshHeader(ui::ScrollView& scrollView, RefreshComponent::Handler handler);
// The header attached to `scrollView`, or null.
std::shared_ptr<RefreshHeader> refreshHeader(const ui::ScrollView& scrollView);

}  // namespace svc
