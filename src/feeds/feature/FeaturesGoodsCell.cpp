/*
 * Draws one goods row. The constructor fixes the picture frame and styles both text lines once.
 * setGoodsModel fills them from the model and asks for layout. layoutSubviews then sizes each line
 * to its text, within the room left beside the picture. A null model is read as an empty
 * GoodsModel, so setting none still clears the picture and both lines.
 */
#include "feeds/feature/FeaturesGoodsCell.h"

#include <algorithm>

#include "base/BaseViewController.h"
#include "base/ImageAddress.h"
#include "base/Style.h"
#include "base/TextHelpers.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "services/web_image/web_image_views.h"

namespace kv {

namespace {

constexpr double kMargin = style::kCellMargin;
constexpr double kTextX = kMargin + FeaturesGoodsCell::kImageSide + kMargin;  // 55

void setupLine(ui::Label& label, double fontSize, gfx::Color color) {
  label.setNumberOfLines(1);
  label.setLineBreakMode(gfx::LineBreakMode::TruncateTail);
  label.setFont(gfx::Font::systemFont(fontSize));
  label.setTextColor(color);
}

}  // namespace

FeaturesGoodsCell::FeaturesGoodsCell(ui::TableViewCellStyle, std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Subtitle, std::move(reuseIdentifier)) {
  setBackgroundColor(kBaseBackgroundColor);
  imageView()->setFrame({kMargin, kMargin, kImageSide, kImageSide});
  setupLine(*textLabel(), 13, style::kText);
  setupLine(*detailTextLabel(), 10, style::kSecondaryText);
}

void FeaturesGoodsCell::setGoodsModel(std::shared_ptr<GoodsModel> goods) {
  goodsModel_ = std::move(goods);
  const GoodsModel empty;
  // Binding to the local empty model lets the same three lines below handle the null case without
  // branching.
  const GoodsModel& g = goodsModel_ ? *goodsModel_ : empty;
  svc::setImageWithURL(imageView(), imageURLWithAddress(g.picture_src), gfx::Image::named("image_placeholder70"));
  textLabel()->setText(trimming(g.title.value_or("")));
  detailTextLabel()->setText(trimming(g.desc.value_or("")));
  setNeedsLayout();
}

void FeaturesGoodsCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  setSeparatorInset({});
  setPreservesSuperviewLayoutMargins(false);
  setLayoutMargins({});
  // For a 375-point row, room = 375 − 55 − 10 = 310, the widest either line may be.
  const double room = bounds().width() - kTextX - kMargin;
  // Reapplied after the base layout so the picture keeps its fixed frame whatever the base pass
  // did.
  imageView()->setFrame({kMargin, kMargin, kImageSide, kImageSide});
  auto title = textLabel(), detail = detailTextLabel();
  title->sizeToFit();
  const gfx::Size t = title->frame().size;
  // The height floors at 13, so an empty title still reserves its line and the description below
  // keeps its place.
  title->setFrame({kTextX, 11, std::min(t.width, room), std::max(t.height, 13.0)});
  detail->sizeToFit();
  const gfx::Size d = detail->frame().size;
  // Placed from the title's bottom: a title 16 high at y = 11 puts the description at y = 30.
  detail->setFrame({kTextX, title->frame().maxY() + 3, std::min(d.width, room), d.height});
}

}  // namespace kv
