#pragma once
// In-app notification banners: a coloured strip with an icon, a bold title and an optional
// subtitle that slides down at the top of a screen, stays for a while and slides back up.
// Success is green, warning yellow, error red.
//
// One banner shows at a time: the others wait in a queue, in the order they were asked for,
// and the next one comes in once the one on screen has gone. A banner goes when its time is up
// (counted from the end of its slide-in), when it is tapped, or when the app dismisses it.
//
// Where it shows: in the screen the caller names, or in the default screen, which the app
// supplies (the screen now in front); without one, the key window's root screen. A screen under
// a shown navigation bar gets the banner just below the bar, sliding out from behind it;
// otherwise the banner lies at the top of the screen's view, taller by the status bar when it
// reaches up under it. The screen is picked when the banner comes out of the queue.
//
// Main thread only, like every view. Timing runs on the main run loop's clock.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/core/view.h"

namespace svc {

enum class NotificationBannerType { Success, Warning, Error };

// A duration of 0 (or less) lets the banner choose: kAutomaticBaseSeconds plus
// kAutomaticSecondsPerPoint for each point of its height, so longer texts stay longer.
inline constexpr double kBannerDurationAutomatic = 0;

// One banner on screen.
class NotificationBannerView : public ui::View {
 public:
  static constexpr double kPadding = 15;
  static constexpr double kIconSize = 20;
  static constexpr double kLineGap = 5;
  static constexpr double kAutomaticBaseSeconds = 1.5;
  static constexpr double kAutomaticSecondsPerPoint = 0.04;

  // A banner `width` points wide with the texts laid out and the height they need, plus
  // `topInset` (the status bar it reaches under) above them. Its origin is (0, 0).
  NotificationBannerView(std::string title, std::optional<std::string> subtitle, NotificationBannerType type,
                         double duration, double width, double topInset);

  std::string className() const override { return "NotificationBannerView"; }

  NotificationBannerType type() const { return type_; }
  const std::string& title() const { return titleLabel_->text(); }
  // None when the banner has no subtitle (an empty one counts as none).
  const std::optional<std::string>& subtitle() const { return subtitle_; }
  // How long it stays after sliding in, in seconds (the automatic duration worked out).
  double duration() const { return duration_; }

  // The colours of a kind: the strip, and the texts and icon on it.
  static gfx::Color backgroundColorForType(NotificationBannerType type);
  static gfx::Color textColorForType(NotificationBannerType type);

  // Draws the kind's icon at the left.
  void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
  // Takes the touches that reach it: nothing under a banner reacts to a tap on it.
  void touchesBegan(const ui::TouchSet& touches, const ui::Event* event) override {}
  void touchesMoved(const ui::TouchSet& touches, const ui::Event* event) override {}
  void touchesEnded(const ui::TouchSet& touches, const ui::Event* event) override {}
  void touchesCancelled(const ui::TouchSet& touches, const ui::Event* event) override {}
  bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;
  // "type": "success", "warning" or "error".
  void addDumpFields(nlohmann::json& node) const override;

 private:
  NotificationBannerType type_;
  std::optional<std::string> subtitle_;
  double duration_;
  double topInset_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Label> subtitleLabel_;
};

// The banner service: the queue, the screen a banner goes to, and its time on screen.
class NotificationBanners : public std::enable_shared_from_this<NotificationBanners> {
 public:
  // How long sliding in and out takes, in seconds.
  static constexpr double kSlideDuration = 0.3;

  using ViewControllerProvider = std::function<ui::ViewControllerPtr()>;

  // The service of the current environment (a fresh one after each environment set-up).
  static std::shared_ptr<NotificationBanners> shared();

  // Names the default screen through a function asked each time a banner for the default
  // screen comes out of the queue; an empty function goes back to the key window's root.
  void setDefaultViewControllerProvider(ViewControllerProvider provider) { provider_ = std::move(provider); }
  // The default screen now: the provider's answer, or the key window's root controller; null
  // when there is neither.
  ui::ViewControllerPtr defaultViewController() const;

  // Queues a banner for the default screen. An empty subtitle counts as none.
  void showNotificationWithTitle(std::string title, std::optional<std::string> subtitle, NotificationBannerType type,
                                 double duration = kBannerDurationAutomatic);
  // Queues a banner for `controller` (held weakly: a screen gone by the banner's turn gets no
  // banner, and the next one comes). A null controller means the default screen.
  void showNotificationInViewController(const ui::ViewControllerPtr& controller, std::string title,
                                        std::optional<std::string> subtitle, NotificationBannerType type,
                                        double duration = kBannerDurationAutomatic);

  // Slides the banner on screen away (the next one follows). False when none is on screen or
  // the one there is already leaving.
  bool dismissActiveNotification();
  // Whether a banner is on screen (sliding in, resting or sliding out).
  bool isNotificationActive() const { return active_ != nullptr; }
  // The banner on screen, or null.
  const std::shared_ptr<NotificationBannerView>& activeBanner() const { return active_; }
  // How many banners wait behind the one on screen.
  size_t queuedCount() const { return queue_.size(); }

 private:
  struct Request {
    std::string title;
    std::optional<std::string> subtitle;
    NotificationBannerType type;
    double duration;
    bool toDefault;
    std::weak_ptr<ui::ViewController> controller;
  };
  void enqueue(Request request);
  void presentNext();
  bool present(const Request& request);
  void dismiss(const std::shared_ptr<NotificationBannerView>& banner);

  ViewControllerProvider provider_;
  std::vector<Request> queue_;
  std::shared_ptr<NotificationBannerView> active_;
  bool leaving_ = false;
  double restingY_ = 0, hiddenY_ = 0;
  fnd::TaskHandle timer_;
};

}  // namespace svc
