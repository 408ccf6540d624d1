#include "platform/shell/window_host.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/foundation/run_loop.h"
#include "platform/render/window_renderer.h"
#include "platform/shell/sdl_library.h"
#include "platform/ui/core/application.h"
#include "platform/ui/core/key_typing.h"
#include "platform/ui/core/layer_renderer.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"

namespace shell {

// --- Geometry ------------------------------------------------------------------------------------

gfx::Rect fitViewport(gfx::Size screen, gfx::Size area) {
  if (!(screen.width > 0 && screen.height > 0 && area.width > 0 && area.height > 0)) return {};
  const double zoom = std::min(area.width / screen.width, area.height / screen.height);
  const double w = screen.width * zoom, h = screen.height * zoom;
  return {(area.width - w) / 2, (area.height - h) / 2, w, h};
}

gfx::Point screenPoint(gfx::Point position, const gfx::Rect& viewport, gfx::Size screen) {
  if (!(viewport.size.width > 0 && viewport.size.height > 0)) return {};
  const double x = (position.x - viewport.origin.x) * screen.width / viewport.size.width;
  const double y = (position.y - viewport.origin.y) * screen.height / viewport.size.height;
  return {std::clamp(x, 0.0, screen.width), std::clamp(y, 0.0, screen.height)};
}

double windowZoom(gfx::Size screen, double scale, gfx::Size desktop) {
  constexpr double kMinZoom = 0.25, kDesktopShare = 0.95;
  if (!(screen.width > 0 && screen.height > 0) || !(desktop.width > 0 && desktop.height > 0)) return scale;
  const double fit = kDesktopShare * std::min(desktop.width / screen.width, desktop.height / screen.height);
  return std::max(kMinZoom, std::min(scale, fit));
}

std::uint32_t texturePixelFormat(int cairoFormat) {
  switch (cairoFormat) {
    case CAIRO_FORMAT_ARGB32: return SDL_PIXELFORMAT_ARGB8888;
    case CAIRO_FORMAT_RGB24: return SDL_PIXELFORMAT_RGB888;
    default: return SDL_PIXELFORMAT_UNKNOWN;
  }
}

// --- The host ------------------------------------------------------------------------------------

namespace {

// SDL, once WindowHost::displayAvailable or open() has loaded it (every other call comes after).
const sdl::Library& api() { return **sdl::library(); }

fnd::Error sdlError(const std::string& what) {
  return fnd::Error{kErrorDomain, kVideoFailed, what + ": " + api().GetError()};
}

// Whether the video SDL has started can be seen, or was asked for by name. Without a display (or
// when the display refuses SDL's connection) SDL falls back on its own to a driver that shows
// nothing: a window there would run unseen until killed. Video started.
bool videoIsSeenOrAskedFor() {
  const char* driver = api().GetCurrentVideoDriver();
  const bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                                    std::strcmp(driver, "evdev") == 0);
  const char* asked = api().GetHint(SDL_HINT_VIDEODRIVER);
  const bool askedFor = asked && driver && std::strcmp(asked, driver) == 0;
  return !invisible || askedFor;
}

gfx::Size screenSize() { return ui::Screen::main().bounds().size; }

}  // namespace

struct WindowHost::State {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureWidth = 0, textureHeight = 0;
  std::uint32_t textureFormat = SDL_PIXELFORMAT_UNKNOWN;

  bool closed = false;
  bool dirty = true;
  double lastFrame = -1e9;         // run loop clock
  bool lastFrameAnimated = false;  // drawn while an animation ran: its end is still to be drawn
  std::uint64_t frames = 0;
  gfx::Size shownScreen;  // the screen size the window was sized for
  std::weak_ptr<ui::Window> shownWindow;

  // The window the finger went down on, while it is down.
  std::weak_ptr<ui::Window> touchWindow;
  bool fingerDown = false;
  // An input method is composing: its keys are not the app's.
  bool composing = false;

  ~State() {
    if (texture) api().DestroyTexture(texture);
    if (renderer) api().DestroyRenderer(renderer);
    if (window) api().DestroyWindow(window);
    api().StopTextInput();
    api().QuitSubSystem(SDL_INIT_VIDEO);
  }

  gfx::Rect viewportInWindow() const {
    int w = 0, h = 0;
    api().GetWindowSize(window, &w, &h);
    return fitViewport(screenSize(), {double(w), double(h)});
  }

  // A mouse position as a point in `target`'s coordinates.
  gfx::Point touchPoint(int x, int y, const ui::Window& target) const {
    const gfx::Point p = screenPoint({double(x), double(y)}, viewportInWindow(), screenSize());
    const gfx::Point origin = target.frame().origin;
    return {p.x - origin.x, p.y - origin.y};
  }

  void fingerBegan(int x, int y) {
    if (fingerDown) return;
    auto target = ui::Window::keyWindow();
    if (!target) return;
    if (!target->sendTouch(ui::Touch::Phase::Began, touchPoint(x, y, *target)).ok()) return;
    touchWindow = target;
    fingerDown = true;
  }

  void fingerMoved(int x, int y, ui::Touch::Phase phase) {
    if (!fingerDown) return;
    if (phase != ui::Touch::Phase::Moved) fingerDown = false;
    // The finger stays with the window it went down on, even when another became key.
    if (auto target = touchWindow.lock()) (void)target->sendTouch(phase, touchPoint(x, y, *target));
  }

  void handle(const SDL_Event& event) {
    auto keyWindow = ui::Window::keyWindow();
    switch (event.type) {
      case SDL_QUIT: closed = true; return;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) closed = true;
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && fingerDown) {
          // The button may come up where we never hear of it.
          fingerDown = false;
          if (auto target = touchWindow.lock()) target->cancelAllTouches();
        }
        dirty = true;  // exposed, resized, shown: draw again
        return;
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) fingerBegan(event.button.x, event.button.y);
        break;
      case SDL_MOUSEMOTION:
        if (!(event.motion.state & SDL_BUTTON_LMASK)) return;  // hovering touches nothing
        fingerMoved(event.motion.x, event.motion.y, ui::Touch::Phase::Moved);
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT)
          fingerMoved(event.button.x, event.button.y, ui::Touch::Phase::Ended);
        break;
      case SDL_TEXTEDITING: composing = event.edit.text[0] != '\0'; return;
      case SDL_TEXTINPUT:
        composing = false;
        if (keyWindow) ui::typeText(*keyWindow, event.text.text);
        break;
      case SDL_KEYDOWN:
        if (composing || !keyWindow) return;
        switch (event.key.keysym.sym) {
          case SDLK_RETURN:
          case SDLK_KP_ENTER: ui::pressReturnKey(*keyWindow); break;
          case SDLK_BACKSPACE: ui::pressBackspace(*keyWindow); break;
          default: return;
        }
        break;
      default: return;
    }
    dirty = true;
  }

  // Whether the key window shows an animation that has not ended: its frames change with time
  // alone, so one is drawn every frame interval until it ends.
  static bool keyWindowAnimates() {
    auto key = ui::Window::keyWindow();
    return key && ui::isAnimating(key->layer());
  }

  // Keeps the desktop window the shape of the screen when another screen model was selected.
  void followScreen(const Options& options) {
    const gfx::Size size = screenSize();
    if (size == shownScreen) return;
    shownScreen = size;
    const double zoom = options.zoom > 0 ? options.zoom : ui::Screen::main().scale();
    int w = 0, h = 0;
    api().GetWindowSize(window, &w, &h);
    // Keep the zoom the window was opened with when it was shrunk to fit the desktop.
    const double current = w > 0 ? std::min(zoom, double(w) / size.width) : zoom;
    api().SetWindowSize(window, int(std::lround(size.width * current)), int(std::lround(size.height * current)));
    dirty = true;
  }

  void draw() {
    api().SetRenderDrawColor(renderer, 0, 0, 0, 255);
    api().RenderClear(renderer);
    if (auto key = ui::Window::keyWindow()) {
      auto image = render::renderWindow(*key);
      if (image.ok()) upload(**image);
    }
    api().RenderPresent(renderer);
    ++frames;
  }

  void upload(const gfx::Image& image) {
    cairo_surface_t* surface = image.surface();
    cairo_surface_flush(surface);
    const std::uint32_t format = texturePixelFormat(cairo_image_surface_get_format(surface));
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    if (format == SDL_PIXELFORMAT_UNKNOWN || w <= 0 || h <= 0) return;
    if (!texture || w != textureWidth || h != textureHeight || format != textureFormat) {
      if (texture) api().DestroyTexture(texture);
      texture = api().CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, w, h);
      if (!texture) return;
      textureWidth = w;
      textureHeight = h;
      textureFormat = format;
    }
    api().UpdateTexture(texture, nullptr, cairo_image_surface_get_data(surface),
                        cairo_image_surface_get_stride(surface));
    int ow = 0, oh = 0;
    api().GetRendererOutputSize(renderer, &ow, &oh);
    const gfx::Rect v = fitViewport(screenSize(), {double(ow), double(oh)});
    const SDL_Rect dst{int(std::lround(v.origin.x)), int(std::lround(v.origin.y)), int(std::lround(v.size.width)),
                       int(std::lround(v.size.height))};
    api().RenderCopy(renderer, texture, nullptr, &dst);
  }
};

bool WindowHost::displayAvailable() {
  if (!sdl::library().ok()) return false;
  if (api().WasInit(SDL_INIT_VIDEO)) return true;
  if (api().InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const bool seen = videoIsSeenOrAskedFor();
  api().QuitSubSystem(SDL_INIT_VIDEO);
  return seen;
}

WindowHost::WindowHost() : WindowHost(Options{}) {}

WindowHost::WindowHost(Options options) : options_(std::move(options)) {}

WindowHost::~WindowHost() { close(); }

bool WindowHost::isOpen() const { return state_ != nullptr; }

std::uint64_t WindowHost::framesDrawn() const { return state_ ? state_->frames : 0; }

gfx::ImagePtr WindowHost::capture() const {
  if (!state_) return nullptr;
  int w = 0, h = 0;
  if (api().GetRendererOutputSize(state_->renderer, &w, &h) != 0 || w <= 0 || h <= 0) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  const bool read = api().RenderReadPixels(state_->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                           cairo_image_surface_get_data(surface),
                                           cairo_image_surface_get_stride(surface)) == 0;
  cairo_surface_mark_dirty(surface);
  gfx::ImagePtr image = read ? gfx::Image::fromSurface(surface) : nullptr;
  cairo_surface_destroy(surface);
  return image;
}

gfx::Size WindowHost::windowSize() const {
  if (!state_) return {};
  int w = 0, h = 0;
  api().GetWindowSize(state_->window, &w, &h);
  return {double(w), double(h)};
}

fnd::Status WindowHost::open() {
  if (state_) return {};
  if (const auto& loaded = sdl::library(); !loaded.ok()) return loaded.error();
  api().SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  if (api().InitSubSystem(SDL_INIT_VIDEO) != 0) return sdlError("cannot start the video");
  // The display seen at start-up may refuse this connection (a busy X server, one going away).
  if (!videoIsSeenOrAskedFor()) {
    const std::string driver = api().GetCurrentVideoDriver();
    api().QuitSubSystem(SDL_INIT_VIDEO);
    return fnd::Error{
        kErrorDomain, kNoDisplay,
        "no display to open the window on (SDL fell back to its " + driver + " driver, which shows nothing)"};
  }
  auto state = std::make_unique<State>();  // from here on its destructor undoes the steps

  const ui::Screen& screen = ui::Screen::main();
  const gfx::Size size = screen.bounds().size;
  double zoom = options_.zoom;
  if (!(zoom > 0)) {
    SDL_Rect usable{};
    gfx::Size desktop;
    if (api().GetDisplayUsableBounds(0, &usable) == 0) desktop = {double(usable.w), double(usable.h)};
    zoom = windowZoom(size, screen.scale(), desktop);
  }
  // Hidden until it has its renderer: making one may put a new desktop window in its place (one
  // that can take GL), and a close clicked on the first would reach a window that is gone.
  state->window = api().CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     int(std::lround(size.width * zoom)), int(std::lround(size.height * zoom)),
                                     SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (!state->window) return sdlError("cannot open the window");
  state->renderer = api().CreateRenderer(state->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!state->renderer) state->renderer = api().CreateRenderer(state->window, -1, SDL_RENDERER_SOFTWARE);
  if (!state->renderer) return sdlError("cannot draw into the window");
  api().ShowWindow(state->window);
  state->shownScreen = size;
  api().StartTextInput();
  state_ = std::move(state);
  return {};
}

void WindowHost::close() { state_.reset(); }

bool WindowHost::runOnce(double maxWait) {
  if (!state_ || state_->closed) return false;
  State& s = *state_;
  auto app = ui::Application::shared();
  if (app->isTerminated()) return false;
  fnd::RunLoop& loop = fnd::RunLoop::main();

  // Time alone changes the picture while an animation runs, and once more when it has ended.
  const bool animating = State::keyWindowAnimates();
  if (animating || s.lastFrameAnimated) s.dirty = true;
  // Sleep in SDL until an event comes, a task falls due, or a pending frame may be drawn.
  double now = loop.now();
  double wait = std::min(maxWait, loop.nextDueTime() - now);
  if (s.dirty) wait = std::min(wait, s.lastFrame + kFrameInterval - now);
  SDL_Event event;
  const int ms = wait > 0 ? int(std::ceil(wait * 1000)) : 0;
  bool got = ms > 0 ? api().WaitEventTimeout(&event, ms) == 1 : api().PollEvent(&event) == 1;
  while (got) {
    s.handle(event);
    got = api().PollEvent(&event) == 1;
  }
  if (s.closed) {
    app->terminate();
    return false;
  }

  if (loop.runDue() > 0) s.dirty = true;
  if (app->isTerminated()) return false;

  auto key = ui::Window::keyWindow();
  if (key != s.shownWindow.lock()) {
    s.shownWindow = key;
    s.dirty = true;
  }
  s.followScreen(options_);
  now = loop.now();
  if (s.dirty && now - s.lastFrame >= kFrameInterval) {
    s.draw();
    s.dirty = false;
    s.lastFrame = now;
    s.lastFrameAnimated = animating;
  }
  return true;
}

fnd::Status WindowHost::run() {
  if (fnd::RunLoop::main().usesVirtualClock())
    return fnd::Error{kErrorDomain, kNeedsRealClock, "the desktop window needs the main run loop on the real clock"};
  if (auto opened = open(); !opened.ok()) return opened;
  while (runOnce()) {
  }
  close();
  return {};
}

}  // namespace shell
