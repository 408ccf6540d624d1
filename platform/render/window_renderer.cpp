#include "platform/render/window_renderer.h"

#include "platform/foundation/files.h"
#include "platform/graphics/bitmap_context.h"
#include "platform/ui/core/keyboard.h"
#include "platform/ui/core/layer_renderer.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/status_bar.h"

namespace render {

namespace {

// The last frame drawn. Once its taker has let it go, the next frame is drawn into its pixels
// instead of a new screen-sized bitmap (main thread, like the drawing).
gfx::ImagePtr& lastFrame() {
  static gfx::ImagePtr frame;
  return frame;
}

}  // namespace

fnd::Result<gfx::ImagePtr> renderWindow(ui::Window& window) {
  window.layoutIfNeeded();
  const ui::Screen& screen = ui::Screen::main();
  auto bitmap = gfx::BitmapContext::create(screen.bounds().size, screen.scale(), /*opaque=*/true,
                                           std::move(lastFrame()));
  if (!bitmap) return bitmap.error();
  // The window's layer sits in screen space: its frame is where it lies on the screen. Drawn as
  // the running animations show it now, so a frame taken mid-animation shows the middle.
  ui::drawLayerTree(bitmap->context(), window.layer(), ui::LayerValues::Presentation);
  // The keyboard lies over the window's content, the status bar over everything.
  ui::drawKeyboard(bitmap->context(), window);
  // The status bar lies over everything the window shows.
  ui::drawStatusBar(bitmap->context(), window);
  gfx::ImagePtr image = bitmap->takeImage();
  if (!image) return fnd::Error{"render", 1, "out of memory for the screen image"};
  lastFrame() = image;
  ui::Screen::main().frameDrawn();
  return image;
}

namespace {

void settle(ui::View& view, double seconds, fnd::Status& first) {
  if (view.isHidden() || view.alpha() <= 0.01) return;
  fnd::Status settled = view.waitForContentToSettle(seconds);
  if (first.ok() && !settled.ok()) first = settled;
  for (const auto& subview : view.subviews()) settle(*subview, seconds, first);
}

}  // namespace

fnd::Status waitForContent(ui::Window& window, double seconds) {
  window.layoutIfNeeded();
  fnd::Status first;
  settle(window, seconds, first);
  return first;
}

fnd::Status renderWindowToPNG(ui::Window& window, const std::filesystem::path& path) {
  if (fnd::Status settled = waitForContent(window); !settled.ok()) return settled;
  auto image = renderWindow(window);
  if (!image) return image.error();
  // Someone waits for this file (a script, a person): the quick encoding, and no wait for the
  // disk; the picture is the same.
  auto png = (*image)->pngData(gfx::Image::PNGCompression::Fast);
  if (!png) return png.error();
  const fnd::Data& bytes = *png;
  return fnd::files::writeAtomicallyUnflushed(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace render
