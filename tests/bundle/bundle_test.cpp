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

// Expected image size in points, as Image::size reports it.
struct PointSize {
  double width, height;
};

// The point size each named image is drawn at. Follow-button backgrounds are stretched to the
// 60 x 20 button without caps, so they must have exactly its size.
const std::map<std::string, PointSize>& expectedImages() {
  // Built once on first call and shared by both image tests. Every name the sources load must
  // appear here, and every entry must load at exactly this size, so each new Image::named call
  // needs a size here.
  static const std::map<std::string, PointSize> sizes = {
      {"tabbar_home_normal", {25, 25}},
      {"tabbar_home_selected", {25, 25}},
      {"tabbar_discover_normal", {25, 25}},
      {"tabbar_discover_selected", {25, 25}},
      {"tabbar_camera_normal", {40, 32}},
      {"tabbar_camera_selected", {40, 32}},
      {"tabbar_message_normal", {25, 25}},
      {"tabbar_message_selected", {25, 25}},
      {"tabbar_message_new_normal", {25, 25}},
      {"tabbar_message_new_selected", {25, 25}},
      {"tabbar_profile_normal", {25, 25}},
      {"tabbar_profile_selected", {25, 25}},
      {"nav_left_back", {12, 20}},
      {"cell_accessory_indicator", {8, 13}},
      {"tag_item_delete", {15, 15}},
      {"search_icon", {14, 14}},
      {"pop_close", {30, 30}},
      {"photo_pin_icon_nofinish", {34, 34}},
      {"photo_pin_icon_finished", {68, 70}},
      {"photo_addPin_mark", {30, 30}},
      {"photo_category_useful", {34, 34}},
      {"photo_category_edible", {34, 34}},
      {"photo_category_other", {34, 34}},
      {"login_logo", {96, 96}},
      // The profile page.
      {"profile_header_edit_normal", {34, 34}},
      {"profile_header_edit_pressed", {34, 34}},
      {"profile_header_share_normal", {34, 34}},
      {"profile_header_share_pressed", {34, 34}},
      {"profile_header_score", {16, 16}},
      {"profile_header_finduser", {30, 30}},
      {"profile_header_setting", {30, 30}},
      {"profile_header_list_normal", {20, 20}},
      {"profile_header_list_selected", {20, 20}},
      {"profile_header_grid_normal", {20, 20}},
      {"profile_header_grid_selected", {20, 20}},
      {"profile_header_pin_normal", {20, 20}},
      {"profile_header_pin_selected", {20, 20}},
      {"profile_header_shade_overlay", {320, 285}},
      {"profile_header_white_overlay", {320, 40}},
      {"profile_header_menu_line_bg", {320, 40}},
      {"profile_default_cover", {320, 285}},
      {"login_button_image_sina", {22, 22}},
      {"login_button_image_wechat", {22, 22}},
      {"login_button_image_qq", {22, 22}},
      {"follow_button_background_green", {60, 20}},
      {"follow_button_background_gray", {60, 20}},
      {"follow_button_border_green", {60, 20}},
      {"follow_button_border_gray", {60, 20}},
      {"message_icon_like", {18, 18}},
      {"message_icon_comment", {18, 18}},
      {"message_icon_tag", {18, 18}},
      {"message_icon_follow", {18, 18}},
      {"message_icon_pin", {18, 18}},
      {"message_icon_game", {18, 18}},
      {"message_icon_system", {18, 18}},
      {"message_icon_score", {18, 18}},
      {"message_icon_warning", {18, 18}},
      {"picture_detail_toolbar_pinned", {16, 16}},
      // The picture page's tool bar.
      {"picture_detail_toolbar_comment", {16, 16}},
      {"picture_detail_toolbar_tag", {16, 16}},
      {"picture_detail_toolbar_like", {16, 16}},
      {"picture_detail_toolbar_liked", {16, 16}},
      {"picture_detail_toolbar_pin", {16, 16}},
      {"timeline_button_follow", {34, 34}},
      {"timeline_button_followed", {34, 34}},
      {"timeline_button_pin", {34, 34}},
      {"timeline_button_pinned", {34, 34}},
      {"timeline_button_like", {34, 34}},
      {"timeline_button_liked", {34, 34}},
      {"timeline_tool_like", {16, 16}},
      {"timeline_tool_liked", {16, 16}},
      {"timeline_tool_comment", {16, 16}},
      {"timeline_tool_tag", {16, 16}},
      {"timeline_tool_more", {22, 16}},
      {"pin_card_bg", {36, 40}},
      {"pin_card_red", {12, 12}},
      {"nav_more", {24, 20}},
      {"nav_right_buy", {22, 22}},
      {"feature_top_bg", {351, 426}},
      {"feature_kavelin_logo", {130, 34}},
      {"feature_arrow_white", {20, 10}},
      {"feature_pin_logo", {88, 93}},
      {"feature_pin_logo_pressed", {88, 93}},
      {"image_placeholder70", {35, 35}},
      {"share_sheet_weibo", {45, 45}},
      {"share_sheet_wechat_timeline", {45, 45}},
      {"share_sheet_wechat_session", {45, 45}},
      {"share_sheet_qzone", {45, 45}},
      {"share_sheet_save", {45, 45}},
      {"share_sheet_collect", {45, 45}},
      {"share_sheet_report", {45, 45}},
      {"share_sheet_delete", {45, 45}},
      {"cancel_button_cross", {14, 14}},
      {"line", {2, 0.5}},
      // The camera: the shutter halves and grid of the 320-point design, its tool strip, shutter.
      {"camera_overlay_up", {320, 160}},
      {"camera_overlay_down", {320, 160}},
      {"camera_grid_line", {320, 320}},
      {"camera_grid_off", {24, 24}},
      {"camera_grid_on", {24, 24}},
      {"camera_flash_off", {24, 24}},
      {"camera_flash_on", {24, 24}},
      {"camera_flash_auto", {24, 24}},
      {"camera_position_front_off", {28, 24}},
      {"camera_position_front_on", {28, 24}},
      {"camera_takephoto", {66, 66}},
      {"share_card_logo", {90, 22}},
      {"LaunchImage-700", {320, 480}},
      // Invite for points, the intro quiz with its login page, the push card.
      {"invite_share_session", {22, 22}},
      {"invite_share_timeline", {22, 22}},
      {"invite_share_weibo", {22, 22}},
      {"scorecharts_intro_line", {230, 6}},
      {"game_share_wechat", {22, 22}},
      {"game_skip", {14, 14}},
      {"game_back", {12, 20}},
      {"appIntro_login_logo", {320, 242}},
      {"appIntro_login_tip", {320, 242}},
      {"appIntro_login_tip2", {320, 242}},
      {"appIntro_login_weibo", {22, 22}},
      {"appIntro_login_wechat", {22, 22}},
      {"appIntro_login_qq", {22, 22}},
      {"appIntro_follow_normal", {14, 14}},
      {"appIntro_follow_selected", {14, 14}},
      {"push_logo0", {60, 60}},
      {"push_logo_game", {60, 60}},
      {"push_normal", {18, 18}},
      {"push_selected", {18, 18}},
      // The home screen's topic tiles and headings, the upload banner and success card.
      {"home_topic_cell_bg", {95, 133}},
      {"home_topic_cell_bg_new", {95, 133}},
      {"home_topic_cell_bg_i6", {110, 154}},
      {"home_topic_cell_bg_i6_new", {110, 154}},
      {"home_topic_sectionheader_line_left", {50, 8}},
      {"home_topic_sectionheader_line_right", {50, 8}},
      {"photo_upload_again", {20, 20}},
      {"photo_upload_cancel", {20, 20}},
      {"photo_upload_share_wechat_session", {22, 22}},
      {"photo_upload_share_wechat_timeline", {22, 22}},
      // The watermark library and the template picker.
      {"watermark_library_download", {26, 26}},
      {"watermark_library_download_finished", {26, 26}},
      {"watermark_library_download_white", {16, 16}},
      {"camera_watermark_download", {24, 24}},
      {"camera_filter_border_red", {30, 30}},
      {"camera_filter_border_gray", {30, 30}},
      {"scorecharts_intro_nav_item", {22, 22}},
      {"camera_touch_focus", {70, 70}},
      // The topic page, its order chooser and the topic picker.
      {"camera_takephoto_red", {60, 60}},
      {"topic_create_tip", {150, 36}},
      {"topic_sort_time", {14, 14}},
      {"topic_sort_hot", {14, 14}},
      {"topic_sort_close", {20, 20}},
      {"message_guess_yes", {16, 16}},
      {"message_guess_no", {16, 16}},
      {"push_tip_icon", {18, 18}},
      {"cell_accessory_indicator_white", {8, 13}},
      {"topic_header_button_follow", {80, 28}},
      {"topic_header_button_followed", {80, 28}},
      {"topic_header_button_share", {24, 24}},
      {"topic_detail_list_normal", {20, 20}},
      {"topic_detail_list_selected", {20, 20}},
      {"topic_detail_grid_normal", {20, 20}},
      {"topic_detail_grid_selected", {20, 20}},
  };
  return sizes;
}

// Every literal name passed to Image::named in the app and platform sources.
std::set<std::string> namesInSources() {
  // Matches only a string literal written directly in the call, as in Image::named("search_icon");
  // names built at run time or passed through a variable are not seen.
  static const std::regex call(R"re(Image::named\("([^"]+)"\))re");
  std::set<std::string> names;
  // Scans every .cpp and .h file under these three folders of the source tree, at any depth.
  for (const char* folder : {"src", "services", "platform"}) {
    for (const auto& entry : fs::recursive_directory_iterator(kvtest::sourceDir() / folder)) {
      const auto ext = entry.path().extension();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      std::ifstream in(entry.path());
      // Reads the whole file into one string so that the pattern is matched across all of it.
      const std::string text((std::istreambuf_iterator<char>(in)), {});
      // Group 1 is the quoted name; the set drops repeats of the same name.
      for (std::sregex_iterator m(text.begin(), text.end(), call), end; m != end; ++m) names.insert((*m)[1]);
    }
  }
  return names;
}

class BundleTest : public kvtest::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    // Images load at scale 2, so Image::named is expected to pick the double-resolution files,
    // which the icon test checks as scale() == 2.
    gfx::setDeviceScale(2);
  }
};

TEST_F(BundleTest, EveryImageTheSourcesNameHasAnIcon) {
  const auto names = namesInSources();
  // If the scan finds no files, for instance because the source folder is wrong, this fails
  // instead of the loop below passing with nothing to check.
  ASSERT_TRUE(names.count("nav_left_back")) << "the source scan found nothing under " << kvtest::sourceDir();
  // Checks one direction only: entries with no call in the sources are allowed, and the next test
  // still checks that they load.
  for (const auto& name : names) EXPECT_TRUE(expectedImages().count(name)) << name << " has no icon";
}

TEST_F(BundleTest, IconsLoadByNameAtTheirPointSizeWithTransparentAntialiasedEdges) {
  // (The separator line, the launch image and the profile's cover and panels are drawn edge to
  // edge.)
  for (const auto& [name, size] : expectedImages()) {
    SCOPED_TRACE(name);
    gfx::ImagePtr image = gfx::Image::named(name);
    ASSERT_TRUE(image);
    // The size is in points, and bundleName must echo the name that was asked for.
    EXPECT_EQ(image->scale(), 2);
    EXPECT_EQ(image->size().width, size.width);
    EXPECT_EQ(image->size().height, size.height);
    EXPECT_EQ(image->bundleName(), name);

    // Both counters start at zero for every image; only the icon branch uses partial.
    int solid = 0, partial = 0;
    // The shade is checked at just two pixels of its left column and skips the counting below,
    // because it fades instead of having solid ink.
    if (name == "profile_header_shade_overlay") {
      // A shade over the cover: darkest at the top, clear from its middle down.
      EXPECT_GT(image->pixel(0, 0).a, 100);
      // pixelHeight / 2 is the middle row; for the 320 x 285 point image at scale 2 that is row
      // 285 of 570.
      EXPECT_EQ(image->pixel(0, image->pixelHeight() / 2).a, 0);
      continue;
    }
    // These images must be opaque in every pixel instead of having a clear corner.
    static const std::set<std::string> edgeToEdge = {"line",
                                                     "LaunchImage-700",
                                                     "profile_default_cover",
                                                     "profile_header_white_overlay",
                                                     "profile_header_menu_line_bg",
                                                     "camera_overlay_up",
                                                     "camera_overlay_down"};
    if (edgeToEdge.count(name)) {
      // Drawn edge to edge: opaque all over.
      for (int y = 0; y < image->pixelHeight(); ++y)
        for (int x = 0; x < image->pixelWidth(); ++x) solid += image->pixel(x, y).a == 255;
      EXPECT_EQ(solid, image->pixelWidth() * image->pixelHeight());
      continue;
    }
    // A transparent corner, solid ink and smoothed edges between the two.
    EXPECT_EQ(image->pixel(0, 0).a, 0);
    // Counts fully opaque pixels and partly transparent ones; fully clear pixels count as neither.
    for (int y = 0; y < image->pixelHeight(); ++y) {
      for (int x = 0; x < image->pixelWidth(); ++x) {
        const uint8_t a = image->pixel(x, y).a;
        solid += a == 255;
        partial += a > 0 && a < 255;
      }
    }
    // Only this image may have no fully opaque pixel.
    if (name != "camera_grid_line") {  // the grid's lines are translucent over the picture
      EXPECT_GT(solid, 0);
    }
    // At least one pixel between clear and opaque shows that the edges are smoothed rather than
    // cut hard.
    EXPECT_GT(partial, 0);
  }
}

// The intro's login page background and the quiz page, both read by their bundle names.
TEST_F(BundleTest, TheIntroBundlesHoldTheBackgroundAndTheQuizPage) {
  // Each sub-bundle is looked up by name in the main bundle, and a missing one fails before its
  // files are read.
  auto intro = fnd::Bundle::main().subBundle("AppIntro");
  ASSERT_TRUE(intro);
  auto background = intro->pathForResource("appIntro_background", "jpg");
  ASSERT_TRUE(background);
  // Read at scale 2, so the size below is in points: a 375 x 667 point page.
  auto image = gfx::Image::fromFile(*background, 2);
  ASSERT_TRUE(image.ok()) << image.error().message;
  EXPECT_EQ((*image)->size().width, 375);
  EXPECT_EQ((*image)->size().height, 667);

  auto quiz = fnd::Bundle::main().subBundle("GameWeb");
  ASSERT_TRUE(quiz);
  // Each of the four quiz files must exist as a regular file in the sub-bundle's folder; a missing
  // entry or a folder fails.
  for (const char* file : {"index.html", "quiz.js", "quiz.css", "webbridge.js"})
    EXPECT_TRUE(fs::is_regular_file(quiz->path() / file)) << file;
}

TEST_F(BundleTest, FontPackIsAZipOfFontFilesAtItsRoot) {
  auto archive = fnd::Bundle::main().pathForResource("FontFile", "zip");
  ASSERT_TRUE(archive);
  // Extracted into a scratch folder so that the archive's entries can be listed from disk.
  const fs::path folder = scratch("FontFile");
  ASSERT_TRUE(fnd::extractZip(*archive, folder).ok());

  int fonts = 0;
  // Not recursive: only the archive's top level is listed, and any folder there fails the
  // regular-file check, so fonts must sit at the root.
  for (const auto& entry : fs::directory_iterator(folder)) {
    SCOPED_TRACE(entry.path().string());
    ASSERT_TRUE(entry.is_regular_file());
    const auto ext = entry.path().extension();
    // Other files are allowed and skipped; only .ttf, .otf and .ttc files must register as fonts.
    if (ext != ".ttf" && ext != ".otf" && ext != ".ttc") continue;
    EXPECT_TRUE(gfx::Font::registerFontFile(entry.path()).ok());
    ++fonts;
  }
  // An archive with no font at its root fails here even if it extracted without error.
  EXPECT_GE(fonts, 1);
}

}  // namespace
