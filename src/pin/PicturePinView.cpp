/*
 * Shows a square photo for pinning, a centred tip under it, and a "嗯，提交" button at the bottom that
 * stays hidden until a pick. The photo comes only from the disk image cache, keyed by a URL sized
 * to the screen. handlePinSelectedCompletion swaps the pin button for a badge, shows the submit
 * button, adds the quoted title to the tip and refits the tip into the room left. Both the pin
 * button and submit report through one action, with a flag and a point.
 */
#include "pin/PicturePinView.h"

#include <algorithm>

#include "base/ImageAddress.h"
#include "base/ScreenSize.h"
#include "pin/PinPhotoContentView.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/font.h"
#include "platform/ui/core/screen.h"
#include "services/web_image/image_cache.h"
#include "services/web_image/web_image_manager.h"

namespace kv {

namespace {

constexpr double kTipMargin = 25;  // at each side of the tip

gfx::TextAttributes fontAndColor(double size, gfx::Color color) {
  gfx::TextAttributes attributes;
  attributes.font = gfx::Font::systemFont(size);
  attributes.foregroundColor = color;
  return attributes;
}

}  // namespace

std::optional<fnd::URL> PicturePinView::photoURL(const PictureModel& picture) {
  // Twice the screen width in points, used for both sides: a 375-point screen asks for 750 × 750.
  const int side = static_cast<int>(ui::Screen::main().bounds().width()) * 2;
  return imageURLWithAddress(picture.src, side, side);
}

gfx::ImagePtr PicturePinView::cachedPhoto(const PictureModel& picture) {
  const auto url = photoURL(picture);
  // Only the disk cache is consulted; no URL or a cache miss gives null.
  if (!url) return nullptr;
  return svc::ImageCache::sharedImageCache()->imageFromDiskCacheForKey(svc::WebImageManager::cacheKeyForURL(*url));
}

gfx::AttributedString PicturePinView::tipText(const Text& ownerName, const std::string& title) {
  const bool small = isSmallScreen();
  const std::string base = ownerName.value_or("") + "\n照片中分享的好物是";
  // With no title, the third line is empty and gets no font or colour.
  const std::string quote = title.empty() ? std::string() : "“" + title + "”";

  gfx::ParagraphStyle paragraph;
  paragraph.lineSpacing = small ? 3 : 7;
  paragraph.alignment = gfx::TextAlignment::Center;
  gfx::TextAttributes whole;
  whole.paragraphStyle = paragraph;
  gfx::AttributedString text(base + "\n" + quote, whole);
  text.addAttributes(fontAndColor(small ? 10 : 13, kTipGreyColor), {0, base.size()});
  if (!quote.empty()) {
    // The title's range starts one past base, skipping the newline that joins the two parts.
    text.addAttributes(fontAndColor(small ? 13 : 18, kDarkTextColor), {base.size() + 1, quote.size()});
  }
  return text;
}

PicturePinView::PicturePinView(const gfx::Rect& frame, std::shared_ptr<PictureModel> pictureModel)
    : PinnedPhotoView(frame, {0, kPhotoTop, frame.width(), frame.width()},
                      pictureModel ? cachedPhoto(*pictureModel) : nullptr, 0),
      pictureModel_(std::move(pictureModel)) {
  const double width = bounds().width();
  const double height = bounds().height();
  pinPosition_ = pinFinishedButton_->center();

  tipLabel_ = std::make_shared<ui::Label>();
  tipLabel_->setNumberOfLines(0);
  tipLabel_->setTextAlignment(gfx::TextAlignment::Center);
  tipLabel_->setAttributedText(
      tipText(pictureModel_ && pictureModel_->owner ? pictureModel_->owner->username : Text(), ""));
  addSubview(tipLabel_);
  // This runs before modifyButton_ exists, so placeTip measures the room down to the view's
  // bottom.
  placeTip(isSmallScreen() ? 10 : 20);

  modifyButton_ = std::make_shared<ui::Button>(gfx::Rect{0, height - kSubmitHeight, width, kSubmitHeight});
  modifyButton_->setBackgroundColor(gfx::Color::whiteColor());
  modifyButton_->setTitle("嗯，提交", ui::ControlStates::Normal);
  modifyButton_->titleLabel()->setFont(gfx::Font::systemFont(style::kTitleTextSize));
  modifyButton_->setTitleColor(kDarkTextColor, ui::ControlStates::Normal);
  modifyButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                           fnd::weakBind(anchor_, this, &PicturePinView::modifyButtonPressed));
  modifyButton_->setHidden(true);
  addSubview(modifyButton_);
}

PicturePinView::~PicturePinView() = default;

void PicturePinView::placeTip(double gapUnderPhoto) {
  const double width = bounds().width() - 2 * kTipMargin;
  const double top = imageView_->frame().maxY();
  // The tip lies between the photo and "嗯，提交" (or the bottom while it is hidden). Where that
  // room is short (the 480-point screen after a pick), the tip's lines close up and a long title
  // keeps to one line, so no line hides under the button.
  const double room =
      (modifyButton_ && !modifyButton_->isHidden() ? modifyButton_->frame().minY() : bounds().height()) - top;
  // Resets to unlimited lines so the full height is measured before any closing up.
  tipLabel_->setNumberOfLines(0);
  double height = tipLabel_->sizeThatFits({width, 0}).height;
  if (gapUnderPhoto + height > room && tipLabel_->attributedText()) {
    gfx::AttributedString text = *tipLabel_->attributedText();
    gfx::ParagraphStyle close = text.paragraphStyle();
    close.lineSpacing = 0;
    close.lineBreakMode = gfx::LineBreakMode::TruncateTail;
    gfx::TextAttributes closeUp;
    closeUp.paragraphStyle = close;
    text.addAttributes(closeUp);
    tipLabel_->setAttributedText(text);
    // One line per paragraph. For example, with room 90 and gap 40, a full height of 70 overflows;
    // if the closed-up text measures 60, the gap becomes min(40, (90 − 60) / 2) = 15.
    tipLabel_->setNumberOfLines(static_cast<int>(std::count(text.text().begin(), text.text().end(), '\n')) + 1);
    height = std::min(tipLabel_->sizeThatFits({width, 0}).height, std::max(0.0, room));
    gapUnderPhoto = std::max(0.0, std::min(gapUnderPhoto, (room - height) / 2));
  }
  tipLabel_->setFrame({kTipMargin, top + gapUnderPhoto, width, height});
}

void PicturePinView::handlePinSelectedCompletion(const Text& title) {
  pinButton_->setHidden(true);
  pinFinishedButton_->setHidden(false);
  pinFinishedButton_->setTitle(PinPhotoContentView::badgeInitial(title), ui::ControlStates::Normal);
  // Shown before placeTip, so the tip's room ends at this button's top.
  modifyButton_->setHidden(false);
  tipLabel_->setAttributedText(
      tipText(pictureModel_ && pictureModel_->owner ? pictureModel_->owner->username : Text(), title.value_or("")));
  placeTip(isSmallScreen() ? 5 : 40);
}

void PicturePinView::reportPinAction(bool submit, gfx::Point point) {
  // The action is copied before it runs; if none is set, nothing is reported.
  if (auto action = pinActionEvent_) action(submit, point);
}

// The pin button reports false with its own centre. Submit reports true with the badge's centre.
void PicturePinView::pinButtonPressed(ui::Control& sender) { reportPinAction(false, sender.center()); }

void PicturePinView::modifyButtonPressed(ui::Control&) { reportPinAction(true, pinFinishedButton_->center()); }

}  // namespace kv
