// The favourites list against a recording loopback server: what it asks and how long it may
// answer from the cache, paging (full, short and empty pages, and an answer that comes after a
// pull-down began), a tap that opens the pager, removing a row (its POST, the stored pages
// dropped, the row put back when the server refuses or fails) and the row's layout.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/PullToRefresh.h"
#include "network/KVHTTPRequest.h"
#include "platform/ui/controls/label.h"
#include "profile/FavoriteTableViewCell.h"
#include "profile/FavoriteViewController.h"
#include "services/hud/progress_hud.h"
#include "services/refresh/refresh_footer.h"
#include "services/refresh/refresh_header.h"
#include "tests/app/settings/settings_test_env.h"

namespace {

using kv::FavoriteTableViewCell;
using kv::FavoriteViewController;
using Ids = std::vector<std::string>;

class FavoriteTest : public kvtest::SettingsTestEnvironment {
 protected:
  // The favourites opened from the settings' first row.
  std::shared_ptr<FavoriteViewController> openFavourites() {
    auto settings = openSettings();
    settings->didSelectRowAtIndexPath(*settings->tableView(), ui::IndexPath::forRow(0, 0));
    settle();
    auto screen = std::dynamic_pointer_cast<FavoriteViewController>(top());
    EXPECT_TRUE(screen);
    return screen;
  }
  // The same screen opened again from the settings under it.
  std::shared_ptr<FavoriteViewController> reopen() {
    navigation->popViewController(false);
    auto screen = std::make_shared<FavoriteViewController>();
    EXPECT_TRUE(navigation->pushViewController(screen, false));
    settle();
    return screen;
  }
  static std::shared_ptr<kv::FavoriteViewModel> model(const FavoriteViewController& screen) {
    return screen.contentView()->favoriteViewModel();
  }
  static Ids rows(const FavoriteViewController& screen) {
    Ids out;
    for (const auto& row : model(screen)->dataSource())
      out.push_back(std::static_pointer_cast<kv::PictureModel>(row)->picid.value_or("?"));
    return out;
  }
  static Ids ids(int from, int to) {
    Ids out;
    for (int n = from; n <= to; ++n) out.push_back("p" + std::to_string(n));
    return out;
  }
  // The footer's load, as scrolling to the end starts it.
  void loadMore(const FavoriteViewController& screen) {
    auto list = screen.contentView()->viewModel();
    list->setRefreshType(kv::kRefreshLoadMore);
    list->setIsLoadMore(true);
    list->requestData();
  }
  void pullDown(const FavoriteViewController& screen) {
    svc::refreshHeader(*screen.contentView()->tableView())->beginRefreshing();
  }
  bool footerEnabled(const FavoriteViewController& screen) {
    return svc::refreshFooter(*screen.contentView()->tableView())->isEnabled();
  }
  Params listRequest(int page) { return merged(signInParameters(), {{"page", std::to_string(page)}}); }
  std::vector<kvtest::RecordingServer::Request> requestsOf(const char* method) {
    std::vector<kvtest::RecordingServer::Request> out;
    for (auto r : server.requests("/api/collect/picture"))
      if (r.method == method) {
        for (const char* key : {"appid", "version", "sign"}) r.params.erase(key);
        out.push_back(r);
      }
    return out;
  }
  std::vector<kvtest::RecordingServer::Request> posts() { return requestsOf("POST"); }
  // Swipes row `row` away and presses its "取消收藏".
  void remove(const FavoriteViewController& screen, int row) {
    auto table = screen.contentView()->tableView();
    auto list = model(screen);
    const ui::IndexPath path = ui::IndexPath::forRow(row, 0);
    ASSERT_TRUE(list->canEditRowAtIndexPath(*table, path));
    ASSERT_EQ(list->titleForDeleteConfirmationButtonForRowAtIndexPath(*table, path), "取消收藏");
    list->commitEditingStyle(*table, ui::TableViewCellEditingStyle::Delete, path);
  }
};

TEST_F(FavoriteTest, PagesOfTwentyWithTheirRequestsTimeoutAndCacheWindow) {
  auto screen = openFavourites();
  EXPECT_EQ(screen->title(), "我的收藏");
  auto table = screen->contentView()->tableView();
  EXPECT_EQ(table->rowHeight(), 70);
  EXPECT_EQ(table->contentInset().top, 64);
  auto request = model(*screen)->request();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->timeoutInterval(), 20);
  EXPECT_EQ(request->timeinFromCache(), 20);

  // A full page: twenty rows, and the footer asks for the next, which is short.
  EXPECT_EQ(rows(*screen), ids(1, 20));
  EXPECT_TRUE(footerEnabled(*screen));
  loadMore(*screen);
  settle();
  EXPECT_EQ(rows(*screen), ids(1, 25));
  EXPECT_EQ(table->numberOfRowsInSection(0), 25);
  EXPECT_FALSE(footerEnabled(*screen));
  auto asked = requestsOf("GET");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].params, listRequest(1));
  EXPECT_EQ(asked[1].params, listRequest(2));

  // Within 20 s the first page comes from the cache; later from the server.
  loop.runFor(10);
  screen = reopen();
  EXPECT_EQ(rows(*screen), ids(1, 20));
  EXPECT_EQ(requestsOf("GET").size(), 2u);
  loop.runFor(21);
  screen = reopen();
  EXPECT_EQ(requestsOf("GET").size(), 3u);

  // A server that says there is more and then sends nothing: the rows stay.
  claimMore = true;
  pullDown(*screen);
  settle();
  loadMore(*screen);
  settle();
  loadMore(*screen);
  settle();
  EXPECT_EQ(rows(*screen), ids(1, 25));
  EXPECT_EQ(table = screen->contentView()->tableView(), table);
  EXPECT_EQ(screen->contentView()->tableView()->numberOfRowsInSection(0), 25);
}

// A page is what it was asked as: the footer's page that comes back after a pull-down began
// (here one that is refused, so only the footer's page changes the rows) is still appended, not
// taken for the pull-down's first page.
TEST_F(FavoriteTest, AnAnswerKeepsTheKindOfLoadItWasAskedFor) {
  auto screen = openFavourites();
  loop.runFor(21);  // page 1 no longer answered from the cache
  holdNext = true;
  loadMore(*screen);
  ASSERT_TRUE(server.waitForHeld(1));
  refuseNextFirstPage = true;
  pullDown(*screen);
  server.release();
  settle();
  EXPECT_EQ(requestsOf("GET").size(), 3u);
  EXPECT_EQ(rows(*screen), ids(1, 25));
  EXPECT_EQ(screen->contentView()->tableView()->numberOfRowsInSection(0), 25);
}

TEST_F(FavoriteTest, ATapOpensThePagerAtThePicture) {
  auto screen = openFavourites();
  model(*screen)->didSelectRowAtIndexPath(*screen->contentView()->tableView(), ui::IndexPath::forRow(3, 0));
  settle();
  ASSERT_TRUE(top());
  EXPECT_EQ(top()->className(), "PictureDetailPageViewController");
}

// A removed row goes at once and its POST names the picture; the pages shown are no longer
// answered from the cache (even one that came from it, and each page after a load-more).
TEST_F(FavoriteTest, ARemovalPostsAndDropsTheStoredPages) {
  auto screen = openFavourites();
  loadMore(*screen);
  settle();
  screen = reopen();  // page 1 from the cache now
  loadMore(*screen);
  settle();
  ASSERT_EQ(requestsOf("GET").size(), 2u);

  remove(*screen, 1);
  EXPECT_EQ(rows(*screen).size(), 24u);
  EXPECT_EQ(screen->contentView()->tableView()->numberOfRowsInSection(0), 24);
  settle();
  ASSERT_EQ(posts().size(), 1u);
  EXPECT_EQ(posts()[0].params, merged(signInParameters(), {{"picid", "p2"}, {"type", "0"}}));

  pullDown(*screen);
  settle();
  loadMore(*screen);
  settle();
  auto asked = requestsOf("GET");
  ASSERT_EQ(asked.size(), 4u) << "both pages asked again";
  EXPECT_EQ(rows(*screen), (Ids{"p1",  "p3",  "p4",  "p5",  "p6",  "p7",  "p8",  "p9",  "p10", "p11", "p12", "p13",
                                "p14", "p15", "p16", "p17", "p18", "p19", "p20", "p21", "p22", "p23", "p24", "p25"}));
  EXPECT_FALSE(svc::ProgressHUD::HUDForView(*window));

  // The last row removed leaves an empty table.
  while (!rows(*screen).empty()) remove(*screen, 0);
  settle();
  EXPECT_EQ(screen->contentView()->tableView()->numberOfRowsInSection(0), 0);
}

// The server refuses or fails the removal: the picture comes back to its row with a 2-second
// overlay; when the list was loaded afresh meanwhile, only the overlay.
TEST_F(FavoriteTest, ARefusedOrFailedRemovalPutsThePictureBack) {
  int held = 0;
  for (Removal answer : {Removal::Refuse, Removal::Fail}) {
    SCOPED_TRACE(answer == Removal::Refuse ? "refused" : "failed");
    removal = answer;
    auto screen = openFavourites();
    remove(*screen, 2);
    EXPECT_EQ(rows(*screen).size(), 19u);
    loop.runUntilIdle();
    EXPECT_EQ(rows(*screen), ids(1, 20));
    EXPECT_EQ(screen->contentView()->tableView()->numberOfRowsInSection(0), 20);
    auto overlay = svc::ProgressHUD::HUDForView(*window);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->labelText(), "取消收藏失败，请稍后再试");
    loop.runFor(1.9);
    EXPECT_TRUE(overlay->isShowing());
    loop.runFor(0.2 + svc::ProgressHUD::kFadeDuration);
    EXPECT_FALSE(overlay->superview());

    // Reloaded before the answer: the new rows stay as the server sent them. (The loop may
    // not wait for the held removal while the pull-down's page comes.)
    holdRemoval = true;
    remove(*screen, 0);
    ASSERT_TRUE(server.waitForHeld(++held));
    pullDown(*screen);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (rows(*screen).size() != 20 && std::chrono::steady_clock::now() < deadline) {
      loop.runDue();
      std::this_thread::yield();
    }
    EXPECT_EQ(rows(*screen), ids(1, 20));
    server.release();
    settle();
    EXPECT_EQ(rows(*screen), ids(1, 20));
    EXPECT_EQ(screen->contentView()->tableView()->numberOfRowsInSection(0), 20);
    navigation->popToRootViewController(false);
    settle();
  }
}

TEST_F(FavoriteTest, TheRowShowsTheTrimmedTitleAndTheDescriptionBesideTheThumbnail) {
  auto screen = openFavourites();
  auto table = screen->contentView()->tableView();
  window->layoutIfNeeded();
  auto row = std::dynamic_pointer_cast<FavoriteTableViewCell>(
      table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(row);
  row->layoutIfNeeded();
  const double width = row->bounds().width();
  EXPECT_EQ(row->backgroundColor(), FavoriteTableViewCell::kBackgroundColor);
  EXPECT_EQ(row->imageView()->frame(), gfx::Rect(10, 10, 50, 50));
  EXPECT_EQ(row->textLabel()->text(), "收藏 p1");
  const gfx::Rect title = row->textLabel()->frame();
  EXPECT_EQ(title.origin, gfx::Point(70, 12));
  const gfx::Rect detail = row->detailTextLabel()->frame();
  EXPECT_EQ(detail.origin, gfx::Point(70, title.maxY() + 7));
  auto indicator = row->accessoryIndicator()->frame();
  EXPECT_EQ(indicator.maxX(), width - 10);
  EXPECT_EQ(indicator.midY(), row->bounds().midY());
  ASSERT_TRUE(row->detailTextLabel()->attributedText());
  EXPECT_EQ(row->detailTextLabel()->attributedText()->text(), "描述 p1");
  EXPECT_EQ(row->separatorInset(), gfx::EdgeInsets());

  // Long texts end 10 points short of the indicator, the description in two lines at most.
  auto picture = kv::PictureModel::fromJSON(
                     {{"picid", "long"},
                      {"title", std::string(40, 'x') + " 很长很长的标题很长很长的标题"},
                      {"desc",
                       "很长很长的描述很长很长的描述很长很长的描述很长很长的描述很长很长的描述很长很长的描述"
                       "很长很长的描述很长很长的描述很长很长的描述很长很长的描述很长很长的描述"}})
                     .value();
  row->setPictureModel(picture);
  row->layoutIfNeeded();
  EXPECT_EQ(row->textLabel()->frame().maxX(), indicator.x() - 10);
  EXPECT_EQ(row->detailTextLabel()->frame().maxX(), indicator.x() - 10);
  EXPECT_EQ(row->detailTextLabel()->numberOfLines(), 2);
}

}  // namespace
