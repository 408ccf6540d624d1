#pragma once
// The settings screen (stands in until that screen is built).
#include <memory>
#include <string>

#include "app/PlaceholderViewController.h"
#include "models/CoreModels.h"

namespace kv {

class SettingViewController : public PlaceholderViewController {
 public:
  SettingViewController();
  std::string className() const override { return "SettingViewController"; }
};

}  // namespace kv
