/*
 * Styles, fills and lays out one favourites row. The constructor sets up the built-in image view,
 * the title and detail labels, and adds the disclosure image. setPictureModel loads the thumbnail,
 * sets both texts and asks for layout. layoutSubviews then places every view from the current
 * bounds, sizing each label to its text. A null picture model gives an empty image address and
 * empty texts.
 */
#include "profile/FavoriteTableViewCell.h"

#include <algorithm>

#include "base/ImageAddress.h"
#include "base/TextHelpers.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "services/web_image/web_image_views.h"

namespace kv {

namespace {

constexpr double kMargin = style::kCellMargin;
constexpr double kTextX = kMargin + FavoriteTableViewCell::kImageSide + kMargin;  // 70
constexpr double kTitleY = 12;
constexpr double kTitleGap = 7;
constexpr double kDescriptionLineSpacing = 5;
constexpr int kDescriptionLines = 2;

// A missing text becomes the empty string rather than being dereferenced.
std::string trimmedText(const Text& text) { return text ? trimming(*text) : std::string(); }

}  // namespace

FavoriteTableViewCell::FavoriteTableViewCell(ui::TableViewCellStyle, std::string reuseIdentifier)
    : TableViewCell(ui::TableViewCellStyle::Subtitle, std::move(reuseIdentifier)) {
  setBackgroundColor(kBackgroundColor);
  auto image = imageView();
  image->setFrame({kMargin, kMargin, kImageSide, kImageSide});
  // The sample server sends whole pictures; the square crop is the image service's elsewhere.
  image->setContentMode(gfx::ContentMode::ScaleAspectFill);
  image->setClipsToBounds(true);

  auto title = textLabel();
  title->setFont(gfx::Font::systemFont(style::kBodyTextSize));
  title->setTextColor(kTitleColor);
  title->setNumberOfLines(1);
  title->setLineBreakMode(gfx::LineBreakMode::TruncateTail);
  auto description = detailTextLabel();
  description->setFont(gfx::Font::systemFont(style::kSmallTextSize));
  description->setTextColor(kDescriptionColor);
  description->setNumberOfLines(kDescriptionLines);
  description->setLineBreakMode(gfx::LineBreakMode::TruncateTail);

  accessoryIndicator_ = std::make_shared<ui::ImageView>(gfx::Image::named("cell_accessory_indicator"));
  accessoryIndicator_->sizeToFit();
  contentView()->addSubview(accessoryIndicator_);
}

void FavoriteTableViewCell::setPictureModel(std::shared_ptr<PictureModel> picture) {
  pictureModel_ = std::move(picture);
  // The image is asked for at 2 × 50 = 100 pixels a side, twice the thumbnail's point size.
  const int pixels = static_cast<int>(2 * kImageSide);
  svc::setImageWithURL(imageView(), imageURLWithAddress(pictureModel_ ? pictureModel_->src : Text(), pixels, pixels),
                       gfx::Image::named(kPlaceholderImage));
  textLabel()->setText(trimmedText(pictureModel_ ? pictureModel_->title : Text()));

  // The description is set as attributed text so the 5-point line spacing applies. Font, colour
  // and tail truncation are repeated in the attributes because attributed text carries its own.
  gfx::ParagraphStyle paragraph;
  paragraph.lineSpacing = kDescriptionLineSpacing;
  paragraph.lineBreakMode = gfx::LineBreakMode::TruncateTail;
  gfx::TextAttributes attributes;
  attributes.font = gfx::Font::systemFont(style::kSmallTextSize);
  attributes.foregroundColor = kDescriptionColor;
  attributes.paragraphStyle = paragraph;
  detailTextLabel()->setAttributedText(
      gfx::AttributedString(trimmedText(pictureModel_ ? pictureModel_->desc : Text()), attributes));
  // The new texts change the labels' sizes, so the frames are worked out again on the next layout
  // pass.
  setNeedsLayout();
}

void FavoriteTableViewCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  // Reset on every layout so the separator and content run to the cell's edges.
  setSeparatorInset({});
  setLayoutMargins({});
  setPreservesSuperviewLayoutMargins(false);

  const gfx::Size size = bounds().size;
  imageView()->setFrame({kMargin, kMargin, kImageSide, kImageSide});
  const gfx::Size indicator = accessoryIndicator_->frame().size;
  const double indicatorX = size.width - kMargin - indicator.width;
  accessoryIndicator_->setFrame({indicatorX, (size.height - indicator.height) / 2, indicator.width, indicator.height});
  // Room left for text between x = 70 and 10 points short of the indicator. For example, a
  // 320-wide cell with an 8-wide indicator gives indicatorX = 302 and widest = 302 − 70 − 10 =
  // 222. Narrow bounds clamp it to zero.
  const double widest = std::max(0.0, indicatorX - kTextX - kMargin);

  auto title = textLabel();
  // The one-line title is measured without limits and then capped at widest. The description is
  // measured against widest so it wraps within its two lines before being capped.
  const gfx::Size titleFit = title->sizeThatFits({0, 0});
  title->setFrame({kTextX, kTitleY, std::min(titleFit.width, widest), titleFit.height});
  auto description = detailTextLabel();
  const gfx::Size descriptionFit = description->sizeThatFits({widest, 0});
  description->setFrame(
      {kTextX, title->frame().maxY() + kTitleGap, std::min(descriptionFit.width, widest), descriptionFit.height});
}

}  // namespace kv
