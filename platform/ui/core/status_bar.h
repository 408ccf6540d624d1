#pragma once
// The phone's status bar as it is drawn over a window: signal dots on the left, the time
// "9:41" in the middle, a full battery on the right, dark or light by the window's status-bar
// style, over whatever the window shows (it has no background of its own).
#include "platform/graphics/drawing_context.h"
#include "platform/ui/core/window.h"

namespace ui {

// The time the status bar always shows, so pictures of the screen compare from run to run.
inline constexpr const char* kStatusBarTime = "9:41";

// Draws `window`'s status bar into `context`, whose user space is the window's superlayer
// space (the screen): the bar covers the window's statusBarFrame() there. Nothing when the
// window or its status bar is hidden. Main thread.
void drawStatusBar(gfx::DrawingContext& context, const Window& window);

}  // namespace ui
