/*
 * Builds, fills and lays out one picture row of a feature article. The constructor creates every
 * part once, with the photo, avatar, name, pin and like buttons inside the card and the title and
 * description under it. setPicture fills them and hides the pin; photoDidLoad brings the pin back
 * for the picture still shown. layoutSubviews only positions the parts. heightForCellWithPicture
 * must stay in step with layoutSubviews, because the row's height is computed from the picture
 * alone, never from the laid-out labels. The actions capture the picture they started with and act
 * only while the row still shows it.
 */
#include "feeds/feature/FeatureTableViewCell.h"

#include "Managers/GlobalManager.h"
#include "base/AttributedTextMetrics.h"
#include "base/ImageAddress.h"
#include "base/MessageBannerView.h"
#include "base/RoundedCorners.h"
#include "base/ScreenSize.h"
#include "base/Style.h"
#include "feeds/cells/TimelineCellParts.h"
#include "platform/foundation/string_transform.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "services/web_image/web_image_views.h"

namespace kv {

namespace {

constexpr gfx::Color kTitleColor = gfx::Color::rgb(49, 42, 41);
constexpr double kDescriptionLineSpacing = 5;
constexpr double kEdge = 10;
constexpr double kTitleHeight = 25;
// Added to the row height with a description: the 10-point gap above it plus room below.
constexpr double kDescriptionRoom = 30;
// The height the texts are measured in: the largest single-precision value, i.e. unlimited.
constexpr double kUnlimitedHeight = 3.4028234663852886e38;

}  // namespace

// setPicture and heightForCellWithPicture both build the text here, so the measured height matches
// what the label draws.
gfx::AttributedString FeatureDescriptionAttributedText(const std::string& text) {
  gfx::TextAttributes attributes;
  attributes.font = gfx::Font::systemFont(style::kPromptTextSize);
  attributes.foregroundColor = style::kText;
  attributes.paragraphStyle = gfx::ParagraphStyle{.lineSpacing = kDescriptionLineSpacing};
  return gfx::AttributedString(text, attributes);
}

gfx::Size FeatureTableViewCell::cardSize() {
  return byScreenHeight(gfx::Size{294, 329}, gfx::Size{323, 358}, gfx::Size{250, 285});
}

double FeatureTableViewCell::photoSide() { return byScreenHeight(274.0, 303.0, 230.0); }

// Example on a 667-point screen, with a title and a description measuring 40: 329 + 15 = 344, + 25
// = 369, + 40 + 30 = 439.
double FeatureTableViewCell::heightForCellWithPicture(const PictureModel& picture) {
  const gfx::Size card = cardSize();
  double height = card.height + 15;
  if (hasText(picture.editor_title)) height += kTitleHeight;
  // Measured at the card's width, the same width layoutSubviews wraps descLabel_ at.
  if (hasText(picture.editor_desc))
    height += heightWithConstraints(FeatureDescriptionAttributedText(*picture.editor_desc),
                                    {card.width, kUnlimitedHeight}) +
              kDescriptionRoom;
  return height;
}

FeatureTableViewCell::FeatureTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  // Clear backgrounds let the list's background show around the shadowed card.
  setBackgroundColor(gfx::Color::clear());
  contentView()->setBackgroundColor(gfx::Color::clear());
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);

  const gfx::Size card = cardSize();
  const double side = photoSide();
  // The card sits at y 0; layoutSubviews only re-centres it horizontally.
  cardView_ = std::make_shared<ui::View>(gfx::Rect{0, 0, card.width, card.height});
  cardView_->setBackgroundColor(gfx::Color::whiteColor());
  timeline::applyCardShadow(*cardView_);
  contentView()->addSubview(cardView_);

  // The photo is inset 10 points, so on a 667-point screen 10 + 274 + 10 = 294 fills the card's
  // width. 294 + 25 (buttons) + 10 = 329 is the card's height.
  pictureView_ = std::make_shared<ui::ImageView>(gfx::Rect{kEdge, kEdge, side, side});
  pictureView_->setBackgroundColor(style::kPhotoLoading);
  // Bound through anchor_, so a gesture arriving after the row is gone calls nothing.
  doubleTapRecognizer_ = timeline::addDoubleTap(
      *pictureView_, fnd::weakBind(anchor_, this, &FeatureTableViewCell::pictureGestureHandle));
  cardView_->addSubview(pictureView_);

  titleLabel_ = std::make_shared<ui::Label>();
  titleLabel_->setFont(gfx::Font::boldSystemFont(style::kPromptTextSize));
  titleLabel_->setTextColor(kTitleColor);
  titleLabel_->setNumberOfLines(1);
  contentView()->addSubview(titleLabel_);

  descLabel_ = std::make_shared<ui::Label>();
  descLabel_->setNumberOfLines(0);
  contentView()->addSubview(descLabel_);

  avatarButton_ = std::make_shared<ui::Button>(gfx::Rect{0, 0, kButtonSide, kButtonSide});
  addRoundedCorners(*avatarButton_, kButtonSide / 2, 0.5, gfx::Color::whiteColor());
  avatarButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                           fnd::weakBind(anchor_, this, &FeatureTableViewCell::avatarButtonPressed));
  cardView_->addSubview(avatarButton_);

  nameLabel_ = std::make_shared<ui::Label>();
  nameLabel_->setFont(gfx::Font::systemFont(style::kBodyTextSize));
  nameLabel_->setTextColor(style::kText);
  cardView_->addSubview(nameLabel_);

  // The selected image marks a pinned or liked state.
  auto cardButton = [](const char* image, const char* selectedImage) {
    auto button = std::make_shared<ui::Button>(gfx::Rect{0, 0, kButtonSide, kButtonSide});
    button->setImage(gfx::Image::named(image), ui::ControlStates::Normal);
    button->setImage(gfx::Image::named(selectedImage), ui::ControlStates::Selected);
    return button;
  };
  pinButton_ = cardButton("timeline_button_pin", "timeline_button_pinned");
  pinButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                        fnd::weakBind(anchor_, this, &FeatureTableViewCell::featurePinButtonPressed));
  cardView_->addSubview(pinButton_);
  likeButton_ = cardButton("timeline_button_like", "timeline_button_liked");
  likeButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                         fnd::weakBind(anchor_, this, &FeatureTableViewCell::featureLikeButtonPressed));
  cardView_->addSubview(likeButton_);

  // Added on the photo, so the pin card lies over it.
  pinCardView_ = std::make_shared<PinCardView>();
  pinCardView_->addAction(this, ui::ControlEvent::TouchUpInside,
                          fnd::weakBind(anchor_, this, &FeatureTableViewCell::featurePinImageButtonPressed));
  pictureView_->addSubview(pinCardView_);
}

void FeatureTableViewCell::setPicture(std::shared_ptr<PictureModel> picture) {
  // A null picture becomes an empty model, so later code can always dereference picture_.
  picture_ = picture ? std::move(picture) : std::make_shared<PictureModel>();
  const PictureModel& p = *picture_;
  // Hidden on every fill, so a reused row never keeps the previous picture's pin until its own
  // photo loads.
  pinButton_->setHidden(true);
  pinCardView_->setHidden(true);

  // The callback carries the picture it was asked for, and photoDidLoad compares it with the row's
  // current one.
  timeline::loadCardPhoto(pictureView_, p.src,
                          fnd::weakBind(this, [shown = picture_](FeatureTableViewCell& self, bool loaded) {
                            self.photoDidLoad(shown, loaded);
                          }));

  // Without an owner, the name is empty and the avatar shows the placeholder image.
  nameLabel_->setText(p.owner ? p.owner->username.value_or("") : "");
  svc::setImageWithURL(avatarButton_, imageURLWithAddress(p.owner ? p.owner->icon : Text()), ui::ControlStates::Normal,
                       gfx::Image::named("image_placeholder70"));
  titleLabel_->setText(hasText(p.editor_title) ? *p.editor_title : "");
  if (hasText(p.editor_desc)) descLabel_->setAttributedText(FeatureDescriptionAttributedText(*p.editor_desc));
  else descLabel_->setText("");

  // A liked picture shows a selected like button that no longer takes taps.
  likeButton_->setSelected(p.has_liked);
  likeButton_->setUserInteractionEnabled(!p.has_liked);
  // Texts changed sizes, so the labels are placed again on the next layout pass.
  setNeedsLayout();
}

void FeatureTableViewCell::photoDidLoad(const std::shared_ptr<PictureModel>& picture, bool loaded) {
  // A reused row ignores the photo of the picture it showed before, and so its goods.
  if (!showsPicture(picture) || !loaded || picture->goods_list.empty()) return;
  // Only the first goods item is pinned.
  const auto& goods = picture->goods_list.front();
  // The first whole character a reader sees (never part of one), in capitals; none for no title.
  const std::string title = goods ? goods->title.value_or("") : "";
  timeline::showPinOnPhoto(*pinButton_, *pinCardView_, fnd::uppercased(fnd::firstCharacter(title)));
}

void FeatureTableViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double w = bounds().width();
  const gfx::Size card = cardSize();
  // Centres the card and keeps its y, e.g. a 375-wide row and a 294 card give x = 40.5.
  cardView_->setFrame({(w - card.width) / 2, cardView_->frame().y(), card.width, card.height});
  const gfx::Rect cardFrame = cardView_->frame();
  const gfx::Rect photo = pictureView_->frame();

  // Under the photo: y = 10 + 274 + 10 = 294 on a 667-point screen. The avatar's bottom at 319
  // leaves 10 points to the card's 329.
  avatarButton_->setFrame({kEdge, photo.maxY() + kEdge, kButtonSide, kButtonSide});
  const gfx::Rect avatar = avatarButton_->frame();
  nameLabel_->sizeToFit();
  const gfx::Size name = nameLabel_->frame().size;
  // 5 points right of the avatar and vertically centred on it.
  nameLabel_->setFrame({avatar.maxX() + 5, avatar.midY() - name.height / 2, name.width, name.height});

  titleLabel_->sizeToFit();
  const gfx::Size title = titleLabel_->frame().size;
  // Caps the title at the card's width, comparing both as single-precision values.
  const double titleWidth = static_cast<float>(card.width) < static_cast<float>(title.width) ? card.width : title.width;
  // 15 points under the card, matching the 15 in heightForCellWithPicture.
  titleLabel_->setFrame({cardFrame.minX(), cardFrame.maxY() + 15, titleWidth, title.height});

  // Fixing the width first makes sizeToFit wrap at the card's width; the height 20 is replaced by
  // the fit.
  descLabel_->setFrame({0, 0, card.width, 20});
  descLabel_->sizeToFit();
  const gfx::Size desc = descLabel_->frame().size;
  descLabel_->setFrame({cardFrame.minX(), titleLabel_->frame().maxY() + 10, desc.width, desc.height});

  // In the card's bottom-right corner, 10 points in: at x = 294 - 10 - 25 = 259 and y = 294 on a
  // 667-point screen, level with the avatar.
  likeButton_->setFrame(
      {card.width - kEdge - kButtonSide, card.height - kEdge - kButtonSide, kButtonSide, kButtonSide});
  // 7 points left of the like button: x = 259 - 7 - 25 = 227.
  pinButton_->setFrame(
      {likeButton_->frame().minX() - 7 - kButtonSide, card.height - kEdge - kButtonSide, kButtonSide, kButtonSide});

  if (picture_ && !picture_->goods_list.empty() && picture_->goods_list.front())
    timeline::placePinCard(*pinCardView_, photo.size, *picture_->goods_list.front());
}

// --- Actions -------------------------------------------------------------------------------

void FeatureTableViewCell::pictureGestureHandle(ui::GestureRecognizer& recognizer) {
  // Ignores other recognizers, rows without a picture and pictures already liked.
  if (&recognizer != doubleTapRecognizer_.get() || !picture_ || picture_->has_liked) return;
  // Goes through the like button's action, so a double tap and a tap take the same path.
  likeButton_->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
}

void FeatureTableViewCell::featureLikeButtonPressed() {
  // A copy, so the completion keeps the picture liked even if the row is refilled meanwhile.
  const auto picture = picture_;
  timeline::likeFromCard(liking_, likeButton_, picture,
                         // Rows are reused while the table scrolls: only a row still showing the picture.
                         fnd::weakBind(this,
                                       [picture](FeatureTableViewCell& self) {
                                         // Taken back: the picture may be liked again.
                                         if (!picture->has_liked && self.liking_.lock() == picture)
                                           self.liking_.reset();
                                         if (self.showsPicture(picture)) self.setPicture(picture);
                                       }),
                         // The article screen has no bottom bar: the banner rests on the screen's bottom edge.
                         [] { timeline::likeScoreBanner()->showWithHasTabbar(false); });
}

void FeatureTableViewCell::featurePinButtonPressed() {
  // The pin button's selection follows the card's visibility after the toggle.
  pinCardView_->setHidden(!pinCardView_->isHidden());
  pinButton_->setSelected(!pinCardView_->isHidden());
}

void FeatureTableViewCell::featurePinImageButtonPressed() {
  // A picture without goods has no goods page to open.
  if (!picture_ || picture_->goods_list.empty()) return;
  GlobalManager::sharedManager()->pushGoodsDetailViewWithPictureId(picture_->picid, picture_->goods_list.front());
}

void FeatureTableViewCell::avatarButtonPressed() {
  if (picture_) GlobalManager::sharedManager()->pushProfileViewWithUserModel(picture_->owner);
}

}  // namespace kv
