// The device's system version from the settings, and comparing versions as numbers.
#include "platform/ui/core/device.h"

#include <gtest/gtest.h>

#include "tests/support/test_env.h"

namespace {

class DeviceTest : public kvtest::TestEnvironment {};

TEST_F(DeviceTest, SystemVersionComesFromTheSettingsWithACurrentDefault) {
  // With no setting the default is used, and it compares at or above "8.0".
  EXPECT_EQ(ui::Device::systemVersion(), ui::Device::kDefaultSystemVersion);
  EXPECT_GE(ui::compareVersions(ui::Device::systemVersion(), "8.0"), 0);
  setUpWithSettings(R"({"device": {"systemVersion": "7.1.2"}})");
  EXPECT_EQ(ui::Device::systemVersion(), "7.1.2");
  // An empty version in the settings falls back to the default.
  setUpWithSettings(R"({"device": {"systemVersion": ""}})");
  EXPECT_EQ(ui::Device::systemVersion(), ui::Device::kDefaultSystemVersion);
}

TEST(CompareVersions, PartByPartAsNumbers) {
  struct Case {
    const char *a, *b;
    int order;
  };
  // Missing parts count as zero, parts compare as numbers ("9.10" > "9.9"), trailing letters are
  // dropped, a non-numeric part reads below a number, and an over-long number still compares as
  // larger.
  const Case cases[] = {
      {"7.1.2", "8.0", -1}, {"8.0", "8.0", 0},
      {"8", "8.0", 0},      {"8.0.1", "8.0", 1},
      {"10.3", "8.0", 1},   {"9.10", "9.9", 1},
      {"8.1b", "8.1", 0},   {"", "0", 0},
      {"x", "8.0", -1},     {"99999999999999999999999", "8.0", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ui::compareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
    // Swapping the arguments must negate the result.
    EXPECT_EQ(ui::compareVersions(c.b, c.a), -c.order) << c.b << " vs " << c.a;
  }
}

}  // namespace
