#include "feeds/cells/TimelineCellParts.h"

#include "base/NSString+Extensions.h"
#include "platform/graphics/drawing_context.h"
#include "platform/ui/screen.h"

namespace kv::timeline {

double screenWidth() { return ui::Screen::main().bounds().size.width; }

double singlePrecision(double value) {
  // Through a volatile, so the compiler cannot fold the round trip away.
  volatile float rounded = static_cast<float>(value);
  return rounded;
}

std::string descriptionText(const PictureModel& picture, bool trimOwnerName) {
  const Text& chosen = picture.desc ? picture.desc : picture.title;
  std::string text = trimming(chosen.value_or(""));
  if (!text.empty()) return text;
  const std::string name = picture.owner ? picture.owner->username.value_or("") : "";
  return (trimOwnerName ? trimming(name) : name) + "分享了照片";
}

void applyCardShadow(ui::View& view) {
  ui::Layer& layer = view.layer();
  layer.setShadowOffset({0, 0});
  layer.setShadowColor(gfx::Color::black());
  layer.setShadowOpacity(0.2);
  layer.setShadowPath(gfx::Path::rect(view.bounds()));
  layer.setShouldRasterize(true);
  layer.setRasterizationScale(ui::Screen::main().scale());
}

}  // namespace kv::timeline
