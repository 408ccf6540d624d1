// Every test of the app runs with the app's screen router installed, as the program has it from
// launch: the managers and screens under test open their screens through it.
#include <gtest/gtest.h>

#include "app/AppScreenRouter.h"

namespace {

class ScreenRouterEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { kv::AppScreenRouter::installIfNeeded(); }
};

[[maybe_unused]] const ::testing::Environment* const kScreenRouter = ::testing::AddGlobalTestEnvironment(
    new ScreenRouterEnvironment);

}  // namespace
