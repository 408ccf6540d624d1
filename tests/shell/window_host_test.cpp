// The desktop window host: where the screen lies in the window and how mouse positions become
// points, the texture format matching the renderer's pixels, no window where SDL falls back
// unasked to a driver that shows nothing, and (with SDL's offscreen driver, no display needed) a
// host that opens, draws, takes clicks and typing, and closes the app, and shows a web page drawn
// by WebKit that a person scrolls and taps.
#include "platform/shell/window_host.h"

#include <SDL.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/run_loop.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/core/application.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/view_animation.h"
#include "platform/ui/core/window.h"
#include "platform/web/web_view.h"
#include "platform/web/wpe_web_engine.h"
#include "tests/support/test_env.h"

namespace {

using gfx::Point;
using gfx::Rect;
using gfx::Size;

TEST(WindowHostGeometry, FitsTheScreenIntoTheWindowAndMapsTheMouseToPoints) {
  const Size phone{375, 667};
  struct Case {
    const char* name;
    Size area;
    Rect viewport;
    Point mouse, point;
  };
  const Case cases[] = {
      {"at the screen's scale", {750, 1334}, {0, 0, 750, 1334}, {300, 100}, {150, 50}},
      {"shrunk to fit", {375, 667}, {0, 0, 375, 667}, {187.5, 600}, {187.5, 600}},
      {"a wider window: bars left and right", {1000, 667}, {312.5, 0, 375, 667}, {312.5 + 10, 20}, {10, 20}},
      {"a taller window: bars above and below", {375, 867}, {0, 100, 375, 667}, {10, 100 + 20}, {10, 20}},
      {"left of the screen: clamped to its edge", {1000, 667}, {312.5, 0, 375, 667}, {5, 300}, {0, 300}},
      {"dragged out below the window: clamped", {750, 1334}, {0, 0, 750, 1334}, {-40, 5000}, {0, 667}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Rect v = shell::fitViewport(phone, c.area);
    EXPECT_EQ(v, c.viewport);
    EXPECT_EQ(shell::screenPoint(c.mouse, v, phone), c.point);
  }
  EXPECT_EQ(shell::fitViewport(phone, {0, 500}), Rect());
  EXPECT_EQ(shell::screenPoint({10, 10}, Rect(), phone), Point());
}

TEST(WindowHostGeometry, ZoomsToTheScaleUnlessTheDesktopIsTooSmall) {
  const Size phone{375, 667};
  EXPECT_DOUBLE_EQ(shell::windowZoom(phone, 2, {2560, 1440}), 2);
  EXPECT_DOUBLE_EQ(shell::windowZoom(phone, 2, {1920, 1040}), 0.95 * 1040 / 667);
  EXPECT_DOUBLE_EQ(shell::windowZoom(phone, 2, {}), 2) << "desktop unknown";
  EXPECT_DOUBLE_EQ(shell::windowZoom(phone, 3, {100, 100}), 0.25) << "never smaller than a quarter";
}

TEST(WindowHostGeometry, TextureFormatMatchesCairosPixelWords) {
  EXPECT_EQ(shell::texturePixelFormat(CAIRO_FORMAT_ARGB32), SDL_PIXELFORMAT_ARGB8888);
  EXPECT_EQ(shell::texturePixelFormat(CAIRO_FORMAT_RGB24), SDL_PIXELFORMAT_RGB888);
  EXPECT_EQ(shell::texturePixelFormat(CAIRO_FORMAT_A8), SDL_PIXELFORMAT_UNKNOWN);

  // The byte order the texture reads is the one Cairo wrote: a red ARGB32 pixel is red to SDL.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  std::uint32_t word = 0;
  std::memcpy(&word, cairo_image_surface_get_data(s), 4);
  cairo_surface_destroy(s);
  SDL_PixelFormat* format = SDL_AllocFormat(shell::texturePixelFormat(CAIRO_FORMAT_ARGB32));
  ASSERT_NE(format, nullptr);
  Uint8 r = 0, g = 0, b = 0, a = 0;
  SDL_GetRGBA(word, format, &r, &g, &b, &a);
  SDL_FreeFormat(format);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(a, 255);
}

// No display for the test's time: DISPLAY and WAYLAND_DISPLAY unset and no video driver named
// (SDL reads them as its video starts).
class WithoutDisplay {
 public:
  WithoutDisplay() {
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
      if (const char* value = std::getenv(kNames[i])) kept_[i] = value;
      unsetenv(kNames[i]);
    }
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  }
  ~WithoutDisplay() {
    for (std::size_t i = 0; i < std::size(kNames); ++i)
      if (kept_[i]) setenv(kNames[i], kept_[i]->c_str(), 1);
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  }
  WithoutDisplay(const WithoutDisplay&) = delete;
  WithoutDisplay& operator=(const WithoutDisplay&) = delete;

 private:
  static constexpr const char* kNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  std::optional<std::string> kept_[std::size(kNames)];
};

// With no display SDL settles, unasked, on its offscreen driver; the program must then say there
// is no display rather than run a window nobody sees. open() checks for itself: the display the
// start-up check saw may refuse the window's own connection (a busy X server, one going away).
TEST(WindowHostDisplay, AFallbackThatShowsNothingIsNoDisplay) {
  if (std::filesystem::exists("/dev/dri")) GTEST_SKIP() << "a direct-rendering device can be a display";
  WithoutDisplay none;
  EXPECT_FALSE(shell::WindowHost::displayAvailable());
  shell::WindowHost host(shell::WindowHost::Options{"test", 1});
  const fnd::Status refused = host.open();
  ASSERT_FALSE(refused.ok()) << "a window opened that nobody sees";
  EXPECT_EQ(refused.error().domain, shell::kErrorDomain);
  EXPECT_EQ(refused.error().code, shell::kNoDisplay) << refused.error().message;
  EXPECT_FALSE(host.isOpen());
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the video is stopped again";

  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  EXPECT_TRUE(shell::WindowHost::displayAvailable()) << "asked for by name, it is the display";
  const fnd::Status opened = host.open();
  EXPECT_TRUE(opened.ok()) << opened.error().message;
  EXPECT_TRUE(host.isOpen());
}

// A host on SDL's offscreen driver (no display needed) over a window with a field and a button.
class OffscreenHostTest : public kvtest::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    window = std::make_shared<ui::Window>();
    window->setBackgroundColor(gfx::Color::whiteColor());
    window->makeKeyAndVisible();
    field = std::make_shared<ui::TextField>(Rect(20, 100, 335, 40));
    window->addSubview(field);
    button = std::make_shared<ui::Button>(Rect(20, 210, 335, 44));
    button->addAction(this, ui::ControlEvent::TouchUpInside, [this](ui::Control&) { ++presses; });
    window->addSubview(button);
    ASSERT_TRUE(ui::Application::shared()->launch());
  }

  void TearDown() override {
    host.reset();
    TestEnvironment::TearDown();
  }

  // Opens a host at one window unit per point; skips when SDL has no offscreen driver here.
  void openHost() {
    host = std::make_unique<shell::WindowHost>(shell::WindowHost::Options{"test", 1});
    const auto opened = host->open();
    if (!opened.ok()) GTEST_SKIP() << "no offscreen video: " << opened.error().message;
  }

  static void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
  static void mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
      e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    push(e);
  }
  static void key(SDL_Keycode sym) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    push(e);
  }
  static void text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    push(e);
  }

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::TextField> field;
  std::shared_ptr<ui::Button> button;
  std::unique_ptr<shell::WindowHost> host;
  int presses = 0;
};

TEST_F(OffscreenHostTest, DrawsTakesClicksAndTypingAndClosingTerminatesTheApp) {
  openHost();
  EXPECT_TRUE(shell::WindowHost::displayAvailable()) << "the offscreen driver is a display to SDL";
  EXPECT_EQ(host->windowSize(), Size(375, 667));
  ASSERT_TRUE(host->runOnce(0));
  EXPECT_EQ(host->framesDrawn(), 1u);
  ASSERT_TRUE(host->runOnce(0));
  EXPECT_EQ(host->framesDrawn(), 1u) << "nothing changed: no new frame";

  // A click on the button, the finger sliding a little on the way.
  mouse(SDL_MOUSEBUTTONDOWN, 100, 230);
  mouse(SDL_MOUSEMOTION, 104, 232);
  mouse(SDL_MOUSEBUTTONUP, 104, 232);
  ASSERT_TRUE(host->runOnce(0));
  EXPECT_EQ(presses, 1);
  fnd::RunLoop::main().runFor(shell::WindowHost::kFrameInterval);
  ASSERT_TRUE(host->runOnce(0));
  EXPECT_EQ(host->framesDrawn(), 2u) << "the click may have changed the screen";

  // Typing goes to the first responder: text from the input method, then the keys.
  ASSERT_TRUE(field->becomeFirstResponder());
  text("小明");
  text("ab");
  key(SDLK_BACKSPACE);
  key(SDLK_a);  // a plain key press: its text comes as SDL_TEXTINPUT, not from here
  ASSERT_TRUE(host->runOnce(0));
  EXPECT_EQ(field->text(), "小明a");
  int returns = 0;
  field->addAction(this, ui::ControlEvent::EditingDidEndOnExit, [&](ui::Control&) { ++returns; });
  key(SDLK_RETURN);
  ASSERT_TRUE(host->runOnce(0));
  EXPECT_EQ(returns, 1);

  // Closing the window ends the app and the host.
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  push(close);
  EXPECT_FALSE(host->runOnce(0));
  EXPECT_TRUE(ui::Application::shared()->isTerminated());
  EXPECT_FALSE(host->runOnce(0));
  host->close();
  EXPECT_FALSE(host->isOpen());
}

// The desktop window appears once, already able to draw: making its renderer may put a new
// desktop window in place of the first (one that takes GL), and a close clicked on a window shown
// before that would reach one that is gone, never to be acted on.
TEST_F(OffscreenHostTest, TheWindowIsShownOnceItsRendererIsMade) {
  openHost();
  int shown = 0, hidden = 0;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type != SDL_WINDOWEVENT) continue;
    shown += event.window.event == SDL_WINDOWEVENT_SHOWN;
    hidden += event.window.event == SDL_WINDOWEVENT_HIDDEN;
  }
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(hidden, 0);
}

// An animation is drawn frame by frame: time alone brings a new frame while it runs, each frame
// shows it where it is then, and an idle window is left alone once it has ended.
TEST_F(OffscreenHostTest, DrawsTheFramesOfAnAnimationAsItRuns) {
  auto box = std::make_shared<ui::View>(Rect(20, 400, 40, 40));
  box->setBackgroundColor(gfx::Color::rgb(255, 0, 0));
  window->addSubview(box);
  openHost();
  fnd::RunLoop& loop = fnd::RunLoop::main();
  ASSERT_TRUE(host->runOnce(0));
  const std::uint64_t before = host->framesDrawn();
  ui::View::animate(1, 0, ui::AnimationOption::CurveLinear, [&] { box->setFrame(Rect(220, 400, 40, 40)); });
  auto shownAt = [&](double x) {
    auto shot = host->capture();
    EXPECT_TRUE(shot);
    return shot ? shot->pixel(int(x), 420) : gfx::RGBA{};
  };
  const gfx::RGBA red{255, 0, 0, 255}, white{255, 255, 255, 255};

  loop.runFor(0.5);
  ASSERT_TRUE(host->runOnce(0));
  EXPECT_GT(host->framesDrawn(), before) << "no event, no task: the running animation asks for the frame";
  EXPECT_EQ(shownAt(140), red) << "half way";
  EXPECT_EQ(shownAt(40), white);
  EXPECT_EQ(shownAt(240), white) << "not yet where the model ends";

  const std::uint64_t midway = host->framesDrawn();
  loop.runFor(shell::WindowHost::kFrameInterval);
  ASSERT_TRUE(host->runOnce(0));
  EXPECT_EQ(host->framesDrawn(), midway + 1) << "the next frame of the animation";

  loop.runFor(0.6);
  ASSERT_TRUE(host->runOnce(0));
  EXPECT_EQ(shownAt(240), red) << "ended where the model says";
  EXPECT_EQ(shownAt(140), white);
  const std::uint64_t ended = host->framesDrawn();
  loop.runFor(0.5);
  ASSERT_TRUE(host->runOnce(0));
  EXPECT_EQ(host->framesDrawn(), ended) << "nothing animates any more: no new frame";
}

// A page drawn by WebKit in the window: its frames come as the host draws them, a drag with the
// mouse scrolls it and a click reaches its button. Real clock: WebKit runs beside the app.
TEST_F(OffscreenHostTest, APersonScrollsAndTapsAWebPage) {
  fnd::RunLoop::main().useRealClock();
  ASSERT_TRUE(ui::WpeWebEngine::startUpCheck().ok()) << ui::WpeWebEngine::startUpCheck().error().message;
  auto webView = std::make_shared<ui::WebView>(window->bounds(), std::make_shared<ui::WpeWebEngine>());
  window->addSubview(webView);
  webView->loadHTMLString(
      "<body style='margin:0'><button id=b style='height:60px;width:200px' "
      "onclick='document.title=\"tapped\"'>tap</button><div style='height:3000px'></div></body>");
  openHost();
  // Turns of the host until `done`, for at most 30 s.
  auto turnUntil = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 3000 && !done(); ++i) host->runOnce(0.01);
    return done();
  };
  ASSERT_TRUE(turnUntil([&] { return !webView->isLoading() && webView->currentURL(); }));

  // A drag up, one move per turn of the host.
  mouse(SDL_MOUSEBUTTONDOWN, 187, 500);
  for (int y = 480; y >= 200; y -= 20) {
    mouse(SDL_MOUSEMOTION, 187, y);
    host->runOnce(0.016);
  }
  mouse(SDL_MOUSEBUTTONUP, 187, 200);
  EXPECT_TRUE(turnUntil([&] { return std::stod(webView->evaluateScript("scrollY").value()) >= 250; }))
      << webView->evaluateScript("scrollY").value();

  webView->evaluateScript("scrollTo(0, 0)");
  mouse(SDL_MOUSEBUTTONDOWN, 50, 30);
  host->runOnce(0.05);
  mouse(SDL_MOUSEBUTTONUP, 50, 30);
  EXPECT_TRUE(turnUntil([&] { return webView->title() == "tapped"; }));
  webView->removeFromSuperview();
  fnd::RunLoop::main().resetToVirtualClock();
}

TEST_F(OffscreenHostTest, RunNeedsTheRealClock) {
  shell::WindowHost idle;
  const auto s = idle.run();
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().domain, shell::kErrorDomain);
  EXPECT_EQ(s.error().code, shell::kNeedsRealClock);
  EXPECT_FALSE(idle.isOpen());
}

}  // namespace
