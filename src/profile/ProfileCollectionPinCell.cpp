/*
 * Fills and lays out a pinned-goods row. setPinModel keeps the pin, or an empty one for null, and
 * sets the thumbnail, the attributed title, the goods' title and the time text. layoutSubviews
 * puts the thumbnail at the left and the arrow at the right, centred, then stacks the three labels
 * from y 8 at x 70. ProfilePinTitleAttributedText builds the title and colours the names.
 */
#include "profile/ProfileCollectionPinCell.h"

#include <algorithm>

#include "base/DateText.h"
#include "base/ImageAddress.h"
#include "base/Style.h"
#include "platform/graphics/image.h"
#include "services/web_image/web_image_views.h"

namespace kv {

namespace {

constexpr double kPinCellEdge = 10;
constexpr double kPinCellTextX = 70;
constexpr double kPinCellTitleY = 8;
constexpr double kLineGap = 5;
constexpr double kSeparatorHeight = 0.5;
constexpr int kThumbnailPixels = 100;

// A null user and a user without a name both give "".
std::string nameOf(const std::shared_ptr<UserModel>& user) { return user ? user->username.value_or("") : ""; }

gfx::TextAttributes pinCellColour(gfx::Color color) {
  gfx::TextAttributes attributes;
  attributes.foregroundColor = color;
  return attributes;
}

}  // namespace

gfx::AttributedString ProfilePinTitleAttributedText(const ProfilePinModel& pin) {
  const std::string user = nameOf(pin.user);
  // With a to_user but no user, the pair form is used with an empty first name.
  const bool alone = !pin.to_user || (pin.user && pin.to_user->didudozed == pin.user->didudozed);
  const std::string toUser = alone ? "" : nameOf(pin.to_user);
  gfx::TextAttributes base = pinCellColour(style::kSecondaryText);
  base.font = gfx::Font::systemFont(style::kCaptionTextSize);
  // The whole line starts grey at caption size; the names are recoloured below.
  gfx::AttributedString title(alone ? user + "收录了一个好物" : user + "和" + toUser + "一起收录了一个好物", base);
  // Each name where it first occurs: the user's at the start, the other's after "和".
  title.addAttributes(pinCellColour(style::kAccent), {0, user.size()});
  if (!alone)
    title.addAttributes(pinCellColour(style::kAccent), {title.text().find(toUser, user.size() + 3), toUser.size()});
  return title;
}

ProfileCollectionPinCell::ProfileCollectionPinCell(const gfx::Rect& frame) : ui::CollectionViewCell(frame) {
  imageView_ = std::make_shared<ui::ImageView>();
  imageView_->setBackgroundColor(style::kPhotoLoading);
  imageView_->setContentMode(gfx::ContentMode::ScaleAspectFill);
  imageView_->setClipsToBounds(true);
  titleLabel_ = std::make_shared<ui::Label>();
  textLabel_ = std::make_shared<ui::Label>();
  textLabel_->setFont(gfx::Font::systemFont(style::kCardTextSize));
  textLabel_->setTextColor(style::kText);
  timeLabel_ = std::make_shared<ui::Label>();
  timeLabel_->setFont(gfx::Font::systemFont(style::kCaptionTextSize));
  timeLabel_->setTextColor(style::kSecondaryText);
  accessoryIndicator_ = std::make_shared<ui::ImageView>(gfx::Image::named("cell_accessory_indicator"));
  separatorLineView_ = std::make_shared<ui::View>();
  separatorLineView_->setBackgroundColor(gfx::Color::whiteColor());
  for (const ui::ViewPtr& view : std::initializer_list<ui::ViewPtr>{imageView_, titleLabel_, textLabel_, timeLabel_,
                                                                    accessoryIndicator_, separatorLineView_})
    contentView()->addSubview(view);
}

void ProfileCollectionPinCell::setPinModel(std::shared_ptr<ProfilePinModel> pinModel) {
  // A null pin becomes an empty model, so a reused row clears instead of keeping the previous
  // pin's content.
  pinModel_ = pinModel ? std::move(pinModel) : std::make_shared<ProfilePinModel>();
  const ProfilePinModel& pin = *pinModel_;
  svc::setImageWithURL(
      imageView_, imageURLWithAddress(pin.picture ? pin.picture->src : Text(), kThumbnailPixels, kThumbnailPixels));
  titleLabel_->setAttributedText(ProfilePinTitleAttributedText(pin));
  textLabel_->setText(pin.goods ? pin.goods->title.value_or("") : "");
  // A missing picture or creation time passes "" to stringTimestamp.
  timeLabel_->setText(stringTimestamp(pin.picture ? pin.picture->create_time.value_or("") : ""));
  // Label sizes depend on the new text, so the layout is redone.
  setNeedsLayout();
}

void ProfileCollectionPinCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  const double w = bounds().width(), h = bounds().height();
  imageView_->setFrame({kPinCellEdge, kPinCellEdge, kThumbnailSide, kThumbnailSide});
  separatorLineView_->setFrame({0, h - kSeparatorHeight, w, kSeparatorHeight});
  const gfx::Size arrow = accessoryIndicator_->sizeThatFits({});
  // The arrow sits 10 points from the right edge, centred vertically.
  accessoryIndicator_->setFrame({w - kPinCellEdge - arrow.width, (h - arrow.height) / 2, arrow.width, arrow.height});
  // Each line at its fitted size, no wider than the room up to 10 points left of the arrow.
  const double room = accessoryIndicator_->frame().minX() - kPinCellEdge - kPinCellTextX;
  double y = kPinCellTitleY;
  for (const auto& label : {titleLabel_, textLabel_, timeLabel_}) {
    // Only the width is clamped; the fitted height is kept.
    label->sizeToFit();
    const gfx::Size fitted = label->frame().size;
    label->setFrame({kPinCellTextX, y, std::min(fitted.width, room), fitted.height});
    // Each next label starts 5 points below the previous one's bottom.
    y = label->frame().maxY() + kLineGap;
  }
}

}  // namespace kv
