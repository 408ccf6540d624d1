// The shared rows and controls together on one screen, rendered: the bundle's icons show where
// the rows and buttons name them. The PNG is kept in $KV_SNAPSHOT_DIR when set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "base/ButtonStyles.h"
#include "base/KVSearchBar.h"
#include "base/SettingViewCell.h"
#include "base/TagItemButton.h"
#include "platform/render/view_tree_dump.h"
#include "platform/render/window_renderer.h"
#include "platform/ui/core/window.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using SharedViewsRenderTest = kvtest::TestEnvironment;

// Walks the dumped view tree depth first and collects every "image" and "backgroundImage" name.
std::vector<std::string> imageNames(const fnd::Value& view) {
  std::vector<std::string> names;
  // Held in a std::function so the lambda can call itself on children.
  std::function<void(const fnd::Value&)> walk = [&](const fnd::Value& v) {
    for (const char* key : {"image", "backgroundImage"})
      if (v.contains(key)) names.push_back(v[key].get<std::string>());
    for (const auto& child : v["children"]) walk(child);
  };
  walk(view);
  return names;
}

TEST_F(SharedViewsRenderTest, RowsSearchBarChipsAndFollowButtonsShowTheirIcons) {
  auto window = std::make_shared<ui::Window>();
  window->setBackgroundColor(gfx::Color::rgb(226, 224, 220));
  window->makeKeyAndVisible();

  // The white strip shares the search bar's frame and sits behind it.
  auto strip = std::make_shared<ui::View>(gfx::Rect{0, 20, 375, 44});  // the bar sits on a white bar
  strip->setBackgroundColor(gfx::Color::whiteColor());
  window->addSubview(strip);
  auto search = kv::KVSearchBar::create({0, 20, 375, 44});
  search->setPlaceholder("搜索话题");
  window->addSubview(search);

  // Rows start at 74: the bar ends at 20 + 44 = 64, plus a 10-point gap.
  double y = 74;
  for (const auto& [title, detail] : {std::pair{"清除缓存", "12.5M"}, std::pair{"给我们评分", ""}}) {
    auto cell = std::make_shared<kv::SettingViewCell>();
    cell->setFrame({0, y, 375, 44});
    cell->setTitle(title);
    // A row with a value shows its detail and hides the disclosure indicator.
    if (*detail) {  // a row showing a value has no disclosure image
      cell->detailTextLabel()->setText(detail);
      cell->detailTextLabel()->setHidden(false);
      cell->accessoryIndicator()->setHidden(true);
    }
    window->addSubview(cell);
    y += 44;
  }
  auto switchRow = std::make_shared<kv::SettingSwitchViewCell>();
  switchRow->setFrame({0, y, 375, 44});
  switchRow->setTitle("保存水印照片到相册");
  switchRow->switchy()->setOn(true, false);
  window->addSubview(switchRow);
  // 44 for the switch row plus a 16-point gap.
  y += 60;

  double x = 15;
  for (const char* tag : {"杯子", "复古", "收纳"}) {
    // Chips are 70 wide, set 80 apart.
    auto chip = std::make_shared<kv::TagItemButton>(gfx::Rect{x, y, 70, 24}, gfx::Font::systemFont(12), tag, 1, nullptr,
                                                    [](ui::Control&) {});
    window->addSubview(chip);
    x += 80;
  }
  y += 44;

  x = 15;
  // Both follow styles, each unselected and selected, give four buttons so all four follow images
  // appear.
  for (bool border : {false, true}) {
    for (bool selected : {false, true}) {
      auto button = std::make_shared<ui::Button>(gfx::Rect{x, y, 60, 20});
      border ? kv::setupFollowButtonWithBorder(*button) : kv::setupFollowButtonWithBackground(*button);
      button->setSelected(selected);
      window->addSubview(button);
      x += 75;
    }
  }
  y += 40;
  auto counter = std::make_shared<ui::Button>(gfx::Rect{15, y, 80, 40});
  kv::addFirstText(*counter, "128", "关注");
  window->addSubview(counter);

  window->layoutIfNeeded();
  // Rendered into the test's scratch area; copied to KV_SNAPSHOT_DIR only when that is set.
  const fs::path png = scratch("snapshots") / "shared_views.png";
  ASSERT_TRUE(render::renderWindowToPNG(*window, png).ok());
  if (const char* keep = std::getenv("KV_SNAPSHOT_DIR"))
    std::filesystem::copy_file(png, fs::path(keep) / png.filename(), fs::copy_options::overwrite_existing);

  const auto names = imageNames(render::dumpViewTree(*window));
  for (const char* icon :
       {"search_icon", "cell_accessory_indicator", "tag_item_delete", "follow_button_background_green",
        "follow_button_background_gray", "follow_button_border_green", "follow_button_border_gray"}) {
    // Each named icon must appear somewhere in the tree; the icon name is printed on failure.
    EXPECT_NE(std::find(names.begin(), names.end(), icon), names.end()) << icon;
  }
}

}  // namespace
