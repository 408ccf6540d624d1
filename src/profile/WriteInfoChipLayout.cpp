/*
 * Places chips in reading order from x 15, each 15 after the one before, and wraps a chip to the
 * next row only when it is not the first.
 */
#include "profile/WriteInfoChipLayout.h"

#include <algorithm>

namespace kv {

WriteInfoChipLayout WriteInfoChipLayout::make(const std::vector<double>& chipWidths, double containerWidth) {
  WriteInfoChipLayout layout;
  double x = kMargin;
  int row = 0;
  for (size_t i = 0; i < chipWidths.size() && i < kMaxChips; ++i) {
    const double width = chipWidths[i];
    // Container 300 wide, chips 120 and 140: the second would end at 150 + 140 = 290, past 285, so
    // it opens row 1 at y 45.
    if (i > 0 && x + width > containerWidth - kMargin) {
      x = kMargin;
      ++row;
    }
    layout.frames.emplace_back(x, kMargin + kRowPitch * row, width, kChipHeight);
    x += width + kMargin;
  }
  if (layout.frames.size() == kMaxChips)
    layout.containerHeight = std::max(kMinContainerHeight, layout.frames.back().y() + kChipHeight + kMargin);
  return layout;
}

}  // namespace kv
