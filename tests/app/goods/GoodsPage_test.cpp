// The goods page over the development server's sample: the grid and list layouts at 320, 375
// and 414 points, the style switch with and without pictures, the header only while there are
// pictures, the title and buy button by the record it was opened with, a deleted picture
// leaving the list, and a tile opening the pager over the page's pictures.
#include <gtest/gtest.h>

#include "Managers/AppConstants.h"
#include "Managers/GlobalManager.h"
#include "goods/GoodsDetailHeaderView.h"
#include "goods/GoodsDetailViewController.h"
#include "picture/PictureDetailPageViewController.h"
#include "platform/automation/driver.h"
#include "platform/foundation/notification_center.h"
#include "tests/app/feeds/timeline_cards_env.h"
#include "web/KVWebViewController.h"

namespace {

using kv::GoodsDetailViewController;

// The base environment supplies the window, run loop, tab bar, home navigation and the development
// server these tests read from.
class GoodsPageTest : public kvtest::TimelineCardsEnvironment {
 protected:
  // The goods page of `picid`, opened through the app-wide push onto the home tab, loaded.
  std::shared_ptr<GoodsDetailViewController> open(const std::string& picid,
                                                  std::shared_ptr<kv::GoodsModel> goods = nullptr) {
    // Tabs are built only when there is no window; the width test resets the window so tabs are
    // rebuilt at each screen size.
    if (!window) showTabs();
    kv::GlobalManager::sharedManager()->pushGoodsDetailViewWithPictureId(picid, goods);
    loop.runFor(1);
    loop.runUntilIdle();
    // A null result means the push did not leave a goods page on top; callers assert on it.
    auto page = std::dynamic_pointer_cast<GoodsDetailViewController>(homeNavigation()->topViewController());
    if (page) layout(*page);
    return page;
  }
  void layout(GoodsDetailViewController& page) {
    window->layoutIfNeeded();
    page.goodsDetailView()->collectionView()->layoutIfNeeded();
  }
  static std::shared_ptr<ui::CollectionView> collection(GoodsDetailViewController& page) {
    return page.goodsDetailView()->collectionView();
  }
  static gfx::Rect item(GoodsDetailViewController& page, int index) {
    auto attributes = collection(page)->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(index, 0));
    // A missing item yields an empty rect, so checks fail on values rather than crashing.
    return attributes ? attributes->frame : gfx::Rect();
  }
  // The header's frame; empty when there is none.
  static gfx::Rect header(GoodsDetailViewController& page) {
    // The section header of section 0 is the goods header; once no attributes come back, the page
    // has no header.
    auto attributes = collection(page)->layoutAttributesForSupplementaryElementOfKind(
        ui::CollectionElementKindSectionHeader, ui::IndexPath::forItem(0, 0));
    return attributes ? attributes->frame : gfx::Rect();
  }
  void choose(GoodsDetailViewController& page, int segment) {
    auto view = std::dynamic_pointer_cast<kv::GoodsDetailHeaderView>(collection(page)->supplementaryViewForElementKind(
        ui::CollectionElementKindSectionHeader, ui::IndexPath::forItem(0, 0)));
    ASSERT_NE(view, nullptr);
    view->segmentedControl()->setSelectedSegmentIndex(segment);
    // Setting the index and then sending ValueChanged fires the control's handlers as a user's
    // change would, without a tap.
    view->segmentedControl()->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
    loop.runUntilIdle();
    layout(page);
  }
  static std::shared_ptr<kv::GoodsModel> goods(kv::Text title, kv::Text buy) {
    auto g = std::make_shared<kv::GoodsModel>();
    g->title = std::move(title);
    g->buy_src = std::move(buy);
    return g;
  }
};

TEST_F(GoodsPageTest, GridAndListLayoutsAtEveryWidth) {
  for (ui::ScreenModel screen :
       {ui::ScreenModel::Phone320x568, ui::ScreenModel::Phone375x667, ui::ScreenModel::Phone414x736}) {
    ui::Screen::main().select(screen);
    // Dropping the window makes `open` build fresh tabs at the newly selected screen size.
    window.reset();
    const double W = ui::Screen::main().bounds().width();
    SCOPED_TRACE(W);
    auto page = open("10703");
    ASSERT_NE(page, nullptr);
    auto model = page->goodsDetailView()->goodsViewModel();
    // The sample's goods page for 10703 has 20 pictures.
    ASSERT_EQ(model->dataSource().size(), 20u);
    ASSERT_NE(model->goodsModel(), nullptr);
    EXPECT_EQ(model->goodsModel()->title, "帆布托特包");
    const gfx::Rect top = header(*page);
    // The header spans the full width from y 0, with the height its own rule gives for the loaded
    // record.
    EXPECT_EQ(top, gfx::Rect(0, 0, W, kv::GoodsDetailHeaderView::HeightForHeaderWithGoodsModel(model->goodsModel())));
    EXPECT_GT(top.height(), 114);
    // The 64-point top inset keeps the content clear of the bar above it.
    EXPECT_EQ(collection(*page)->contentInset().top, 64);

    // Grid: two columns of (W - 30) / 2 squares with 65 points below, 10 points apart and from
    // the edges.
    const double side = (W - 30) / 2;
    EXPECT_EQ(item(*page, 0), gfx::Rect(10, top.maxY() + 10, side, side + 65));
    EXPECT_EQ(item(*page, 1), gfx::Rect(W - 10 - side, top.maxY() + 10, side, side + 65));
    EXPECT_DOUBLE_EQ(item(*page, 2).y(), item(*page, 0).maxY() + 10);
    EXPECT_TRUE(std::dynamic_pointer_cast<kv::TimelineGridCell>(
        collection(*page)->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0))));

    // List: cards W - 20 wide as high as their height function says, 20 points apart.
    choose(*page, 0);
    EXPECT_EQ(model->styleType(), kv::kGoodsDetailStyleList);
    const auto first = model->pictureAt(0);
    // In the list style, each card's height comes from the timeline cell's height function for
    // that picture.
    EXPECT_EQ(item(*page, 0),
              gfx::Rect(10, top.maxY() + 10, W - 20, kv::TimelineViewCell::heighForCelltWithPictureModel(*first)));
    EXPECT_DOUBLE_EQ(item(*page, 1).y(), item(*page, 0).maxY() + 20);
    EXPECT_DOUBLE_EQ(item(*page, 1).x(), 10);
    EXPECT_TRUE(std::dynamic_pointer_cast<kv::TimelineViewCell>(
        collection(*page)->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0))));
    // With pictures already loaded, a style change only reloads the layout; it neither refetches
    // nor drops rows.
    EXPECT_EQ(model->dataSource().size(), 20u) << "a style change with pictures only reloads";

    choose(*page, 1);
    // Switching back to segment 1 restores the grid geometry.
    EXPECT_EQ(item(*page, 1), gfx::Rect(W - 10 - side, top.maxY() + 10, side, side + 65));
    // Popping without animation, then running a second, leaves the home tab at its root before the
    // next screen size.
    homeNavigation()->popToRootViewController(false);
    loop.runFor(1);
  }
}

TEST_F(GoodsPageTest, WithoutPicturesThereIsNoHeaderAndAStyleChangeLoadsAgain) {
  auto page = open("nope");  // refused by the server
  ASSERT_NE(page, nullptr);
  auto model = page->goodsDetailView()->goodsViewModel();
  EXPECT_TRUE(model->dataSource().empty());
  EXPECT_TRUE(header(*page).isEmpty());
  std::vector<long> kinds;
  // Hooking the load action after opening records only the loads the style change causes.
  page->goodsDetailView()->setLoadDataSourceAction(
      [&](long kind, const std::optional<fnd::Error>&) { kinds.push_back(kind); });
  // With no pictures, a style change requests the page again; the server refuses again, so the
  // only kind reported is kListError.
  model->changeTopicStyle(kv::kGoodsDetailStyleList);
  loop.runUntilIdle();
  EXPECT_EQ(kinds, std::vector<long>{kv::kListError}) << "the page was asked for again";
  EXPECT_EQ(model->styleType(), kv::kGoodsDetailStyleList);
}

TEST_F(GoodsPageTest, TheTitleAndBuyButtonComeFromTheRecordItWasOpenedWith) {
  struct Case {
    const char* what;
    std::shared_ptr<kv::GoodsModel> goods;
    std::string title;
    bool button;
    bool opensShop;
  };
  // The shop address is on the loopback server, so tapping the buy button can open a real page.
  const std::string shop = "http://127.0.0.1:" + std::to_string(server->port()) + "/shop/item?id=g122";
  const Case cases[] = {
      {"brand link", nullptr, "", false, false},
      {"invalid goods", goods("手工皂", "https://item.example.com/g123#invalid_goods"), "手工皂", false, false},
      {"no address", goods("搪瓷杯", std::nullopt), "搪瓷杯", true, false},
      {"empty address", goods("搪瓷杯", ""), "搪瓷杯", true, false},
      {"javascript", goods("搪瓷杯", "javascript:alert(document.cookie)"), "搪瓷杯", true, false},
      {"file", goods("搪瓷杯", "file:///etc/passwd"), "搪瓷杯", true, false},
      {"app scheme", goods("搪瓷杯", "kavelin://brand/10700"), "搪瓷杯", true, false},
      {"shop page", goods("帆布托特包", shop), "帆布托特包", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto page = open("10703", c.goods);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), c.title);
    EXPECT_EQ(page->buyButton() != nullptr, c.button);
    EXPECT_EQ(page->navigationItem()->rightBarButtonItem() != nullptr, c.button);
    // Whatever it was opened with, the header shows the server's record.
    EXPECT_EQ(page->goodsDetailView()->goodsViewModel()->goodsModel()->title, "帆布托特包");
    if (c.button) {
      ASSERT_TRUE(automation::Driver(window).tapView(*page->buyButton()).ok());
      loop.runFor(1);
      auto web = std::dynamic_pointer_cast<kv::KVWebViewController>(homeNavigation()->topViewController());
      // Only the shop page's address leads to a web page.
      EXPECT_EQ(web != nullptr, c.opensShop);
      if (web) {
        EXPECT_EQ(web->title(), "帆布托特包");
        ASSERT_TRUE(web->URL());
        EXPECT_EQ(web->URL()->absoluteString(), shop);
        EXPECT_TRUE(web->isGoodsLink());
        EXPECT_TRUE(web->showsToolbar());
      }
    }
    homeNavigation()->popToRootViewController(false);
    loop.runFor(1);
  }
}

TEST_F(GoodsPageTest, ADeletedPictureLeavesTheListAndTheLastOneTakesTheHeader) {
  auto page = open("10700");  // g123, pinned in three pictures
  ASSERT_NE(page, nullptr);
  auto model = page->goodsDetailView()->goodsViewModel();
  auto& rows = model->dataSource();
  ASSERT_EQ(rows.size(), 3u);
  // The same picture listed twice: only the first goes.
  rows.push_back(rows[1]);
  // Reloading makes the collection count the added row.
  collection(*page)->reloadData();
  auto deleted = std::make_shared<kv::PictureModel>();
  deleted->picid = "10701";
  auto post = [&](const std::shared_ptr<kv::PictureModel>& p) {
    fnd::NotificationCenter::defaultCenter()->post(kv::NotificationDeletePicture, p);
    loop.runUntilIdle();
    layout(*page);
  };
  post(deleted);
  auto ids = [&] {
    std::vector<std::string> out;
    for (const auto& p : model->pictures()) out.push_back(p->picid.value_or("?"));
    return out;
  };
  // Traced: 10700, 10701, 10702, 10701 becomes 10700, 10702, 10701 after one deletion, so only the
  // first match goes.
  EXPECT_EQ(ids(), (std::vector<std::string>{"10700", "10702", "10701"}));
  EXPECT_EQ(collection(*page)->numberOfItemsInSection(0), 3);
  // Neither a null picture nor a picture without an id removes anything.
  post(nullptr);
  post(std::make_shared<kv::PictureModel>());  // no id matches nothing
  EXPECT_EQ(ids().size(), 3u);

  // Deleting all three ids, one notification each, empties the list, since 10701's remaining copy
  // is the one left at that point.
  for (const char* id : {"10700", "10701", "10702"}) {
    deleted = std::make_shared<kv::PictureModel>();
    deleted->picid = id;
    post(deleted);
  }
  EXPECT_TRUE(model->dataSource().empty());
  EXPECT_EQ(collection(*page)->numberOfItemsInSection(0), 0);
  // With no rows left, both the header's layout attributes and its view are gone.
  EXPECT_TRUE(header(*page).isEmpty());
  EXPECT_EQ(collection(*page)->supplementaryViewForElementKind(ui::CollectionElementKindSectionHeader,
                                                               ui::IndexPath::forItem(0, 0)),
            nullptr);
}

TEST_F(GoodsPageTest, ATileOpensThePagerOverThePagesPictures) {
  auto page = open("10703");
  ASSERT_NE(page, nullptr);
  // The fourth tile is tapped, so the pager must open at index 3.
  auto tile = collection(*page)->cellForItemAtIndexPath(ui::IndexPath::forItem(3, 0));
  ASSERT_NE(tile, nullptr);
  automation::Driver driver(window);
  ASSERT_TRUE(driver.tapView(*tile).ok());
  loop.runFor(1);
  auto pager = std::dynamic_pointer_cast<kv::PictureDetailPageViewController>(homeNavigation()->topViewController());
  ASSERT_NE(pager, nullptr);
  EXPECT_EQ(pager->index(), 3);
  // The pager shares the page's picture list and is opened without a topic id.
  EXPECT_EQ(pager->dataSource(), page->goodsDetailView()->goodsViewModel()->pictures());
  EXPECT_EQ(pager->topicId(), std::nullopt);
}

}  // namespace
