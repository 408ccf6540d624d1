// The template picker over the template store: its two sizes, the thumbnails with the photo and
// frames, a tap and a repeated tap, a category switch, a new photo, a store change while it
// shows (a pack installed: category 0, its first template applied; a pack without templates:
// nothing applied), and the "下载水印" button presenting the library.
#include "watermark/WatermarkContainerView.h"

#include <gtest/gtest.h>

#include "base/BaseViewController.h"
#include "platform/graphics/bitmap_context.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "tests/app/watermark/watermark_test_env.h"
#include "tests/support/zip_fixtures.h"
#include "watermark/WatermarkLibraryViewController.h"

namespace {

namespace fs = std::filesystem;
using kv::WatermarkContainerView;
using kv::WatermarkContainerViewCell;
using Info = std::shared_ptr<kv::WatermarkInfoModel>;

// Builds a solid-colour bitmap at scale 1, so a test can hand the picker a photo of any size.
// EXPECT_TRUE stands in for ASSERT_TRUE because gtest's ASSERT macros only work in functions
// returning void.
gfx::ImagePtr photo(gfx::Size size) {
  auto bitmap = gfx::BitmapContext::create(size, 1);
  EXPECT_TRUE(bitmap.ok());
  bitmap->context().setFillColor(gfx::Color::rgb(196, 150, 108));
  bitmap->context().fillRect({{0, 0}, size});
  return bitmap->image();
}

// Every test runs against the shared WatermarkManager singleton, so templateOf reads the same
// categories and templates the picker lists. The fixture loads the default model before each test.
class WatermarkPickerTest : public kvtest::CanvasTestEnvironment {
 protected:
  void SetUp() override {
    CanvasTestEnvironment::SetUp();
    store()->setupDefaultWatermarkModel();
    // The model is checked only after the loop has drained, so any work the setup queues on it has
    // already run.
    loop.runUntilIdle();
    ASSERT_TRUE(store()->watermarkModel());
  }
  static std::shared_ptr<kv::WatermarkManager> store() { return kv::WatermarkManager::sharedManager(); }

  // The picker under a square photo, as the camera places it, recording what it applies.
  std::shared_ptr<WatermarkContainerView> makePicker() {
    const double width = screenWidth();
    // y equals the screen width, which puts the picker just under a square photo as wide as the
    // screen. At 320 points the frame is {0, 320, 320, 150}.
    auto picker = WatermarkContainerView::initWithFrame({0, width, width, 150});
    // Records each template the picker hands to its selection block, in order. The tests count
    // these entries to tell a tap that applies from one that doesn't.
    picker->setWatermarkSelectedBlock([this](const Info& info) { applied.push_back(info); });
    window->addSubview(picker);
    // Lets layout and anything queued on the loop settle before a test reads frames or cells.
    loop.runFor(0.5);
    return picker;
  }
  static Info templateOf(size_t category, size_t index) {
    // at() throws on a missing category or template, so a wrong index fails the test instead of
    // reading past the end.
    return store()->watermarkModel()->category.at(category)->configs.at(index);
  }
  // A finger scrolls the row to the thumbnail and taps it.
  void tapThumbnail(WatermarkContainerView& picker, int item) {
    // Scrolling without animation gives the item its final place at once. layoutIfNeeded then
    // builds the visible cells, because cellForItemAtIndexPath only finds cells that exist, hence
    // the assertion.
    picker.listView()->scrollToItemAtIndexPath(ui::IndexPath::forItem(item, 0),
                                               ui::CollectionViewScrollPosition::CenteredHorizontally, false);
    picker.listView()->layoutIfNeeded();
    auto cell = picker.listView()->cellForItemAtIndexPath(ui::IndexPath::forItem(item, 0));
    ASSERT_TRUE(cell) << item;
    tapView(*cell);
  }
  void switchTo(WatermarkContainerView& picker, int category) {
    picker.segmentedControl()->layoutIfNeeded();
    // segmentRect is in the control's own coordinates. Its centre is converted out of them before
    // tapAt, so the tap lands on that segment wherever the control sits.
    const gfx::Rect segment = picker.segmentedControl()->segmentRect(category);
    tapAt(picker.segmentedControl()->convertPoint(segment.center(), nullptr));
  }
  static std::vector<int> selectedItems(const WatermarkContainerView& picker) {
    std::vector<int> out;
    // Collects the row of each selected index path, in the order the list reports them.
    for (const auto& path : picker.listView()->indexPathsForSelectedItems()) out.push_back(path.row);
    return out;
  }

  std::vector<Info> applied;
};

// One row per screen. A 480-point-tall screen gets bar 40, item 71, spacing 5 and image top 10.
// The two taller screens get 45, 100, 10 and 29.
TEST_F(WatermarkPickerTest, AFourHundredEightyPointScreenGetsTheSmallSizes) {
  struct Case {
    ui::ScreenModel screen;
    double bar, item, spacing, imageTop;
  };
  const Case cases[] = {
      {ui::ScreenModel::Phone320x480, 40, 71, 5, 10},
      {ui::ScreenModel::Phone320x568, 45, 100, 10, 29},
      {ui::ScreenModel::Phone375x667, 45, 100, 10, 29},
  };
  for (const Case& c : cases) {
    useScreen(c.screen);
    SCOPED_TRACE(screenWidth());
    auto picker = makePicker();
    const double width = screenWidth();
    EXPECT_EQ(picker->backgroundColor(), WatermarkContainerView::kBackgroundColor);
    EXPECT_EQ(picker->segmentedControl()->frame(), (gfx::Rect{0, 0, width, c.bar}));
    // The list sits directly under the bar and is one item tall. On 320x480 its frame is {0, 40,
    // 320, 71}.
    EXPECT_EQ(picker->listView()->frame(), (gfx::Rect{0, c.bar, width, c.item}));
    const auto& layout = picker->listView()->collectionViewLayout();
    EXPECT_EQ(layout->scrollDirection(), ui::CollectionViewScrollDirection::Horizontal);
    EXPECT_EQ(layout->itemSize(), (gfx::Size{c.item, c.item}));
    EXPECT_EQ(layout->minimumLineSpacing(), c.spacing);
    EXPECT_EQ(layout->sectionInset(), (gfx::EdgeInsets{0, c.spacing, 0, c.spacing}));
    EXPECT_EQ(layout->headerReferenceSize(), (gfx::Size{c.item, c.item}));
    EXPECT_EQ(picker->listView()->contentInset().left, c.spacing);

    // The thumbnails follow the download button in the header space, `spacing` apart.
    auto first = picker->listView()->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(0, 0));
    auto second = picker->listView()->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(1, 0));
    ASSERT_TRUE(first && second);
    // The header, item-wide, holds the download button, and the left section inset adds spacing.
    // So the first thumbnail starts at 71 + 5 = 76 on 320x480, and at 110 on the others.
    EXPECT_EQ(first->frame, (gfx::Rect{c.item + c.spacing, 0, c.item, c.item}));
    EXPECT_EQ(second->frame.minX() - first->frame.maxX(), c.spacing);

    auto button = picker->downloadButton();
    EXPECT_EQ(button->superview(), picker->listView().get()) << "it scrolls with the thumbnails";
    EXPECT_EQ(button->frame(), (gfx::Rect{0, 0, c.item, c.item}));
    EXPECT_EQ(button->currentTitle(), "下载水印");
    button->layoutIfNeeded();
    const gfx::Rect image = button->imageRect(), title = button->titleRect();
    EXPECT_EQ(image.minY(), c.imageTop);
    EXPECT_DOUBLE_EQ(image.midX(), c.item / 2);
    // The title starts 8 points below the image and must end inside the item. On the taller
    // screens that is 29 + image height + 8.
    EXPECT_EQ(title.minY(), c.imageTop + image.height() + 8);
    EXPECT_NEAR(title.midX(), c.item / 2, 1);
    EXPECT_LE(title.maxY(), c.item);
    picker->removeFromSuperview();
  }
}

TEST_F(WatermarkPickerTest, ThumbnailsShowThePhotoTheTemplateAndTheFrame) {
  auto picker = makePicker();
  picker->setPreviewImage(photo({640, 480}));
  // Whatever size the photo has, here 640x480, the picker keeps it at kPreviewSize.
  EXPECT_EQ(picker->previewImage()->size(), WatermarkContainerView::kPreviewSize);
  picker->listView()->layoutIfNeeded();
  auto cell = std::dynamic_pointer_cast<WatermarkContainerViewCell>(
      picker->listView()->cellForItemAtIndexPath(ui::IndexPath::forItem(1, 0)));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->image(), picker->previewImage());
  EXPECT_EQ(cell->infoModel(), templateOf(0, 1));
  EXPECT_TRUE(cell->imageView()->image()) << "the template's preview";
  for (const auto& view : {cell->backgroundImageView(), cell->imageView(), cell->borderImageView()})
    EXPECT_EQ(view->frame(), (gfx::Rect{0, 0, 100, 100}));
  EXPECT_EQ(cell->borderImageView()->image()->bundleName(), "camera_filter_border_gray");
  // Cap insets of 10 stretch the border image while keeping its corners.
  EXPECT_EQ(cell->borderImageView()->image()->capInsets(), (gfx::EdgeInsets{10, 10, 10, 10}));
  auto selected = std::dynamic_pointer_cast<WatermarkContainerViewCell>(
      picker->listView()->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0)));
  EXPECT_EQ(selected->borderImageView()->image()->bundleName(), "camera_filter_border_red");
}

TEST_F(WatermarkPickerTest, TapsASwitchAndARepeatedTapApplyWhatTheyShould) {
  auto picker = makePicker();
  // The segment titles follow the store's category order.
  EXPECT_EQ(picker->sectionTitles(), (std::vector<std::string>{"默认", "经典"}));
  EXPECT_TRUE(applied.empty()) << "nothing is applied on building";

  tapThumbnail(*picker, 3);
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied.back(), templateOf(0, 3));
  EXPECT_EQ(store()->currentWatermarkInfo(), templateOf(0, 3));

  // The same thumbnail again: nothing, so the canvas keeps its dragged positions.
  tapThumbnail(*picker, 3);
  // The repeated tap still counts one applied template, since the block is not called again.
  EXPECT_EQ(applied.size(), 1u);

  // Another category applies its first template, which the recent list would then record.
  switchTo(*picker, 1);
  ASSERT_EQ(applied.size(), 2u);
  EXPECT_EQ(applied.back(), templateOf(1, 0));
  EXPECT_EQ(store()->currentWatermarkInfo(), templateOf(1, 0));
  // After the switch, the first thumbnail is the only selection.
  EXPECT_EQ(selectedItems(*picker), (std::vector<int>{0}));
  tapThumbnail(*picker, 3);
  EXPECT_EQ(applied.back(), templateOf(1, 3));

  // A new photo selects the first thumbnail and applies nothing; tapping it then applies it.
  picker->setPreviewImage(photo({300, 300}));
  // The three applied so far are the first tap, the switch and the tap on item 3. The new photo
  // adds none. Item 0 then differs from the last applied template, templateOf(1, 3), so tapping it
  // applies.
  EXPECT_EQ(applied.size(), 3u);
  EXPECT_EQ(selectedItems(*picker), (std::vector<int>{0}));
  tapThumbnail(*picker, 0);
  ASSERT_EQ(applied.size(), 4u);
  EXPECT_EQ(applied.back(), templateOf(1, 0));
}

TEST_F(WatermarkPickerTest, APackInstalledWhileThePickerShowsIsShownFirstWithItsFirstTemplateApplied) {
  auto picker = makePicker();
  switchTo(*picker, 1);
  tapThumbnail(*picker, 2);
  // Cleared so the counts below reflect only what the install triggers.
  applied.clear();

  bool installed = false;
  // The completion sets installed only when the install reports success. runUntilIdle waits for
  // it.
  store()->updateWatermarkWithFilePath(fs::path(KV_DEVSERVER_PACKS_DIR) / "101.zip", "101", "手账时光",
                                       [&](bool ok) { installed = ok; });
  loop.runUntilIdle();
  ASSERT_TRUE(installed);
  // The new category goes first and shifts the default and classic ones to 1 and 2. From here on,
  // templateOf(0, 0) reads the pack's first template.
  EXPECT_EQ(picker->sectionTitles(), (std::vector<std::string>{"手账时光", "默认", "经典"}));
  EXPECT_EQ(picker->segmentedControl()->sectionTitles(), picker->sectionTitles());
  EXPECT_EQ(picker->segmentedControl()->selectedSegmentIndex(), 0);
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied.back(), templateOf(0, 0));
  // Names are compared as well as the shared pointers.
  EXPECT_EQ(applied.back()->name, templateOf(0, 0)->name);
  EXPECT_EQ(store()->currentWatermarkInfo(), templateOf(0, 0));
  EXPECT_EQ(picker->lastIndexPath(), ui::IndexPath::forItem(0, 0));
  // Pack 101 lists three templates.
  EXPECT_EQ(picker->listView()->numberOfItemsInSection(0), 3);

  // A pack whose templates lie in a subfolder lists an empty category first: nothing applied.
  const fs::path archive = scratch("zips") / "nested.zip";
  // The archive holds a folder entry and one JSON file under inner/, with nothing at its top
  // level.
  kvtest::writeZip(archive, {{"inner/", "", kvtest::ZipEntry::kFolder}, {"inner/a.json", R"({"name": "a"})"}});
  // No completion block is passed, so this install is checked only through the picker.
  store()->updateWatermarkWithFilePath(archive, "900", "空包", nullptr);
  loop.runUntilIdle();
  EXPECT_EQ(picker->sectionTitles().front(), "空包");
  EXPECT_EQ(picker->listView()->numberOfItemsInSection(0), 0);
  // The single entry is still the one from pack 101.
  EXPECT_EQ(applied.size(), 1u) << "a category without templates applies nothing";
}

TEST_F(WatermarkPickerTest, DownloadWatermarkPresentsTheLibraryInItsOwnNavigation) {
  auto screen = std::make_shared<kv::BaseViewController>();
  // The picker presents from the window's root, so the root is a navigation stack here. The 0.5
  // seconds let it appear first.
  window->setRootViewController(ui::NavigationController::withRootViewController(screen));
  loop.runFor(0.5);
  auto picker = makePicker();
  tapView(*picker->downloadButton());
  loop.runFor(1);
  auto presented = std::dynamic_pointer_cast<ui::NavigationController>(
      window->rootViewController()->presentedViewController());
  ASSERT_TRUE(presented);
  auto library = std::dynamic_pointer_cast<kv::WatermarkLibraryViewController>(presented->topViewController());
  ASSERT_TRUE(library);
  EXPECT_EQ(library->libraryType(), 0);
  EXPECT_EQ(presented->viewControllers().size(), 1u);
}

}  // namespace
