/*
 * Builds one goods row in the table's subtitle style and lays it out from its current state.
 * setGoodsModel fills the picture and text lines, and setSelected shows or hides the tick. Both
 * only set views and mark layout as needed, so layoutSubviews works out positions from whether a
 * picture shows and whether the tick is visible.
 */
#include "pin/GoodsSearchViewCell.h"

#include <algorithm>

#include "base/RoundedCorners.h"
#include "base/TextHelpers.h"
#include "platform/graphics/font.h"
#include "services/web_image/web_image_views.h"

namespace kv {

namespace {

constexpr double kMargin = 10;
constexpr double kTitleY = 12;
constexpr double kLineGap = 7;
constexpr double kFlagSide = 20;
constexpr double kFlagRight = 30;  // the tick's left edge, from the row's right edge

// A missing text becomes an empty line rather than being skipped.
std::string trimmedText(const Text& text) { return text ? trimming(*text) : std::string(); }

}  // namespace

GoodsSearchViewCell::GoodsSearchViewCell(ui::TableViewCellStyle, std::string reuseIdentifier)
    : TableViewCell(ui::TableViewCellStyle::Subtitle, std::move(reuseIdentifier)) {
  setBackgroundColor(gfx::Color::clear());
  auto selected = std::make_shared<ui::View>();
  selected->setBackgroundColor(gfx::Color::white(1, 0.1));
  setSelectedBackgroundView(selected);

  auto picture = imageView();
  picture->setFrame({kMargin, kMargin, kPictureSide, kPictureSide});
  picture->setContentMode(gfx::ContentMode::ScaleAspectFill);
  // A radius of half the 35-point side makes the picture a circle of radius 17.5.
  addRoundedCorners(*picture, kPictureSide / 2);
  textLabel()->setFont(gfx::Font::systemFont(style::kBodyTextSize));
  textLabel()->setTextColor(gfx::Color::whiteColor());
  detailTextLabel()->setFont(gfx::Font::systemFont(style::kSmallTextSize));
  detailTextLabel()->setTextColor(kDescriptionColor);

  selectedFlagView_ = std::make_shared<ui::ImageView>();
  selectedFlagView_->setImage(gfx::Image::named(kSelectedFlagImage));
  selectedFlagView_->setHidden(true);
  // The tick starts hidden and gets a frame only in layout, while it is visible.
  contentView()->addSubview(selectedFlagView_);
}

void GoodsSearchViewCell::setGoodsModel(std::shared_ptr<GoodsModel> goods) {
  goodsModel_ = std::move(goods);
  if (showsPicture()) {
    // The address stays none when the item has no origin picture or it does not parse, and it is
    // passed as such.
    std::optional<fnd::URL> address;
    if (goodsModel_->origin_picture) {
      if (auto parsed = fnd::URL::parse(*goodsModel_->origin_picture)) address = *parsed;
    }
    svc::setImageWithURL(imageView(), address, gfx::Image::named(kPlaceholderImage));
  } else {
    // A reused row may still be loading an earlier item's picture; cancelling keeps it from
    // landing on a row that shows none.
    svc::cancelCurrentImageLoad(*imageView());
    imageView()->setImage(nullptr);
  }
  // A null item never shows a picture and gets empty lines.
  textLabel()->setText(goodsModel_ ? trimmedText(goodsModel_->title) : std::string());
  detailTextLabel()->setText(goodsModel_ ? trimmedText(goodsModel_->desc) : std::string());
  setNeedsLayout();
}

void GoodsSearchViewCell::setSelected(bool selected, bool animated) {
  // The base class updates its selection state first; the tick then follows the same flag.
  TableViewCell::setSelected(selected, animated);
  selectedFlagView_->setHidden(!selected);
  setNeedsLayout();
}

void GoodsSearchViewCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  // Separators run the full width.
  setSeparatorInset({});
  setPreservesSuperviewLayoutMargins(false);
  setLayoutMargins({});

  const double width = bounds().size.width;
  const double height = bounds().size.height;
  // The text starts at x 10 with no picture, or at 10 + 35 + 10 = 55 with one.
  double textX = kMargin;
  if (showsPicture()) {
    imageView()->setFrame({kMargin, kMargin, kPictureSide, kPictureSide});
    textX = kMargin + kPictureSide + kMargin;
  } else {
    // A zero frame leaves no space for the picture in the row.
    imageView()->setFrame({});
  }
  double rightMargin = kMargin;
  if (!selectedFlagView_->isHidden()) {
    selectedFlagView_->setFrame({width - kFlagRight, (height - kFlagSide) / 2, kFlagSide, kFlagSide});
    // With the tick at width − 30, the text stops at width − 40, 10 points before it; without the
    // tick it stops 10 points from the edge.
    rightMargin = kFlagSide + 2 * kMargin;
  }
  // The lines' widths are limited in single precision, as on the phone.
  auto lineWidth = [&](double fitted) {
    // Each line keeps its natural width up to the room left: on a 375-wide row with picture and
    // tick, at most 375 − 55 − 40 = 280.
    return static_cast<double>(std::min(static_cast<float>(fitted), static_cast<float>(width - textX - rightMargin)));
  };
  auto title = textLabel();
  const gfx::Size titleFit = title->sizeThatFits({0, 0});
  title->setFrame({textX, kTitleY, lineWidth(titleFit.width), titleFit.height});
  auto detail = detailTextLabel();
  const gfx::Size detailFit = detail->sizeThatFits({0, 0});
  // The description sits 7 points under the title: a title 18 high at y 12 puts it at y 37.
  detail->setFrame({textX, title->frame().maxY() + kLineGap, lineWidth(detailFit.width), detailFit.height});
}

}  // namespace kv
