/*
 * Builds the two buttons that mark a spot on a pin step's photo and moves them, holding no state
 * of its own. The unplaced pin falls from above when the photo is tapped, while the hidden badge
 * waits at the same point. A pan on either button moves both to one clamped centre. The callers
 * keep the pin, the badge and the photo's size, and decide when each button shows.
 */
#include "pin/PinMotion.h"

#include "platform/graphics/font.h"
#include "platform/ui/gestures/pan_gesture_recognizer.h"

namespace kv {

namespace {
// Vertical scale at the bottom of the landing squash, so the pin briefly stands at 80% of its
// height.
constexpr double kSquash = 0.8;
constexpr double kSquashDuration = 0.05;
constexpr double kRestoreDuration = 0.1;
constexpr double kPinTouchMargin = 20;
// The badge is sized by its background and a title of three spaces.
constexpr char kBadgeSizingTitle[] = "   ";

// The centre `c` moved so a button of `size` lies wholly inside a photo of `photo`.
gfx::Point clampedPinCentre(gfx::Point c, gfx::Size size, gfx::Size photo) {
  // Each axis is clamped on its own. For example, on a 375-wide photo a 40-wide button centred at
  // x 10 has its left edge at -10, so the centre moves to x 20.
  if (c.x - size.width / 2 < 0) c.x = size.width / 2;
  else if (c.x + size.width / 2 > photo.width) c.x = photo.width - size.width / 2;
  if (c.y - size.height / 2 < 0) c.y = size.height / 2;
  else if (c.y + size.height / 2 > photo.height) c.y = photo.height - size.height / 2;
  return c;
}
}  // namespace

std::shared_ptr<ui::Button> makeUnplacedPin() {
  auto pin = std::make_shared<ui::Button>();
  pin->setImage(gfx::Image::named("photo_pin_icon_nofinish"), ui::ControlStates::Normal);
  pin->sizeToFit();
  // Negative insets widen the tappable area 20 points beyond each edge of the small icon.
  pin->setHitTestEdgeInsets({-kPinTouchMargin, -kPinTouchMargin, -kPinTouchMargin, -kPinTouchMargin});
  return pin;
}

std::shared_ptr<ui::Button> makePinBadge(gfx::Point centre) {
  auto badge = std::make_shared<ui::Button>();
  badge->setBackgroundImage(gfx::Image::named("photo_pin_icon_finished"), ui::ControlStates::Normal);
  // The three spaces only give sizeToFit a title width. The real letter replaces them once an item
  // is picked.
  badge->setTitle(kBadgeSizingTitle, ui::ControlStates::Normal);
  badge->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
  badge->setContentVerticalAlignment(ui::ContentVerticalAlignment::Top);
  badge->setTitleEdgeInsets({26, 0, 0, 28});
  badge->titleLabel()->setFont(gfx::Font::systemFont(style::kPromptTextSize));
  badge->setTitleColor(kPinBadgeLetterColor, ui::ControlStates::Normal);
  badge->setAdjustsImageWhenHighlighted(false);
  badge->sizeToFit();
  badge->setCenter(centre);
  return badge;
}

void makeDraggable(ui::Button& button, const void* owner, std::function<void(ui::Control&)> pressed,
                   std::function<void(ui::GestureRecognizer&)> panned) {
  button.addAction(owner, ui::ControlEvent::TouchUpInside, std::move(pressed));
  auto pan = std::make_shared<ui::PanGestureRecognizer>(std::move(panned));
  pan->setMinimumNumberOfTouches(1);
  pan->setMaximumNumberOfTouches(1);
  button.addGestureRecognizer(pan);
  // The button stays hidden until its caller shows it: the pin shows on a drop, the badge after a
  // pick.
  button.setHidden(true);
}

void dropPin(const std::shared_ptr<ui::Button>& pin, gfx::Point point, std::function<void()> landed) {
  pin->setHidden(false);
  pin->setCenter({point.x, point.y - kPinDropHeight});
  ui::View::animate(
      kPinDropDuration, 0, ui::AnimationOption::CurveLinear, [pin, point] { pin->setCenter(point); },
      [pin, landed = std::move(landed)](bool finished) {
        // The centre animation reports unfinished when another drop restarts it. The squash and
        // `landed` are then skipped, so only the latest drop lands.
        if (!finished) return;
        ui::View::animate(
            kSquashDuration,
            [pin] {
              // The height shrinks about the centre; the shift keeps the pin's foot where it was.
              const double height = pin->bounds().height();
              // Scaling to 0.8 about the centre lifts the foot by a tenth of the height. For a
              // 50-point pin that is 5 points, which the 5-point shift puts back.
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

std::optional<gfx::Point> dropPinsOnTap(const ui::GestureRecognizer& tap, const ui::View& photo,
                                        const std::shared_ptr<ui::Button>& pin, ui::Button& badge,
                                        std::function<void()> landed) {
  // Once the badge shows, after a pick, taps on the photo no longer move anything.
  if (tap.state() != ui::GestureRecognizer::State::Recognized || !badge.isHidden()) return std::nullopt;
  const gfx::Point p = tap.locationInView(&photo);
  // The badge moves while still hidden, so it later appears exactly where the pin landed.
  badge.setCenter(p);
  dropPin(pin, p, std::move(landed));
  return p;
}

std::optional<gfx::Point> dragPins(ui::GestureRecognizer& recognizer, const ui::View& in, ui::Button& pin,
                                   ui::Button& badge, gfx::Size photo) {
  auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer);
  const auto state = recognizer.state();
  if (!pan || (state != ui::GestureRecognizer::State::Changed && state != ui::GestureRecognizer::State::Ended))
    return std::nullopt;
  auto dragged = recognizer.view();
  if (!dragged) return std::nullopt;
  // The translation builds up from the last reset below. Setting it back to zero makes each event
  // add only new movement. For example, a centre at 100 with a translation of 5 goes to 105.
  const gfx::Point translation = pan->translationInView(&in);
  // The clamp uses the dragged button's own size, and the other button takes the same centre.
  const gfx::Point c = clampedPinCentre({dragged->center().x + translation.x, dragged->center().y + translation.y},
                                        dragged->bounds().size, photo);
  dragged->setCenter(c);
  pin.setCenter(c);
  badge.setCenter(c);
  pan->setTranslation({0, 0}, &in);
  return c;
}

}  // namespace kv
