#pragma once
// How the pin steps move a pin: a drop from above with a squash on landing, and a dragged
// button kept whole on the photo. Shared by the owner's and the guesser's pin views. Main
// thread only.
#include <functional>
#include <memory>

#include "platform/graphics/geometry.h"
#include "platform/ui/button.h"
#include "platform/ui/pan_gesture_recognizer.h"

namespace kv {

// How far above the tapped point a dropped pin starts, and how long it falls.
inline constexpr double kPinDropHeight = 80;
inline constexpr double kPinDropDuration = 0.3;

// Shows `pin` 80 points above `point`, lets it fall there linearly in 0.3 s, squashes it in
// 0.05 s (foot kept in place) and restores it in 0.1 s, then calls `landed`. A drop cut short by
// another one neither squashes nor lands.
void dropPin(const std::shared_ptr<ui::Button>& pin, gfx::Point point, std::function<void()> landed);

// The centre `centre` moved so a button of `size` lies wholly inside a photo of `photo`.
gfx::Point clampedPinCentre(gfx::Point centre, gfx::Size size, gfx::Size photo);

// Pan handlers accept only changed and ended moves.
bool isPinMove(const ui::GestureRecognizer& recognizer);

}  // namespace kv
