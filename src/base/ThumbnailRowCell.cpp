/*
 * Builds the compact thumbnail row. The constructor fixes the look: subtitle style, background, a
 * square thumbnail that fills and clips, and two single-line labels cut at the tail.
 * layoutThumbnailRow, called from a subclass's layoutSubviews, places the thumbnail and both lines
 * again on each layout.
 */
#include "base/ThumbnailRowCell.h"

#include <algorithm>

#include "platform/graphics/font.h"

namespace kv {

namespace {

constexpr double kTitleMinHeight = 13;

// Applies the same single-line, tail-truncated setup to both labels, so the title and the detail
// differ only in point size and colour.
void setupLine(ui::Label& label, double fontSize, gfx::Color color) {
  label.setNumberOfLines(1);
  label.setLineBreakMode(gfx::LineBreakMode::TruncateTail);
  label.setFont(gfx::Font::systemFont(fontSize));
  label.setTextColor(color);
}

}  // namespace

ThumbnailRowCell::ThumbnailRowCell(std::string reuseIdentifier)
    : TableViewCell(ui::TableViewCellStyle::Subtitle, std::move(reuseIdentifier)) {
  setBackgroundColor(kBackgroundColor);
  auto image = imageView();
  image->setFrame({kMargin, kMargin, kImageSide, kImageSide});
  image->setContentMode(gfx::ContentMode::ScaleAspectFill);
  image->setClipsToBounds(true);
  setupLine(*textLabel(), 13, kTitleColor);
  setupLine(*detailTextLabel(), 10, kDetailColor);
}

void ThumbnailRowCell::layoutThumbnailRow(double titleY, double lineGap, double rightRoom) {
  // Separators run the full width.
  setSeparatorInset({});
  // The layout margins are zeroed together with the separator inset.
  setPreservesSuperviewLayoutMargins(false);
  setLayoutMargins({});

  imageView()->setFrame({kMargin, kMargin, kImageSide, kImageSide});
  // The room left for text, for example a 320-wide row with rightRoom 60 gives 320 - 55 - 60 =
  // 205; a row narrower than that clamps to 0.
  const double lineWidth = std::max(0.0, bounds().size.width - kTextX - rightRoom);
  auto title = textLabel();
  // A zero size asks for the label's natural one-line size, which is then capped by lineWidth.
  const gfx::Size titleFit = title->sizeThatFits({0, 0});
  title->setFrame({kTextX, titleY, std::min(titleFit.width, lineWidth), std::max(titleFit.height, kTitleMinHeight)});
  auto detail = detailTextLabel();
  const gfx::Size detailFit = detail->sizeThatFits({0, 0});
  // The detail hangs from the title's final bottom edge, for example titleY 12, title 16 high and
  // lineGap 4 put it at y 32.
  detail->setFrame({kTextX, title->frame().maxY() + lineGap, std::min(detailFit.width, lineWidth), detailFit.height});
}

}  // namespace kv
