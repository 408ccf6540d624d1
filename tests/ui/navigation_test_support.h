#pragma once
// Screens that note their appearance calls in a journal, for the container tests.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/view_controller.h"

namespace kvtest {

using Journal = std::vector<std::string>;

// Notes will/did appear/disappear as "name.willAppear(1)" (1 animated, 0 not).
class JournalScreen : public ui::ViewController {
 public:
  JournalScreen(std::string name, Journal& journal) : name_(std::move(name)), journal_(journal) { setTitle(name_); }
  std::string className() const override { return "JournalScreen"; }
  void viewWillAppear(bool animated) override { note("willAppear", animated); }
  void viewDidAppear(bool animated) override { note("didAppear", animated); }
  void viewWillDisappear(bool animated) override { note("willDisappear", animated); }
  void viewDidDisappear(bool animated) override { note("didDisappear", animated); }
  const std::string& name() const { return name_; }

 private:
  void note(const char* what, bool animated) { journal_.push_back(name_ + "." + what + (animated ? "(1)" : "(0)")); }
  std::string name_;
  Journal& journal_;
};

}  // namespace kvtest
