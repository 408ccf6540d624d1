/*
 * Resolves a template's named image from the app's own resources first, then from the template's
 * folder, else null.
 */
#include "watermark/WatermarkImage.h"

namespace kv {

gfx::ImagePtr watermarkImageNamed(const WatermarkInfoModel& info, const Text& name) {
  if (!isWatermarkFileName(name)) return nullptr;
  if (auto image = gfx::Image::named(*name)) return image;
  auto path = watermarkFilePath(info.filePath, name);
  if (!path) return nullptr;
  auto image = gfx::Image::fromFile(*path);
  return image ? image.value() : nullptr;
}

}  // namespace kv
