#pragma once
// The compact list row of the search and picker lists: a 35-point thumbnail at (10, 10) on the
// light background, a 13-point dark title over a 10-point grey detail line beside it, each one
// line cut at the tail, and separators the full width. Subclasses put their own control at the
// right and say where the lines go. Main thread only.
#include <string>

#include "base/Style.h"
#include "platform/graphics/color.h"
#include "platform/ui/lists/table_view_cell.h"

namespace kv {

class ThumbnailRowCell : public ui::TableViewCell {
 public:
  static constexpr gfx::Color kBackgroundColor = style::kBackground;
  static constexpr gfx::Color kTitleColor = style::kText;
  static constexpr gfx::Color kDetailColor = style::kSecondaryText;
  static constexpr double kImageSide = 35;
  static constexpr double kMargin = 10;
  static constexpr double kTextX = kMargin + kImageSide + kMargin;  // 55
  static constexpr char kPlaceholderImage[] = "image_placeholder70";

 protected:
  // Always in the subtitle style; the thumbnail crops to its square (the image service crops to
  // the square asked for; the sample server sends whole pictures).
  explicit ThumbnailRowCell(std::string reuseIdentifier);

  // Lays out the thumbnail and the two lines: the title at `titleY` (at least 13 points high),
  // the detail `lineGap` under it, both from x 55 and ending at least `rightRoom` points before
  // the row's right edge. Call from layoutSubviews.
  void layoutThumbnailRow(double titleY, double lineGap, double rightRoom);
};

}  // namespace kv
