#pragma once
// The automation driver: acts on a window as a person would, for end-to-end tests and the
// scripts of the headless program. It puts a finger down, moves it and lifts it with the pauses
// a hand makes, on the main run loop's clock (virtual in tests, real in the program), so
// gesture recognisers and controls see what a finger makes; it finds views by what they show,
// types through the first responder's text input, lets time pass, and writes pictures and
// view-tree dumps of the window. Every method runs on the main thread, outside run loop tasks
// (it runs the loop itself), and reports failures as values in the "automation" domain.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/automation/view_lookup.h"
#include "platform/foundation/result.h"
#include "platform/foundation/value.h"
#include "platform/graphics/geometry.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/core/window.h"

namespace automation {

inline constexpr char kErrorDomain[] = "automation";

// The codes of the errors the driver makes itself (errors from drawing or writing files keep
// their own domain and code).
enum ErrorCode : long {
  kInvalidArgument = 1,  // a number out of range, an empty path, too few points
  kOutsideWindow = 2,    // a point the finger cannot reach
  kNotFound = 3,         // no view matches
  kNotVisible = 4,       // the view matched but cannot be seen
  kNoTextInput = 5,      // nothing is taking typing
  kTouchRefused = 6,     // the window refused a touch (one was left down by someone else)
  kTimedOut = 7,         // waiting for idle took too long
};

enum class SwipeDirection { Left, Right, Up, Down };

class Driver {
 public:
  // How long a finger rests on the glass in a tap.
  static constexpr double kTapHoldTime = 0.05;
  // The pause between the two taps of a double tap.
  static constexpr double kDoubleTapGap = 0.1;
  // How long a long press holds when no duration is given (the recogniser needs 0.5 s).
  static constexpr double kDefaultLongPressDuration = 1.0;
  // A drag without a given duration takes this long.
  static constexpr double kDefaultDragDuration = 0.5;
  // A finger reports its place this often while it moves.
  static constexpr double kMoveInterval = 1.0 / 60;
  // A swipe is a stroke this long (less where the window's edge comes first), this quick.
  static constexpr double kSwipeDistance = 150;
  static constexpr double kSwipeDuration = 0.15;
  // waitForIdle's limit on the real clock when none is given.
  static constexpr double kDefaultIdleTimeout = 30;

  // A driver for `window` (kept alive by the driver). Main thread.
  explicit Driver(std::shared_ptr<ui::Window> window);

  ui::Window& window() const { return *window_; }

  // --- Touches. Points are in window coordinates and must lie inside the window's bounds
  // (kOutsideWindow otherwise, and nothing is touched). A finger that comes down where a tap,
  // double tap or long press lifted less than the multi-tap interval ago, close by, first waits
  // for that interval to pass, so two separate taps never read as a double tap. ---

  // Puts a finger down at `point`, holds it kTapHoldTime, lifts it there. Main thread.
  fnd::Status tap(gfx::Point point);
  // Two taps at `point`, kDoubleTapGap apart. Main thread.
  fnd::Status doubleTap(gfx::Point point);
  // Puts a finger down at `point`, holds it still for `seconds` (> 0) while the run loop runs,
  // lifts it there. kInvalidArgument for a duration that is not a positive number. Main thread.
  fnd::Status longPress(gfx::Point point, double seconds = kDefaultLongPressDuration);
  // Puts a finger down at the first point of `path` and moves it along the path (straight
  // between the points) at an even speed in `steps` moves, `seconds / steps` apart, lifting it
  // at once at the last point. `steps` 0 means one move every kMoveInterval (at least one).
  // kInvalidArgument for fewer than two points, a duration that is not a positive number or
  // negative steps; kOutsideWindow when a point of the path is outside the window. Main thread.
  fnd::Status drag(const std::vector<gfx::Point>& path, double seconds = kDefaultDragDuration, int steps = 0);
  // A quick straight stroke in `direction` from `from` (the middle of the window by default),
  // kSwipeDistance long or up to a point inside the window's edge, in kSwipeDuration.
  // kInvalidArgument when the edge leaves less than a swipe recogniser's minimum distance.
  // Main thread.
  fnd::Status swipe(SwipeDirection direction, std::optional<gfx::Point> from = std::nullopt);

  // --- Finding and tapping views (view_lookup.h) ---

  // The first view that findViews gives for `query` (lays the window out). kNotFound, naming
  // the query, when none matches; kInvalidArgument for an empty value. Main thread.
  fnd::Result<ui::ViewPtr> find(const ViewQuery& query) const;
  fnd::Result<ui::ViewPtr> findByText(const std::string& text) const { return find(ViewQuery::text(text)); }
  fnd::Result<ui::ViewPtr> findByAccessibilityIdentifier(const std::string& id) const {
    return find(ViewQuery::accessibilityIdentifier(id));
  }
  fnd::Result<ui::ViewPtr> findByClassName(const std::string& name) const { return find(ViewQuery::className(name)); }
  // Taps the middle of the part of `view` that can be seen (its centre when nothing cuts it).
  // kNotVisible when none of it can be seen in this window (hidden, transparent, outside the
  // window, clipped away, or in another window). Main thread.
  fnd::Status tapView(const ui::View& view);
  // find, then tapView. Main thread.
  fnd::Status tap(const ViewQuery& query);

  // --- Typing, through the ui::TextInput of the window's first responder, as the keyboard
  // does. kNoTextInput when no view of the window is taking typing. ---

  // Types `text` one character (grapheme cluster: a whole emoji, a letter with its accents) at
  // a time, asking the window for its first responder before each one, so a return that moves
  // the focus sends the rest to the next input. A line break is typed as a character (a field
  // takes it as the return key). kNoTextInput, naming how much was typed, when the focus goes
  // away part way. Main thread.
  fnd::Status type(const std::string& text);
  // Presses the return key once. Main thread.
  fnd::Status pressReturn();
  // Presses backspace `count` (>= 0) times; stops early when the input has no text left.
  // kInvalidArgument for a negative count. Main thread.
  fnd::Status deleteBackward(int count = 1);

  // --- Time ---

  // Lets `seconds` (>= 0) pass on the run loop: on the virtual clock time moves at once,
  // running what falls due; on the real clock the loop runs for that long. kInvalidArgument
  // for a negative or non-finite time. Main thread.
  fnd::Status wait(double seconds);
  // Runs what is due until the main loop has nothing due and no background work is in flight.
  // On the virtual clock this is RunLoop::runUntilIdle (time does not move; `timeout` is not
  // used). On the real clock the loop runs until that quiet comes, or fails with kTimedOut
  // after `timeout` seconds (> 0). Main thread.
  fnd::Status waitForIdle(double timeout = kDefaultIdleTimeout);
  // Lets time pass until a seen view shows `text` (for what comes in its own time, such as a
  // web page that loads on another thread), looking every kTextPollInterval seconds: on the
  // virtual clock time moves in those steps. kNotFound, naming the text, when `timeout` (> 0)
  // seconds pass first; kInvalidArgument for an empty text or a bad time. Main thread.
  static constexpr double kTextPollInterval = 0.05;
  fnd::Status waitForText(const std::string& text, double timeout = kDefaultIdleTimeout);
  // As waitForText, until a seen web view's page text (WebView::pageText) holds `text`: for
  // what a page shows after a tap or a script of its own. Main thread.
  fnd::Status waitForPageText(const std::string& text, double timeout = kDefaultIdleTimeout);
  // On a virtual clock, whether the waits for a condition (waitForText, waitForPageText) give
  // the world outside the app real time as well: while the app is idle between two looks,
  // the driver waits up to kTextPollInterval of real time for something to reach the main loop
  // (a web page answers a tap on its own thread, on the real clock), so such a wait lasts as
  // long in real time as on the app's clock when nothing else happens. Off by default (unit
  // tests have nothing outside); the headless program turns it on. Main thread.
  void setRealTimeForOutsideWork(bool on) { realTimeForOutsideWork_ = on; }

  // --- Opening URLs in the application ---

  // What handing a URL to the application did.
  struct OpenedURL {
    // The application's own answer (its delegate's openURL). It says whether some part of the
    // app claimed the URL, which is not the same as whether anything opened.
    bool answer = false;
    // The screen the URL brought to the front of this window; null when the screen in front
    // stayed the one it was.
    ui::ViewControllerPtr opened;
    // "opened <class name>", "taken by the application; nothing new opened" (answer YES, same
    // screen) or "nothing opened".
    std::string description() const;
  };
  // Hands `url` to the running application as a URL opened in it (Application::handleOpenURL)
  // and tells what came of it: the answer, and the screen in front after the call compared
  // with the one before. kInvalidArgument, nothing handed over, for a text that is not an
  // absolute URL, or when no application is launched or it has terminated. Main thread.
  fnd::Result<OpenedURL> openURL(const std::string& url);
  // The screen in front of the window: from its root view controller down through what each
  // presents, the selected screen of a tab bar controller and the top screen of a navigation
  // controller. Null without a root view controller. Main thread.
  ui::ViewControllerPtr frontViewController() const;

  // --- What the window shows ---

  // Writes the window as the screen shows it to `path` as a PNG (render::renderWindowToPNG;
  // the folder must exist). Its error when drawing or writing fails. Main thread.
  fnd::Status snapshot(const std::filesystem::path& path) const;
  // The window's view tree as JSON (render::dumpViewTree; format in platform/render/README.md).
  // Main thread.
  fnd::Value dump() const;
  // Writes dump() to `path` as indented JSON with a final line break, replacing the file
  // whole (text that is not valid UTF-8 is written with replacement characters); the folder
  // must exist. The files error when writing fails. Main thread.
  fnd::Status dumpToFile(const std::filesystem::path& path) const;

 private:
  fnd::Status checkReachable(gfx::Point point) const;
  // Waits out the multi-tap interval when `point` is close to where the last tap lifted.
  void separateFromLastTap(gfx::Point point);
  fnd::Status touch(ui::Touch::Phase phase, gfx::Point point);
  fnd::Status oneTap(gfx::Point point);
  fnd::Status moveAlong(const std::vector<gfx::Point>& path, double seconds, int steps);
  // Lets time pass until `shown` says yes, looking every kTextPollInterval; kNotFound with
  // "`what` within N seconds" after `timeout`.
  fnd::Status waitUntil(const std::function<bool()>& shown, double timeout, const std::string& what);

  struct Lift {
    gfx::Point point;
    double time = 0;
  };

  std::shared_ptr<ui::Window> window_;
  // Where and when the last finger that did not move lifted, for tap counting.
  std::optional<Lift> lastLift_;
  bool realTimeForOutsideWork_ = false;
};

}  // namespace automation
