#pragma once
// A titled screen standing in for a screen of a feature not built yet: it can be pushed,
// presented and shown in a tab like the real one, and says in a grey line what will be here.
// Each stand-in screen derives from it and is replaced by the feature's own screen.
#include <string>

#include "base/BaseViewController.h"
#include "platform/ui/label.h"

namespace kv {

class PlaceholderViewController : public BaseViewController {
 public:
  PlaceholderViewController(std::string title, std::string note);
  std::string className() const override { return "PlaceholderViewController"; }

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  const std::string& note() const { return note_; }

 private:
  std::string note_;
  std::shared_ptr<ui::Label> noteLabel_;
};

}  // namespace kv
