#pragma once
// The list of the watermark library: a table of WatermarkLibraryViewCell rows, 70 points high,
// over its own WatermarkLibraryViewModel, below a 64-point bar, with pull-down refresh,
// load-more and the loading background; it loads its first page as it is made. Rows the view
// model removes fade out. Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "base/BaseListView.h"
#include "base/Style.h"
#include "platform/foundation/weak_bind.h"
#include "watermark/WatermarkLibraryViewModel.h"

namespace kv {

class WatermarkLibraryView : public BaseListView {
 public:
  static constexpr double kRowHeight = 70;
  static constexpr double kTopInset = style::kTopBarsHeight;

  static std::vector<ListCellClass> registerClasses();

  // The list on `frame` for `libraryType` (0 all packs, 1 the purchased ones).
  WatermarkLibraryView(const gfx::Rect& frame, long libraryType);
  std::string className() const override { return "WatermarkLibraryView"; }

  std::shared_ptr<WatermarkLibraryViewModel> libraryViewModel() const;

  // Runs when the header's "已购买水印" is tapped.
  const std::function<void()>& lookForPurchasedWatermarkBlock() const { return lookForPurchased_; }
  void setLookForPurchasedWatermarkBlock(std::function<void()> block) { lookForPurchased_ = std::move(block); }

 private:
  std::function<void()> lookForPurchased_;
  fnd::WeakAnchor anchor_;
};

}  // namespace kv
