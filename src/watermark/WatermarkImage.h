#pragma once
// The images a template names (its images' file_name, its preview_img).
#include "models/WatermarkModels.h"
#include "platform/graphics/image.h"

namespace kv {

// The image `name` of template `info`: the app's own image resource of that name when there is
// one, else the file of that name in the template's folder. Null when neither loads, or when the
// name is not a template file name (isWatermarkFileName). Any thread.
gfx::ImagePtr watermarkImageNamed(const WatermarkInfoModel& info, const Text& name);

}  // namespace kv
