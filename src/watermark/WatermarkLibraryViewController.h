#pragma once
// The watermark library of all packs (stands in until the watermark screens are built).
#include "app/PlaceholderViewController.h"

namespace kv {

class WatermarkLibraryViewController : public PlaceholderViewController {
 public:
  WatermarkLibraryViewController() : PlaceholderViewController("水印库", "水印库正在建设中") {}
  std::string className() const override { return "WatermarkLibraryViewController"; }
};

}  // namespace kv
