// A topic's page against the development server (through a relay that writes down what the
// page asks of "theme_detail"): the parameters of each load by order and id, where each answer
// goes, the heat notice, the answer cache, the list/grid switch, the header, the sort chooser,
// the take-photo hand-off with its tip, the upload banner, and how it looks.
#include "feeds/topic/TopicDetailViewController.h"

#include <gtest/gtest.h>

#include "Managers/AppConstants.h"
#include "Managers/UploadManager.h"
#include "base/BaseViewController.h"
#include "base/TextHelpers.h"
#include "camera/CameraViewController.h"
#include "feeds/cells/TimelineGridCell.h"
#include "feeds/cells/TimelineViewCell.h"
#include "feeds/topic/TopicDetailHeaderView.h"
#include "picture/PictureDetailPageViewController.h"
#include "platform/foundation/singleton.h"
#include "platform/foundation/user_defaults.h"
#include "platform/graphics/font.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "services/analytics/stand_in_analytics_reporter.h"
#include "services/hud/progress_hud.h"
#include "services/refresh/refresh_header.h"
#include "tests/app/pin/pin_test_env.h"
#include "tools/devserver/store.h"

namespace {

using fnd::Value;
using kv::TopicDetailViewController;
using kv::TopicDetailViewModel;

// Only requests to this path are relayed and recorded, and sentDetails reads them back by it.
constexpr char kDetailPath[] = "/api/theme_detail";

// A publish as the pipeline will store it: its picture.
class StoredPublishUploadManager : public kv::UploadManager {
 public:
  // An UploadManager whose resumeUpload does nothing and whose pictureModel returns the picture
  // field, which a test sets before completing the upload.
  void resumeUpload() override {}
  std::shared_ptr<kv::PictureModel> pictureModel() const override { return picture; }
  std::shared_ptr<kv::PictureModel> picture;
};

// Builds a TopicModel from an id, a name and the join flag, for pages opened with a model rather
// than an id.
std::shared_ptr<kv::TopicModel> topic(const std::string& id, const std::string& name, bool canJoin) {
  auto model = std::make_shared<kv::TopicModel>();
  model->tid = id;
  model->theme_name = name;
  model->can_join = canJoin;
  return model;
}

class TopicDetailTest : public kvtest::PinTestEnvironment {
 protected:
  void SetUp() override {
    PinTestEnvironment::SetUp();
    // Only kDetailPath goes through the relay, so sentDetails lists the topic page's requests and
    // nothing else.
    relayToDevServer({kDetailPath});
    navigation = ui::NavigationController::withRootViewController(std::make_shared<kv::BaseViewController>());
    window->setRootViewController(navigation);
    loop.runFor(0.5);
  }

  std::shared_ptr<TopicDetailViewController> open(std::shared_ptr<TopicDetailViewController> page) {
    navigation->pushViewController(page, false);
    // Asking for the view loads it, which sends the first request. The one-second run lets the
    // answer arrive before the caller reads rows.
    page->view();
    loop.runFor(1);
    return page;
  }
  std::shared_ptr<TopicDetailViewController> open(const std::string& id) {
    return open(std::make_shared<TopicDetailViewController>(kv::Text(id)));
  }
  static std::shared_ptr<TopicDetailViewModel> model(TopicDetailViewController& page) {
    return page.detailView()->topicViewModel();
  }
  static std::vector<std::string> picids(TopicDetailViewController& page) {
    std::vector<std::string> out;
    for (const auto& row : model(page)->dataSource())
      out.push_back(std::static_pointer_cast<kv::PictureModel>(row)->picid.value_or("?"));
    return out;
  }
  static std::string createTime(TopicDetailViewController& page, size_t row) {
    return std::static_pointer_cast<kv::PictureModel>(model(page)->dataSource().at(row))->create_time.value_or("");
  }
  // What reached "theme_detail", without the signing.
  std::vector<Params> sentDetails() {
    std::vector<Params> out;
    // r is taken by value, so erasing the signing keys changes only this copy. Each test compares
    // only the page's own parameters.
    for (auto r : relay.requests(kDetailPath)) {
      for (const char* key : {"appid", "version", "sign"}) r.params.erase(key);
      out.push_back(r.params);
    }
    return out;
  }
  void pullDown(TopicDetailViewController& page) {
    // Starting the header's refresh runs the page's pull-down. The wait covers
    // kPullDownResultDelay plus half a second for the answer.
    svc::refreshHeader(*page.detailView()->collectionView())->beginRefreshing();
    loop.runUntilIdle();
    loop.runFor(kv::BaseListView::kPullDownResultDelay + 0.5);
  }
  void loadMore(TopicDetailViewController& page) {
    auto m = model(page);
    // The refresh type and the load-more flag are set before requestData, which builds its
    // parameters from them.
    m->setRefreshType(kv::kRefreshLoadMore);
    m->setIsLoadMore(true);
    m->requestData();
    loop.runFor(0.5);
  }
  // The sort bar item's button, as the bar shows it.
  static std::shared_ptr<ui::Button> rightButton(TopicDetailViewController& page) {
    auto item = page.navigationItem()->rightBarButtonItem();
    // Returns nullptr when the bar has no right item or its custom view is not a button.
    return item ? std::dynamic_pointer_cast<ui::Button>(item->customView()) : nullptr;
  }
  // Cells load their pictures once laid out; then the loads are let to arrive.
  void settle() {
    // Layout comes first because cells start their image loads only once laid out; the runs then
    // let those loads arrive.
    window->layoutIfNeeded();
    loop.runFor(1);
    loop.runUntilIdle();
  }
  std::shared_ptr<svc::ProgressHUD> hud() { return kvtest::findViewOfClass<svc::ProgressHUD>(window); }

  std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(TopicDetailTest, TimeOrderPagesByTheRowsTimesAndAPullDownPutsNewerPicturesOnTop) {
  auto page = open("1");
  // The first load asks for page 1 in time order (order_type 0) with the topic id and no time.
  ASSERT_EQ(sentDetails(), (std::vector<Params>{{{"page", "1"}, {"order_type", "0"}, {"theme", "1"}}}));
  ASSERT_EQ(picids(*page).size(), 20u);
  EXPECT_TRUE(model(*page)->isLoadMore());
  // The last row's time is saved for the page-2 request, and the first row's time for the later
  // pull-down.
  const std::string last = createTime(*page, 19), first = createTime(*page, 0);

  loadMore(*page);
  // Loading more sends page 2 with the last row's time and pull_type 1, and the answer is added
  // after the 20 rows already shown.
  EXPECT_EQ(sentDetails().back(),
            (Params{{"page", "2"}, {"order_type", "0"}, {"theme", "1"}, {"time", last}, {"pull_type", "1"}}));
  EXPECT_EQ(picids(*page).size(), 40u) << "appended";

  // Someone posts meanwhile; the pull-down asks for what is newer than the first row.
  devServer->changeStore([](devserver::Store& store) {
    devserver::Picture p;
    p.id = "19001";
    p.owner = "20005";
    p.photo = "photo-02.jpg";
    p.topic = "309";
    // The new picture is posted 60 later than the store's first picture, so it is newer than what
    // the page shows.
    p.posted = store.pictures().front().posted + 60;
    store.addPicture(p);
  });
  pullDown(*page);
  // The pull-down sends page 1 with the first row's time and pull_type 0, and the one new picture
  // goes on top: 40 + 1 = 41 rows, matching the collection's item count.
  EXPECT_EQ(sentDetails().back(),
            (Params{{"page", "1"}, {"order_type", "0"}, {"theme", "1"}, {"time", first}, {"pull_type", "0"}}));
  EXPECT_EQ(picids(*page).size(), 41u);
  EXPECT_EQ(picids(*page).front(), "19001");
  EXPECT_EQ(page->detailView()->collectionView()->numberOfItemsInSection(0), 41);
}

TEST_F(TopicDetailTest, IdTwoNeverSendsTimeAndItsPullDownReplacesTheRows) {
  auto page = open("2");
  const auto rows = picids(*page);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(page->navigationItem()->rightBarButtonItem(), nullptr) << "no sort chooser";
  loop.runFor(31);  // past the answer cache's window, so the pull-down reaches the server
  pullDown(*page);
  ASSERT_EQ(sentDetails().size(), 2u);
  // For id 2 the pull-down sends neither time nor pull_type, and the answer replaces the rows.
  EXPECT_EQ(sentDetails()[1], (Params{{"page", "1"}, {"order_type", "0"}, {"theme", "2"}}));
  EXPECT_EQ(picids(*page), rows) << "the same rows, replaced rather than stacked";
  // Ids 1 and 3 also open without a sort chooser.
  for (const char* id : {"1", "3"}) {
    EXPECT_EQ(open(id)->navigationItem()->rightBarButtonItem(), nullptr) << id;
  }
}

TEST_F(TopicDetailTest, TheOrdersReloadPageOneAndAQuietDayKeepsTheRowsWithANotice) {
  auto page = open("313");
  const auto timeRows = picids(*page);
  ASSERT_EQ(timeRows.size(), 4u);
  // Heat order is order_type 1. For 313 it answers one picture, which replaces the four rows.
  model(*page)->requestWithSortType(TopicDetailViewModel::kSortHot);
  loop.runFor(0.5);
  EXPECT_EQ(sentDetails().back(), (Params{{"page", "1"}, {"order_type", "1"}, {"theme", "313"}}));
  EXPECT_EQ(picids(*page), std::vector<std::string>{"10404"}) << "the last day's only picture, replacing";
  // Asking again for the order already in force sends nothing, so the count stays at 2.
  model(*page)->requestWithSortType(TopicDetailViewModel::kSortHot);
  loop.runFor(0.5);
  EXPECT_EQ(sentDetails().size(), 2u) << "the order in force asks nothing";
  loop.runFor(31);  // past the answer cache's window
  // Switching back to time order after the cache window sends page 1 again and restores the same
  // four rows, with no notice.
  model(*page)->requestWithSortType(TopicDetailViewModel::kSortTime);
  loop.runFor(0.5);
  EXPECT_EQ(sentDetails().back(), (Params{{"page", "1"}, {"order_type", "0"}, {"theme", "313"}}));
  EXPECT_EQ(picids(*page), timeRows);
  EXPECT_EQ(hud(), nullptr);

  // Nobody posted into 301 in the last day: the rows stay and the notice shows for 2 s.
  auto quiet = open("301");
  const auto rows = picids(*quiet);
  ASSERT_FALSE(rows.empty());
  // For 301 the heat answer has nothing, so the rows are kept and a HUD notice appears, gone again
  // 2 s later.
  model(*quiet)->requestWithSortType(TopicDetailViewModel::kSortHot);
  loop.runFor(0.5);
  EXPECT_EQ(picids(*quiet), rows);
  ASSERT_NE(hud(), nullptr);
  EXPECT_EQ(hud()->labelText(), "此话题24小时内暂无更新内容");
  loop.runFor(2);
  EXPECT_EQ(hud(), nullptr);
}

TEST_F(TopicDetailTest, ARepeatWithinThirtySecondsComesFromTheAnswerCache) {
  open("315");
  ASSERT_EQ(sentDetails().size(), 1u);
  navigation->popToRootViewController(false);
  // 20 s is inside the 30-second window, so reopening is answered from the cache with rows and no
  // request.
  loop.runFor(20);
  auto again = open("315");
  EXPECT_EQ(sentDetails().size(), 1u);
  EXPECT_FALSE(picids(*again).empty());
  navigation->popToRootViewController(false);
  // Another 31 s puts the third open past the window, so it reaches the server: two requests in
  // all.
  loop.runFor(31);
  open("315");
  EXPECT_EQ(sentDetails().size(), 2u);
}

TEST_F(TopicDetailTest, TheStyleSwitchRelaysTheRowsWithoutARequestAndTheHeaderNeedsRows) {
  // A topic the page knew under an older name: the answer's "theme" replaces it everywhere.
  auto page = open(std::make_shared<TopicDetailViewController>(topic("315", "旧名字", true)));
  auto collection = page->detailView()->collectionView();
  collection->layoutIfNeeded();
  auto header = std::dynamic_pointer_cast<kv::TopicDetailHeaderView>(collection->supplementaryViewForElementKind(
      ui::CollectionElementKindSectionHeader, ui::IndexPath::forItem(0, 0)));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->titleLabel()->text(), "手作时光");
  EXPECT_EQ(page->title(), "手作时光");
  ASSERT_TRUE(std::dynamic_pointer_cast<kv::TimelineViewCell>(
      collection->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0))));

  // The value-changed event is sent explicitly after the index is set, so the page's switch
  // handler runs.
  header->segmentedControl()->setSelectedSegmentIndex(1);
  header->segmentedControl()->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
  collection->layoutIfNeeded();
  // The switch to the grid makes no request; the same rows are shown again as grid tiles of
  // itemSize.
  EXPECT_EQ(sentDetails().size(), 1u);
  EXPECT_EQ(model(*page)->styleType(), TopicDetailViewModel::kStyleGrid);
  auto tile = collection->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0));
  ASSERT_TRUE(std::dynamic_pointer_cast<kv::TimelineGridCell>(tile));
  EXPECT_EQ(tile->frame().size, kv::TimelineGridCell::itemSize());

  // 318 has no pictures: no header, the empty text; a style switch then asks again.
  auto empty = open("318");
  auto emptyModel = model(*empty);
  EXPECT_TRUE(emptyModel->dataSource().empty());
  ASSERT_NE(emptyModel->topicModel(), nullptr);
  // With no rows the header's reference size is zero, though the topic model and the title still
  // come from the answer.
  EXPECT_EQ(
      *emptyModel->referenceSizeForHeaderInSection(*empty->detailView()->collectionView(),
                                                   *empty->detailView()->collectionView()->collectionViewLayout(), 0),
      (gfx::Size{0, 0}));
  EXPECT_EQ(empty->title(), "鞋柜");
  const size_t sent = sentDetails().size();
  loop.runFor(31);  // past the answer cache's window
  // On an empty topic a style switch does send a request, once the cache window has passed.
  emptyModel->changeTopicStyle(TopicDetailViewModel::kStyleGrid);
  loop.runFor(0.5);
  EXPECT_EQ(sentDetails().size(), sent + 1);
}

TEST_F(TopicDetailTest, HeaderHeights) {
  // An empty name and an empty description, or none of either (a topic without "desc").
  for (const std::optional<std::string>& text : {std::optional<std::string>(""), std::optional<std::string>()}) {
    kv::TopicModel t;
    t.theme_name = text;
    t.desc = text;
    EXPECT_EQ(kv::TopicDetailHeaderView::HeightForHeaderWithTopicModel(&t), 104);
  }
  // A null model gives no header at all.
  EXPECT_EQ(kv::TopicDetailHeaderView::HeightForHeaderWithTopicModel(nullptr), 0);
  // A one-line name and description: 89 + (name + 15) + (description + 17).
  kv::TopicModel named;
  named.theme_name = "手作时光";
  named.desc = "自己做的东西最好看。";
  // The name is measured at 18 points across 375 - 30. What the height adds beyond 89 + name + 15
  // + 17 must be one description line, between 10 and 25 points.
  const double name = kv::heightWithFont("手作时光", gfx::Font::systemFont(18), 375 - 30);
  const double height = kv::TopicDetailHeaderView::HeightForHeaderWithTopicModel(&named);
  EXPECT_GT(height - (89 + name + 15 + 17), 10) << "the description's line";
  EXPECT_LT(height - (89 + name + 15 + 17), 25);
}

TEST_F(TopicDetailTest, TheSortChooserChoosesClosesOnTheBackdropAndIgnoresTheSameOrder) {
  auto page = open("313");
  auto chooser = page->sortView();
  ASSERT_NE(chooser, nullptr);
  EXPECT_TRUE(chooser->isHidden());
  EXPECT_EQ(page->navigationItem()->rightBarButtonItem(), page->openSortItem());
  EXPECT_EQ(rightButton(*page)->titleForState(ui::ControlStates::Normal), "排序");

  // Each step is a tap, the sort order it must leave (0 time, 1 heat) and the total number of
  // requests after it.
  struct Step {
    const char* name;
    std::function<void()> act;
    unsigned long order;
    size_t requests;
  };
  const Step steps[] = {
      {"the heat row",
       [&] {
         // These points are in the chooser's coordinates: y 22 lands in the time row, y 44.5 + 22
         // in the heat row, and y 300 on the backdrop below both.
         tap(chooser->convertPoint({100, 44.5 + 22}, nullptr));
       },
       1, 2},
      {"the heat row again",
       [&] {
         tap(chooser->convertPoint({100, 44.5 + 22}, nullptr));
       },
       1, 2},
      {"the dimmed backdrop",
       [&] {
         tap(chooser->convertPoint({100, 300}, nullptr));
       },
       1, 2},
      // (page 1 in time order was asked 30 s ago at most: the answer cache answers)
      {"the time row",
       [&] {
         tap(chooser->convertPoint({100, 22}, nullptr));
       },
       0, 2},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    // Each step opens the chooser again and waits for it to show. While open, the bar shows the
    // close item.
    page->openSortButtonPressed();
    loop.runFor(0.5);
    EXPECT_FALSE(chooser->isHidden());
    EXPECT_EQ(chooser->sortView()->frame().origin.y, 0);
    EXPECT_EQ(page->navigationItem()->rightBarButtonItem(), page->closeSortItem());
    s.act();
    loop.runFor(0.5);
    EXPECT_TRUE(chooser->isHidden());
    EXPECT_EQ(page->navigationItem()->rightBarButtonItem(), page->openSortItem());
    EXPECT_EQ(model(*page)->sortType(), s.order);
    // The bar's button is selected only in heat order.
    EXPECT_EQ(rightButton(*page)->isSelected(), s.order == 1) << "the bar shows the heat image in heat order";
    // The subview tagged 1000 marks the chosen row, visible only on the row of the current order.
    EXPECT_EQ(chooser->timeButton()->viewWithTag(1000)->isHidden(), s.order != 0);
    EXPECT_EQ(chooser->hotButton()->viewWithTag(1000)->isHidden(), s.order != 1);
    EXPECT_EQ(sentDetails().size(), s.requests);
  }
}

TEST_F(TopicDetailTest, TakePhotoWritesTheHandOverBeforeTheCameraAndTheTipGoesForGood) {
  auto defaults = fnd::UserDefaults::standard();
  // Both keys start opposite to what the tap must write, so the checks after the tap prove it
  // wrote them.
  defaults->setBool(kv::UDKeyNameUploadInTopic, false);
  defaults->setBool(kv::UDKeyNameCreateTopic, true);
  // A failed first load shows no take-photo button.
  devServer->faults().add("theme_detail", {.kind = devserver::Fault::Kind::Refuse, .message = "服务器繁忙"});
  auto failed = open(std::make_shared<TopicDetailViewController>(topic("315", "手作时光", true)));
  ASSERT_NE(failed->takephotoButton(), nullptr);
  EXPECT_TRUE(failed->takephotoButton()->isHidden());
  navigation->popToRootViewController(false);
  // The wait goes past the cache window, so the next open asks again and is not answered from the
  // cache.
  loop.runFor(31);

  auto page = open(std::make_shared<TopicDetailViewController>(topic("315", "旧名字", true)));
  auto button = page->takephotoButton();
  EXPECT_FALSE(button->isHidden());
  // The button ends 8 points above the view's bottom, and the tip ends 4 points above the button.
  EXPECT_EQ(button->frame().maxY(), page->view()->bounds().height() - 8);
  auto tip = page->cameraTipView();
  EXPECT_FALSE(tip->isHidden());
  EXPECT_EQ(tip->frame().maxY(), button->frame().minY() - 4);
  // The tip bobs under the key "move-layer": one second each way, reversed, forever, starting 10
  // points above its place.
  auto bob = std::dynamic_pointer_cast<const ui::BasicAnimation>(tip->layer().animationForKey("move-layer"));
  ASSERT_NE(bob, nullptr);
  EXPECT_EQ(bob->duration, 1.0);
  EXPECT_TRUE(bob->autoreverses);
  EXPECT_EQ(bob->repeatCount, ui::kRepeatForever);
  EXPECT_EQ(std::get<gfx::Point>(*bob->fromValue).y, tip->layer().position().y - 10);

  // The camera reads the keys when it opens: they are written by then.
  auto reporter = std::dynamic_pointer_cast<svc::StandInAnalyticsReporter>(svc::AnalyticsReporter::shared());
  button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  auto presented = std::dynamic_pointer_cast<ui::NavigationController>(navigation->presentedViewController());
  ASSERT_NE(presented, nullptr);
  EXPECT_TRUE(std::dynamic_pointer_cast<kv::CameraViewController>(presented->topViewController()));
  EXPECT_TRUE(defaults->boolForKey(kv::UDKeyNameUploadInTopic));
  EXPECT_FALSE(defaults->boolForKey(kv::UDKeyNameCreateTopic));
  // The saved topic data carries the answer's name rather than the name the page was opened with.
  EXPECT_EQ(*defaults->dictionaryForKey(kv::UDKeyNameTopicData), (Value{{"id", "315"}, {"name", "手作时光"}}));
  // The tip is marked as shown and removed from its superview as soon as the camera opens.
  EXPECT_TRUE(defaults->boolForKey("ShowCameraTip"));
  EXPECT_EQ(tip->superview(), nullptr);
  const auto calls = reporter->calls();
  // The tap also reports the "startThemeCamera" event.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "event startThemeCamera"), calls.end());
  navigation->dismissViewController(false);
  loop.runFor(0.5);

  // Any later topic page: no tip.
  navigation->popToRootViewController(false);
  // With "ShowCameraTip" set, a later topic page shows the button but never adds the tip.
  auto later = open(std::make_shared<TopicDetailViewController>(topic("309", "文具控", true)));
  EXPECT_FALSE(later->takephotoButton()->isHidden());
  EXPECT_EQ(later->cameraTipView()->superview(), nullptr);
}

TEST_F(TopicDetailTest, APublishIntoTheTopicIsFollowedByABannerAndComesFirst) {
  auto uploads = std::make_shared<StoredPublishUploadManager>();
  // The manager is installed before the page opens, so the page takes this one.
  fnd::Singleton<kv::UploadManager>::get([&] { return uploads; });
  auto page = open("309");
  auto publish = [] { fnd::NotificationCenter::defaultCenter()->post(kv::notificationPhotoUploadInTopic, photo()); };
  publish();
  auto first = page->uploadBanner();
  ASSERT_NE(first, nullptr);
  // The banner spans the 375-point width and is 40 points high, starting at y 64.
  EXPECT_EQ(first->frame(), (gfx::Rect{0, 64, 375, 40}));
  publish();
  auto second = page->uploadBanner();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(first->superview(), nullptr) << "a second publish replaces the first banner";

  // The picture is set before the completion handler runs, because the page reads it from
  // pictureModel on completion.
  uploads->picture = std::make_shared<kv::PictureModel>();
  uploads->picture->picid = "new-1";
  loop.runFor(5);
  // After a successful completion the banner is gone within 3 s, and the picture is put first in
  // the rows without a request.
  uploads->uploadCompeletedHandler()(true);
  loop.runFor(3);
  EXPECT_EQ(page->uploadBanner(), nullptr);
  EXPECT_EQ(picids(*page).front(), "new-1");
  EXPECT_EQ(page->detailView()->collectionView()->numberOfItemsInSection(0), static_cast<int>(picids(*page).size()));
  EXPECT_EQ(sentDetails().size(), 1u) << "put in without a request";
}

TEST_F(TopicDetailTest, APictureTapOpensThePagerWithTheTopic) {
  auto page = open("309");
  ASSERT_GE(picids(*page).size(), 2u);
  auto collection = page->detailView()->collectionView();
  // The delegate is called directly to select the second item, which pushes the pager.
  collection->collectionDelegate()->didSelectItemAtIndexPath(*collection, ui::IndexPath::forItem(1, 0));
  loop.runFor(1);
  auto pager = std::dynamic_pointer_cast<kv::PictureDetailPageViewController>(navigation->topViewController());
  ASSERT_NE(pager, nullptr);
}

TEST_F(TopicDetailTest, SnapshotsAsCardsAsAGridAndWithTheChooserOpen) {
  for (auto screen : {ui::ScreenModel::Phone375x667, ui::ScreenModel::Phone320x480}) {
    // Each screen gets a new window and navigation stack, so the snapshot sizes follow the
    // selected model.
    openWindow(screen);
    navigation = ui::NavigationController::withRootViewController(std::make_shared<kv::BaseViewController>());
    window->setRootViewController(navigation);
    auto page = open(std::make_shared<TopicDetailViewController>(topic("313", "背包里有什么", true)));
    settle();
    const std::string size = std::to_string(static_cast<int>(ui::Screen::main().bounds().width()));
    snapshot("topic_cards_" + size + ".png");
    // The grid, as the header's switch asks for it.
    auto header = std::dynamic_pointer_cast<kv::TopicDetailHeaderView>(
        page->detailView()->collectionView()->supplementaryViewForElementKind(ui::CollectionElementKindSectionHeader,
                                                                              ui::IndexPath::forItem(0, 0)));
    ASSERT_NE(header, nullptr);
    // The tap at (67, 22) in the segmented control's coordinates selects the grid, as a user
    // would.
    tap(header->segmentedControl()->convertPoint({67, 22}, nullptr));
    ASSERT_EQ(model(*page)->styleType(), TopicDetailViewModel::kStyleGrid);
    settle();
    snapshot("topic_grid_" + size + ".png");
    page->openSortButtonPressed();
    loop.runFor(1);
    snapshot("topic_sort_" + size + ".png");
    navigation->popToRootViewController(false);
    // Waiting past the cache window makes the next screen's first load reach the server.
    loop.runFor(31);
  }
}

}  // namespace
