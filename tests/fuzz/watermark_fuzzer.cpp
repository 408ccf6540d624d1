// libFuzzer entry: arbitrary bytes as a watermark template file (from the bundle or a downloaded
// pack), read as the store reads it, mapped, laid out by the camera's canvas over a small photo
// square and drawn as the camera draws it for the merge. Hostile numbers (huge, negative, NaN
// sizes, positions, font sizes, kerning, line counts) must give a template that lays out and
// draws, or a template refused, never a crash or a runaway drawing.
#include <string>

#include "models/WatermarkModels.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/core/window.h"
#include "tests/fuzz/fuzz_world.h"
#include "watermark/WatermarkCanvasView.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kvfuzz::world();
  auto config = kv::watermarkConfigFromData(kvfuzz::text(data, size));
  if (!config) return 0;
  kvfuzz::check(config->is_object(), "a template that is not an object was read");
  // The store sets the folder a template's images come from: the classic templates' own.
  (*config)["filePath"] = (fnd::Bundle::main().path() / "watermark_classic.bundle").string();
  auto info = kv::WatermarkInfoModel::fromJSON(*config);
  if (!info.ok()) return 0;

  static const auto window = [] {
    auto made = std::make_shared<ui::Window>();
    made->makeKeyAndVisible();
    return made;
  }();
  auto canvas = kv::WatermarkCanvasView::create({0, 0, 96, 96});
  window->addSubview(canvas);
  canvas->setInfoModel(*info);
  canvas->layoutIfNeeded();
  auto mark = canvas->snapshotImage();
  if (!mark.ok()) kvfuzz::fail("the canvas did not draw: " + mark.error().message);
  canvas->removeFromSuperview();
  fnd::RunLoop::main().runUntilIdle();
  return 0;
}
