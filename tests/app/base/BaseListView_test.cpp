// A small time-ordered list over the development server, driven through its whole life: first
// load, load-more, pull-down, nothing new and error, and an empty list.
#include "base/BaseListView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "base/AccountSession.h"
#include "base/BaseViewController.h"
#include "base/EmptyState.h"
#include "models/ListModels.h"
#include "network/KVHTTPRequest.h"
#include "network/KVNetworkConfigManager.h"
#include "platform/foundation/settings.h"
#include "platform/render/window_renderer.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/core/window.h"
#include "services/refresh/refresh_footer.h"
#include "services/refresh/refresh_header.h"
#include "tests/network/network_test_env.h"
#include "tests/support/dev_server.h"
#include "tools/devserver/devserver.h"

namespace {

namespace fs = std::filesystem;
using fnd::Value;

// A feed of pictures, newest first, loaded page by page from "timeline".
class PictureListModel : public kv::BaseViewModel, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  void requestData() override {
    Value parameters = pagingParameters(true);
    sent.push_back(parameters);
    if (!request_) {
      request_ = std::make_shared<kv::KVHTTPRequest>(
          kv::ModelClassTable{{"timeline", &kv::TimelineModel::classInfo()}});
      request_->setTimeoutInterval(20);
    }
    // The answer may outlive the model: hold it weakly.
    std::weak_ptr<bool> alive = alive_;
    request_->getRequest<kv::TimelineModel>(
        "timeline", parameters,
        [this, alive](const std::shared_ptr<kv::TimelineModel>& page) {
          if (alive.expired()) return;
          applyPage(kv::RowList(page->pictures.begin(), page->pictures.end()), page->has_more, true);
        },
        [this, alive](const fnd::Error& error) {
          if (!alive.expired()) applyFailure(error);
        });
  }

  int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(dataSource().size()); }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override {
    auto cell = table.dequeueReusableCellWithIdentifier("PictureCell");
    auto picture = std::static_pointer_cast<kv::PictureModel>(dataSource()[path.row]);
    cell->textLabel()->setText(picture->title.value_or(""));
    cell->textLabel()->setFont(gfx::Font::systemFont(15));
    cell->textLabel()->setTextColor(gfx::Color::rgb(91, 77, 74));
    cell->detailTextLabel()->setText(picture->create_time.value_or(""));
    cell->detailTextLabel()->setFont(gfx::Font::systemFont(12));
    cell->detailTextLabel()->setTextColor(gfx::Color::rgb(152, 144, 138));
    return cell;
  }
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override {
    if (auto action = didSelectItemAtIndexPathAction()) action(path, dataSource());
  }

  std::vector<Value> sent;

 private:
  std::shared_ptr<kv::KVHTTPRequest> request_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A row with the picture's title over its time.
class SubtitleCell : public ui::TableViewCell {
 public:
  SubtitleCell(ui::TableViewCellStyle, std::string identifier)
      : ui::TableViewCell(ui::TableViewCellStyle::Subtitle, std::move(identifier)) {}
};

class PictureListView : public kv::BaseListView {
 public:
  static std::vector<kv::ListCellClass> registerClasses() {
    return {kv::ListCellClass::of<SubtitleCell>("PictureCell")};
  }
  explicit PictureListView(const gfx::Rect& frame) {
    model = std::make_shared<PictureListModel>();
    initTableViewWithFrame<PictureListView>(frame, model);
    tableView()->setDataSource(model);
    tableView()->setDelegate(model);
    tableView()->setRowHeight(60);
    showRequsetLoadingAnimating();
    showEmptyTextPlaceholder("还没有图片");
    addRefreshWithType(2, true);
  }
  std::shared_ptr<PictureListModel> model;
};

// Lists that forgot their cell registration.
class BareListView : public kv::BaseListView {
 public:
  BareListView() { initTableViewWithFrame<BareListView>({0, 0, 320, 200}, std::make_shared<kv::BaseViewModel>()); }
};
class BareGridView : public kv::BaseListView {
 public:
  BareGridView() { initCollectionViewWithFrame<BareGridView>({0, 0, 320, 200}, std::make_shared<kv::BaseViewModel>()); }
};

Value picture(const std::string& id, const std::string& title, const std::string& time) {
  return {{"picid", id}, {"title", title}, {"create_time", time}};
}
Value page(std::vector<Value> pictures, bool hasMore) {
  return {{"status", true}, {"data", {{"has_more", hasMore}, {"pictures", pictures}}}};
}

class BaseListTest : public kvtest::NetworkTestEnvironment {
 protected:
  void SetUp() override {
    NetworkTestEnvironment::SetUp();
    data = scratch("devdata");
    fs::create_directories(data / "api");
    server = kvtest::startDevServer(data);
    ASSERT_GT(server->port(), 0);
    useSiteRoot(server->port());
    // The list is shown as a screen of the app: under a navigation bar, filling the rest.
    window = std::make_shared<ui::Window>();
    screen = std::make_shared<kv::BaseViewController>();
    screen->setTitle("图片");
    window->setRootViewController(ui::NavigationController::withRootViewController(screen));
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    server.reset();
    NetworkTestEnvironment::TearDown();
  }

  // The timeline answers, by "page".
  void serve(const Value& variants) {
    std::ofstream(data / "api/timeline.json", std::ios::trunc) << Value{{"by", "page"}, {"variants", variants}}.dump();
  }

  std::shared_ptr<PictureListView> makeList() {
    const gfx::Rect bounds = screen->view()->bounds();
    auto list = std::make_shared<PictureListView>(gfx::Rect{0, 64, bounds.width(), bounds.height() - 64});
    list->setLoadDataSourceAction([this](long kind, const std::optional<fnd::Error>& error) {
      results.push_back(kind);
      errors.push_back(error);
    });
    screen->view()->addSubview(list);
    return list;
  }

  static std::vector<std::string> titles(const ui::TableView& table) {
    std::vector<std::string> out;
    for (const auto& row : std::static_pointer_cast<PictureListModel>(table.dataSource())->dataSource())
      out.push_back(std::static_pointer_cast<kv::PictureModel>(row)->title.value_or(""));
    return out;
  }

  void snapshot(const std::string& name) {
    const fs::path png = scratch("snapshots") / name;
    ASSERT_TRUE(render::renderWindowToPNG(*window, png).ok());
    if (const char* keep = std::getenv("KV_SNAPSHOT_DIR"))
      fs::copy_file(png, fs::path(keep) / name, fs::copy_options::overwrite_existing);
  }

  fs::path data;
  std::unique_ptr<devserver::DevServer> server;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<kv::BaseViewController> screen;
  std::vector<long> results;
  std::vector<std::optional<fnd::Error>> errors;
};

TEST_F(BaseListTest, FirstLoadLoadMorePullDownNothingNewAndError) {
  // A first page taller than the screen, so that scrolling can reach its end.
  const std::vector<std::string> firstTitles = {"搪瓷杯", "竹篮", "铜壶", "布袋", "木凳", "瓷碗",
                                                "草帽",   "藤椅", "铁锅", "砚台", "毛笔", "陶罐"};
  std::vector<Value> firstPage;
  for (size_t i = 0; i < firstTitles.size(); ++i) {
    char time[32];
    std::snprintf(time, sizeof time, "2015-06-12 %02d:00:00", int(20 - i));
    firstPage.push_back(picture(std::to_string(i + 1), firstTitles[i], i == 0 ? "2015-06-12 20:31:05" : time));
  }
  std::vector<std::string> allTitles = firstTitles;
  allTitles.insert(allTitles.end(), {"铁皮盒", "木梳"});
  serve({{"1", page(firstPage, true)},
         {"2", page({picture("13", "铁皮盒", "2015-06-11 10:00:00"), picture("14", "木梳", "2015-06-10 09:00:00")},
                    false)}});
  auto list = makeList();
  auto table = list->tableView();
  auto background = kv::loadingBackgroundView(*table);
  auto header = svc::refreshHeader(*table);
  auto footer = svc::refreshFooter(*table);
  ASSERT_TRUE(background && header && footer);

  // Loading: the spinner shows, the empty text does not, the footer waits for the model.
  EXPECT_FALSE(background->loadingView()->isHidden());
  EXPECT_TRUE(background->activityIndicatorView()->isAnimating());
  EXPECT_TRUE(background->textLabel()->isHidden());
  EXPECT_TRUE(footer->isHidden());
  EXPECT_FALSE(footer->isEnabled());
  snapshot("base_list_loading.png");

  loop.runUntilIdle();
  EXPECT_EQ(results, (std::vector<long>{kv::kListReload}));
  EXPECT_EQ(titles(*table), firstTitles);
  EXPECT_EQ(table->numberOfRowsInSection(0), 12);
  EXPECT_EQ(list->model->sent[0], (Value{{"page", 1}}));  // a plain load sends no time
  EXPECT_TRUE(background->loadingView()->isHidden());
  EXPECT_TRUE(background->textLabel()->isHidden());
  EXPECT_TRUE(footer->isEnabled());  // has_more
  EXPECT_FALSE(footer->isHidden());
  EXPECT_EQ(list->model->pageNum(), 2);
  snapshot("base_list_rows.png");

  // Load-more: scrolling to the end asks for page 2 after the last row's time; applied at once.
  table->layoutIfNeeded();
  table->setContentOffset({0, table->contentSize().height - table->bounds().height() + 10}, false);
  ASSERT_TRUE(footer->isRefreshing());
  EXPECT_EQ(list->model->sent[1], (Value{{"page", 2}, {"time", "2015-06-12 09:00:00"}, {"pull_type", "1"}}));
  loop.runUntilIdle();
  EXPECT_EQ(results.back(), kv::kListInsertRows);
  EXPECT_EQ(table->numberOfRowsInSection(0), 14);
  EXPECT_EQ(titles(*table), allTitles);
  EXPECT_FALSE(footer->isRefreshing());
  EXPECT_FALSE(footer->isEnabled());  // no more pages
  EXPECT_TRUE(footer->isHidden());

  // Pull-down: page 1 after the first row's time; the new row goes on top 1.0 s after the answer.
  serve({{"1", page({picture("5", "新碗", "2015-06-13 08:00:00")}, true)}});
  header->beginRefreshing();
  EXPECT_TRUE(list->isPullToRequest());
  EXPECT_EQ(list->model->sent[2], (Value{{"page", 1}, {"time", "2015-06-12 20:31:05"}, {"pull_type", "0"}}));
  loop.runUntilIdle();
  EXPECT_EQ(list->model->dataSource().size(), 15u);  // the model has it...
  EXPECT_EQ(table->numberOfRowsInSection(0), 14);    // ...the table not yet
  EXPECT_TRUE(header->isRefreshing());
  EXPECT_FALSE(list->isPullToRequest());
  loop.runFor(0.99);
  EXPECT_EQ(results.size(), 2u);
  loop.runFor(0.02);
  EXPECT_EQ(results.back(), kv::kListInsertRows);
  EXPECT_EQ(table->numberOfRowsInSection(0), 15);
  EXPECT_EQ(titles(*table).front(), "新碗");
  EXPECT_FALSE(header->isRefreshing());
  EXPECT_TRUE(footer->isEnabled());

  // Nothing new: rows stay, both controls stop.
  serve({{"1", page({}, false)}});
  header->beginRefreshing();
  loop.runUntilIdle();
  loop.runFor(1.0);
  EXPECT_EQ(results.back(), kv::kListNothingNew);
  EXPECT_EQ(table->numberOfRowsInSection(0), 15);
  EXPECT_FALSE(header->isRefreshing());
  EXPECT_TRUE(background->textLabel()->isHidden());

  // Error: the server refuses; the error reaches the host, rows and paging stay.
  std::ofstream(data / "api/timeline.json", std::ios::trunc)
      << Value{{"status", false}, {"message", "服务器忙"}}.dump();
  const long pageBefore = list->model->pageNum();
  header->beginRefreshing();
  loop.runUntilIdle();
  loop.runFor(1.0);
  EXPECT_EQ(results.back(), kv::kListError);
  ASSERT_TRUE(errors.back());
  EXPECT_EQ(errors.back()->message, "服务器忙");
  EXPECT_EQ(table->numberOfRowsInSection(0), 15);
  EXPECT_EQ(list->model->pageNum(), pageBefore);
  EXPECT_FALSE(header->isRefreshing());
  for (size_t i = 0; i + 1 < errors.size(); ++i) EXPECT_FALSE(errors[i]) << i;
}

TEST_F(BaseListTest, AShortPageLoadsOnAndAFailingLoadMoreIsTriedOncePerDrag) {
  std::vector<Value> more;
  for (int i = 4; i <= 15; ++i)
    more.push_back(picture(std::to_string(i), "旧物" + std::to_string(i), "2015-06-11 10:00:00"));
  serve({{"1", page({picture("1", "搪瓷杯", "2015-06-12 20:00:00"), picture("2", "竹篮", "2015-06-12 19:00:00"),
                     picture("3", "铜壶", "2015-06-12 18:00:00")},
                    true)},
         {"2", page(more, true)},
         {"3", Value{{"status", false}, {"message", "服务器忙"}}}});
  auto list = makeList();
  auto table = list->tableView();
  loop.runUntilIdle();
  // Three rows leave the end in view: the next page comes without any scrolling.
  ASSERT_EQ(list->model->sent.size(), 2u);
  EXPECT_EQ(list->model->sent[1]["page"], 2);
  EXPECT_EQ(results, (std::vector<long>{kv::kListReload, kv::kListInsertRows}));
  EXPECT_EQ(table->numberOfRowsInSection(0), 15);

  // Page 3 fails every time. Each drag up past the end asks for it once, however far it goes.
  using Phase = ui::Touch::Phase;
  table->layoutIfNeeded();
  for (int drag = 1; drag <= 4; ++drag) {
    SCOPED_TRACE(drag);
    table->setContentOffset({0, table->contentSize().height - table->bounds().height() - 60}, false);
    ASSERT_TRUE(window->sendTouch(Phase::Began, {187, 500}, 0).ok());
    for (int i = 1; i <= 20; ++i) {
      loop.runFor(0.016);
      ASSERT_TRUE(window->sendTouch(Phase::Moved, {187, 500.0 - 12 * i}, 0).ok());
    }
    ASSERT_TRUE(window->sendTouch(Phase::Ended, {187, 260}, 0).ok());
    loop.runFor(2);
    EXPECT_EQ(list->model->sent.size(), 2u + drag);
    EXPECT_EQ(results.back(), kv::kListError);
  }
  EXPECT_EQ(list->model->sent.back()["page"], 3);
  EXPECT_EQ(table->numberOfRowsInSection(0), 15);
}

TEST_F(BaseListTest, AnEmptyFirstAnswerShowsTheEmptyTextAndATapReachesTheHost) {
  serve({{"1", page({}, false)}});
  auto list = makeList();
  loop.runUntilIdle();
  EXPECT_EQ(results, (std::vector<long>{kv::kListNothingNew}));
  auto background = kv::loadingBackgroundView(*list->tableView());
  EXPECT_FALSE(background->textLabel()->isHidden());
  EXPECT_EQ(background->textLabel()->text(), "还没有图片");
  EXPECT_TRUE(background->loadingView()->isHidden());
  snapshot("base_list_empty.png");

  // A local change reports through the same channel; the selection reaches the host only once set.
  list->model->dataSource().push_back(kv::PictureModel::fromJSON(picture("9", "瓷盘", "2015-06-14 08:00:00")).value());
  list->viewModel()->loadItemsAction()(kv::kListInsertRowsReloadSections, {ui::IndexPath::forRow(0, 0)}, std::nullopt,
                                       std::nullopt);
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 1);
  EXPECT_TRUE(background->textLabel()->isHidden());
  list->model->didSelectRowAtIndexPath(*list->tableView(), ui::IndexPath::forRow(0, 0));  // nothing set: nothing
  std::optional<ui::IndexPath> tapped;
  list->setDidSelectCellAction([&](const ui::IndexPath& path, const kv::RowList& rows) {
    tapped = path;
    EXPECT_EQ(rows.size(), 1u);
  });
  list->model->didSelectRowAtIndexPath(*list->tableView(), ui::IndexPath::forRow(0, 0));
  ASSERT_TRUE(tapped);
  EXPECT_EQ(tapped->row, 0);

  // An unknown kind only stops the loading and updates the empty text.
  list->handleListRefreshWithType(7, {}, std::nullopt, std::nullopt);
  EXPECT_EQ(results.size(), 2u);
}

TEST_F(BaseListTest, AListWithoutItsOwnRegistrationFailsWhileBuiltUnderItsOwnName) {
  const std::pair<std::string, std::function<void()>> cases[] = {
      {"[BareListView +registerClasses] 子类必须实现该方法", [] { BareListView view; }},
      {"[BareGridView +registerClasses] 子类必须实现该方法", [] { BareGridView view; }},
      {"[BaseListView +registerClasses] 子类必须实现该方法", [] { kv::BaseListView::registerClasses(); }},
  };
  for (const auto& [message, build] : cases) {
    try {
      build();
      ADD_FAILURE() << "built without a registration: " << message;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
}

TEST_F(BaseListTest, AResultAfterTheListIsGoneIsDropped) {
  serve({{"1", page({picture("1", "搪瓷杯", "2015-06-12 20:31:05")}, false)}});
  auto list = makeList();
  auto model = list->model;
  list->removeFromSuperview();
  list.reset();
  loop.runUntilIdle();  // the answer arrives with no list to apply it to
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(model->dataSource().size(), 1u);
}

// A load that leaves the list empty is no empty list: the list says why where its rows would be
// (the server's refusal, else the connection failure), a pull-down loads again, and a load the
// server answers gives the rows or the list's own empty text back.
TEST_F(BaseListTest, ALoadThatLeftTheListEmptySaysWhyUntilALoadIsAnswered) {
  using Kind = devserver::Fault::Kind;
  const std::string kLoadFailedText = "服务器连接异常，请稍后再试";
  const std::string longReason = "服务器正在维护，今晚十点以前暂停一切服务，给你带来不便，请稍后再试";
  struct Step {
    const char* name;
    std::optional<devserver::Fault> fault;
    Value answer;      // the page served when no fault stands in for it
    std::string said;  // empty: the list says nothing
    size_t rows;
  };
  const Step steps[] = {
      // A dead connection is tried once more on a fresh one, so every attempt is dropped.
      {"no answer", devserver::Fault{.kind = Kind::Drop, .times = -1}, page({}, false), kLoadFailedText, 0},
      {"HTTP 500", devserver::Fault{.kind = Kind::Error}, page({}, false), kLoadFailedText, 0},
      {"refused", devserver::Fault{.kind = Kind::Refuse, .message = longReason}, page({}, false), longReason, 0},
      {"refused without a reason", devserver::Fault{.kind = Kind::Answer, .envelope = {{"status", false}}},
       page({}, false), kLoadFailedText, 0},
      {"answered empty", std::nullopt, page({}, false), "还没有图片", 0},
      {"answered", std::nullopt, page({picture("1", "搪瓷杯", "2015-06-12 20:00:00")}, false), "", 1},
      {"no answer over rows", devserver::Fault{.kind = Kind::Drop, .times = -1}, page({}, false), "", 1},
  };
  std::shared_ptr<PictureListView> list;
  std::shared_ptr<kv::LoadingBackgroundView> background;
  double emptyTextTop = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    server->faults().clear();
    if (step.fault) server->faults().add("timeline", *step.fault);
    serve({{"1", step.answer}});
    if (!list) {
      list = makeList();
      background = kv::loadingBackgroundView(*list->tableView());
      ASSERT_NE(background, nullptr);
      // The empty text, one line in the middle of the list.
      const gfx::Rect empty = background->textLabel()->frame();
      EXPECT_NEAR(empty.midY(), list->tableView()->frame().height() / 2, 1);
      emptyTextTop = empty.minY();
    } else {
      // What the list said stays while the pull-down is on its way.
      const bool saidBefore = !background->textLabel()->isHidden();
      svc::refreshHeader(*list->tableView())->beginRefreshing();
      EXPECT_EQ(!background->textLabel()->isHidden(), saidBefore);
    }
    loop.runUntilIdle();
    loop.runFor(kv::BaseListView::kPullDownResultDelay);
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), static_cast<int>(step.rows));
    const auto& label = background->textLabel();
    EXPECT_EQ(label->isHidden(), step.said.empty());
    if (step.said.empty()) continue;
    EXPECT_EQ(label->text(), step.said);
    // In the empty text's place in the middle of the list, within its width however long the
    // reason: further lines go below the first.
    const gfx::Rect table = list->tableView()->frame();
    EXPECT_NEAR(label->center().x, table.width() / 2, 1);
    EXPECT_NEAR(label->frame().minY(), emptyTextTop, 1);
    EXPECT_LE(label->frame().width(), table.width() - 40);
    EXPECT_GT(label->frame().height(), 0);
    if (step.said == longReason) {
      EXPECT_GT(label->frame().height(), 30) << "wrapped";
      snapshot("base_list_refused.png");
    }
  }
}

// The end of an account's session while a pull-down's rows wait out their delay: a list of the
// account's rows is emptied at once and the rows never come back; another list shows what it
// holds at once. Either way the waiting result then leaves the table in step with its rows.
TEST_F(BaseListTest, ASessionEndWhileAPullDownsRowsWaitLeavesTheTableInStep) {
  std::vector<Value> first;
  for (int i = 1; i <= 3; ++i)
    first.push_back(
        picture(std::to_string(i), "旧物" + std::to_string(i), "2015-06-12 1" + std::to_string(i) + ":00:00"));
  for (bool accounts : {true, false}) {
    SCOPED_TRACE(accounts ? "the account's rows" : "everybody's rows");
    serve({{"1", page(first, false)}});
    auto list = makeList();
    list->model->setHoldsAccountData(accounts);
    auto table = list->tableView();
    auto header = svc::refreshHeader(*table);
    loop.runUntilIdle();
    ASSERT_EQ(table->numberOfRowsInSection(0), 3);

    serve({{"1", page({picture("9", "新碗", "2015-06-13 08:00:00")}, false)}});
    header->beginRefreshing();
    loop.runUntilIdle();
    ASSERT_EQ(list->model->dataSource().size(), 4u);
    ASSERT_EQ(table->numberOfRowsInSection(0), 3) << "the new row waits";
    kv::AccountSession::end();
    EXPECT_EQ(table->numberOfRowsInSection(0), accounts ? 0 : 4);
    EXPECT_EQ(header->isRefreshing(), !accounts);
    loop.runFor(kv::BaseListView::kPullDownResultDelay + 0.1);
    EXPECT_EQ(list->model->dataSource().size(), accounts ? 0u : 4u);
    EXPECT_EQ(table->numberOfRowsInSection(0), static_cast<int>(list->model->dataSource().size()));
    EXPECT_FALSE(header->isRefreshing());
    list->removeFromSuperview();
  }
}

}  // namespace
