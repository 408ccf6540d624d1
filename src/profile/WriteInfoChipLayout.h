#pragma once
// Where the field editor puts its tag chips: left to right in rows 30 points apart, a chip
// opening a new row when it would end closer than 15 points to the container's right edge; at
// most five chips, the fifth growing the container to hold it.
#include <optional>
#include <vector>

#include "platform/graphics/geometry.h"

namespace kv {

struct WriteInfoChipLayout {
  static constexpr size_t kMaxChips = 5;
  static constexpr double kMargin = 15;
  static constexpr double kChipHeight = 20;
  static constexpr double kRowPitch = 30;
  static constexpr double kMinContainerHeight = 150;

  std::vector<gfx::Rect> frames;          // one per chip laid out
  std::optional<double> containerHeight;  // the container's new height once a fifth chip is placed

  // Lays out chips of these widths (only the first five) in a container this wide.
  static WriteInfoChipLayout make(const std::vector<double>& chipWidths, double containerWidth);
};

}  // namespace kv
