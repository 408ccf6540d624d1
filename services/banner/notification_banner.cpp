/*
 * Builds and runs in-app banners. NotificationBannerView works out its text layout, height and
 * time on screen once, in its constructor, and draws its icon itself. NotificationBanners keeps a
 * first-in, first-out queue of requests and shows one banner at a time. enqueue starts presentNext
 * only when no banner is active. present picks the host view, slides the banner in, and once the
 * slide-in finishes starts a timer that calls dismiss. dismiss slides the banner out, and its
 * completion clears active_ and calls presentNext, which is the only way the queue moves on. The
 * active_ and leaving_ flags stop a banner being dismissed twice, and weak pointers in the
 * callbacks let the service or banner vanish mid-animation.
 */
#include "services/banner/notification_banner.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/foundation/singleton.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/core/application.h"
#include "platform/ui/core/window.h"
#include "platform/ui/gestures/gesture_recognizer.h"
#include "platform/ui/gestures/tap_gesture_recognizer.h"

namespace svc {

namespace {

std::shared_ptr<ui::Label> makeLabel(const gfx::Font& font, gfx::Color color) {
  auto label = std::make_shared<ui::Label>();
  label->setFont(font);
  label->setTextColor(color);
  label->setNumberOfLines(0);
  label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
  return label;
}

const char* typeName(NotificationBannerType type) {
  switch (type) {
    case NotificationBannerType::Success: return "success";
    case NotificationBannerType::Warning: return "warning";
    case NotificationBannerType::Error: return "error";
  }
  return "";
}

}  // namespace

// --- The banner ---

NotificationBannerView::NotificationBannerView(std::string title, std::optional<std::string> subtitle,
                                               NotificationBannerType type, double duration, double width,
                                               double topInset)
    : type_(type), topInset_(topInset) {
  // An empty subtitle is dropped here, so no subtitle label is made and subtitle() reports none.
  if (subtitle && subtitle->empty()) subtitle.reset();
  subtitle_ = std::move(subtitle);
  setBackgroundColor(backgroundColorForType(type));
  setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
  // The width first: the labels below follow later width changes, not this one.
  setFrame({0, 0, width, 0});

  const gfx::Color textColor = textColorForType(type);
  // The text starts right of the icon, at 15 + 20 + 15 = 50 points. For a 320-point banner,
  // textWidth is 320 − 50 − 15 = 255; very narrow widths clamp it at 0.
  const double textX = kPadding + kIconSize + kPadding;
  const double textWidth = std::max(0.0, width - textX - kPadding);
  double y = topInset + kPadding;

  titleLabel_ = makeLabel(gfx::Font::boldSystemFont(14), textColor);
  titleLabel_->setText(std::move(title));
  // An empty title takes no height, so the subtitle then starts at the top padding with no line
  // gap before it.
  const double titleHeight = titleLabel_->text().empty() ? 0 : titleLabel_->sizeThatFits({textWidth, 0}).height;
  titleLabel_->setFrame({textX, y, textWidth, titleHeight});
  titleLabel_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
  addSubview(titleLabel_);
  y += titleHeight;

  if (subtitle_) {
    subtitleLabel_ = makeLabel(gfx::Font::systemFont(12), textColor);
    subtitleLabel_->setText(*subtitle_);
    const double height = subtitleLabel_->sizeThatFits({textWidth, 0}).height;
    if (titleHeight > 0) y += kLineGap;
    subtitleLabel_->setFrame({textX, y, textWidth, height});
    subtitleLabel_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    addSubview(subtitleLabel_);
    y += height;
  }

  // The height always leaves room for the icon. With topInset 0 and a 17-point title, y = 32 and
  // max(32, 35) = 35, plus 15 gives 50. The automatic duration is then 1.5 + 0.04 × 50 = 3.5
  // seconds.
  const double height = std::ceil(std::max(y, topInset + kPadding + kIconSize) + kPadding);
  setFrame({0, 0, width, height});
  // A duration of zero or less picks the automatic one, which is worked out from the final height.
  duration_ = duration > 0 ? duration : kAutomaticBaseSeconds + kAutomaticSecondsPerPoint * height;
}

gfx::Color NotificationBannerView::backgroundColorForType(NotificationBannerType type) {
  switch (type) {
    case NotificationBannerType::Success: return gfx::Color::rgb(118, 207, 103);
    case NotificationBannerType::Warning: return gfx::Color::rgb(218, 196, 60);
    case NotificationBannerType::Error: return gfx::Color::rgb(221, 59, 65);
  }
  return gfx::Color::black();
}

gfx::Color NotificationBannerView::textColorForType(NotificationBannerType type) {
  // Dark text on the light yellow, white on the others.
  return type == NotificationBannerType::Warning ? gfx::Color::rgb(72, 70, 56) : gfx::Color::whiteColor();
}

void NotificationBannerView::drawRect(gfx::DrawingContext& c, const gfx::Rect&) {
  // The icon sits level with the first line of text.
  const gfx::Rect icon{kPadding, topInset_ + kPadding - 1, kIconSize, kIconSize};
  const gfx::Point mid = icon.center();
  // The radius is one point inside the icon square, so the 2-point stroke stays within it.
  const double r = kIconSize / 2 - 1;
  // save/restore keep this colour and line width from leaking into later drawing.
  c.save();
  c.setColor(textColorForType(type_));
  c.setLineWidth(2);
  gfx::Path outline, mark;
  switch (type_) {
    case NotificationBannerType::Success:
      outline.arc(mid, r, 0, 2 * std::numbers::pi, true);
      mark.moveTo({mid.x - 5, mid.y});
      mark.lineTo({mid.x - 1.5, mid.y + 4});
      mark.lineTo({mid.x + 5, mid.y - 4});
      break;
    case NotificationBannerType::Warning:
      outline.moveTo({mid.x, icon.minY() + 1});
      outline.lineTo({icon.maxX() - 0.5, icon.maxY() - 1.5});
      outline.lineTo({icon.minX() + 0.5, icon.maxY() - 1.5});
      outline.close();
      mark.moveTo({mid.x, mid.y - 3});
      mark.lineTo({mid.x, mid.y + 3});
      mark.moveTo({mid.x, mid.y + 5.5});
      mark.lineTo({mid.x, mid.y + 6.5});
      break;
    case NotificationBannerType::Error:
      outline.arc(mid, r, 0, 2 * std::numbers::pi, true);
      mark.moveTo({mid.x - 4, mid.y - 4});
      mark.lineTo({mid.x + 4, mid.y + 4});
      mark.moveTo({mid.x + 4, mid.y - 4});
      mark.lineTo({mid.x - 4, mid.y + 4});
      break;
  }
  c.stroke(outline);
  c.stroke(mark);
  c.restore();
}

bool NotificationBannerView::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) {
  // Only a recognizer attached to this banner may begin; any other recognizer asked about it is
  // refused.
  return recognizer.view().get() == this;
}

void NotificationBannerView::addDumpFields(nlohmann::json& node) const { node["type"] = typeName(type_); }

// --- The service ---

std::shared_ptr<NotificationBanners> NotificationBanners::shared() {
  return fnd::Singleton<NotificationBanners>::get();
}

ui::ViewControllerPtr NotificationBanners::defaultViewController() const {
  // If the provider returns null, the key window's root is used instead, just as when there is no
  // provider.
  if (provider_)
    if (auto controller = provider_()) return controller;
  auto window = ui::Window::keyWindow();
  return window ? window->rootViewController() : nullptr;
}

void NotificationBanners::showNotificationWithTitle(std::string title, std::optional<std::string> subtitle,
                                                    NotificationBannerType type, double duration) {
  enqueue({std::move(title), std::move(subtitle), type, duration, true, {}});
}

void NotificationBanners::showNotificationInViewController(const ui::ViewControllerPtr& controller, std::string title,
                                                           std::optional<std::string> subtitle,
                                                           NotificationBannerType type, double duration) {
  // A null controller becomes a default-screen request, and the screen is resolved only when the
  // request is presented.
  enqueue({std::move(title), std::move(subtitle), type, duration, controller == nullptr, controller});
}

void NotificationBanners::enqueue(Request request) {
  queue_.push_back(std::move(request));
  // While a banner is active the request just waits; the completion in dismiss calls presentNext
  // later.
  if (!active_) presentNext();
}

void NotificationBanners::presentNext() {
  // This is a loop because present returns false when the screen or host view is gone. It stops
  // once a banner is active or the queue is empty.
  while (!active_ && !queue_.empty()) {
    Request next = std::move(queue_.front());
    queue_.erase(queue_.begin());
    present(next);  // a request whose screen is gone is dropped; the loop takes the next
  }
}

bool NotificationBanners::present(const Request& request) {
  // A weak controller that has died, or a default screen that is missing, gives null here, and the
  // request is skipped.
  auto controller = request.toDefault ? defaultViewController() : request.controller.lock();
  if (!controller) return false;
  // A screen under a shown navigation bar gets the banner just below the bar, coming out from
  // behind it; any other at the top of its view.
  auto nav = std::dynamic_pointer_cast<ui::NavigationController>(controller);
  // The controller may itself be a navigation controller; otherwise its enclosing one is used.
  if (!nav) nav = controller->navigationController();
  const bool underBar = nav && !nav->isNavigationBarHidden();
  const ui::ViewPtr host = underBar ? nav->view() : controller->view();
  if (!host) return false;
  // Layout runs first so that the bounds and the bar's frame read below are current.
  host->layoutIfNeeded();
  const gfx::Rect b = host->bounds();
  double topInset = 0;
  if (underBar) {
    restingY_ = nav->navigationBar()->frame().maxY();
  } else {
    restingY_ = b.origin.y;
    // A view reaching up under the status bar makes the banner taller by the bar so the texts
    // stay clear of it.
    if (auto* window = host->window(); window && !window->isStatusBarHidden()) {
      const double topInWindow = host->convertPoint(b.origin, nullptr).y;
      // A host whose top sits at 0 or above the window's top gets the full bar height. One whose
      // top is below the bar gets no inset.
      if (topInWindow < ui::Window::kStatusBarHeight)
        topInset = ui::Window::kStatusBarHeight - std::max(0.0, topInWindow);
    }
  }
  auto banner = std::make_shared<NotificationBannerView>(request.title, request.subtitle, request.type,
                                                         request.duration, b.size.width, topInset);
  const double height = banner->frame().size.height;
  // hiddenY_ puts the banner's bottom edge at its resting top. Under a bar it then hides behind
  // the bar, since it is inserted below it.
  hiddenY_ = restingY_ - height;
  banner->setFrame({b.origin.x, hiddenY_, b.size.width, height});
  if (underBar) host->insertSubviewBelow(banner, nav->navigationBar().get());
  else host->addSubview(banner);

  // The tap and timer closures hold only weak pointers, so they keep neither the service nor the
  // banner alive.
  std::weak_ptr<NotificationBanners> weakSelf = weak_from_this();
  std::weak_ptr<NotificationBannerView> weakBanner = banner;
  banner->addGestureRecognizer(
      std::make_shared<ui::TapGestureRecognizer>([weakSelf, weakBanner](ui::GestureRecognizer&) {
        auto self = weakSelf.lock();
        auto tapped = weakBanner.lock();
        if (self && tapped) self->dismiss(tapped);
      }));

  // active_ is set before the animation, so requests made during the slide-in wait in the queue.
  active_ = banner;
  leaving_ = false;
  const double restingY = restingY_;
  ui::View::animate(
      kSlideDuration, 0, ui::AnimationOption::AllowUserInteraction | ui::AnimationOption::CurveEaseOut,
      [&banner, restingY] {
        gfx::Rect f = banner->frame();
        f.origin.y = restingY;
        banner->setFrame(f);
      },
      [weakSelf, weakBanner](bool finished) {
        auto self = weakSelf.lock();
        auto shown = weakBanner.lock();
        // Cut off means it is already leaving (tapped, dismissed) or its screen went away.
        if (!self || !shown || !finished || self->active_ != shown || self->leaving_) return;
        // The stay is counted from the end of the slide-in. dismiss cancels this timer.
        self->timer_ = fnd::RunLoop::main().postDelayed(shown->duration(), [weakSelf, weakBanner] {
          auto self = weakSelf.lock();
          auto banner = weakBanner.lock();
          if (self && banner) self->dismiss(banner);
        });
      });
  return true;
}

bool NotificationBanners::dismissActiveNotification() {
  if (!active_ || leaving_) return false;
  dismiss(active_);
  return true;
}

void NotificationBanners::dismiss(const std::shared_ptr<NotificationBannerView>& banner) {
  // A tap or timer for a banner that is no longer active is ignored, and leaving_ blocks a second
  // slide-out.
  if (banner != active_ || leaving_) return;
  leaving_ = true;
  // Cancelling the timer stops it from dismissing the banner again after a tap or an explicit
  // dismiss.
  timer_.cancel();
  const double hiddenY = hiddenY_;
  std::weak_ptr<NotificationBanners> weakSelf = weak_from_this();
  ui::View::animate(
      kSlideDuration, 0, ui::AnimationOption::BeginFromCurrentState | ui::AnimationOption::CurveEaseIn,
      [&banner, hiddenY] {
        gfx::Rect f = banner->frame();
        f.origin.y = hiddenY;
        banner->setFrame(f);
      },
      [weakSelf, banner](bool) {
        banner->removeFromSuperview();
        auto self = weakSelf.lock();
        // If the service is gone, or another banner is now active, the queue is left alone.
        if (!self || self->active_ != banner) return;
        self->active_.reset();
        self->leaving_ = false;
        // The queue moves on only here, after the slide-out completes.
        self->presentNext();
      });
}

}  // namespace svc
