// Snapshots of the watermark library fed from the development server, for a person to judge:
// the library with rows in each status and one busy, the purchased list (and a row swiped to
// "移除"), the preview card with and without its button, and the template picker over a photo at
// 320 x 480 and 375 x 667. Each also checks what it shows. KV_SNAPSHOT_DIR keeps the PNGs.
#include <gtest/gtest.h>

#include "base/ScoreIntroPopView.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/navigation_item.h"
#include "tests/app/watermark/watermark_library_env.h"
#include "watermark/WatermarkContainerView.h"
#include "watermark/WatermarkLibraryView.h"
#include "watermark/WatermarkPreviewView.h"

namespace {

namespace fs = std::filesystem;
using kvtest::kJournal;
using kvtest::kPoems;
using kvtest::kReceipt;
using kvtest::kStamps;

class WatermarkLibrarySnapshot : public kvtest::WatermarkLibraryEnvironment {
 protected:
  static gfx::ImagePtr samplePhoto(const char* name) {
    return gfx::Image::fromFile(fs::path(KV_DEVSERVER_IMAGES_DIR) / name).value();
  }
};

TEST_F(WatermarkLibrarySnapshot, TheLibraryWithEveryStatusAndABusyRowAndThePurchasedList) {
  signIn();
  auto library = openLibrary();
  tap(*row(*library, kJournal)->statusButton());
  settle();
  // 咖啡小票's obtain is on its way: its row turns.
  tap(*row(*library, kReceipt)->statusButton());
  ASSERT_TRUE(isBusy(*row(*library, kReceipt)));
  snapshot("watermark_library.png");
  EXPECT_EQ(statusText(*row(*library, kStamps)), "所需积分：300");
  EXPECT_EQ(statusText(*row(*library, kPoems)), "状态：离线");
  EXPECT_EQ(statusText(*row(*library, kJournal)), "状态：已下载");
  settle();
  svc::NotificationBanners::shared()->dismissActiveNotification();
  settle();

  tap(*kvtest::find<ui::Button>(library->libraryView()->tableView()->headerViewForSection(0)));
  settle();
  auto purchased = std::dynamic_pointer_cast<kv::WatermarkLibraryViewController>(
      library->navigationController()->topViewController());
  ASSERT_TRUE(purchased);
  EXPECT_EQ(titles(*purchased), (std::vector<std::string>{kPoems, kJournal}));
  snapshot("watermark_library_purchased.png");

  // 手账时光 swiped to its "移除".
  auto journal = row(*purchased, kJournal);
  swipeLeft(*journal);
  ASSERT_TRUE(journal->isShowingDeleteConfirmation());
  snapshot("watermark_library_remove.png");
}

TEST_F(WatermarkLibrarySnapshot, TheRightItemExplainsPoints) {
  auto library = openLibrary();
  auto item = std::dynamic_pointer_cast<ui::Button>(library->navigationItem()->rightBarButtonItem()->customView());
  ASSERT_TRUE(item);
  EXPECT_EQ(item->currentImage()->bundleName(), "scorecharts_intro_nav_item");
  tap(*item);
  loop.runFor(1);
  auto card = kvtest::find<kv::ScoreIntroPopView>(window);
  ASSERT_TRUE(card);
  auto title = kvtest::find<ui::Label>(card->contentView());
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text(), "关于积分");
  snapshot("score_intro.png");
}

TEST_F(WatermarkLibrarySnapshot, ThePreviewWithAndWithoutItsButton) {
  signIn();
  auto library = openLibrary();
  tap(*row(*library, kJournal)->statusButton());
  settle();
  struct Case {
    const char* title;
    const char* file;
    bool button;
  };
  for (const Case& c :
       {Case{kStamps, "watermark_preview_buy.png", true}, Case{kPoems, "watermark_preview_offline.png", true},
        Case{kJournal, "watermark_preview_installed.png", false}}) {
    SCOPED_TRACE(c.title);
    tap(*row(*library, c.title)->textLabel());
    settle();
    auto card = kvtest::find<kv::WatermarkPreviewView>(window);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->buyButton() != nullptr, c.button);
    // The first preview photo came from the server.
    auto first = std::dynamic_pointer_cast<ui::ImageView>(card->photoScrollView()->subviews().front());
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->image());
    snapshot(c.file);
    card->hidden();
    settle();
  }
}

TEST_F(WatermarkLibrarySnapshot, ThePickerOverAPhotoOnBothScreenSizes) {
  for (const auto& [model, file] : {std::pair{ui::ScreenModel::Phone320x480, "watermark_picker_320x480.png"},
                                    std::pair{ui::ScreenModel::Phone375x667, "watermark_picker_375x667.png"}}) {
    SCOPED_TRACE(file);
    startServer(kvtest::sourceDir() / "tools/devserver/data", kvtest::devServerPacks(), model);
    auto store = kv::WatermarkManager::sharedManager();
    store->setupDefaultWatermarkModel();
    loop.runUntilIdle();
    store->updateWatermarkWithFilePath(kvtest::devServerPacks() / "102.zip", "102", kPoems, nullptr);
    loop.runUntilIdle();

    // The camera's layout: the photo's square at the top, the picker below it on black.
    const double width = ui::Screen::main().bounds().width();
    const double height = ui::Screen::main().bounds().height();
    auto camera = std::make_shared<ui::View>(ui::Screen::main().bounds());
    camera->setBackgroundColor(kv::WatermarkContainerView::kBackgroundColor);
    const auto picture = samplePhoto("photo-07.jpg");
    auto square = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, width, width});
    square->setImage(picture);
    square->setContentMode(gfx::ContentMode::ScaleAspectFill);
    square->setClipsToBounds(true);
    camera->addSubview(square);
    auto picker = kv::WatermarkContainerView::initWithFrame({0, width, width, height - width});
    picker->setPreviewImage(picture);
    camera->addSubview(picker);
    window->addSubview(camera);
    loop.runFor(1);
    EXPECT_EQ(picker->sectionTitles().front(), kPoems);
    EXPECT_EQ(picker->listView()->numberOfItemsInSection(0), 3);
    snapshot(file);
  }
}

}  // namespace
