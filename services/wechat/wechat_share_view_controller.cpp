/*
 * Builds the share screen in code. A dark bar across the top shows the title chosen from the
 * scene. Below it sits a white card with an optional title, the thumbnail beside the description,
 * and a line naming the link or a fixed image label. Send and cancel buttons follow the card. Both
 * buttons call the owner's choice callback through a weak reference to the controller, and the
 * controller never dismisses itself.
 */
#include "services/wechat/wechat_share_view_controller.h"

#include <memory>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"

namespace svc {
namespace {

constexpr double kShareBarHeight = 64;
constexpr double kShareMargin = 15;
constexpr double kThumbnailSide = 60;
constexpr double kShareButtonHeight = 44;
const gfx::Color kWechatGreen = gfx::Color::rgb(26, 173, 25);
const gfx::Color kText = gfx::Color::rgb(34, 34, 34);
const gfx::Color kGrey = gfx::Color::rgb(136, 136, 136);

std::shared_ptr<ui::Label> makeLabel(const gfx::Rect& frame, const std::string& text, const gfx::Font& font,
                                     gfx::Color color, int lines) {
  auto label = std::make_shared<ui::Label>(frame);
  label->setText(text);
  label->setFont(font);
  label->setTextColor(color);
  label->setNumberOfLines(lines);
  label->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
  return label;
}

std::shared_ptr<ui::Button> makeButton(const gfx::Rect& frame, const std::string& title, gfx::Color background,
                                       gfx::Color titleColor, const char* identifier) {
  auto button = std::make_shared<ui::Button>(frame);
  button->setTitle(title, ui::ControlStates::Normal);
  button->setTitleColor(titleColor, ui::ControlStates::Normal);
  button->setBackgroundColor(background);
  button->layer().setCornerRadius(5);
  button->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
  button->setAccessibilityIdentifier(identifier);
  return button;
}

}  // namespace

WechatShareViewController::WechatShareViewController(Content content, Choice choice)
    : content_(std::move(content)), choice_(std::move(choice)) {
  // Scene 1 gets the moments title, and every other value gets the chat title. viewDidLoad repeats
  // this title in the heading.
  setTitle(content_.scene == 1 ? "分享到朋友圈" : "发送给朋友");
}

void WechatShareViewController::viewDidLoad() {
  const ui::ViewPtr& root = view();
  root->setBackgroundColor(gfx::Color::rgb(235, 235, 235));
  // Every frame is laid out from this width once. The autoresizing masks then stretch each piece
  // sideways when the root view's width changes.
  const double width = root->bounds().width();

  auto bar = std::make_shared<ui::View>(gfx::Rect(0, 0, width, kShareBarHeight));
  bar->setBackgroundColor(gfx::Color::rgb(57, 58, 63));
  bar->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
  auto heading = makeLabel({0, 20, width, kShareBarHeight - 20}, "微信 · " + title(), gfx::Font::boldSystemFont(17),
                           gfx::Color::whiteColor(), 1);
  heading->setTextAlignment(gfx::TextAlignment::Center);
  bar->addSubview(heading);
  root->addSubview(bar);

  // The message as the recipient will see it: thumbnail on the left, texts beside it.
  const double cardTop = kShareBarHeight + 20;
  // The card starts with height 0 and gets its real height after its contents are placed. Its
  // width is already final here.
  auto card = std::make_shared<ui::View>(gfx::Rect(kShareMargin, cardTop, width - 2 * kShareMargin, 0));
  card->setBackgroundColor(gfx::Color::whiteColor());
  card->layer().setCornerRadius(4);
  card->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
  // For example, a width of 375 gives a 345-point card, a 315-point inner width and a 245-point
  // text column.
  const double inner = card->bounds().width() - 2 * kShareMargin;
  double y = kShareMargin;
  if (!content_.title.empty()) {
    auto titleLabel = makeLabel({kShareMargin, y, inner, 0}, content_.title, gfx::Font::boldSystemFont(15), kText, 2);
    // The title label is resized to the height it needs within two lines, and the thumbnail row
    // starts 8 points below it.
    titleLabel->setFrame({kShareMargin, y, inner, titleLabel->sizeThatFits({inner, 0}).height});
    card->addSubview(titleLabel);
    y = titleLabel->frame().maxY() + 8;
  }
  auto thumbnail = std::make_shared<ui::ImageView>(gfx::Rect(kShareMargin, y, kThumbnailSide, kThumbnailSide));
  thumbnail->setImage(content_.thumbnail);
  thumbnail->setBackgroundColor(gfx::Color::rgb(244, 244, 244));
  thumbnail->setContentMode(gfx::ContentMode::ScaleAspectFill);
  thumbnail->setClipsToBounds(true);
  card->addSubview(thumbnail);
  const double textX = kShareMargin + kThumbnailSide + 10, textWidth = inner - kThumbnailSide - 10;
  // The description is fixed at the thumbnail's 60-point height, so a fourth line may not fit at
  // every font size.
  auto description = makeLabel({textX, y, textWidth, kThumbnailSide}, content_.description, gfx::Font::systemFont(13),
                               kGrey, 4);
  card->addSubview(description);
  y += kThumbnailSide + 10;
  // When there is no link, a fixed label is shown instead of one.
  const std::string carries = content_.link.empty() ? "图片" : content_.link;
  auto carried = makeLabel({kShareMargin, y, inner, 32}, carries, gfx::Font::systemFont(11), kGrey, 2);
  carried->setLineBreakMode(gfx::LineBreakMode::TruncateMiddle);
  card->addSubview(carried);
  // Without a title, this gives 15 + 60 + 10 + 32 + 15 = 132 points of card height.
  y = carried->frame().maxY() + kShareMargin;
  gfx::Rect frame = card->frame();
  frame.size.height = y;
  card->setFrame(frame);
  root->addSubview(card);

  // Each tap reports once; the owner closes the screen.
  std::weak_ptr<ViewController> weak = weak_from_this();
  // Holding the controller weakly avoids a cycle, because the buttons live inside the controller's
  // own view. A missing choice callback makes a tap do nothing.
  auto report = [weak](bool send) {
    auto self = std::static_pointer_cast<WechatShareViewController>(weak.lock());
    if (self && self->choice_) self->choice_(send);
  };
  // Continuing the example, the card spans 84 to 216, so send sits at 246 and cancel at 302.
  y = card->frame().maxY() + 30;
  auto send = makeButton({kShareMargin, y, width - 2 * kShareMargin, kShareButtonHeight}, "发送", kWechatGreen,
                         gfx::Color::whiteColor(), kSendButtonIdentifier);
  send->addAction(this, ui::ControlEvent::TouchUpInside, [report](ui::Control&) { report(true); });
  root->addSubview(send);
  auto cancel = makeButton({kShareMargin, y + kShareButtonHeight + 12, width - 2 * kShareMargin, kShareButtonHeight},
                           "取消", gfx::Color::whiteColor(), kText, kCancelButtonIdentifier);
  cancel->layer().setBorderWidth(1);
  cancel->layer().setBorderColor(gfx::Color::rgb(200, 200, 200));
  cancel->addAction(this, ui::ControlEvent::TouchUpInside, [report](ui::Control&) { report(false); });
  root->addSubview(cancel);
}

}  // namespace svc
