/*
 * Fills and lays out one picker row. The constructor adds a hidden mark to the content view, and
 * both setters ask for layout. layoutSubviews reads the mark's hidden flag to choose how much room
 * the text lines leave at the right.
 */
#include "publish/TopicSearchViewCell.h"

#include "base/ImageAddress.h"
#include "base/TextHelpers.h"
#include "services/web_image/web_image_views.h"

namespace kv {

namespace {

constexpr double kTitleY = 13;
constexpr double kLineGap = 7;
constexpr double kFlagSide = 20;
constexpr double kFlagRight = 30;     // the mark's left edge, from the row's right edge
constexpr double kFlagTextRoom = 40;  // kept free at the right of the lines while the mark shows

std::string trimmedText(const Text& text) { return text ? trimming(*text) : std::string(); }

}  // namespace

TopicSearchViewCell::TopicSearchViewCell(ui::TableViewCellStyle, std::string reuseIdentifier)
    : ThumbnailRowCell(std::move(reuseIdentifier)) {
  selectedFlagView_ = std::make_shared<ui::ImageView>();
  selectedFlagView_->setImage(gfx::Image::named(kSelectedFlagImage));
  selectedFlagView_->setHidden(true);
  contentView()->addSubview(selectedFlagView_);
}

void TopicSearchViewCell::setTopicModel(std::shared_ptr<TopicModel> topic) {
  topicModel_ = std::move(topic);
  // The cover is asked for at twice the thumbnail side, so it stays sharp on a screen with two
  // pixels to the point.
  const int side = static_cast<int>(2 * kImageSide);
  svc::setImageWithURL(imageView(), topicModel_ ? imageURLWithAddress(topicModel_->cover, side, side) : std::nullopt,
                       gfx::Image::named(kPlaceholderImage));
  textLabel()->setText(topicModel_ ? trimmedText(topicModel_->theme_name) : std::string());
  detailTextLabel()->setText(topicModel_ ? trimmedText(topicModel_->desc) : std::string());
  setNeedsLayout();
}

void TopicSearchViewCell::setShowsSelectedFlag(bool shown) {
  selectedFlagView_->setHidden(!shown);
  setNeedsLayout();
}

void TopicSearchViewCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  double room = kMargin;
  // Only a shown mark gets a frame and widens the right room from kMargin to kFlagTextRoom. In a
  // row 55 high the mark sits at y (55 - 20) / 2 = 17.5 and x = width - 30, so it ends 10 points
  // before the edge, inside the 40 kept free.
  if (!selectedFlagView_->isHidden()) {
    const double width = bounds().size.width, height = bounds().size.height;
    selectedFlagView_->setFrame({width - kFlagRight, (height - kFlagSide) / 2, kFlagSide, kFlagSide});
    room = kFlagTextRoom;
  }
  layoutThumbnailRow(kTitleY, kLineGap, room);
}

}  // namespace kv
