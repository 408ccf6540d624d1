#pragma once
// The find-users screen (nearby and newest users) (stands in until that screen is built).
#include <memory>
#include <string>

#include "app/PlaceholderViewController.h"
#include "models/CoreModels.h"

namespace kv {

class FinduserViewController : public PlaceholderViewController {
 public:
  FinduserViewController();
  std::string className() const override { return "FinduserViewController"; }
};

}  // namespace kv
