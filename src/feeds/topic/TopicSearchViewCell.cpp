/*
 * A table row for one topic: its cover as a cropped square on the left, its trimmed name and
 * description as single truncated lines beside it, and a selection mark near the right edge.
 * setTopicModel and setShowsSelectedFlag only change content or visibility and ask for layout.
 * layoutSubviews then places everything from the row's current bounds, and narrows both lines
 * while the mark is visible.
 */
#include "feeds/topic/TopicSearchViewCell.h"

#include <algorithm>

#include "base/NSString+Extensions.h"
#include "base/NSURL+ImageSize.h"
#include "platform/graphics/font.h"
#include "services/web_image/web_image_views.h"

namespace kv {

namespace {

constexpr double kMargin = 10;
constexpr double kTextX = 55;
constexpr double kTitleY = 13;
constexpr double kTitleMinHeight = 13;
constexpr double kLineGap = 7;
constexpr double kFlagSide = 20;
constexpr double kFlagRight = 30;     // the mark's left edge, from the row's right edge
constexpr double kFlagTextRoom = 40;  // kept free at the right of the lines while the mark shows

// A missing text gives an empty string; otherwise the text goes through trimming.
std::string trimmedText(const Text& text) { return text ? trimming(*text) : std::string(); }

void setupLine(ui::Label& label, double fontSize, gfx::Color color) {
  label.setNumberOfLines(1);
  label.setLineBreakMode(gfx::LineBreakMode::TruncateTail);
  label.setFont(gfx::Font::systemFont(fontSize));
  label.setTextColor(color);
}

}  // namespace

// The style argument is ignored. Subtitle is always used because it supplies the detail label that
// shows the description.
TopicSearchViewCell::TopicSearchViewCell(ui::TableViewCellStyle, std::string reuseIdentifier)
    : TableViewCell(ui::TableViewCellStyle::Subtitle, std::move(reuseIdentifier)) {
  setBackgroundColor(kBackgroundColor);
  auto image = imageView();
  image->setFrame({kMargin, kMargin, kImageSide, kImageSide});
  // The image service crops to the square asked for; the sample server sends whole pictures.
  image->setContentMode(gfx::ContentMode::ScaleAspectFill);
  image->setClipsToBounds(true);
  setupLine(*textLabel(), 13, kTitleColor);
  setupLine(*detailTextLabel(), 10, kDetailColor);

  selectedFlagView_ = std::make_shared<ui::ImageView>();
  selectedFlagView_->setImage(gfx::Image::named(kSelectedFlagImage));
  selectedFlagView_->setHidden(true);
  contentView()->addSubview(selectedFlagView_);
}

void TopicSearchViewCell::setTopicModel(std::shared_ptr<TopicModel> topic) {
  topicModel_ = std::move(topic);
  // Asks the image address for a square twice the displayed side. With no topic the address is
  // nullopt, so only the placeholder shows.
  const int side = static_cast<int>(2 * kImageSide);
  svc::setImageWithURL(imageView(), topicModel_ ? imageURLWithAddress(topicModel_->cover, side, side) : std::nullopt,
                       gfx::Image::named(kPlaceholderImage));
  // A null topic clears both lines, so a reused row shows nothing left over from an earlier topic.
  textLabel()->setText(topicModel_ ? trimmedText(topicModel_->theme_name) : std::string());
  detailTextLabel()->setText(topicModel_ ? trimmedText(topicModel_->desc) : std::string());
  setNeedsLayout();
}

void TopicSearchViewCell::setShowsSelectedFlag(bool shown) {
  selectedFlagView_->setHidden(!shown);
  setNeedsLayout();
}

void TopicSearchViewCell::layoutSubviews() {
  // The zero separator inset and margins are set after the base class's layout, on every pass.
  TableViewCell::layoutSubviews();
  // Separators run the full width.
  setSeparatorInset({});
  setPreservesSuperviewLayoutMargins(false);
  setLayoutMargins({});

  const double width = bounds().size.width;
  const double height = bounds().size.height;
  // Re-set after the base layout, so the image always keeps its fixed square at (10, 10).
  imageView()->setFrame({kMargin, kMargin, kImageSide, kImageSide});
  // The mark is 20 wide and starts 30 from the right edge, so it ends 10 from the edge. Reserving
  // 40 leaves a 10-point gap between the lines and the mark.
  double room = kMargin;
  if (!selectedFlagView_->isHidden()) {
    selectedFlagView_->setFrame({width - kFlagRight, (height - kFlagSide) / 2, kFlagSide, kFlagSide});
    room = kFlagTextRoom;
  }
  // For a row 320 wide, the lines get 320 - 55 - 10 = 255 points, or 225 while the mark shows.
  const double maxWidth = width - kTextX - room;
  auto title = textLabel();
  const gfx::Size titleFit = title->sizeThatFits({0, 0});
  // The natural one-line width is capped so the tail truncates. A height of at least 13 keeps the
  // title's line even when it is empty.
  title->setFrame({kTextX, kTitleY, std::min(titleFit.width, maxWidth), std::max(titleFit.height, kTitleMinHeight)});
  auto detail = detailTextLabel();
  const gfx::Size detailFit = detail->sizeThatFits({0, 0});
  // The description starts 7 below the title's bottom. A title 16 high puts it at 13 + 16 + 7 =
  // 36.
  detail->setFrame({kTextX, title->frame().maxY() + kLineGap, std::min(detailFit.width, maxWidth), detailFit.height});
}

}  // namespace kv
