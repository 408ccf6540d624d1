/*
 * The square grid tile of a picture. setPictureModel keeps the model, replacing null with an empty
 * one, asks for the thumbnail at twice thumbnailSide pixels, builds the two-line description and
 * the name and age texts, then marks layout needed. layoutSubviews places everything from the
 * bounds: the image as a square at the top, the description under it, the age at the bottom right,
 * and the name at the bottom left, capped so it stops short of the age.
 */
#include "feeds/cells/TimelineGridCell.h"

#include <algorithm>
#include <cmath>

#include "base/DateText.h"
#include "base/ImageAddress.h"
#include "base/Style.h"
#include "feeds/cells/TimelineCellParts.h"
#include "services/web_image/web_image_views.h"

namespace kv {

namespace {

constexpr double kDescriptionLineSpacing = 1;
constexpr double kInset = style::kCellMargin;

}  // namespace

gfx::Size TimelineGridCell::itemSize() {
  // On a 375-point screen w is 172.5, so the tile is 172.5 x 237.5.
  const double w = (timeline::screenWidth() - 30) / 2;
  return {w, w + kTextHeight};
}

int TimelineGridCell::thumbnailSide() {
  // The float arithmetic matches thumbnailSide's documented value. On 375 points half is 172.5,
  // which rounds up to 173, and setPictureModel then asks for 346 pixels.
  const float half = (static_cast<float>(timeline::screenWidth()) - 30.0f) * 0.5f;
  return static_cast<int>(std::ceil(half));
}

TimelineGridCell::TimelineGridCell(const gfx::Rect& frame) : ui::CollectionViewCell(frame) {
  const double w = frame.size.width;
  setBackgroundColor(gfx::Color::whiteColor());
  timeline::applyCardShadow(*this);

  imageView_ = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, w, w});
  imageView_->setBackgroundColor(style::kPhotoLoading);

  descLabel_ = std::make_shared<ui::Label>();
  descLabel_->setNumberOfLines(2);
  descLabel_->setLineBreakMode(gfx::LineBreakMode::TruncateTail);

  nameLabel_ = std::make_shared<ui::Label>();
  nameLabel_->setFont(gfx::Font::systemFont(style::kSmallTextSize));
  nameLabel_->setTextColor(style::kAccent);

  timeLabel_ = std::make_shared<ui::Label>();
  timeLabel_->setFont(gfx::Font::systemFont(style::kSmallTextSize));
  timeLabel_->setTextColor(style::kSecondaryText);

  for (const ui::ViewPtr& view : std::initializer_list<ui::ViewPtr>{imageView_, descLabel_, nameLabel_, timeLabel_})
    contentView()->addSubview(view);
}

void TimelineGridCell::setPictureModel(std::shared_ptr<PictureModel> pictureModel) {
  // A null model becomes an empty one, so every later dereference has a model.
  pictureModel_ = pictureModel ? std::move(pictureModel) : std::make_shared<PictureModel>();
  const PictureModel& p = *pictureModel_;

  const int side = 2 * thumbnailSide();
  svc::setImageWithURL(imageView_, imageURLWithAddress(p.src, side, side));

  gfx::TextAttributes attributes;
  attributes.font = gfx::Font::systemFont(style::kSmallTextSize);
  attributes.foregroundColor = style::kText;
  // The paragraph style governs the label's text: it carries the label's truncation too.
  attributes.paragraphStyle = gfx::ParagraphStyle{.lineSpacing = kDescriptionLineSpacing,
                                                  .lineBreakMode = gfx::LineBreakMode::TruncateTail};
  descLabel_->setAttributedText(gfx::AttributedString(timeline::descriptionText(p, false), attributes));

  // The name is shown untrimmed here, matching the untrimmed fallback in the description.
  nameLabel_->setText(p.owner ? p.owner->username.value_or("") : "");
  timeLabel_->setText(stringTimestamp(p.create_time.value_or("")));
  setNeedsLayout();
}

void TimelineGridCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  const double w = bounds().width(), h = bounds().height();
  imageView_->setFrame({0, 0, w, w});

  // The width is set before sizeToFit so the description wraps at the tile width less both insets.
  // The second setFrame then moves it under the image.
  descLabel_->setFrame({kInset, 0, w - 2 * kInset, 0});
  descLabel_->sizeToFit();
  descLabel_->setFrame({{kInset, imageView_->frame().maxY() + kInset}, descLabel_->frame().size});

  timeLabel_->sizeToFit();
  const gfx::Size time = timeLabel_->frame().size;
  // The age is pinned by its fitted size to the bottom-right inset.
  timeLabel_->setFrame({w - kInset - time.width, h - kInset - time.height, time.width, time.height});

  nameLabel_->sizeToFit();
  const gfx::Size name = nameLabel_->frame().size;
  // The name may reach only to 20 points left of the age's left edge, with the limit rounded to
  // single precision.
  const double room = timeline::singlePrecision(timeLabel_->frame().minX() - 20);
  nameLabel_->setFrame({kInset, h - kInset - name.height, std::min(name.width, room), name.height});
}

}  // namespace kv
