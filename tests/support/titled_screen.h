#pragma once
// A plain titled screen for tests that need something to push, present or show in a tab.
#include <memory>
#include <string>

#include "base/BaseViewController.h"

namespace kvtest {

inline std::shared_ptr<kv::BaseViewController> titledScreen(const std::string& title) {
  auto screen = std::make_shared<kv::BaseViewController>();
  screen->setTitle(title);
  return screen;
}

}  // namespace kvtest
