/*
 * Builds the message banner in two forms: the notice form, a grey banner with one full-width
 * button, and the count form, a blue banner with one icon-and-count button per unread kind. `show`
 * decides whether the banner rests above a bottom bar, and `showWithHasTabbar` adds it to the
 * current screen and springs it up. When that spring ends, a timer calls `dismiss` after
 * `afterDelay`; `dismiss` springs the banner down, removes it and runs `DismissBlock`. `shown_`,
 * `dismissing_` and `scheduledDismiss_` keep each step to a single run. Because `shared_from_this`
 * is called, the banner must be owned by a `shared_ptr`.
 */
#include "base/MessageBannerView.h"

#include <cmath>

#include "base/ScreenRouter.h"
#include "base/Style.h"
#include "platform/graphics/attributed_string.h"
#include "platform/graphics/font.h"
#include "platform/graphics/text_layout.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/view_animation.h"

namespace kv {

namespace {

// Left margin of the first count button, the space between count buttons, and the gap between an
// icon and its count text.
constexpr double kFirstButtonX = 10;
constexpr double kButtonSpacing = 15;
constexpr double kIconTitleGap = 5;

// Styling shared by both forms: content left-aligned, white system body-size title, with the image
// and title set for the Normal state.
void styleButton(ui::Button& button, const gfx::ImagePtr& image, const std::string& text) {
  button.setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
  button.titleLabel()->setFont(gfx::Font::systemFont(style::kBodyTextSize));
  button.setTitleColor(gfx::Color::whiteColor(), ui::ControlStates::Normal);
  button.setImage(image, ui::ControlStates::Normal);
  button.setTitle(text, ui::ControlStates::Normal);
}

// The screen the banner goes on, and its navigation stack.
ui::ViewControllerPtr currentScreen() { return ScreenRouter::currentScreen(); }

// Gives 0 when there is no screen or it has no navigation controller, so `show` then treats the
// screen as a tab root only if it is one of the picture pages.
size_t stackDepth(const ui::ViewControllerPtr& screen) {
  auto navigation = screen ? screen->navigationController() : nullptr;
  return navigation ? navigation->viewControllers().size() : 0;
}

}  // namespace

// Full screen width with its top on the screen's bottom edge, so the banner starts just out of
// sight; a 375 x 667 screen gives (0, 667, 375, 35).
gfx::Rect MessageBannerView::startFrame() {
  const gfx::Rect screen = ui::Screen::main().bounds();
  return {0, screen.height(), screen.width(), kBannerHeight};
}

std::shared_ptr<MessageBannerView> MessageBannerView::bannerWithImage(gfx::ImagePtr image, const std::string& text,
                                                                      double afterDelay) {
  return std::make_shared<MessageBannerView>(std::move(image), text, afterDelay);
}

// `isTipMessage_` set here makes `touchesEnded` ignore taps. The image is inset 10 points and the
// title 15 points from the button's left edge.
MessageBannerView::MessageBannerView(gfx::ImagePtr image, std::string text, double afterDelay)
    : View(startFrame()), image_(std::move(image)), text_(std::move(text)), afterDelay_(afterDelay) {
  setBackgroundColor(gfx::Color::rgb(185, 175, 169).withAlpha(0.9));
  bannerButton_ = std::make_shared<ui::Button>(bounds());
  styleButton(*bannerButton_, image_, text_);
  bannerButton_->setImageEdgeInsets({0, 10, 0, 0});
  bannerButton_->setTitleEdgeInsets({0, 15, 0, 0});
  addSubview(bannerButton_);
  isTipMessage_ = true;
}

// The leave delay is fixed at `kCountDelay` (10 s), and `commonInit` adds the buttons.
MessageBannerView::MessageBannerView(std::shared_ptr<MessageNewCountModel> countModel)
    : View(startFrame()), afterDelay_(kCountDelay), countModel_(std::move(countModel)) {
  setBackgroundColor(gfx::Color::rgb(49, 140, 210).withAlpha(0.9));
  isTipMessage_ = false;
  commonInit();
}

void MessageBannerView::commonInit() {
  if (!countModel_) return;
  const MessageNewCountModel& m = *countModel_;
  // The system kinds share one icon and show the first count that is set.
  std::int64_t systemCount = m.officialCount > 0 ? m.officialCount : m.messageCount > 0 ? m.messageCount : m.otherCount;
  // Table order is the left-to-right order of the buttons. The system entry takes the first
  // positive count of official, message, other: official 0, message 3, other 5 shows 3.
  const struct {
    std::int64_t count;
    gfx::ImagePtr image;
  } kinds[] = {
      {m.likeCount, gfx::Image::named("message_icon_like")},
      {m.commentCount, gfx::Image::named("message_icon_comment")},
      {m.tagCount, gfx::Image::named("message_icon_tag")},
      {m.followCount, gfx::Image::named("message_icon_follow")},
      {m.pinCount, gfx::Image::named("message_icon_pin")},
      {m.gameCount, gfx::Image::named("message_icon_game")},
      {systemCount, gfx::Image::named("message_icon_system")},
  };
  // Each shown button goes at `x`, then `x` moves past it by the spacing. A first button 40 wide
  // sits at 10, the next at 65.
  double x = kFirstButtonX;
  for (const auto& kind : kinds) {
    if (kind.count <= 0) continue;
    auto button = buttonWithImage(kind.image, std::to_string(kind.count));
    gfx::Rect frame = button->frame();
    // Centres the button vertically; a 35-high button in the 35-high banner lands at y 0.
    frame.origin = {x, (bounds().height() - frame.height()) / 2};
    button->setFrame(frame);
    addSubview(button);
    x = frame.maxX() + kButtonSpacing;
  }
}

// Width is the text width rounded up, plus the image width, plus the 5-point gap. Text 12.3 wide
// and an 18-wide icon give 13 + 18 + 5 = 36. A null image adds nothing.
std::shared_ptr<ui::Button> MessageBannerView::buttonWithImage(const gfx::ImagePtr& image, const std::string& text) {
  gfx::TextAttributes attributes;
  attributes.font = gfx::Font::systemFont(style::kBodyTextSize);
  const double textWidth = std::ceil(gfx::singleLineWidth(gfx::AttributedString(text, attributes)));
  const double imageWidth = image ? image->size().width : 0;
  auto button = std::make_shared<ui::Button>(gfx::Rect{0, 0, textWidth + imageWidth + kIconTitleGap, kBannerHeight});
  // Disabled so the button does not consume the tap that the banner's `touchesEnded` handles.
  button->setUserInteractionEnabled(false);
  styleButton(*button, image, text);
  // The title inset matches the gap already counted in the width, so the text is not clipped.
  button->setTitleEdgeInsets({0, kIconTitleGap, 0, 0});
  return button;
}

void MessageBannerView::show() {
  auto screen = currentScreen();
  const std::string name = screen ? screen->className() : std::string();
  // The picture pages keep a 49-point tool bar at the bottom, as tab roots keep the tab bar.
  showWithHasTabbar(stackDepth(screen) == 1 || name == "PictureDetailViewController" ||
                    name == "PictureDetailPageViewController");
}

// A second call does nothing, so a banner is never added or timed twice.
void MessageBannerView::showWithHasTabbar(bool hasTabbar) {
  if (shown_) return;
  shown_ = true;
  auto self = std::static_pointer_cast<MessageBannerView>(shared_from_this());
  // Defaults to the screen height when there is no current screen. The banner is then added
  // nowhere, but its animations and timer still run.
  double hostHeight = ui::Screen::main().bounds().height();
  if (auto screen = currentScreen()) {
    const ui::ViewPtr& host = screen->view();
    host->addSubview(self);
    hostHeight = host->bounds().height();
  }
  gfx::Rect frame = this->frame();
  // Rest position is the bottom edge minus the banner height. With a bar the banner starts 49
  // above the bottom, behind the bar, and rests 49 higher. A 667-high host rests at 632, or with a
  // bar starts at 618 and rests at 583.
  double restingY = hostHeight - frame.height();
  if (hasTabbar) {
    frame.origin.y = hostHeight - kBottomBarHeight;
    setFrame(frame);
    restingY -= kBottomBarHeight;
  }
  setAlpha(0);
  ui::View::animate(
      kAnimationDuration, 0, kSpringDamping, kSpringVelocity, ui::AnimationOption::AllowAnimatedContent,
      [self, restingY] {
        gfx::Rect resting = self->frame();
        resting.origin.y = restingY;
        self->setFrame(resting);
        self->setAlpha(1);
      },
      [weak = std::weak_ptr<MessageBannerView>(self)](bool) {
        auto banner = weak.lock();
        if (!banner || banner->dismissing_) return;
        // The handle is kept so that an early `dismiss`, from a tap, can cancel the timed leave.
        banner->scheduledDismiss_ = fnd::RunLoop::main().postDelayed(banner->afterDelay_, [weak] {
          if (auto later = weak.lock()) later->dismiss();
        });
      });
}

void MessageBannerView::dismiss() {
  // One leave per banner: its DismissBlock resumes the poll, and resumes must pair with the
  // one suspend made when the banner appeared.
  if (dismissing_) return;
  dismissing_ = true;
  scheduledDismiss_.cancel();
  // The strong capture keeps the banner alive until the completion has removed it and run the
  // block.
  auto self = std::static_pointer_cast<MessageBannerView>(shared_from_this());
  ui::View::animate(
      kAnimationDuration, 0, kSpringDamping, kSpringVelocity, ui::AnimationOption::AllowAnimatedContent,
      [self] {
        gfx::Rect frame = self->frame();
        frame.origin.y += frame.height();
        self->setFrame(frame);
        self->setAlpha(0);
      },
      [self](bool) {
        // Iterates a copy, since each removal changes the view's own list.
        auto subviews = self->subviews();
        for (const auto& view : subviews) view->removeFromSuperview();
        self->removeFromSuperview();
        if (self->dismissBlock_) self->dismissBlock_();
      });
}

// The notice form ignores taps. For the count form, `stackDepth` above 1 already implies a screen
// with a navigation controller; the pop is not animated.
void MessageBannerView::touchesEnded(const ui::TouchSet& touches, const ui::Event* event) {
  if (isTipMessage_) return;
  dismiss();
  auto screen = currentScreen();
  if (stackDepth(screen) > 1) screen->navigationController()->popToRootViewController(false);
  if (auto tabs = ScreenRouter::appTabs(); tabs && tabs->selectedIndex() != kMessagesTabIndex)
    tabs->setSelectedIndex(kMessagesTabIndex);
}

}  // namespace kv
