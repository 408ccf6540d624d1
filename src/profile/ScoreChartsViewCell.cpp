/*
 * Lays out a chart row on a value-1 table cell. The cell's own image view is the avatar, its text
 * label the name and its detail label the points, plus an added place button and points icon.
 * setOrder and setUserModel fill these and ask for layout. layoutSubviews then places the views
 * from the right edge inward, so the name gets whatever width is left.
 */
#include "profile/ScoreChartsViewCell.h"

#include <algorithm>

#include "base/RoundedCorners.h"
#include "platform/foundation/url.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "services/web_image/web_image_views.h"

namespace kv {

namespace {

// The left column holding the place; the avatar starts at its right edge.
constexpr double kPlaceColumn = 30;
constexpr double kAvatarY = 10;
constexpr double kGap = 10;
constexpr double kRightMargin = 15;
constexpr double kIconGap = 5;

void setupLine(ui::Label& label, gfx::Color color) {
  label.setNumberOfLines(1);
  label.setLineBreakMode(gfx::LineBreakMode::TruncateTail);
  label.setFont(gfx::Font::systemFont(style::kBodyTextSize));
  label.setTextColor(color);
}

// The same vertical middle as `height`.
double centredY(double height, double itemHeight) { return (height - itemHeight) / 2; }

}  // namespace

ScoreChartsViewCell::ScoreChartsViewCell(ui::TableViewCellStyle, std::string reuseIdentifier)
    : TableViewCell(ui::TableViewCellStyle::Value1, std::move(reuseIdentifier)) {
  setBackgroundColor(kBackgroundColor);
  auto avatar = imageView();
  avatar->setFrame({kPlaceColumn, kAvatarY, kAvatarSide, kAvatarSide});
  avatar->setBackgroundColor(style::kAvatarBackground);
  avatar->setContentMode(gfx::ContentMode::ScaleAspectFill);
  // A radius of half the 35-point side makes the avatar a circle.
  addRoundedCorners(*avatar, kAvatarSide / 2);
  setupLine(*textLabel(), kNameColor);
  setupLine(*detailTextLabel(), kAccentColor);

  orderButton_ = std::make_shared<ui::Button>();
  // The place is only for show, so the button takes no touches.
  orderButton_->setUserInteractionEnabled(false);
  orderButton_->titleLabel()->setFont(gfx::Font::systemFont(style::kSmallTextSize));
  orderButton_->setTitleColor(kAccentColor, ui::ControlStates::Normal);
  contentView()->addSubview(orderButton_);

  chartImageView_ = std::make_shared<ui::ImageView>(gfx::Image::named(kPointsIcon));
  contentView()->addSubview(chartImageView_);
}

void ScoreChartsViewCell::setOrder(long order) {
  order_ = order;
  // Order 2 shows the image "scorecharts_number2" with no title. Order 4 shows the title "4" and
  // clears the image, so a reused cell drops its medal.
  if (order <= kMedalPlaces) {
    orderButton_->setImage(gfx::Image::named("scorecharts_number" + std::to_string(order)), ui::ControlStates::Normal);
    orderButton_->setTitle(std::nullopt, ui::ControlStates::Normal);
  } else {
    orderButton_->setImage(nullptr, ui::ControlStates::Normal);
    orderButton_->setTitle(std::to_string(order), ui::ControlStates::Normal);
  }
  setNeedsLayout();
}

void ScoreChartsViewCell::setUserModel(std::shared_ptr<UserModel> user) {
  userModel_ = std::move(user);
  std::optional<fnd::URL> address;
  // Only a non-empty icon string that parses as a URL gives an address; otherwise the placeholder
  // stays.
  if (userModel_ && userModel_->icon && !userModel_->icon->empty()) {
    if (auto parsed = fnd::URL::parse(*userModel_->icon)) address = *parsed;
  }
  svc::setImageWithURL(imageView(), address, gfx::Image::named(kPlaceholderImage));
  // A null user blanks the name and shows 0 points, so a reused cell keeps nothing from the
  // previous user.
  textLabel()->setText(userModel_ ? userModel_->username.value_or("") : "");
  detailTextLabel()->setText(std::to_string(userModel_ ? userModel_->point : 0));
  setNeedsLayout();
}

void ScoreChartsViewCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  setSeparatorInset({});
  setLayoutMargins({});
  setPreservesSuperviewLayoutMargins(false);

  const double width = bounds().width(), height = bounds().height();
  orderButton_->sizeToFit();
  const gfx::Size place = orderButton_->frame().size;
  // The button is sized to its content and centred in the 30-point column: a 20-wide medal sits at
  // x = 5.
  orderButton_->setFrame({(kPlaceColumn - place.width) / 2, centredY(height, place.height), place.width, place.height});
  imageView()->setFrame({kPlaceColumn, kAvatarY, kAvatarSide, kAvatarSide});

  auto points = detailTextLabel();
  const gfx::Size pointsFit = points->sizeThatFits({0, 0});
  const double pointsX = width - kRightMargin - pointsFit.width;
  points->setFrame({pointsX, centredY(height, pointsFit.height), pointsFit.width, pointsFit.height});

  const gfx::Size icon = chartImageView_->image() ? chartImageView_->image()->size() : gfx::Size{};
  const double iconX = pointsX - kIconGap - icon.width;
  chartImageView_->setFrame({iconX, centredY(height, icon.height), icon.width, icon.height});

  auto name = textLabel();
  const gfx::Size nameFit = name->sizeThatFits({0, 0});
  const double nameX = kPlaceColumn + kAvatarSide + kGap;
  // The name starts at x = 75 (30 + 35 + 10). It is as wide as its text, but stops 10 points
  // before the icon and is never negative. With the icon at 250 it gets at most 165 points, and
  // longer names are cut.
  const double nameWidth = std::clamp(iconX - kGap - nameX, 0.0, nameFit.width);
  name->setFrame({nameX, centredY(height, nameFit.height), nameWidth, nameFit.height});
}

}  // namespace kv
