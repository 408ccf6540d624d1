#pragma once
// Pictures of the screen: a window's view tree drawn at the main screen's scale.
#include <filesystem>

#include "platform/foundation/result.h"
#include "platform/graphics/image.h"
#include "platform/ui/core/window.h"

namespace render {

// Lays the window out (layoutIfNeeded), then draws it as the screen shows it at the main run
// loop's time (running animations at their current values, ui::LayerValues::Presentation): an
// opaque image of the main screen's bounds at its scale, black where no view draws (and wholly
// black for a hidden window), the keyboard over it while it is up (ui::drawKeyboard), and the
// window's status bar on top unless it is hidden. An error when the bitmap cannot be made.
// Main thread.
fnd::Result<gfx::ImagePtr> renderWindow(ui::Window& window);

// Waits until what other threads draw for the window's shown views (web pages) has settled, at
// most `seconds` for each (View::waitForContentToSettle), blocking. The first view's error when
// one did not settle in time (the others are still waited for). Main thread.
inline constexpr double kContentLimit = 20;  // generous: a loaded machine is slow, a pass quick
fnd::Status waitForContent(ui::Window& window, double seconds = kContentLimit);

// waitForContent, then renderWindow written as a PNG file (parent folders are not created). An
// error when content did not settle, or when drawing, encoding or writing fails; an existing
// file is left as it was then. Main thread.
fnd::Status renderWindowToPNG(ui::Window& window, const std::filesystem::path& path);

}  // namespace render
