#pragma once
// The pin and the badge of the pin steps' photos: how they are built, dropped from above with a
// squash on landing, and dragged kept whole on the photo. Shared by the owner's and the
// guesser's pin views. Main thread only.
#include <functional>
#include <memory>
#include <optional>

#include "base/Style.h"
#include "platform/graphics/geometry.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/gestures/gesture_recognizer.h"

namespace kv {

// How far above the tapped point a dropped pin starts, and how long it falls.
inline constexpr double kPinDropHeight = 80;
inline constexpr double kPinDropDuration = 0.3;
inline constexpr gfx::Color kPinBadgeLetterColor = style::kText;

// The unplaced pin: "photo_pin_icon_nofinish", sized to fit, taking touches 20 points around.
std::shared_ptr<ui::Button> makeUnplacedPin();
// The placed-pin badge: "photo_pin_icon_finished" behind a letter at its top right (system
// font 15, kPinBadgeLetterColor), not dimmed while highlighted; sized by its background and a
// title of three spaces and centred on `centre`.
std::shared_ptr<ui::Button> makePinBadge(gfx::Point centre);
// Hides `button`; a tap on it calls `pressed` (an action of `owner`), a one-finger pan on it
// `panned`.
void makeDraggable(ui::Button& button, const void* owner, std::function<void(ui::Control&)> pressed,
                   std::function<void(ui::GestureRecognizer&)> panned);

// Shows `pin` 80 points above `point`, lets it fall there linearly in 0.3 s, squashes it in
// 0.05 s (foot kept in place) and restores it in 0.1 s, then calls `landed`. A drop cut short by
// another one neither squashes nor lands.
void dropPin(const std::shared_ptr<ui::Button>& pin, gfx::Point point, std::function<void()> landed);
// A single tap on `photo` while `badge` is hidden: the badge (still hidden) moves to the tapped
// point and `pin` drops there (dropPin). The point, or none when the tap does not count.
std::optional<gfx::Point> dropPinsOnTap(const ui::GestureRecognizer& tap, const ui::View& photo,
                                        const std::shared_ptr<ui::Button>& pin, ui::Button& badge,
                                        std::function<void()> landed);
// A changed or ended pan of the pin or the badge: both move to the dragged button's centre
// plus the pan's translation in `in`, kept wholly on a photo of `photo`; the translation goes
// back to zero. The new centre, or none for other states.
std::optional<gfx::Point> dragPins(ui::GestureRecognizer& pan, const ui::View& in, ui::Button& pin, ui::Button& badge,
                                   gfx::Size photo);

}  // namespace kv
