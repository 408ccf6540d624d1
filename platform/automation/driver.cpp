/*
 * Drives one window as a script or test would: single-finger touches, finding and tapping views,
 * typing into the first responder, waits on the main run loop, opening URLs, snapshots and
 * view-tree dumps. Failures come back as Status or Result errors in the automation domain. A
 * gesture is checked against the window first, then separated from the previous tap, then sent as
 * touch phases with the main loop run between them. The shared state is lastLift_, the place and
 * time of the last finger lift; the next gesture reads it and clears it. Waits either drain a
 * virtual clock or poll the loop in short slices until a deadline.
 */
#include "platform/automation/driver.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "platform/foundation/files.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/url.h"
#include "platform/render/view_tree_dump.h"
#include "platform/render/window_renderer.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/core/application.h"
#include "platform/ui/core/key_typing.h"
#include "platform/ui/gestures/swipe_gesture_recognizer.h"
#include "platform/ui/gestures/tap_gesture_recognizer.h"
#include "platform/web/web_view.h"

namespace automation {

namespace {

using Phase = ui::Touch::Phase;

// The driver's one finger. Scripts and tests act with one hand.
constexpr int kFinger = 0;
// Taps further apart than this belong to different series.
constexpr double kTapSeriesDistance = ui::TapGestureRecognizer::kAllowableTapDistance;
// How long past the multi-tap interval a separate tap waits, so the series is surely over.
constexpr double kSeriesMargin = 0.05;

fnd::Error error(ErrorCode code, std::string message) { return fnd::Error{kErrorDomain, code, std::move(message)}; }

// Formats a double without trailing zeros: std::to_string gives six decimals, so 2.5 becomes
// "2.500000", trimmed to "2.5", and 375.0 becomes "375.000000", then "375.", then "375".
std::string number(double v) {
  std::string s = std::to_string(v);
  // For finite values the trim stops at the decimal point, so zeros in the integer part (as in
  // "100.000000") are kept.
  s.erase(s.find_last_not_of('0') + 1);
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

std::string describe(gfx::Point p) { return "(" + number(p.x) + ", " + number(p.y) + ")"; }

double distance(gfx::Point a, gfx::Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool isFinite(gfx::Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

fnd::RunLoop& loop() { return fnd::RunLoop::main(); }

// The point `length` along the polyline `path`.
gfx::Point pointAlong(const std::vector<gfx::Point>& path, double length) {
  // Subtracts each segment's length until the rest falls inside one segment. For (0,0), (10,0),
  // (10,10) at length 15: the first segment leaves 5, and f = 0.5 on the second gives (10, 5).
  // Zero-length segments are stepped over by the segment > 0 test.
  for (size_t i = 1; i < path.size(); ++i) {
    const double segment = distance(path[i - 1], path[i]);
    if (length <= segment && segment > 0) {
      const double f = length / segment;
      return {path[i - 1].x + (path[i].x - path[i - 1].x) * f, path[i - 1].y + (path[i].y - path[i - 1].y) * f};
    }
    length -= segment;
  }
  // A length past the end, as floating-point rounding at the final step may give, lands on the
  // last point.
  return path.back();
}

}  // namespace

Driver::Driver(std::shared_ptr<ui::Window> window) : window_(std::move(window)) {}

// --- Touches -----------------------------------------------------------------------------------

fnd::Status Driver::checkReachable(gfx::Point point) const {
  // Non-finite coordinates are reported as outside, so no NaN point ever reaches sendTouch.
  if (!isFinite(point) || !window_->bounds().contains(point)) {
    const auto b = window_->bounds();
    return error(kOutsideWindow, "the point " + describe(point) + " is outside the window (" + number(b.width()) +
                                     " x " + number(b.height()) + " points)");
  }
  return {};
}

// A tap that comes before the multi-tap interval plus the margin has passed, and lands within the
// tap distance of the last lift, first runs the loop until that time. This keeps the recognizer
// from joining two separate taps into one series. A tap farther away goes at once. The record is
// cleared either way, so only the first gesture after a lift waits.
void Driver::separateFromLastTap(gfx::Point point) {
  if (!lastLift_) return;
  const double due = lastLift_->time + ui::TapGestureRecognizer::kMultiTapInterval + kSeriesMargin;
  const double now = loop().now();
  if (now < due && distance(point, lastLift_->point) <= kTapSeriesDistance) loop().runFor(due - now);
  lastLift_.reset();
}

// Only a refused Began is reported as an error. Later phases call sendTouch directly, because a
// refusal there means the touch was cancelled.
fnd::Status Driver::touch(Phase phase, gfx::Point point) {
  auto status = window_->sendTouch(phase, point, kFinger);
  if (status.ok()) return status;
  return error(kTouchRefused, "the window refused the touch at " + describe(point) + ": " + status.error().message);
}

// Does not separate from the last lift itself, so doubleTap's second tap stays in the same series
// as the first. The hold and the lift time are read from the loop's clock.
fnd::Status Driver::oneTap(gfx::Point point) {
  if (auto s = touch(Phase::Began, point); !s.ok()) return s;
  loop().runFor(kTapHoldTime);
  // A lift that the window refuses means the app cancelled the touch meanwhile (the system took
  // the screen): the finger has nothing left to do.
  (void)window_->sendTouch(Phase::Ended, point, kFinger);
  lastLift_ = Lift{point, loop().now()};
  return {};
}

fnd::Status Driver::tap(gfx::Point point) {
  if (auto s = checkReachable(point); !s.ok()) return s;
  separateFromLastTap(point);
  return oneTap(point);
}

// Separation happens only before the first tap. The two taps are kDoubleTapGap apart so the
// recognizer counts them as one series.
fnd::Status Driver::doubleTap(gfx::Point point) {
  if (auto s = checkReachable(point); !s.ok()) return s;
  separateFromLastTap(point);
  if (auto s = oneTap(point); !s.ok()) return s;
  loop().runFor(kDoubleTapGap);
  return oneTap(point);
}

fnd::Status Driver::longPress(gfx::Point point, double seconds) {
  // Written as a negated test so that NaN, for which every comparison is false, is rejected too.
  if (!(std::isfinite(seconds) && seconds > 0))
    return error(kInvalidArgument, "a long press needs a positive duration, not " + number(seconds));
  if (auto s = checkReachable(point); !s.ok()) return s;
  separateFromLastTap(point);
  if (auto s = touch(Phase::Began, point); !s.ok()) return s;
  loop().runFor(seconds);
  (void)window_->sendTouch(Phase::Ended, point, kFinger);  // refused: cancelled meanwhile
  lastLift_ = Lift{point, loop().now()};
  return {};
}

// Steps of 0 means the count comes from the duration: seconds / kMoveInterval rounded, at least 1.
// Move i goes to fraction i/steps of the path's total length, so the last move reaches the end
// point. A drag or swipe does not set lastLift_, but separateFromLastTap clears it, so a tap after
// a stroke never waits.
fnd::Status Driver::moveAlong(const std::vector<gfx::Point>& path, double seconds, int steps) {
  if (steps == 0) steps = std::max(1, int(std::lround(seconds / kMoveInterval)));
  double length = 0;
  for (size_t i = 1; i < path.size(); ++i) length += distance(path[i - 1], path[i]);

  separateFromLastTap(path.front());
  if (auto s = touch(Phase::Began, path.front()); !s.ok()) return s;
  const double interval = seconds / steps;
  for (int i = 1; i <= steps; ++i) {
    loop().runFor(interval);
    // Refused: the app cancelled the touch; the rest of the stroke reaches nothing.
    if (!window_->sendTouch(Phase::Moved, pointAlong(path, length * i / steps), kFinger).ok()) return {};
  }
  (void)window_->sendTouch(Phase::Ended, path.back(), kFinger);
  return {};
}

// Every point is checked before any touch is sent, so a rejected drag leaves the window untouched.
fnd::Status Driver::drag(const std::vector<gfx::Point>& path, double seconds, int steps) {
  if (path.size() < 2) return error(kInvalidArgument, "a drag needs at least two points");
  if (!(std::isfinite(seconds) && seconds > 0))
    return error(kInvalidArgument, "a drag needs a positive duration, not " + number(seconds));
  if (steps < 0) return error(kInvalidArgument, "a drag cannot take " + std::to_string(steps) + " steps");
  for (const auto& p : path)
    if (auto s = checkReachable(p); !s.ok()) return s;
  return moveAlong(path, seconds, steps);
}

// Room is measured to the window inset by one point. Starting at x = 0 and swiping left gives room
// -1, so the message clamps the length it shows to 0. The swipe length is the smaller of
// kSwipeDistance and the room, and it must reach the recognizer's minimum.
fnd::Status Driver::swipe(SwipeDirection direction, std::optional<gfx::Point> from) {
  const gfx::Rect area = window_->bounds().insetBy(1, 1);  // the finger stays on the glass
  const gfx::Point start = from.value_or(window_->bounds().center());
  if (auto s = checkReachable(start); !s.ok()) return s;
  double room = 0;
  gfx::Point unit;
  switch (direction) {
    case SwipeDirection::Left: room = start.x - area.minX(), unit = {-1, 0}; break;
    case SwipeDirection::Right: room = area.maxX() - start.x, unit = {1, 0}; break;
    case SwipeDirection::Up: room = start.y - area.minY(), unit = {0, -1}; break;
    case SwipeDirection::Down: room = area.maxY() - start.y, unit = {0, 1}; break;
  }
  const double length = std::min(kSwipeDistance, room);
  if (length < ui::SwipeGestureRecognizer::kMinimumDistance)
    return error(kInvalidArgument, "a swipe from " + describe(start) + " would reach the window's edge after " +
                                       number(std::max(0.0, length)) + " points, too short for a swipe");
  const gfx::Point end{start.x + unit.x * length, start.y + unit.y * length};
  return moveAlong({start, end}, kSwipeDuration, 0);
}

// --- Finding and tapping views -----------------------------------------------------------------

fnd::Result<ui::ViewPtr> Driver::find(const ViewQuery& query) const {
  // The query kind is named in the message so the caller can tell which lookup had an empty value.
  if (query.value.empty()) {
    const char* kind = query.kind == ViewQuery::Kind::Text                      ? "text"
                       : query.kind == ViewQuery::Kind::AccessibilityIdentifier ? "accessibility identifier"
                                                                                : "class name";
    return error(kInvalidArgument, std::string("cannot look for a view by an empty ") + kind);
  }
  auto views = findViews(*window_, query);
  if (views.empty()) {
    if (query.kind == ViewQuery::Kind::Text) return error(kNotFound, "no visible view shows \"" + query.value + "\"");
    return error(kNotFound, "no view has the " + query.describe());
  }
  // When several views match, the first one in findViews's order is used.
  return views.front();
}

fnd::Status Driver::tapView(const ui::View& view) {
  // Layout runs first so visibleRect sees current frames. The tap goes to the center of the
  // visible part of the view, so a partly clipped view is still hit.
  window_->layoutIfNeeded();
  auto rect = visibleRect(view, *window_);
  if (!rect) {
    std::string what = view.className();
    if (!view.accessibilityIdentifier().empty()) what += " \"" + view.accessibilityIdentifier() + "\"";
    return error(kNotVisible, "the " + what + " cannot be seen in the window (hidden, transparent, " +
                                  "outside the window or clipped away)");
  }
  return tap(rect->center());
}

fnd::Status Driver::tap(const ViewQuery& query) {
  auto view = find(query);
  if (!view.ok()) return view.error();
  return tapView(**view);
}

// --- Typing ------------------------------------------------------------------------------------

namespace {

fnd::Error noTextInput(const std::string& detail = {}) {
  return error(kNoTextInput,
               "nothing is taking typing: no text field or text view of the window is first responder" + detail);
}

}  // namespace

// Characters are counted the way typeText counts them, so a typing target lost partway through is
// reported as, say, 3 of 7 characters.
fnd::Status Driver::type(const std::string& text) {
  if (!ui::typingTarget(*window_)) return noTextInput(" (tap one first)");
  const size_t total = ui::typedCharacters(text).size();
  const size_t typed = ui::typeText(*window_, text);
  if (typed < total)
    return noTextInput(" any more, after " + std::to_string(typed) + " of " + std::to_string(total) +
                       " characters were typed");
  return {};
}

fnd::Status Driver::pressReturn() {
  if (!ui::pressReturnKey(*window_)) return noTextInput();
  return {};
}

// A count of 0 is accepted but still needs a typing target.
fnd::Status Driver::deleteBackward(int count) {
  if (count < 0) return error(kInvalidArgument, "cannot press backspace " + std::to_string(count) + " times");
  if (!ui::typingTarget(*window_)) return noTextInput();
  ui::pressBackspace(*window_, count);
  return {};
}

// --- Time --------------------------------------------------------------------------------------

fnd::Status Driver::wait(double seconds) {
  if (!(std::isfinite(seconds) && seconds >= 0))
    return error(kInvalidArgument, "cannot wait " + number(seconds) + " seconds");
  loop().runFor(seconds);
  return {};
}

// On a virtual clock the loop is simply drained, and the timeout is neither checked nor used.
fnd::Status Driver::waitForIdle(double timeout) {
  if (loop().usesVirtualClock()) {
    loop().runUntilIdle();
    return {};
  }
  if (!(std::isfinite(timeout) && timeout > 0))
    return error(kInvalidArgument, "waiting for idle needs a positive time limit, not " + number(timeout));
  // Short slices, so the quiet is noticed soon after it comes.
  constexpr double kSlice = 0.01;
  const double deadline = loop().now() + timeout;
  for (;;) {
    loop().runFor(0);  // what is due now, without waiting
    if (loop().isIdle()) return {};
    const double left = deadline - loop().now();
    if (left <= 0)
      return error(kTimedOut, "the app was still busy after " + number(timeout) + " seconds (tasks due or " +
                                  "background work in flight)");
    loop().runFor(std::min(left, kSlice));
  }
}

// Due tasks run and the condition is checked before the deadline, so a condition met at the
// deadline still succeeds. With realFloor set, both the loop deadline and the real-time deadline
// must pass before it gives up.
fnd::Status Driver::waitUntil(const std::function<bool()>& shown, double timeout, const std::string& what) {
  if (!(std::isfinite(timeout) && timeout > 0))
    return error(kInvalidArgument, "waiting for a text needs a positive time limit, not " + number(timeout));
  const double deadline = loop().now() + timeout;
  // What comes from outside (a web page) comes on the real clock: the app's virtual clock may run
  // ahead of it on a busy machine, so the wait also lasts the limit in real time.
  const bool realFloor = realTimeForOutsideWork_ && loop().usesVirtualClock();
  const auto realDeadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
  for (;;) {
    loop().runFor(0);
    if (shown()) return {};
    const double left = deadline - loop().now();
    if (left <= 0 && (!realFloor || std::chrono::steady_clock::now() >= realDeadline))
      return error(kNotFound, what + " within " + number(timeout) + " seconds");
    // Once the loop deadline has passed but the real-time floor has not, polling goes on in
    // kTextPollInterval steps.
    loop().runFor(left > 0 ? std::min(left, kTextPollInterval) : kTextPollInterval);
    // An idle virtual loop would not advance on its own, so this blocks in real time for up to one
    // poll interval while outside work arrives.
    if (realTimeForOutsideWork_ && loop().usesVirtualClock() && loop().isIdle())
      loop().waitForDueTask(kTextPollInterval);
  }
}

fnd::Status Driver::waitForText(const std::string& text, double timeout) {
  if (text.empty()) return error(kInvalidArgument, "the text to wait for is empty");
  return waitUntil([&] { return findByText(text).ok(); }, timeout, "no visible view showed \"" + text + "\"");
}

fnd::Status Driver::waitForPageText(const std::string& text, double timeout) {
  if (text.empty()) return error(kInvalidArgument, "the text to wait for is empty");
  // Web views are found by class name and then cast. Only visible pages whose text contains the
  // string count.
  const auto pageShows = [&] {
    for (const auto& view : findViews(*window_, ViewQuery::className("WebView"))) {
      auto* page = dynamic_cast<ui::WebView*>(view.get());
      if (page && visibleRect(*page, *window_) && page->pageText().find(text) != std::string::npos) return true;
    }
    return false;
  };
  return waitUntil(pageShows, timeout, "no visible web page showed \"" + text + "\"");
}

// --- What the window shows ---------------------------------------------------------------------

fnd::Status Driver::snapshot(const std::filesystem::path& path) const {
  return render::renderWindowToPNG(*window_, path);
}

// A new front screen takes precedence over the delegate's answer when describing the outcome.
std::string Driver::OpenedURL::description() const {
  if (opened) return "opened " + opened->className();
  return answer ? "taken by the application; nothing new opened" : "nothing opened";
}

// The URL, the launched state and the terminated state are checked before the delegate is asked.
// `opened` is set only when a different front controller is present afterwards; `answer` is
// whatever handleOpenURL returned.
fnd::Result<Driver::OpenedURL> Driver::openURL(const std::string& url) {
  if (auto parsed = fnd::URL::parse(url); !parsed.ok())
    return error(kInvalidArgument, "\"" + url + "\" is not a valid URL: " + parsed.error().message);
  auto app = ui::Application::shared();
  if (!app->isLaunched()) return error(kInvalidArgument, "no application is launched");
  if (app->isTerminated()) return error(kInvalidArgument, "the application has terminated");
  // The answer is the delegate's and may come from a part of the app that only looked at the
  // URL; what the person sees is the screen in front.
  const ui::ViewControllerPtr before = frontViewController();
  OpenedURL outcome;
  outcome.answer = app->handleOpenURL(url);
  if (ui::ViewControllerPtr after = frontViewController(); after && after != before) outcome.opened = after;
  return outcome;
}

// Each level prefers a presented controller, then a tab bar's selected child, then a navigation
// controller's top. The walk stops at null, at a controller that points to itself, or after 256
// levels.
ui::ViewControllerPtr Driver::frontViewController() const {
  ui::ViewControllerPtr front = window_->rootViewController();
  // Each step goes one level further in; a chain this deep is no screen hierarchy.
  for (int depth = 0; front && depth < 256; ++depth) {
    ui::ViewControllerPtr next = front->presentedViewController();
    if (!next) {
      if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(front)) {
        next = tabs->selectedViewController();
      } else if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(front)) {
        next = navigation->topViewController();
      }
    }
    if (!next || next == front) break;
    front = next;
  }
  return front;
}

fnd::Value Driver::dump() const { return render::dumpViewTree(*window_); }

fnd::Status Driver::dumpToFile(const std::filesystem::path& path) const {
  // Two-space indent; ensure_ascii false keeps Chinese text as UTF-8, and invalid UTF-8 is
  // replaced rather than throwing. The file is written atomically, so readers never see a partial
  // dump.
  const std::string json = dump().dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  return fnd::files::writeAtomically(path, json);
}

}  // namespace automation
