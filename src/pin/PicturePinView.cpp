#include "pin/PicturePinView.h"

#include "base/NSURL+ImageSize.h"
#include "base/UIScreen+Size.h"
#include "pin/PinMotion.h"
#include "pin/PinPhotoContentView.h"
#include "platform/graphics/font.h"
#include "platform/ui/pan_gesture_recognizer.h"
#include "platform/ui/screen.h"
#include "platform/ui/tap_gesture_recognizer.h"
#include "services/web_image/image_cache.h"
#include "services/web_image/web_image_manager.h"

namespace kv {

namespace {

constexpr double kTipMargin = 25;       // at each side of the tip
constexpr double kPinTouchMargin = 20;  // the pin and the badge take touches this far around
// The badge is sized by its background and a title of three spaces.
constexpr char kBadgeSizingTitle[] = "   ";

gfx::TextAttributes fontAndColor(double size, gfx::Color color) {
  gfx::TextAttributes attributes;
  attributes.font = gfx::Font::systemFont(size);
  attributes.foregroundColor = color;
  return attributes;
}

}  // namespace

std::optional<fnd::URL> PicturePinView::photoURL(const PictureModel& picture) {
  const int side = static_cast<int>(ui::Screen::main().bounds().width()) * 2;
  return imageURLWithAddress(picture.src, side, side);
}

gfx::ImagePtr PicturePinView::cachedPhoto(const PictureModel& picture) {
  const auto url = photoURL(picture);
  if (!url) return nullptr;
  return svc::ImageCache::sharedImageCache()->imageFromDiskCacheForKey(svc::WebImageManager::cacheKeyForURL(*url));
}

gfx::AttributedString PicturePinView::tipText(const Text& ownerName, const std::string& title) {
  const bool small = isSmallScreen();
  const std::string base = ownerName.value_or("") + "\n照片中分享的好物是";
  const std::string quote = title.empty() ? std::string() : "“" + title + "”";

  gfx::ParagraphStyle paragraph;
  paragraph.lineSpacing = small ? 3 : 7;
  paragraph.alignment = gfx::TextAlignment::Center;
  gfx::TextAttributes whole;
  whole.paragraphStyle = paragraph;
  gfx::AttributedString text(base + "\n" + quote, whole);
  text.addAttributes(fontAndColor(small ? 10 : 13, kTipGreyColor), {0, base.size()});
  if (!quote.empty()) {
    text.addAttributes(fontAndColor(small ? 13 : 18, kDarkTextColor), {base.size() + 1, quote.size()});
  }
  return text;
}

PicturePinView::PicturePinView(const gfx::Rect& frame, std::shared_ptr<PictureModel> pictureModel)
    : View(frame), pictureModel_(std::move(pictureModel)) {
  const double width = bounds().width();
  const double height = bounds().height();
  std::weak_ptr<bool> alive = alive_;

  imageView_ = std::make_shared<ui::ImageView>(gfx::Rect{0, kPhotoTop, width, width});
  if (pictureModel_) imageView_->setImage(cachedPhoto(*pictureModel_));
  imageView_->setUserInteractionEnabled(true);
  imageView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this, alive](ui::GestureRecognizer& r) {
    if (!alive.expired()) handleTapGestureRecognizer(r);
  }));
  addSubview(imageView_);

  auto pressed = [this, alive](ui::Control& sender) {
    if (!alive.expired()) pinButtonPressed(sender);
  };
  auto draggable = [&](ui::Button& button) {
    button.addAction(this, ui::ControlEvent::TouchUpInside, pressed);
    auto pan = std::make_shared<ui::PanGestureRecognizer>([this, alive](ui::GestureRecognizer& r) {
      if (!alive.expired()) handlePanGestureRecognizer(r);
    });
    pan->setMinimumNumberOfTouches(1);
    pan->setMaximumNumberOfTouches(1);
    button.addGestureRecognizer(pan);
    button.setHidden(true);
  };

  pinButton_ = std::make_shared<ui::Button>();
  pinButton_->setImage(gfx::Image::named("photo_pin_icon_nofinish"), ui::ControlStates::Normal);
  pinButton_->sizeToFit();
  pinButton_->setHitTestEdgeInsets({-kPinTouchMargin, -kPinTouchMargin, -kPinTouchMargin, -kPinTouchMargin});
  draggable(*pinButton_);
  imageView_->addSubview(pinButton_);

  pinFinishedButton_ = std::make_shared<ui::Button>();
  pinFinishedButton_->setBackgroundImage(gfx::Image::named("photo_pin_icon_finished"), ui::ControlStates::Normal);
  pinFinishedButton_->setTitle(kBadgeSizingTitle, ui::ControlStates::Normal);
  pinFinishedButton_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
  pinFinishedButton_->setContentVerticalAlignment(ui::ContentVerticalAlignment::Top);
  pinFinishedButton_->setTitleEdgeInsets({26, 0, 0, 28});
  pinFinishedButton_->titleLabel()->setFont(gfx::Font::systemFont(15));
  pinFinishedButton_->setTitleColor(kDarkTextColor, ui::ControlStates::Normal);
  pinFinishedButton_->setAdjustsImageWhenHighlighted(false);
  pinFinishedButton_->sizeToFit();
  pinFinishedButton_->setCenter({width / 2, width / 2});
  draggable(*pinFinishedButton_);
  imageView_->addSubview(pinFinishedButton_);
  pinPosition_ = pinFinishedButton_->center();

  tipLabel_ = std::make_shared<ui::Label>();
  tipLabel_->setNumberOfLines(0);
  tipLabel_->setTextAlignment(gfx::TextAlignment::Center);
  tipLabel_->setAttributedText(tipText(pictureModel_ && pictureModel_->owner ? pictureModel_->owner->username : Text(), ""));
  addSubview(tipLabel_);
  placeTip(isSmallScreen() ? 10 : 20);

  modifyButton_ = std::make_shared<ui::Button>(gfx::Rect{0, height - kSubmitHeight, width, kSubmitHeight});
  modifyButton_->setBackgroundColor(gfx::Color::whiteColor());
  modifyButton_->setTitle("嗯，提交", ui::ControlStates::Normal);
  modifyButton_->titleLabel()->setFont(gfx::Font::systemFont(18));
  modifyButton_->setTitleColor(kDarkTextColor, ui::ControlStates::Normal);
  modifyButton_->addAction(this, ui::ControlEvent::TouchUpInside, [this, alive](ui::Control& sender) {
    if (!alive.expired()) modifyButtonPressed(sender);
  });
  modifyButton_->setHidden(true);
  addSubview(modifyButton_);
}

PicturePinView::~PicturePinView() = default;

void PicturePinView::placeTip(double gapUnderPhoto) {
  const double width = bounds().width() - 2 * kTipMargin;
  const double height = tipLabel_->sizeThatFits({width, 0}).height;
  tipLabel_->setFrame({kTipMargin, imageView_->frame().maxY() + gapUnderPhoto, width, height});
}

void PicturePinView::handlePinSelectedCompletion(const Text& title) {
  pinButton_->setHidden(true);
  pinFinishedButton_->setHidden(false);
  pinFinishedButton_->setTitle(PinPhotoContentView::badgeInitial(title), ui::ControlStates::Normal);
  modifyButton_->setHidden(false);
  tipLabel_->setAttributedText(
      tipText(pictureModel_ && pictureModel_->owner ? pictureModel_->owner->username : Text(), title.value_or("")));
  placeTip(isSmallScreen() ? 5 : 40);
}

void PicturePinView::handleTapGestureRecognizer(ui::GestureRecognizer& recognizer) {
  if (recognizer.state() != ui::GestureRecognizer::State::Recognized || !pinFinishedButton_->isHidden()) return;
  const gfx::Point p = recognizer.locationInView(imageView_.get());
  pinFinishedButton_->setCenter(p);
  pinPosition_ = p;
  std::weak_ptr<bool> alive = alive_;
  dropPin(pinButton_, p, [this, alive] {
    if (alive.expired()) return;
    if (pinButtonClickTimes_ == 0) pinButton_->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    ++pinButtonClickTimes_;
  });
}

void PicturePinView::handlePanGestureRecognizer(ui::GestureRecognizer& recognizer) {
  auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer);
  if (!pan || !isPinMove(recognizer)) return;
  auto dragged = recognizer.view();
  if (!dragged) return;
  const gfx::Point translation = pan->translationInView(this);
  const gfx::Point c = clampedPinCentre({dragged->center().x + translation.x, dragged->center().y + translation.y},
                                        dragged->bounds().size, imageView_->bounds().size);
  dragged->setCenter(c);
  pinButton_->setCenter(c);
  pinFinishedButton_->setCenter(c);
  pinPosition_ = c;
  pan->setTranslation({0, 0}, this);
}

void PicturePinView::reportPinAction(bool submit, gfx::Point point) {
  if (auto action = pinActionEvent_) action(submit, point);
}

void PicturePinView::pinButtonPressed(ui::Control& sender) { reportPinAction(false, sender.center()); }

void PicturePinView::modifyButtonPressed(ui::Control&) { reportPinAction(true, pinFinishedButton_->center()); }

}  // namespace kv
