#pragma once
// The discover tab's root screen (stands in until discover is built).
#include "app/PlaceholderViewController.h"

namespace kv {

class DiscoverViewController : public PlaceholderViewController {
 public:
  DiscoverViewController() : PlaceholderViewController("发现", "发现页正在建设中") {}
  std::string className() const override { return "DiscoverViewController"; }
};

}  // namespace kv
