#pragma once
// The two-title switch of a navigation bar (the home screen's "话题" / "关注", the messages
// screen's two lists): a segmented control whose titles sit in the secondary grey and whose
// selection is a 4-point accent stripe as wide as the segment under them. It always fills its
// superview, whatever frame it is given (the whole bar; no size without a superview). A tap on
// the other title sends value-changed. Main thread only.
#include <string>
#include <vector>

#include "services/segmented_control/segmented_control.h"

namespace kv {

class HomeNavigationTitleView : public svc::SegmentedControl {
 public:
  explicit HomeNavigationTitleView(std::vector<std::string> sectionTitles);
  std::string className() const override { return "HomeNavigationTitleView"; }

  // Ignores `frame`: (0, 0) and the superview's frame size, or nothing without a superview.
  void setFrame(const gfx::Rect& frame) override;
  // Fills the new superview at once.
  void didMoveToSuperview() override;
};

}  // namespace kv
