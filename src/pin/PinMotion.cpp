#include "pin/PinMotion.h"

namespace kv {

namespace {
constexpr double kSquash = 0.8;
constexpr double kSquashDuration = 0.05;
constexpr double kRestoreDuration = 0.1;
}  // namespace

void dropPin(const std::shared_ptr<ui::Button>& pin, gfx::Point point, std::function<void()> landed) {
  pin->setHidden(false);
  pin->setCenter({point.x, point.y - kPinDropHeight});
  ui::View::animate(
      kPinDropDuration, 0, ui::AnimationOption::CurveLinear, [pin, point] { pin->setCenter(point); },
      [pin, landed = std::move(landed)](bool finished) {
        if (!finished) return;
        ui::View::animate(
            kSquashDuration,
            [pin] {
              // The height shrinks about the centre; the shift keeps the pin's foot where it was.
              const double height = pin->bounds().height();
              pin->setTransform(gfx::AffineTransform::translation(0, height / 10).scaled(1, kSquash));
            },
            [pin, landed](bool) {
              ui::View::animate(
                  kRestoreDuration, [pin] { pin->setTransform(gfx::AffineTransform::identity()); },
                  [landed](bool) {
                    if (landed) landed();
                  });
            });
      });
}

gfx::Point clampedPinCentre(gfx::Point c, gfx::Size size, gfx::Size photo) {
  if (c.x - size.width / 2 < 0) c.x = size.width / 2;
  else if (c.x + size.width / 2 > photo.width) c.x = photo.width - size.width / 2;
  if (c.y - size.height / 2 < 0) c.y = size.height / 2;
  else if (c.y + size.height / 2 > photo.height) c.y = photo.height - size.height / 2;
  return c;
}

bool isPinMove(const ui::GestureRecognizer& recognizer) {
  const auto state = recognizer.state();
  return state == ui::GestureRecognizer::State::Changed || state == ui::GestureRecognizer::State::Ended;
}

}  // namespace kv
