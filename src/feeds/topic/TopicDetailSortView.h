#pragma once
// The topic page's sort chooser: a white panel of two rows, "按时间排序" (newest first) and
// "按24小时内最热排序" (the hottest of the last 24 hours), the current order's row ticked, that
// drops down from the chooser's top edge over a dimmed backdrop. A row reports its order and
// rolls the panel up; the host adds its own touch-up-inside target for a tap on the backdrop.
// Hidden until shown. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/control.h"

namespace kv {

class TopicDetailSortView : public ui::Control {
 public:
  using SortTypeSelectedBlock = std::function<void(unsigned long sortType)>;

  static constexpr char kTimeTitle[] = "按时间排序";
  static constexpr char kHotTitle[] = "按24小时内最热排序";
  static constexpr double kRowHeight = 44;
  static constexpr double kPanelHeight = 88;
  static constexpr double kDuration = 0.35;
  // The tag of a row's check mark.
  static constexpr int kCheckMarkTag = 1000;

  explicit TopicDetailSortView(const gfx::Rect& frame = {});
  std::string className() const override { return "TopicDetailSortView"; }

  unsigned long sortType() const { return sortType_; }
  // Keeps the order and ticks its row (0 the time row, 1 the heat row; other values move no
  // tick).
  void setSortType(unsigned long sortType);
  void setSortTypeSelectedBlock(SortTypeSelectedBlock block) { sortTypeSelectedBlock_ = std::move(block); }

  // Un-hides the chooser and drops the panel in, the backdrop dimming, in 0.35 s.
  void show();
  // Rolls the panel up, the backdrop clearing, in 0.35 s; then hides panel and chooser.
  void hide();

  // A row's choice: the order becomes 0 / 1, the block hears it (even when unchanged), the
  // chooser hides.
  void timeButtonPressed();
  void hotButtonPressed();

  const std::shared_ptr<ui::View>& sortView() const { return sortView_; }
  const std::shared_ptr<ui::Button>& timeButton() const { return timeButton_; }
  const std::shared_ptr<ui::Button>& hotButton() const { return hotButton_; }

 private:
  void commonInit();
  std::shared_ptr<ui::Button> buttonWithFrame(const gfx::Rect& frame, const std::string& title, gfx::ImagePtr image);
  void choose(unsigned long sortType);

  unsigned long sortType_ = 0;
  SortTypeSelectedBlock sortTypeSelectedBlock_;
  std::shared_ptr<ui::View> sortView_;
  std::shared_ptr<ui::Button> timeButton_;
  std::shared_ptr<ui::Button> hotButton_;
};

}  // namespace kv
