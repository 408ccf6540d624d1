/*
 * Keeps the main screen's model, size in points and scale, filled in from a table of known models.
 * Selecting a model also sets the graphics device scale. An environment reset brings back the
 * default model and clears the frame count.
 */
#include "platform/ui/core/screen.h"

#include "platform/foundation/environment.h"
#include "platform/graphics/image.h"

namespace ui {

namespace {

struct ModelInfo {
  ScreenModel model;
  gfx::Size size;
  double scale;
};

constexpr ModelInfo kModels[] = {
    {ScreenModel::Phone320x480, {320, 480}, 2},
    {ScreenModel::Phone320x568, {320, 568}, 2},
    {ScreenModel::Phone375x667, {375, 667}, 2},
    {ScreenModel::Phone414x736, {414, 736}, 3},
};

}  // namespace

Screen::Screen() {
  select(ScreenModel::Phone375x667);
  fnd::Environment::addResetHook([this] {
    select(ScreenModel::Phone375x667);
    framesDrawn_ = 0;
  });
}

Screen& Screen::main() {
  static Screen screen;
  return screen;
}

// A model that is not in kModels leaves every field and the device scale unchanged.
void Screen::select(ScreenModel model) {
  for (const auto& info : kModels) {
    if (info.model != model) continue;
    model_ = model;
    size_ = info.size;
    scale_ = info.scale;
    gfx::setDeviceScale(info.scale);
  }
}

}  // namespace ui
