#pragma once
// A three-kind chooser in one row: "用的", "吃的" in the middle and "其他", round buttons on a
// dark background. A tap answers the kind through SelectedPhotoCategoryBlock and fades the
// chooser out. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "base/Style.h"
#include "platform/foundation/weak_bind.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/core/view.h"

namespace kv {

class SelectPhotoCategoryView : public ui::View {
 public:
  using SelectBlock = std::function<void(long goodsKind)>;

  static constexpr gfx::Color kBackgroundColor = style::kDarkBackground;
  static constexpr int kUsefulTag = 1001;
  static constexpr int kEdibleTag = 1002;
  static constexpr int kOtherTag = 1003;

  explicit SelectPhotoCategoryView(const gfx::Rect& frame);
  std::string className() const override { return "SelectPhotoCategoryView"; }

  // Receives the answer: 1 "吃的", 2 "用的", 3 "其他".
  const SelectBlock& selectedPhotoCategoryBlock() const { return selectBlock_; }
  void setSelectedPhotoCategoryBlock(SelectBlock block) { selectBlock_ = std::move(block); }

  const std::shared_ptr<ui::Button>& edibleButton() const { return edibleButton_; }
  const std::shared_ptr<ui::Button>& usefulButton() const { return usefulButton_; }
  const std::shared_ptr<ui::Button>& otherButton() const { return otherButton_; }

  // Shows the view; animated, the buttons fade in over 0.3 s after 0.3 s.
  void showWithAnimated(bool animated);
  // Hides the view; animated, after fading it out over 0.2 s (its alpha then back at 1).
  void hiddenWithAnimated(bool animated);
  // Answers the button's kind (when the block is set), then fades the view out.
  void categoryButtonPressed(ui::Control& sender);

 private:
  SelectBlock selectBlock_;
  std::shared_ptr<ui::Button> edibleButton_;
  std::shared_ptr<ui::Button> usefulButton_;
  std::shared_ptr<ui::Button> otherButton_;
  fnd::WeakAnchor anchor_;
};

}  // namespace kv
