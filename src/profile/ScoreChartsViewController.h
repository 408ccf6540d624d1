#pragma once
// The points ranking (stands in until that screen is built).
#include <memory>
#include <string>

#include "app/PlaceholderViewController.h"
#include "models/CoreModels.h"

namespace kv {

class ScoreChartsViewController : public PlaceholderViewController {
 public:
  ScoreChartsViewController();
  std::string className() const override { return "ScoreChartsViewController"; }
};

}  // namespace kv
