// The assembled app bundle: every image the app loads by name is there at its point size, and
// the font pack is a real archive of font files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "platform/foundation/bundle.h"
#include "platform/foundation/zip_extract.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

struct PointSize {
  double width, height;
};

// The point size each named image is drawn at. Follow-button backgrounds are stretched to the
// 60 x 20 button without caps, so they must have exactly its size.
const std::map<std::string, PointSize>& expectedImages() {
  static const std::map<std::string, PointSize> sizes = {
      {"tabbar_home_normal", {25, 25}},         {"tabbar_home_selected", {25, 25}},
      {"tabbar_discover_normal", {25, 25}},     {"tabbar_discover_selected", {25, 25}},
      {"tabbar_camera_normal", {40, 32}},       {"tabbar_camera_selected", {40, 32}},
      {"tabbar_message_normal", {25, 25}},      {"tabbar_message_selected", {25, 25}},
      {"tabbar_message_new_normal", {25, 25}},  {"tabbar_message_new_selected", {25, 25}},
      {"tabbar_profile_normal", {25, 25}},      {"tabbar_profile_selected", {25, 25}},
      {"nav_left_back", {12, 20}},              {"cell_accessory_indicator", {8, 13}},
      {"tag_item_delete", {15, 15}},            {"search_icon", {14, 14}},
      {"pop_close", {30, 30}},
      {"login_logo", {96, 96}},
      {"login_button_image_sina", {22, 22}}, {"login_button_image_wechat", {22, 22}}, {"login_button_image_qq", {22, 22}},
      {"follow_button_background_green", {60, 20}}, {"follow_button_background_gray", {60, 20}},
      {"follow_button_border_green", {60, 20}},     {"follow_button_border_gray", {60, 20}},
      {"message_icon_like", {18, 18}},   {"message_icon_comment", {18, 18}}, {"message_icon_tag", {18, 18}},
      {"message_icon_follow", {18, 18}}, {"message_icon_pin", {18, 18}},     {"message_icon_game", {18, 18}},
      {"message_icon_system", {18, 18}}, {"message_icon_score", {18, 18}},   {"message_icon_warning", {18, 18}},
      {"picture_detail_toolbar_pinned", {16, 16}},
      {"image_placeholder70", {35, 35}},
      {"camera_touch_focus", {70, 70}},
      {"camera_filter_border_red", {30, 30}}, {"camera_filter_border_gray", {30, 30}},
  };
  return sizes;
}

// Every literal name passed to Image::named in the app and platform sources.
std::set<std::string> namesInSources() {
  static const std::regex call(R"re(Image::named\("([^"]+)"\))re");
  std::set<std::string> names;
  for (const char* folder : {"src", "services", "platform"}) {
    for (const auto& entry : fs::recursive_directory_iterator(kvtest::sourceDir() / folder)) {
      const auto ext = entry.path().extension();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      std::ifstream in(entry.path());
      const std::string text((std::istreambuf_iterator<char>(in)), {});
      for (std::sregex_iterator m(text.begin(), text.end(), call), end; m != end; ++m) names.insert((*m)[1]);
    }
  }
  return names;
}

class BundleTest : public kvtest::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    gfx::setDeviceScale(2);
  }
};

TEST_F(BundleTest, EveryImageTheSourcesNameHasAnIcon) {
  const auto names = namesInSources();
  ASSERT_TRUE(names.count("nav_left_back")) << "the source scan found nothing under " << kvtest::sourceDir();
  for (const auto& name : names) EXPECT_TRUE(expectedImages().count(name)) << name << " has no icon";
}

TEST_F(BundleTest, IconsLoadByNameAtTheirPointSizeWithTransparentAntialiasedEdges) {
  for (const auto& [name, size] : expectedImages()) {
    SCOPED_TRACE(name);
    gfx::ImagePtr image = gfx::Image::named(name);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 2);
    EXPECT_EQ(image->size().width, size.width);
    EXPECT_EQ(image->size().height, size.height);
    EXPECT_EQ(image->bundleName(), name);

    // A transparent corner, solid ink and smoothed edges between the two.
    EXPECT_EQ(image->pixel(0, 0).a, 0);
    int solid = 0, partial = 0;
    for (int y = 0; y < image->pixelHeight(); ++y) {
      for (int x = 0; x < image->pixelWidth(); ++x) {
        const uint8_t a = image->pixel(x, y).a;
        solid += a == 255;
        partial += a > 0 && a < 255;
      }
    }
    EXPECT_GT(solid, 0);
    EXPECT_GT(partial, 0);
  }
}

TEST_F(BundleTest, FontPackIsAZipOfFontFilesAtItsRoot) {
  auto archive = fnd::Bundle::main().pathForResource("FontFile", "zip");
  ASSERT_TRUE(archive);
  const fs::path folder = scratch("FontFile");
  ASSERT_TRUE(fnd::extractZip(*archive, folder).ok());

  int fonts = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    SCOPED_TRACE(entry.path().string());
    ASSERT_TRUE(entry.is_regular_file());
    const auto ext = entry.path().extension();
    if (ext != ".ttf" && ext != ".otf" && ext != ".ttc") continue;
    EXPECT_TRUE(gfx::Font::registerFontFile(entry.path()).ok());
    ++fonts;
  }
  EXPECT_GE(fonts, 1);
}

}  // namespace
