// The album picker over the photo library: the groups arrive off the main thread, a group's grid
// opens at its newest photos, a tap hands the photo to the delegate, "取消" tells it too, and a
// refused library shows its refusal.
#include "services/album_picker/album_picker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/foundation/files.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/core/window.h"
#include "services/photo_library/stand_in_photo_library.h"
#include "tests/services/picture_fixtures.h"
#include "tests/support/test_env.h"

namespace {

// Records what the picker hands back: the chosen photos' file names in order and the number of
// cancels, which the tests compare after acting on the picker or its grid.
struct Chooser : svc::AlbumPickerDelegate {
  std::vector<std::string> chosen;
  int cancels = 0;
  void albumPickerDidSelectAsset(svc::AlbumPickerController&, const svc::PhotoAssetPtr& asset) override {
    chosen.push_back(asset->file().filename().string());
  }
  void albumPickerDidCancel(svc::AlbumPickerController&) override { ++cancels; }
};

class AlbumPickerTest : public kvtest::TestEnvironment {
 protected:
  fnd::RunLoop& loop = fnd::RunLoop::main();
  std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
  std::shared_ptr<Chooser> chooser = std::make_shared<Chooser>();
  std::shared_ptr<svc::AlbumPickerController> picker = std::make_shared<svc::AlbumPickerController>();
  std::shared_ptr<ui::NavigationController> navigation;

  // `count` small photos in the album folder, numbered oldest first.
  void album(int count) {
    // Each file's modification time is set so that a higher number means a newer photo. With count
    // 60, IMG_100 is 60 minutes old and IMG_159 one minute old, so the newest photo is item 59.
    const auto folder = svc::StandInPhotoLibrary::albumFolder();
    std::filesystem::create_directories(folder);
    const auto now = std::filesystem::file_time_type::clock::now();
    for (int i = 0; i < count; ++i) {
      const auto file = folder / ("IMG_" + std::to_string(100 + i) + ".PNG");
      // Each photo gets its own red value, so no two neighbouring files are alike.
      ASSERT_TRUE(kvtest::solidImage({uint8_t(i * 10), 100, 100, 255}, 20, 20)->writePNG(file).ok());
      std::filesystem::last_write_time(file, now - std::chrono::minutes(count - i));
    }
  }
  // The picker loaded and shown as the root of its navigation controller in the window.
  void load() {
    picker->setDelegate(chooser);
    bool loaded = false;
    // The groups arrive off the main thread, so the callback must not have run when loadGroups
    // returns. It runs only once the main loop has drained what was posted back to it.
    picker->loadGroups([&] { loaded = true; });
    EXPECT_FALSE(loaded);
    loop.runUntilIdle();
    EXPECT_TRUE(loaded);
    // The picker is put into a navigation controller and shown only after its groups are loaded.
    // The table's first layout then already sees them.
    navigation = ui::NavigationController::withRootViewController(picker);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
  }
};

TEST_F(AlbumPickerTest, AGroupsGridOpensAtTheNewestAndATapChoosesThePhoto) {
  album(60);
  load();
  ASSERT_EQ(picker->groups().size(), 1u);
  // The whole album folder is one group. Its row shows the group's title and, as detail, its photo
  // count (60).
  EXPECT_EQ(picker->tableView()->numberOfRowsInSection(0), 1);
  auto row = picker->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->textLabel()->text(), "相机胶卷");
  EXPECT_EQ(row->detailTextLabel()->text(), "60");

  picker->showGroup(0, false);
  // Running the loop for half a second lets the grid's photos load before the grid is laid out and
  // inspected.
  loop.runFor(0.5);
  window->layoutIfNeeded();
  auto grid = std::dynamic_pointer_cast<svc::AlbumGridViewController>(navigation->topViewController());
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->title(), "相机胶卷");
  // The grid opens scrolled to its end: the newest item (59) has a cell, the offset is below the
  // top, and the oldest item (0) has none.
  EXPECT_TRUE(grid->gridView()->cellForItemAtIndexPath(ui::IndexPath::forItem(59, 0))) << "the newest in view";
  EXPECT_GT(grid->gridView()->contentOffset().y, 0);
  EXPECT_FALSE(grid->gridView()->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0)));
  grid->didSelectItemAtIndexPath(*grid->gridView(), ui::IndexPath::forItem(59, 0));
  EXPECT_EQ(chooser->chosen, std::vector<std::string>{"IMG_159.PNG"});

  auto cancel = grid->navigationItem()->rightBarButtonItem();
  ASSERT_TRUE(cancel);
  EXPECT_EQ(cancel->title(), "取消");
  // Calls the Cancel button's action directly, as a tap would.
  cancel->action()(*cancel);
  EXPECT_EQ(chooser->cancels, 1);
  // An index past the last group pushes nothing, so the stack stays at the picker and its grid.
  picker->showGroup(5, false);  // no such group
  EXPECT_EQ(navigation->viewControllers().size(), 2u);
}

// A denied library yields no groups, yet the table still shows one row carrying the refusal text.
// Selecting that row pushes nothing.
TEST_F(AlbumPickerTest, ARefusedLibraryShowsItsRefusal) {
  album(2);
  svc::StandInPhotoLibrary::setAuthorizationStatus(svc::PhotoAuthorizationStatus::Denied);
  load();
  EXPECT_TRUE(picker->groups().empty());
  auto row = picker->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->textLabel()->text(), "没有访问照片的权限");
  picker->didSelectRowAtIndexPath(*picker->tableView(), ui::IndexPath::forRow(0, 0));
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

}  // namespace
