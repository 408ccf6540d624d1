#pragma once
// Two lists side by side in a horizontal pager under a two-segment switch, kept in step both
// ways: a tapped segment scrolls the pager there, and a page the user swiped to selects its
// segment once it has come to rest (a scroll the switch started never sets the switch back as
// it passes). The switch sits on a translucent bar at y 64, below the navigation bar; the
// lists run under both and inset themselves. The base of the find-users and ranking content
// views. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "base/Style.h"
#include "platform/ui/controls/toolbar.h"
#include "platform/ui/core/view.h"
#include "platform/ui/lists/scroll_view.h"
#include "services/segmented_control/segmented_control.h"

namespace kv {

class SegmentedPagerView : public ui::View {
 public:
  static constexpr double kSwitchBarY = style::kTopBarsHeight;
  static constexpr double kSwitchBarHeight = 44;
  // The lists' top inset: the navigation bar and the switch bar lie over them.
  static constexpr double kListTopInset = kSwitchBarY + kSwitchBarHeight;

  std::string className() const override { return "SegmentedPagerView"; }

  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<svc::SegmentedControl>& segmentedControl() const { return segmentedControl_; }
  // Whether the pager's last scrolling began under the user's finger (not from the switch).
  bool isDraggingSwitchView() const { return isDraggingSwitchView_; }

  // The styled switch on `frame`: clear, system font 15 in RGB 152/144/138, the selected
  // title in 91/77/74, a 2-point stripe in 187/94/78 along the bottom of the whole segment.
  static std::shared_ptr<svc::SegmentedControl> createSegmentedControlWithFrame(const gfx::Rect& frame,
                                                                                std::vector<std::string> titles);

  // The switch's value-changed action: scrolls, animated, to the selected segment's page.
  void segmentedControlPressed(svc::SegmentedControl& sender);
  // The pager's delegate operations.
  void scrollViewWillBeginDragging(ui::ScrollView& scrollView);
  void scrollViewDidScroll(ui::ScrollView& scrollView);

 protected:
  explicit SegmentedPagerView(const gfx::Rect& frame);
  ~SegmentedPagerView() override;

  // Puts `first` and `second` (each as large as this view) side by side in the pager and the
  // switch with `titles` on its bar over them. Called once, by the subclass's constructor.
  void setPages(const std::shared_ptr<ui::View>& first, const std::shared_ptr<ui::View>& second,
                std::vector<std::string> titles);

 private:
  class PagerDelegate;

  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::Toolbar> switchBar_;
  std::shared_ptr<svc::SegmentedControl> segmentedControl_;
  std::shared_ptr<PagerDelegate> pagerDelegate_;
  bool isDraggingSwitchView_ = false;
};

}  // namespace kv
