// The filter menu: its layout on a large and a small screen, the red frame of the chosen filter,
// taps and setSelectedIndex; the bundle's eighteen filters behind it; and the camera's square
// with a filtered still above the menu, rendered for a person to look at (kept in
// $KV_SNAPSHOT_DIR when set).
#include "camera/FilterContainerView.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "camera/CameraManager.h"
#include "platform/foundation/property_list.h"
#include "platform/graphics/color_kernels.h"
#include "platform/render/window_renderer.h"
#include "tests/app/camera/camera_test_env.h"

namespace {

namespace fs = std::filesystem;
using kv::FilterContainerView;
using kv::FilterContainerViewCell;

// Hosts one filter menu under the camera's square, with helpers to find its cells, read their
// frames, tap an item with real touches and save a rendered window.
class FilterContainerViewTest : public kvtest::CameraTestEnvironment {
 protected:
  // Set by each makeMenu call; a test that builds several removes the old one from the host first.
  std::shared_ptr<FilterContainerView> menu;

  // The menu under the camera's square, as the camera's content view places it.
  void makeMenu() {
    const double w = screenWidth();
    // A 480-point-tall screen gets the shorter menu height, and every other screen gets the
    // ordinary one.
    const bool small = ui::Screen::main().bounds().size.height == 480;
    // The menu starts at y = w, just below a square as wide as the screen.
    menu = FilterContainerView::create(
        {0, w, w, small ? FilterContainerView::kSmallHeight : FilterContainerView::kHeight});
    host->addSubview(menu);
    // The short run lets the list lay out its items, so cell() finds the visible ones.
    loop.runFor(0.1);
  }
  // Returns null for an item whose cell is not on screen or is not a filter cell.
  std::shared_ptr<FilterContainerViewCell> cell(int item) {
    return std::dynamic_pointer_cast<FilterContainerViewCell>(
        menu->listView()->cellForItemAtIndexPath(ui::IndexPath::forItem(item, 0)));
  }
  // Which frame each visible cell shows, by item.
  std::map<int, std::string> frames() {
    std::map<int, std::string> out;
    for (const auto& path : menu->listView()->indexPathsForVisibleItems())
      out[path.item()] = cell(path.item())->borderImageView()->image()->bundleName();
    return out;
  }
  void tapItem(int item) {
    // The item is first scrolled to the middle without animation, so its cell exists and is on
    // screen when it is touched.
    menu->listView()->scrollToItemAtIndexPath(ui::IndexPath::forItem(item, 0),
                                              ui::CollectionViewScrollPosition::CenteredHorizontally, false);
    loop.runFor(0.1);
    auto c = cell(item);
    ASSERT_TRUE(c);
    // The cell's centre is converted to window coordinates (a null view), which is where the
    // window takes touches.
    const gfx::Point p = c->convertPoint(c->bounds().center(), nullptr);
    // A fatal failure here ends only this helper, so the calling test goes on after it.
    ASSERT_TRUE(window->sendTouch(ui::Touch::Phase::Began, p, 0).ok());
    loop.runFor(0.05);
    ASSERT_TRUE(window->sendTouch(ui::Touch::Phase::Ended, p, 0).ok());
    // Gives the tap's selection and redraw time to finish before the caller checks them.
    loop.runFor(0.3);
  }
  fs::path keep(const std::string& name) {
    // Always rendered into the scratch directory, and also copied, overwriting any earlier file,
    // when KV_SNAPSHOT_DIR is set.
    const fs::path file = scratch("snapshots") / name;
    EXPECT_TRUE(render::renderWindowToPNG(*window, file).ok());
    if (const char* dir = std::getenv("KV_SNAPSHOT_DIR"))
      fs::copy_file(file, fs::path(dir) / name, fs::copy_options::overwrite_existing);
    return file;
  }
};

TEST_F(FilterContainerViewTest, TheStripIsLaidOutForTheScreen) {
  struct Case {
    ui::ScreenModel screen;
    double itemW, itemH, gap, top, left, thumb;
  };
  for (const Case& c : {Case{ui::ScreenModel::Phone375x667, 100, 145, 10, 15, 10, 100},
                        Case{ui::ScreenModel::Phone320x480, 71, 104, 5, 5, 5, 71}}) {
    SCOPED_TRACE(c.itemW);
    useScreen(c.screen);
    makeMenu();
    EXPECT_EQ(menu->listView()->frame(), menu->bounds());
    EXPECT_EQ(menu->listView()->numberOfItemsInSection(0), 18);
    EXPECT_FALSE(menu->listView()->showsHorizontalScrollIndicator());
    const auto first = *menu->listView()->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(0, 0));
    const auto second = *menu->listView()->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(1, 0));
    // For example, on 375x667 the first item is at (10, 15) and measures 100 by 145.
    EXPECT_EQ(first.frame, gfx::Rect(c.left, c.top, c.itemW, c.itemH));
    EXPECT_EQ(second.frame.minX() - first.frame.maxX(), c.gap);
    EXPECT_EQ(second.frame.minY(), first.frame.minY()) << "one row";
    auto item = cell(0);
    ASSERT_TRUE(item);
    item->layoutIfNeeded();
    // The thumbnail is a square as wide as the item at its top-left, and the border image lies
    // exactly over it.
    EXPECT_EQ(item->imageView()->frame(), gfx::Rect(0, 0, c.thumb, c.thumb));
    EXPECT_EQ(item->borderImageView()->frame(), item->imageView()->frame());
    EXPECT_EQ(item->textLabel()->text(), "无");
    const gfx::Rect label = item->textLabel()->frame();
    EXPECT_NEAR(label.midX(), c.itemW / 2, 0.5);
    // The space between the thumbnail and the label equals the space below the label, so on
    // 375x667 the label is centred within the 145 − 100 = 45 points under the thumbnail.
    EXPECT_NEAR(label.minY() - c.thumb, c.itemH - label.maxY(), 0.5) << "centred under the thumbnail";
    // Thumbnails are 200 pixels wide on both screens, whatever size they are shown at.
    EXPECT_EQ(item->imageView()->image()->pixelWidth(), 200);
    // Removed so that the next case's menu is the only one in the host.
    menu->removeFromSuperview();
  }
}

TEST_F(FilterContainerViewTest, TheChosenFilterIsFramedInRedAndTapsReportTheirIndex) {
  makeMenu();
  auto f = frames();
  // At least three visible items are needed for the gray checks below to cover more than one
  // neighbour.
  ASSERT_GE(f.size(), 3u);
  EXPECT_EQ(f[0], "camera_filter_border_red");
  for (const auto& [item, name] : f)
    if (item) {
      EXPECT_EQ(name, "camera_filter_border_gray") << item;
    }

  std::vector<long> reported;
  menu->setFilterSelectedBlock([&](long index) { reported.push_back(index); });
  tapItem(11);
  EXPECT_EQ(reported, std::vector<long>{11});
  EXPECT_EQ(cell(11)->textLabel()->text(), "白驹");
  EXPECT_EQ(cell(11)->borderImageView()->image()->bundleName(), "camera_filter_border_red");
  // A tap frames item 11 in red and reports it, yet selectedIndex still reads 0.
  EXPECT_EQ(menu->selectedIndex(), 0) << "a tap leaves the index alone";

  // A retake sets index 0: "无" is framed in red again.
  menu->setSelectedIndex(0);
  // Item 0 was scrolled off screen by the tap on item 11, so it is brought back before frames()
  // can see it.
  menu->listView()->scrollToItemAtIndexPath(ui::IndexPath::forItem(0, 0), ui::CollectionViewScrollPosition::Left,
                                            false);
  loop.runFor(0.5);
  f = frames();
  EXPECT_EQ(f[0], "camera_filter_border_red");
  EXPECT_EQ(menu->listView()->indexPathsForSelectedItems(), std::vector<ui::IndexPath>{ui::IndexPath::forItem(0, 0)});
  EXPECT_EQ(reported.size(), 1u) << "setting the index reports nothing";
}

TEST_F(FilterContainerViewTest, EveryFilterHasItsProgramLookupsAndThumbnailInTheBundle) {
  const auto list = fnd::readPropertyListFile(kvtest::bundleDir() / "FilterList.plist");
  ASSERT_TRUE(list.ok()) << list.error().message;
  // The menu's entries and the plist both list 18 filters, one per type from 0 to 17.
  ASSERT_EQ(FilterContainerView::filterEntries().size(), 18u);
  EXPECT_EQ(list->size(), 18u);
  for (unsigned long type = 0; type < 18; ++type) {
    // A type's resource name keys its plist entry and names its .fsh program file.
    const std::string name = kv::FilterResourceNameForType(type);
    SCOPED_TRACE(name);
    ASSERT_TRUE(list->contains(name));
    const auto& entry = (*list)[name];
    const auto images = entry.value("images", fnd::Value::array());
    const int count = entry["count"].get<int>();
    EXPECT_GE(count, 1);
    // "count" is the photo itself plus each listed image, so a filter with two lookups has a count
    // of 3.
    EXPECT_EQ(count, 1 + int(images.size())) << "every lookup counted";
    EXPECT_LE(images.size(), 5u);
    auto text = fnd::files::read(kvtest::bundleDir() / (name + ".fsh"));
    ASSERT_TRUE(text.ok());
    auto program = gfx::FilterProgram::parse(*text);
    ASSERT_TRUE(program.ok()) << program.error().message;
    // A step's input number can range from 0 to the number of listed images, which matches the
    // counted inputs.
    for (const auto& step : program->steps()) EXPECT_LE(size_t(step.input), images.size());
    for (const auto& image : images) {
      auto picture = gfx::Image::fromFile(kvtest::bundleDir() / (image.get<std::string>() + ".png"), 1);
      ASSERT_TRUE(picture.ok()) << image;
      // Only images whose names end in "_lookup" must load as a Hald table, 512 pixels wide.
      if (image.get<std::string>().ends_with("_lookup")) {
        EXPECT_TRUE(gfx::HaldTable::fromImage(**picture).ok());
        EXPECT_EQ((*picture)->pixelWidth(), 512);
      }
    }
    // The menu's thumbnail is named by the entry's "image" field and loaded as a .jpg, separately
    // from the plist.
    const std::string thumbnail = FilterContainerView::filterEntries()[type]["image"];
    auto menuPicture = gfx::Image::fromFile(kvtest::bundleDir() / (thumbnail + ".jpg"), 1);
    ASSERT_TRUE(menuPicture.ok()) << thumbnail;
    EXPECT_EQ((*menuPicture)->pixelWidth(), 200);
    EXPECT_EQ((*menuPicture)->pixelHeight(), 200);
  }
  // "normal" is the photo unchanged: no lookups, no steps.
  EXPECT_EQ((*list)["normal"]["count"], 1);
  EXPECT_TRUE(gfx::FilterProgram::parse(*fnd::files::read(kvtest::bundleDir() / "normal.fsh"))->steps().empty());
}

TEST_F(FilterContainerViewTest, TheCameraSquareWithAFilteredStillAboveTheStrip) {
  struct Case {
    ui::ScreenModel screen;
    int filter;
    const char* file;
  };
  for (const Case& c : {Case{ui::ScreenModel::Phone375x667, 1, "camera-filter-375x667.png"},
                        Case{ui::ScreenModel::Phone320x480, 2, "camera-filter-320x480.png"}}) {
    SCOPED_TRACE(c.file);
    useScreen(c.screen);
    // The host takes the cells' background colour, so the square and the strip are rendered on one
    // backdrop.
    host->setBackgroundColor(FilterContainerViewCell::backgroundColour());
    makeCamera();
    if (c.screen == ui::ScreenModel::Phone375x667) {
      // The live picture with the focus marker where the finger was (snapshots show where
      // animations end: here the marker's appearing, before its fading begins).
      tapAt({250, 150});
      loop.runFor(0.1);
      keep("camera-live-focus-375x667.png");
    }
    takeStill();
    makeMenu();
    // A weak pointer keeps the block from holding the manager alive; after manager.reset() the
    // block finds nothing and does nothing.
    std::weak_ptr<kv::CameraManager> weak = manager;
    menu->setFilterSelectedBlock([weak](long index) {
      if (auto m = weak.lock()) m->switchFilterWithType(static_cast<unsigned long>(index));
    });
    tapItem(c.filter);
    loop.runUntilIdle();
    EXPECT_EQ(manager->filterType(), static_cast<unsigned long>(c.filter));
    ASSERT_TRUE(manager->previewView()->displayedFrame());
    // The preview shows exactly the filtered still after the tap.
    EXPECT_TRUE(samePixels(*manager->previewView()->displayedFrame(), *manager->finfishImage()));
    const auto file = keep(c.file);
    // A file over 10000 bytes shows that the render is not empty.
    EXPECT_TRUE(fs::file_size(file) > 10000);
    // Releases this case's camera before the next screen is set up.
    manager.reset();
    menu->removeFromSuperview();
  }
}

}  // namespace
