// The camera filters' looks made at build time: the tool writes the same bytes on every run,
// refuses a bad description before writing anything, and the looks in the bundle do to colours
// what their titles promise (so a channel swapped or a curve dropped shows).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/graphics/color_kernels.h"
#include "platform/graphics/image.h"
#include "tests/bundle/tool_run.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

using kvtest::readFile;
using kvtest::ToolRun;

ToolRun runLooksTool(const std::string& command, const fs::path& out, const fs::path& sources,
                     const fs::path& errFile) {
  return kvtest::runTool(KV_LOOKS_TOOL, {command, out.string(), sources.string()}, errFile);
}

std::map<std::string, std::string> folderBytes(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder))
    files[entry.path().filename().string()] = readFile(entry.path());
  return files;
}

class LooksToolTest : public kvtest::TestEnvironment {
 protected:
  fs::path sources() const { return kvtest::sourceDir() / "tools/looks/looks"; }
};

TEST_F(LooksToolTest, TwoRunsWriteTheSameBytes) {
  const fs::path a = scratch("looks-a"), b = scratch("looks-b");
  ASSERT_EQ(runLooksTool("bundle", a, sources(), scratch("err") / "a.txt").status, 0);
  ASSERT_EQ(runLooksTool("bundle", b, sources(), scratch("err") / "b.txt").status, 0);
  const auto first = folderBytes(a), second = folderBytes(b);
  EXPECT_EQ(first.size(), second.size());
  for (const auto& [name, bytes] : first) EXPECT_TRUE(second.count(name) && second.at(name) == bytes) << name;
  // And what the build put in the bundle is the same.
  for (const auto& [name, bytes] : first) EXPECT_EQ(readFile(kvtest::bundleDir() / name), bytes) << name;
}

TEST_F(LooksToolTest, ABadDescriptionIsNamedAndNothingIsWritten) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"type": 0, "name": "normal", "title": "无", "thumbnail": "filter_normal", "tint": 1})",
       "unknown field \"tint\""},
      {R"({"type": 0, "name": "normal", "title": "无", "thumbnail": "filter_normal", "saturation": 9})",
       "\"saturation\""},
      {R"({"type": 0, "name": "a/b", "title": "x", "thumbnail": "t"})", "letters, digits"},
      {R"({"type": 0, "name": "n", "title": "x", "thumbnail": "t", "curves": {"red": [[0, 0], [0, 9]]}})", "must rise"},
      {R"({"type": 1, "name": "n", "title": "x", "thumbnail": "t"})", "0, 1, 2"},
      {R"({"type": 0, "name": "n", "title": "x"})", "\"thumbnail\" is missing"},
      {"not json", "not a JSON object"},
  };
  for (const auto& [json, says] : cases) {
    SCOPED_TRACE(json);
    const fs::path in = scratch("bad-looks");
    fs::remove_all(in);
    fs::create_directories(in);
    std::ofstream(in / "look.json") << json;
    const fs::path out = scratch("bad-out") / "bundle";
    const ToolRun run = runLooksTool("bundle", out, in, scratch("err") / "bad.txt");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(says), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(out));
  }
}

// The colour a look's table gives a colour, read from the bundle's Hald image.
gfx::RGBA through(const std::string& look, gfx::RGBA in) {
  auto image = gfx::Image::fromFile(kvtest::bundleDir() / (look + "_lookup.png"), 1);
  EXPECT_TRUE(image.ok()) << look;
  if (!image) return {};
  auto table = gfx::HaldTable::fromImage(**image);
  EXPECT_TRUE(table.ok()) << look;
  if (!table) return {};
  uint32_t word = 0xFF000000u | uint32_t(in.r) << 16 | uint32_t(in.g) << 8 | in.b;
  const gfx::PixelBuffer pixel{reinterpret_cast<uint8_t*>(&word), 1, 1, 4};
  EXPECT_TRUE(gfx::applyHaldTable(pixel, pixel, *table).ok());
  return {uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word), 255};
}

int saturation(gfx::RGBA c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); }

TEST_F(LooksToolTest, LooksAreTrueToTheirTitles) {
  const gfx::RGBA grey{128, 128, 128, 255}, leaf{90, 150, 70, 255}, brick{190, 100, 70, 255};
  // 天青 cool blue-green; 晚秋 warm and muted; 白驹 black and white; 菁菁 greener leaves;
  // 落霞 warm sunset; 琉璃 and 绚烂 more vivid; 素秋 nearly colourless.
  const gfx::RGBA amaro = through("amaro", grey);
  EXPECT_GT(amaro.b, amaro.r + 8);
  EXPECT_GT(amaro.g, amaro.r + 4);
  const gfx::RGBA sutro = through("sutro", grey);
  EXPECT_GT(sutro.r, sutro.b + 8);
  EXPECT_LT(saturation(through("sutro", brick)), saturation(brick));
  for (const gfx::RGBA c : {grey, leaf, brick}) {
    const gfx::RGBA ink = through("inkwell", c);
    EXPECT_TRUE(ink.r == ink.g && ink.g == ink.b) << int(ink.r) << " " << int(ink.g) << " " << int(ink.b);
  }
  const gfx::RGBA lush = through("lomofi", leaf);
  EXPECT_GT(lush.g - lush.r, leaf.g - leaf.r);
  const gfx::RGBA sunset = through("toaster", grey);
  EXPECT_GT(sunset.r, sunset.g + 10);
  EXPECT_GT(saturation(through("xproii", brick)), saturation(brick));
  EXPECT_GT(saturation(through("lordKelvin", leaf)), saturation(leaf));
  EXPECT_LT(saturation(through("brannan", brick)), saturation(brick) / 2);
}

}  // namespace
