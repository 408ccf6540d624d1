/*
 * Builds the notification card shown at the end of the intro. initWithType records the type and
 * hides the close button, then setupContentView lays out from top to bottom: the logo, the wrapped
 * message, two selected toggles (comments and likes), an unselected toggle for activities, and
 * "好！" at the bottom. buttonWithFrame adds each toggle to the content view and to toggles_. The
 * toggles only flip their own selected state; nothing reads them. okButtonPressed starts the fade
 * and then runs the owner's block.
 */
#include "onboarding/PushOAuthPopView.h"

#include "base/RoundedCorners.h"
#include "base/Style.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/image.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"

namespace kv {
namespace {

constexpr double kInset = 20;
// Every toggle row has this height; rows are 15 points apart.
constexpr double kToggleHeight = 20;

// Passing no font gives only a colour, so a range can be recoloured with a single call.
gfx::TextAttributes textAttributes(std::optional<gfx::Font> font, gfx::Color color) {
  gfx::TextAttributes attributes;
  attributes.font = std::move(font);
  attributes.foregroundColor = color;
  return attributes;
}

// "接收<kind>通知" in bold 15, the kind in green.
gfx::AttributedString kindTitle(const std::string& kind) {
  gfx::AttributedString title("接收" + kind + "通知",
                              textAttributes(gfx::Font::boldSystemFont(style::kPromptTextSize), style::kText));
  // The offsets are std::string sizes, which are UTF-8 bytes. For "评论" the green range is {6, 6},
  // the bytes of the kind after "接收".
  title.addAttributes(textAttributes(std::nullopt, style::kGreen), {std::string("接收").size(), kind.size()});
  return title;
}

}  // namespace

std::shared_ptr<PushOAuthPopView> PushOAuthPopView::initWithType(std::int64_t type) {
  auto card = std::make_shared<PushOAuthPopView>();
  // The type must be set before setupContentView, because the logo is chosen from it.
  card->type_ = type;
  card->cancelButton()->setHidden(true);
  card->setupContentView();
  return card;
}

PushOAuthPopView::PushOAuthPopView() = default;

void PushOAuthPopView::setupContentView() {
  const auto& content = contentView();
  const double width = content->bounds().width(), height = content->bounds().height();

  logoView_ = std::make_shared<ui::ImageView>(gfx::Image::named(type_ != 0 ? "push_logo_game" : "push_logo0"));
  logoView_->sizeToFit();
  logoView_->setFrame({{kInset, 25}, logoView_->frame().size});
  content->addSubview(logoView_);

  // This first frame gives sizeToFit a width to wrap at, width - 40. The label is then moved to
  // kInset, keeping its fitted size.
  auto message = std::make_shared<ui::Label>(gfx::Rect{10, logoView_->frame().maxY() + 20, width - 40, 35});
  gfx::TextAttributes attributes = textAttributes(gfx::Font::systemFont(style::kBodyTextSize), style::kSecondaryText);
  attributes.paragraphStyle = gfx::ParagraphStyle{.lineSpacing = 5};
  message->setAttributedText(gfx::AttributedString(kMessage, attributes));
  message->setNumberOfLines(0);
  message->sizeToFit();
  message->setFrame({{kInset, logoView_->frame().maxY() + 20}, message->frame().size});
  content->addSubview(message);

  // The rows stack below the message. If the message ends at y 120, the toggles start at 140, 175
  // and 210.
  double top = message->frame().maxY() + 20;
  for (const std::string kind : {"评论", "点赞"}) {
    auto toggle = buttonWithFrame({kInset, top, width - 40, kToggleHeight}, kindTitle(kind));
    // Only the comment and like toggles start selected; the activities toggle does not.
    toggle->setSelected(true);
    top = toggle->frame().maxY() + 15;
  }
  buttonWithFrame(
      {kInset, top, width - 40, kToggleHeight},
      gfx::AttributedString("接收活动消息通知",
                            textAttributes(gfx::Font::systemFont(style::kPromptTextSize), style::kSecondaryText)));

  // This uses the same bottom geometry as the score card's button: 35 high, 15 above the bottom,
  // 10 from each side.
  okButton_ = std::make_shared<ui::Button>(gfx::Rect{10, height - 15 - 35, width - 20, 35});
  okButton_->setBackgroundColor(style::kGreen);
  addRoundedCorners(*okButton_, 3);
  okButton_->setTitle(std::string(kOkTitle), ui::ControlStates::Normal);
  okButton_->setTitleColor(gfx::Color::whiteColor(), ui::ControlStates::Normal);
  okButton_->titleLabel()->setFont(gfx::Font::systemFont(style::kTitleTextSize));
  okButton_->setAccessibilityIdentifier(kOkIdentifier);
  okButton_->addAction(this, ui::ControlEvent::TouchUpInside, fnd::weakBind(this, &PushOAuthPopView::okButtonPressed));
  content->addSubview(okButton_);
}

std::shared_ptr<ui::Button> PushOAuthPopView::buttonWithFrame(const gfx::Rect& frame,
                                                              const gfx::AttributedString& attributedTitle) {
  auto toggle = std::make_shared<ui::Button>(frame);
  toggle->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
  toggle->setAttributedTitle(attributedTitle, ui::ControlStates::Normal);
  toggle->setImage(gfx::Image::named("push_normal"), ui::ControlStates::Normal);
  toggle->setImage(gfx::Image::named("push_selected"), ui::ControlStates::Selected);
  toggle->setTitleEdgeInsets({0, 5, 0, 0});
  toggle->addAction(this, ui::ControlEvent::TouchUpInside, [this](ui::Control& sender) {
    // The toggle lives in this card, so the card is alive while it sends.
    buttonPressed(static_cast<ui::Button&>(sender));
  });
  contentView()->addSubview(toggle);
  // toggles_ keeps the creation order: comments, likes, activities.
  toggles_.push_back(toggle);
  return toggle;
}

void PushOAuthPopView::buttonPressed(ui::Button& toggle) { toggle.setSelected(!toggle.isSelected()); }

void PushOAuthPopView::okButtonPressed() {
  // The fade starts first, so the action runs while the card is already closing.
  exitAnimation();
  // A copy runs, so the action may replace the block without destroying the function while it
  // runs.
  if (auto action = pushOAuthActionBlock_) action();
}

void PushOAuthPopView::exitAnimation() { fadeCardAway(shared_from_this(), backgroundView(), kExitDuration); }

}  // namespace kv
