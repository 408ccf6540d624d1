// The field editor's tag chips: rows wrapping before the right margin, at most five chips, and
// the container growing only for a fifth chip that needs it.
#include <gtest/gtest.h>

#include "profile/WriteInfoChipLayout.h"

namespace {

using kv::WriteInfoChipLayout;

TEST(WriteInfoChipLayoutTest, ChipsWrapAndTheFifthGrowsTheContainer) {
  // 320 wide: the right limit is 305.
  struct Case {
    const char* what;
    std::vector<double> widths;
    std::vector<std::pair<double, double>> origins;
    std::optional<double> height;
  };
  const Case cases[] = {
      {"none", {}, {}, std::nullopt},
      {"two on a row", {100, 100}, {{15, 15}, {130, 15}}, std::nullopt},
      {"ending exactly at the limit stays", {100, 175}, {{15, 15}, {130, 15}}, std::nullopt},
      {"a point past the limit wraps", {100, 176}, {{15, 15}, {15, 45}}, std::nullopt},
      {"five on two rows keep 150", {80, 80, 80, 80, 80}, {{15, 15}, {110, 15}, {205, 15}, {15, 45}, {110, 45}}, 150},
      {"the fifth on a fifth row: 170",
       {200, 200, 200, 200, 200},
       {{15, 15}, {15, 45}, {15, 75}, {15, 105}, {15, 135}},
       170},
      {"a sixth is not shown", {40, 40, 40, 40, 40, 40}, {{15, 15}, {70, 15}, {125, 15}, {180, 15}, {235, 15}}, 150},
      {"a first chip wider than the row stays on it", {400, 20}, {{15, 15}, {15, 45}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto layout = WriteInfoChipLayout::make(c.widths, 320);
    ASSERT_EQ(layout.frames.size(), c.origins.size());
    for (size_t i = 0; i < c.origins.size(); ++i) {
      EXPECT_EQ(layout.frames[i].x(), c.origins[i].first) << i;
      EXPECT_EQ(layout.frames[i].y(), c.origins[i].second) << i;
      EXPECT_EQ(layout.frames[i].size.height, 20) << i;
    }
    EXPECT_EQ(layout.containerHeight, c.height);
  }
}

}  // namespace
