#pragma once
// What the pin steps' full-screen overlays share: the photo, blurred and darkened, behind them;
// their prompt; and their fade in. Main thread only.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "services/blur_view/blur_view.h"

namespace kv {

// A static, untinted blur of `image` aspect-filling `frame`, holding a black layer at alpha 0.5
// over its bounds.
std::shared_ptr<svc::BlurView> makePhotoBackdrop(const gfx::Rect& frame, const gfx::ImagePtr& image);
// The photo, aspect-filled over `overlay`'s bounds, and that backdrop over it, added to
// `overlay` (under `below` when given); handed back in that order.
std::pair<std::shared_ptr<ui::ImageView>, std::shared_ptr<svc::BlurView>> addPhotoBackdrop(
    ui::View& overlay, const gfx::ImagePtr& image, const ui::View* below = nullptr);

// An overlay's prompt: `text` in white `font`, centred, line spacing 7 on a small screen and 6
// otherwise, any number of lines; sized to fit but no wider than `width` - 40 (limited in single
// precision, as on the phone), centred across `width` at y 0 (its owner places it).
std::shared_ptr<ui::Label> makeOverlayPrompt(const std::string& text, const gfx::Font& font, double width);

// Shows `overlay` with `parts` (its prompt and buttons) rising from alpha 0 to 1 in 0.3 s.
// Animated, the overlay itself first fades in over 0.3 s after 0.1 s and the parts rise 0.2 s
// after that; not animated, its alpha is left as it is and the parts rise after `plainDelay`.
void showOverlay(ui::View& overlay, const std::vector<ui::ViewPtr>& parts, bool animated, double plainDelay);

}  // namespace kv
