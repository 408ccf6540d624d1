#pragma once
// The home tab's root screen (stands in until the feeds are built).
#include "app/PlaceholderViewController.h"

namespace kv {

class HomeViewController : public PlaceholderViewController {
 public:
  HomeViewController() : PlaceholderViewController("首页", "首页的图片流正在建设中") {}
  std::string className() const override { return "HomeViewController"; }
};

}  // namespace kv
