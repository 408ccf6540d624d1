#include "pin/PhotoBackdrop.h"

namespace kv {

std::shared_ptr<svc::BlurView> makePhotoBackdrop(const gfx::Rect& frame, const gfx::ImagePtr& image) {
  auto blur = std::make_shared<svc::BlurView>(frame);
  blur->setTintColor(std::nullopt);
  blur->setDynamic(false);
  blur->setContentMode(gfx::ContentMode::ScaleAspectFill);
  blur->setSourceImage(image);
  auto shade = std::make_shared<ui::View>(blur->bounds());
  shade->setBackgroundColor(gfx::Color::black().withAlpha(0.5));
  blur->addSubview(shade);
  return blur;
}

}  // namespace kv
