/*
 * Lays out the owner's pin step under a square photo as wide as the frame: a mark image, a centred
 * tip and a hidden "修改" button near the bottom. The tip's wording follows the goods kind, where
 * dining reads differently from other goods. handlePinSelectedCompletion swaps the pin for the
 * badge with the item's initial, hides the mark, shows "修改" and quotes the title. resetPinView
 * goes back to the state before the pick. A tap on the badge and a tap on "修改" both report the
 * badge's centre through pinActionEvent_.
 */
#include "pin/PinPhotoContentView.h"

#include <algorithm>

#include "base/ScreenSize.h"
#include "pin/GoodsKind.h"
#include "platform/foundation/string_transform.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/font.h"
#include "platform/ui/core/screen.h"

namespace kv {

namespace {

constexpr double kContentTipMargin = 25;  // at each side of the tip
constexpr double kBadgeTouchMargin = 20;  // the badge takes touches this far around, as the pin does
constexpr double kModifyHeight = 44;
constexpr double kModifyFromBottom = 88;  // the "修改" button's top, from the view's bottom
constexpr double kPickedBand = 160;       // the tip after a pick centres in this band
constexpr double kLineSpacing = 6;

// Colour, centring and 6-point line spacing shared by both tips. Each caller adds its own font.
gfx::TextAttributes tipAttributes() {
  gfx::ParagraphStyle paragraph;
  paragraph.lineSpacing = kLineSpacing;
  paragraph.alignment = gfx::TextAlignment::Center;
  gfx::TextAttributes attributes;
  attributes.foregroundColor = PinPhotoContentView::kTipColor;
  attributes.paragraphStyle = paragraph;
  return attributes;
}

gfx::TextAttributes fontOnly(double size) {
  gfx::TextAttributes attributes;
  attributes.font = gfx::Font::systemFont(size);
  return attributes;
}

// The tip before a pick, all at body text size.
gfx::AttributedString beforePickText(const std::string& tip) {
  gfx::TextAttributes attributes = tipAttributes();
  attributes.font = gfx::Font::systemFont(style::kBodyTextSize);
  return gfx::AttributedString(tip, attributes);
}

// The kind's line over the title in curly quotation marks; the line alone without a title.
gfx::AttributedString pickedText(const std::string& line, const std::string& title) {
  const std::string open = "\n“";
  gfx::AttributedString text(title.empty() ? line : line + open + title + "”", tipAttributes());
  // The kind's line is set at 13 points and the title at 18. The newline and the quotation marks
  // get no font here.
  text.addAttributes(fontOnly(13), {0, line.size()});
  // The title is sized where it stands, on the second line, even when the first line holds
  // the same text.
  if (!title.empty()) text.addAttributes(fontOnly(18), {line.size() + open.size(), title.size()});
  return text;
}

}  // namespace

std::string PinPhotoContentView::tipText(long kind) {
  return kind == kGoodsKindDining ? "点击美食对应的位置\n告诉大家在哪儿吃的吧"
                                  : "点击好物对应的位置\n告诉大家你用的是什么吧";
}

std::string PinPhotoContentView::pickedLine(long kind) {
  return kind == kGoodsKindDining ? "你所分享的是" : "你所分享的好物是";
}

std::string PinPhotoContentView::badgeInitial(const Text& title) {
  // An empty string when there is no title. Otherwise the first character, uppercased, so "iphone"
  // gives "I".
  return title ? fnd::uppercased(fnd::firstCharacter(*title)) : std::string();
}

PinPhotoContentView::PinPhotoContentView(const gfx::Rect& frame, gfx::ImagePtr image, long goodsType)
    : PinnedPhotoView(frame, {0, 0, frame.width(), frame.width()}, std::move(image), kBadgeTouchMargin),
      goodsType_(goodsType),
      pinTipText_(tipText(goodsType)) {
  // The starting pin position is the centre of a screen-wide square, for example (187.5, 187.5) on
  // a 375-point screen.
  const double screenWidth = ui::Screen::main().bounds().width();
  pinPosition_ = {screenWidth / 2, screenWidth / 2};
  const double width = bounds().width();
  const double height = bounds().height();
  const bool small = isSmallScreen();

  tipImageView_ = std::make_shared<ui::ImageView>(gfx::Image::named("photo_addPin_mark"));
  const gfx::Size mark = tipImageView_->frame().size;
  // The mark sits just under the square photo: 10 points below it on small screens, 40 points
  // otherwise.
  tipImageView_->setFrame({(width - mark.width) / 2, width + (small ? 10 : 40), mark.width, mark.height});
  addSubview(tipImageView_);

  tipLabel_ = std::make_shared<ui::Label>();
  tipLabel_->setNumberOfLines(0);
  tipLabel_->setTextAlignment(gfx::TextAlignment::Center);
  addSubview(tipLabel_);
  showTip();

  // The button's top lies 88 points above the view's bottom and it is 44 points tall, so on a
  // 667-point view it spans 579 to 623.
  modifyButton_ = std::make_shared<ui::Button>(gfx::Rect{0, height - kModifyFromBottom, width, kModifyHeight});
  modifyButton_->setTitle("修改", ui::ControlStates::Normal);
  modifyButton_->titleLabel()->setFont(gfx::Font::systemFont(style::kTitleTextSize));
  modifyButton_->setTitleColor(kTipColor, ui::ControlStates::Normal);
  // A half-point line along the button's top edge separates it from the tip.
  auto hairline = ui::Layer::create();
  hairline->setFrame({0, 0, width, 0.5});
  hairline->setBackgroundColor(kHairlineColor);
  modifyButton_->layer().addSublayer(hairline);
  modifyButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                           fnd::weakBind(anchor_, this, &PinPhotoContentView::modifyButtonPressed));
  modifyButton_->setHidden(true);
  addSubview(modifyButton_);
}

PinPhotoContentView::~PinPhotoContentView() = default;

void PinPhotoContentView::setGoodsType(long goodsType) {
  goodsType_ = goodsType;
  pinTipText_ = tipText(goodsType);
  // The tip is rebuilt only before a pick. A picked tip keeps its old kind line until the next
  // pick or reset.
  if (pinFinishedButton_->isHidden()) showTip();
}

double PinPhotoContentView::tipHeight() const {
  // Height for the label's width, less 25 points at each side, with no limit on lines.
  return tipLabel_->sizeThatFits({bounds().width() - 2 * kContentTipMargin, 0}).height;
}

void PinPhotoContentView::placeTip(double y) {
  tipLabel_->setFrame({kContentTipMargin, y, bounds().width() - 2 * kContentTipMargin, tipHeight()});
}

void PinPhotoContentView::showTip() {
  tipLabel_->setAttributedText(beforePickText(pinTipText_));
  // The tip goes under the mark, 10 points below it on small screens and 20 otherwise.
  placeTip(tipImageView_->frame().maxY() + (isSmallScreen() ? 10 : 20));
}

void PinPhotoContentView::handlePinSelectedCompletion(const Text& title) {
  pinButton_->setHidden(true);
  pinFinishedButton_->setHidden(false);
  pinFinishedButton_->setTitle(badgeInitial(title), ui::ControlStates::Normal);
  tipImageView_->setHidden(true);
  modifyButton_->setHidden(false);

  // Without a title, the tip shows the kind's line alone.
  tipLabel_->setAttributedText(pickedText(pickedLine(goodsType_), title.value_or("")));
  const double photoBottom = imageView_->frame().maxY();
  // On larger screens the tip centres in a 160-point band under the photo. For example, a 60-point
  // tip starts 50 points below the photo.
  placeTip(isSmallScreen() ? photoBottom + 18 : photoBottom + (kPickedBand - tipHeight()) / 2);
}

void PinPhotoContentView::resetPinView() {
  // The tap count goes back to zero and both pin and badge hide, so the next tap on the photo
  // starts a fresh drop.
  pinButtonClickTimes_ = 0;
  pinButton_->setHidden(true);
  pinFinishedButton_->setHidden(true);
  modifyButton_->setHidden(true);
  tipImageView_->setHidden(false);
  showTip();
}

void PinPhotoContentView::reportPinAction(gfx::Point point) {
  // The handler is copied before the call. When no handler is set, nothing is reported.
  if (auto action = pinActionEvent_) action(point);
}

void PinPhotoContentView::pinButtonPressed(ui::Control& sender) { reportPinAction(sender.center()); }

// "修改" reports the badge's centre, the same point a tap on the badge gives.
void PinPhotoContentView::modifyButtonPressed(ui::Control&) { reportPinAction(pinFinishedButton_->center()); }

}  // namespace kv
