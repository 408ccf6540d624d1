#pragma once
// The signed-in user's profile editor (stands in until that screen is built).
#include <memory>
#include <string>

#include "app/PlaceholderViewController.h"
#include "models/CoreModels.h"

namespace kv {

class EditInfoViewController : public PlaceholderViewController {
 public:
  EditInfoViewController();
  std::string className() const override { return "EditInfoViewController"; }
};

}  // namespace kv
