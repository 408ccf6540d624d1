#pragma once
// The desktop window of the program: shows the key ui::Window in an SDL window the shape of the
// phone's screen and runs the main run loop on the real clock around the desktop's events. The
// mouse is the finger (left button), the keyboard types into the first responder (text through
// the input method, Return, Backspace). Closing the desktop window terminates the application.
// Main thread only: SDL's video calls and the views both live there.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/result.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"

namespace shell {

inline constexpr char kErrorDomain[] = "shell";
// The codes of the errors of kErrorDomain.
enum ErrorCode : long {
  kVideoFailed = 1,     // SDL could not start its video, make the window or its renderer
  kNeedsRealClock = 2,  // run() on a main run loop with the virtual clock
  kNoDisplay = 3,       // the video started on a driver that shows nothing, not asked for by name
};

// --- Geometry of the shown screen (pure functions; any thread) ---

// The rect of a desktop window (or drawable) of `area` in which a screen of `screen` points is
// shown: as large as fits with its proportions kept, centred (bars on two sides otherwise).
// An empty rect for an empty screen or area.
gfx::Rect fitViewport(gfx::Size screen, gfx::Size area);
// The screen point (in points) under `position` of the desktop window, for a screen of
// `screen` points shown in `viewport` (same units as `position`). Clamped to the screen's
// bounds: the finger cannot leave the glass while the mouse leaves the window.
gfx::Point screenPoint(gfx::Point position, const gfx::Rect& viewport, gfx::Size screen);
// Desktop window units per point for a screen of `screen` points at `scale`: the screen's
// scale when the window fits inside 95% of `desktop` (the usable desktop area; empty means
// unknown), else the largest zoom that fits, never below 0.25.
double windowZoom(gfx::Size screen, double scale, gfx::Size desktop);
// The SDL pixel format whose 32-bit pixels are laid out as Cairo's `cairoFormat` ones (both
// are native-endian words): ARGB32 -> ARGB8888, RGB24 -> RGB888; 0 (unknown) for the others.
std::uint32_t texturePixelFormat(int cairoFormat);

class WindowHost {
 public:
  struct Options {
    std::string title = "Kavelin";
    // Window units per point; 0 or less picks windowZoom for the main screen and the desktop.
    double zoom = 0;
  };

  // The longest one turn waits for desktop events (about one frame at 60 Hz), so background
  // work posting to the run loop is picked up promptly.
  static constexpr double kMaxWait = 0.016;
  // Frames are drawn at most this often.
  static constexpr double kFrameInterval = 1.0 / 60;

  // Whether a desktop window can be opened: SDL's video starts on a driver a person can see (a
  // DISPLAY or WAYLAND_DISPLAY to talk to), or on one SDL_VIDEODRIVER names (the offscreen or
  // dummy driver, say). False, never a crash, without one, so the program can point to its
  // headless mode. Loads SDL on the first call (false as well when it does not load). The
  // display may still refuse open() later: open() checks again. Main thread.
  static bool displayAvailable();

  // A host; nothing is opened yet. Main thread.
  WindowHost();
  explicit WindowHost(Options options);
  // Closes the window when open. Main thread.
  ~WindowHost();
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Opens the desktop window, then turns (runOnce) until it is closed or the application has
  // terminated, then closes it. Needs the main run loop on the real clock
  // (fnd::RunLoop::useRealClock at start-up): kNeedsRealClock, nothing opened, otherwise; open()'s
  // error when the window cannot be made. Main thread, not from inside a run loop task.
  fnd::Status run();

  // --- The steps of run(), for tests and hosts that drive the turns themselves ---

  // Starts SDL's video and opens the desktop window, sized to the main screen at the zoom, with
  // a renderer (accelerated, else software). Only on a driver displayAvailable() accepts:
  // kNoDisplay, nothing opened and the video stopped, when SDL fell back unasked to one that
  // shows nothing (the display refused it). kVideoFailed naming SDL's reason when a step fails
  // (everything made so far is released). Nothing when already open. Main thread.
  fnd::Status open();
  // One turn: waits for desktop events at most `maxWait` seconds (less when a run loop task or
  // a frame falls due first), handles every event waiting, runs the run loop's due tasks, and
  // draws a frame of the key window when something may have changed and the last frame is
  // kFrameInterval old. Views keep no record of what changed, so a handled event, a task run,
  // or another key window counts as a change, and so does time while an animation runs in the
  // key window (each frame shows it at the run loop's time); an idle app is not redrawn. Returns false (nothing done) once the window is closed or the
  // application has terminated: closing the desktop window terminates the application.
  // Main thread, not from inside a run loop task.
  bool runOnce(double maxWait = kMaxWait);
  // Releases the window, its renderer and SDL's video. Nothing when not open. Main thread.
  void close();

  bool isOpen() const;
  // Frames drawn since open().
  std::uint64_t framesDrawn() const;
  // What the window shows, read back from its renderer (drawable pixels, opaque); null when not
  // open or when the renderer cannot read back. Main thread.
  gfx::ImagePtr capture() const;
  // The desktop window's size in window units; empty when not open.
  gfx::Size windowSize() const;

 private:
  struct State;
  Options options_;
  std::unique_ptr<State> state_;
};

}  // namespace shell
