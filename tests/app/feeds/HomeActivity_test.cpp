// The friends' activity list: its rows by kind (texts, colours, parts, heights) at two screen
// widths, what a row's avatar, chips and goods line open, and the list over the development
// server's sample (what it asks for, where the rows go, paging, nothing new and failures).
#include "feeds/cells/HomeActivityView.h"

#include <gtest/gtest.h>

#include "base/EmptyState.h"
#include "feeds/cells/HomeActivityViewCell.h"
#include "feeds/recommend/RecommendViewController.h"
#include "goods/GoodsDetailViewController.h"
#include "messages/MessageViewController.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/core/screen.h"
#include "profile/ProfileViewController.h"
#include "services/refresh/refresh_footer.h"
#include "services/refresh/refresh_header.h"
#include "tests/app/feeds/feeds_test_env.h"
#include "tests/support/house_colours.h"

namespace {

using kvtest::kAccent;
using kvtest::kBody;
using fnd::Value;
using kv::ActivityModel;
using kv::HomeActivityViewCell;

// Every user shares id 20016 and an empty icon; only the name varies.
Value user(const std::string& name) { return {{"didudozed", "20016"}, {"username", name}, {"icon", ""}}; }
// The pictures differ only in picid, from 10401 upward; all share one src.
Value pictures(int n) {
  Value out = Value::array();
  for (int i = 0; i < n; ++i)
    out.push_back({{"picid", std::to_string(10401 + i)}, {"src", "http://127.0.0.1:9/p.jpg"}});
  return out;
}
// Tag ids start at 401, so the second tag of a list gets id "402", which the tap test expects as
// the keyword.
Value tagRecords(const std::vector<std::string>& names, int type) {
  Value out = Value::array();
  for (size_t i = 0; i < names.size(); ++i)
    out.push_back({{"id", std::to_string(401 + i)}, {"tag_name", names[i]}, {"tag_type", type}});
  return out;
}
// Fills in a default create_time when the case gives none, so each record maps even without one.
std::shared_ptr<ActivityModel> activity(Value json) {
  if (!json.contains("create_time")) json["create_time"] = "2026-12-11 23:00:00";
  auto mapped = ActivityModel::fromJSON(json);
  EXPECT_TRUE(mapped.ok());
  return mapped.value();
}

// The colour the row's text shows at byte `at` (none when the label's own colour applies).
std::optional<gfx::Color> colourAt(const gfx::AttributedString& text, size_t at) {
  // Spans without a foreground colour are skipped, and a later span covering `at` overrides an
  // earlier one. Nullopt therefore means no span coloured that byte.
  std::optional<gfx::Color> colour;
  for (const auto& span : text.spans())
    if (span.attributes.foregroundColor && at >= span.range.location && at < span.range.end())
      colour = span.attributes.foregroundColor;
  return colour;
}

using HomeActivityRowTest = kvtest::TestEnvironment;

TEST_F(HomeActivityRowTest, RowsByKindShowTheirTextPartsAndHeightAtTwoWidths) {
  // One row kind. Fields left at their defaults mean that part is absent; colouredAction is null
  // when the text has no action words.
  struct Case {
    const char* name;
    Value json;
    std::string text;
    bool thumbnail = false;
    size_t strip = 0;  // pictures in the strip
    size_t chips = 0;
    bool goods = false;
    const char* colouredAction = nullptr;  // the action words, coloured as body text
  };
  const std::vector<Case> cases = {
      {"11 tags given",
       {{"event_type", 11},
        {"user", user("Coco")},
        {"pictures", pictures(1)},
        {"tags", tagRecords({"怀旧", "好用"}, 0)}},
       "Coco 对好物表态了 ",
       true,
       0,
       2,
       false,
       "对好物表态了"},
      {"12 in a topic",
       {{"event_type", 12},
        {"user", user("Tom")},
        {"pictures", pictures(1)},
        {"theme", {{"id", "301"}, {"theme_name", "我的杯子"}}}},
       "Tom 参与了话题 \n#我的杯子",
       true,
       0,
       0,
       false,
       "参与了话题"},
      {"12 whose topic is gone",
       {{"event_type", 12}, {"user", user("Tom")}, {"pictures", pictures(1)}},
       "Tom 参与了话题 ",
       true,
       0,
       0,
       false,
       "参与了话题"},
      {"13 with five pictures",
       {{"event_type", 13},
        {"user", user("Ella")},
        {"pictures", pictures(5)},
        {"theme", {{"id", "310"}, {"theme_name", "一人食"}}}},
       "Ella 关注了话题 \n#一人食",
       false,
       5,
       0,
       false,
       "关注了话题"},
      {"13 without pictures",
       {{"event_type", 13}, {"user", user("Ella")}, {"theme", {{"id", "316"}, {"theme_name", "早餐桌"}}}},
       "Ella 关注了话题 \n#早餐桌",
       false,
       0,
       0,
       false,
       "关注了话题"},
      {"14 a topic created",
       {{"event_type", 14},
        {"user", user("阿澈")},
        {"pictures", pictures(2)},
        {"theme", {{"id", "314"}, {"theme_name", "周末市集"}}}},
       "阿澈 创建了话题 \n#周末市集",
       true,
       0,
       0,
       false,
       "创建了话题"},
      {"15 seven personal tags of a nameless user",
       {{"event_type", 15},
        {"user", user("")},
        {"tags", tagRecords({"手冲咖啡爱好者", "周末逛市集", "养植物", "上班族", "摄影", "咖啡", "喝茶"}, 1)}},
       "匿名 添加了个性标签 ",
       false,
       0,
       5,
       false,
       "添加了个性标签"},
      {"16, a kind without words",
       {{"event_type", 16}, {"user", user("Momo")}, {"pictures", pictures(1)}},
       "Momo  ",
       true},
      {"17 with goods",
       {{"event_type", 17},
        {"user", user("Ella")},
        {"pictures", pictures(1)},
        {"goods", {{"id", "g107"}, {"title", "长柄雨伞"}}}},
       "Ella 记录了好物 ",
       true,
       0,
       0,
       true,
       "记录了好物"},
      {"17 without goods",
       {{"event_type", 17}, {"user", user("Coco")}, {"pictures", pictures(1)}},
       "Coco 记录了好物 ",
       true,
       0,
       0,
       false,
       "记录了好物"},
      {"no user at all",
       {{"event_type", 11}, {"pictures", pictures(1)}, {"tags", tagRecords({"想要"}, 0)}},
       "匿名 对好物表态了 ",
       true,
       0,
       1,
       false,
       "对好物表态了"},
      {"a name holding the action words",
       {{"event_type", 13}, {"user", user("爱关注了话题的人")}, {"theme", {{"id", "301"}, {"theme_name", "我的杯子"}}}},
       "爱关注了话题的人 关注了话题 \n#我的杯子",
       false,
       0,
       0,
       false,
       "关注了话题"},
  };
  // side is the strip picture's edge for each screen: 60 points at 375 wide and 49 points at 320
  // wide.
  for (const auto& [screen, side] :
       {std::pair{ui::ScreenModel::Phone375x667, 60.0}, {ui::ScreenModel::Phone320x568, 49.0}}) {
    ui::Screen::main().select(screen);
    const double width = ui::Screen::main().bounds().size.width;
    EXPECT_EQ(HomeActivityViewCell::stripItemSide(), side);
    // One row is reused for every case, so a part left showing by an earlier case would fail a
    // later one.
    auto row = std::make_shared<HomeActivityViewCell>(ui::TableViewCellStyle::Default, "HomeActivityTableViewCell");
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << width << ": " << c.name);
      auto a = activity(c.json);
      const gfx::AttributedString text = kv::ActivityDescriptionAttributedText(*a);
      EXPECT_EQ(text.text(), c.text);
      EXPECT_EQ(text.attributesAt(0).font, gfx::Font::systemFont(14.5));
      EXPECT_EQ(text.paragraphStyle().lineSpacing, 3);
      EXPECT_EQ(text.paragraphStyle().lineBreakMode, gfx::LineBreakMode::CharWrap);
      EXPECT_EQ(colourAt(text, 0), kAccent) << "the name";
      if (c.colouredAction) {
        // The search starts at the first space, after the name, so a name holding the same words
        // is skipped. For example, in "爱关注了话题的人 关注了话题" the match is the occurrence after the
        // space.
        const size_t at = text.text().find(c.colouredAction, text.text().find(' '));
        EXPECT_EQ(colourAt(text, at), kBody);
        // The byte before the action words is the separating space.
        EXPECT_EQ(colourAt(text, at - 1), std::nullopt) << "the space keeps the label's colour";
      }
      // The topic name starts two bytes after the newline, just past the '#'.
      if (const size_t topic = text.text().find("\n#"); topic != std::string::npos) {
        EXPECT_EQ(colourAt(text, topic + 2), kAccent) << "the topic line";
      }

      // The row reused for every case: each fill shows exactly its own parts.
      row->setActivity(a);
      const double height = HomeActivityViewCell::heighForCelltWithActivityModel(*a);
      row->setFrame({0, 0, width, height});
      row->layoutIfNeeded();
      EXPECT_EQ(row->contentLabel()->text(), c.text);
      EXPECT_EQ(!row->rightImageButton()->isHidden(), c.thumbnail);
      // A hidden strip or chip view counts as zero items, whatever subviews it still holds.
      EXPECT_EQ(row->pictureView()->isHidden() ? 0 : row->pictureView()->subviews().size(), c.strip);
      EXPECT_EQ(row->tagDispalyView()->isHidden() ? 0 : row->tagDispalyView()->subviews().size(), c.chips);
      EXPECT_EQ(!row->pinButton()->isHidden(), c.goods);
      if (c.goods) {
        EXPECT_EQ(row->pinButton()->currentTitle(), "长柄雨伞");
      }

      // The height is the laid-out text plus what the kind shows; the visible parts fit in it.
      const double t = row->contentLabel()->frame().size.height;
      EXPECT_GT(t, 0);
      const long kind = c.json["event_type"];
      // Kinds 13 and 15 keep 10 points free on the right. Every other kind keeps 55 points for the
      // thumbnail, even when the row has none.
      EXPECT_LE(row->contentLabel()->frame().maxX(), width - (kind == 13 || kind == 15 ? 10 : 55))
          << "the text stays clear of the thumbnail's place";
      if (c.strip) {
        // The text plus 46, one strip row and 15. For example, five pictures at 375 wide give a
        // height of t + 121 and a strip width of 5 x 60 + 4 x 3 = 312; at 320 wide the strip is 5
        // x 49 + 12 = 257.
        EXPECT_EQ(height, t + 46 + side + 15);
        EXPECT_EQ(row->pictureView()->frame().size, (gfx::Size{c.strip * side + (c.strip - 1) * 3, side}));
      } else if (c.chips) {
        EXPECT_EQ(height, t + 46 + row->tagDispalyView()->frame().size.height + 15);
      } else if (c.goods) {
        EXPECT_EQ(height, t + 46 + 16 + 15);
      } else {
        // Rows showing only text are never shorter than 82 points.
        EXPECT_EQ(height, std::max(t + 46, 82.0));
      }
      // Every visible part must end within the computed height, so none is clipped by the next
      // row.
      for (const auto& part : row->contentView()->subviews())
        if (!part->isHidden()) {
          EXPECT_LE(part->frame().maxY(), height) << part->className();
        }
    }
    // Seven long personal tags take two chip rows on either screen.
    EXPECT_EQ(kv::TagItemsDisplayView::heightForDisplayView(activity(cases[6].json)->tags, width - 63, 15,
                                                            gfx::Font::systemFont(10)),
              35);
  }
}

// Thumbnail visibility must be reset on each fill, not only set when pictures exist.
TEST_F(HomeActivityRowTest, AReusedRowLosesItsThumbnailForAnActivityWithoutPictures) {
  auto row = std::make_shared<HomeActivityViewCell>(ui::TableViewCellStyle::Default, "HomeActivityTableViewCell");
  row->setActivity(activity({{"event_type", 12}, {"user", user("Tom")}, {"pictures", pictures(1)}}));
  EXPECT_FALSE(row->rightImageButton()->isHidden());
  row->setActivity(activity({{"event_type", 11}, {"user", user("Tom")}, {"tags", tagRecords({"想要"}, 0)}}));
  EXPECT_TRUE(row->rightImageButton()->isHidden());
  // A null activity falls back to the nameless text with no action words, leaving just the two
  // spaces.
  row->setActivity(nullptr);
  EXPECT_EQ(row->contentLabel()->text(), "匿名  ");
}

// --- What a row opens ----------------------------------------------------------------------

using HomeActivityTapTest = kvtest::FeedsTestEnvironment;

TEST_F(HomeActivityTapTest, TheAvatarChipsAndGoodsLineOpenTheirScreens) {
  showTabs();
  auto row = std::make_shared<HomeActivityViewCell>(ui::TableViewCellStyle::Default, "HomeActivityTableViewCell");
  auto tagged = activity({{"event_type", 11},
                          {"user", user("Coco")},
                          {"pictures", pictures(1)},
                          {"tags", tagRecords({"怀旧", "好用"}, 0)}});
  row->setActivity(tagged);

  // The avatar pushes a profile holding the row's own user record.
  row->avatarButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  auto profile = std::dynamic_pointer_cast<kv::ProfileViewController>(takePushedScreen());
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->userModel(), tagged->user);

  // Tapping chip 1 opens the related list for tag 402 "好用" as type 5. Its tag_type is the string
  // "0".
  std::dynamic_pointer_cast<ui::Control>(row->tagDispalyView()->subviews()[1])
      ->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  auto related = std::dynamic_pointer_cast<kv::RecommendViewController>(takePushedScreen());
  ASSERT_NE(related, nullptr);
  ASSERT_NE(related->recommendModel(), nullptr);
  EXPECT_EQ(related->recommendModel()->type, 5);
  EXPECT_EQ(related->recommendModel()->keyword, "402");
  EXPECT_EQ(related->recommendModel()->title, "好用");
  EXPECT_EQ(related->recommendModel()->tag_type, "0");

  auto recorded = activity({{"event_type", 17},
                            {"user", user("Ella")},
                            {"pictures", pictures(2)},
                            {"goods", {{"id", "g107"}, {"title", "长柄雨伞"}}}});
  row->setActivity(recorded);
  row->pinButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  auto goods = std::dynamic_pointer_cast<kv::GoodsDetailViewController>(takePushedScreen());
  ASSERT_NE(goods, nullptr);
  // The goods page opens on the row's first picture, id 10401.
  EXPECT_EQ(goods->pictureId(), "10401");
  EXPECT_EQ(goods->goodsModel(), recorded->goods);

  // Without pictures there is no picture to open the goods page for.
  row->setActivity(
      activity({{"event_type", 17}, {"user", user("Ella")}, {"goods", {{"id", "g107"}, {"title", "长柄雨伞"}}}}));
  // With no pictures, the goods line pushes nothing.
  row->pinButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(takePushedScreen(), nullptr);
}

}  // namespace

// --- The list over the development server ----------------------------------------------------

class HomeActivityListTest : public kvtest::FeedsTestEnvironment {
 protected:
  // Every load the list reports is recorded by result kind, and its message is kept when it fails.
  // Each call replaces the fixture's window.
  std::shared_ptr<kv::HomeActivityView> makeList() {
    window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    window->makeKeyAndVisible();
    auto list = std::make_shared<kv::HomeActivityView>(window->bounds());
    list->setLoadDataSourceAction([this](long kind, const std::optional<fnd::Error>& error) {
      results.push_back(kind);
      if (error) errors.push_back(error->message);
    });
    window->addSubview(list);
    return list;
  }

  // Rows without a create_time read as empty strings.
  static std::vector<std::string> times(const kv::RowList& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(std::static_pointer_cast<ActivityModel>(row)->create_time.value_or(""));
    return out;
  }
  // Asks the server directly for what the list should hold, so expectations follow the sample data
  // rather than fixed times.
  std::vector<std::string> serverTimes(const Value& parameters) {
    std::vector<std::string> out;
    const Value answer = serverAnswer("friend_event_list", parameters);
    for (const auto& row : answer["data"]["event_list"]) out.push_back(row["create_time"]);
    return out;
  }
  // Adds user 10086's id and token so the direct query answers as the signed-in list was answered.
  static Value signedIn(Value parameters) {
    parameters["didudozed"] = "10086";
    parameters["token"] = "sample-token-10086";
    return parameters;
  }
  // Scrolls to the end of the rows; rows measured only as they come into view (their height
  // estimated until then) move the end, so it may take a few tries to reach it.
  void loadMore(ui::TableView& table) {
    // Up to 20 tries, each scrolling 10 points past the current end. The loop stops as soon as the
    // footer starts refreshing.
    auto footer = svc::refreshFooter(table);
    for (int i = 0; i < 20 && !footer->isRefreshing(); ++i) {
      table.layoutIfNeeded();
      table.setContentOffset(
          {0, table.contentSize().height + table.contentInset().bottom - table.bounds().height() + 10}, false);
    }
    loop.runUntilIdle();
  }
  // The header's refresh starts, runUntilIdle lets the answer arrive, and then the result delay
  // and one more second pass, so the next pull starts from rest.
  void pullDown(ui::TableView& table) {
    svc::refreshHeader(table)->beginRefreshing();
    loop.runUntilIdle();
    loop.runFor(kv::BaseListView::kPullDownResultDelay);
    loop.runFor(1);  // the header goes back up
  }

  // Result kinds in the order the list reported them.
  std::vector<long> results;
  // Only failures add a message here.
  std::vector<std::string> errors;
};

TEST_F(HomeActivityListTest, PagesOfTheSampleGoOnTopAtTheEndOrInPlaceAndFailuresKeepThem) {
  signIn();
  auto list = makeList();
  auto table = list->tableView();
  auto model = list->activityViewModel();
  // The insets leave 64 points for the navigation bar and 49 for the tab bar.
  EXPECT_EQ(table->contentInset(), (gfx::EdgeInsets{64, 0, 49, 0}));
  loop.runUntilIdle();

  // The first page, as the server lists it.
  ASSERT_EQ(results, std::vector<long>{kv::kListReload});
  const std::vector<std::string> firstPage = serverTimes(signedIn({{"page", 1}}));
  EXPECT_EQ(times(model->dataSource()), firstPage);
  // The sample's first page holds twenty rows.
  EXPECT_EQ(table->numberOfRowsInSection(0), 20);
  EXPECT_TRUE(svc::refreshFooter(*table)->isEnabled()) << "has_more";
  EXPECT_TRUE(kv::loadingBackgroundView(*table)->textLabel()->isHidden());

  // Mika, whom 10086 follows, follows a topic: a pull-down puts it on top.
  ASSERT_EQ(serverAnswer("theme_action",
                         {{"didudozed", "20001"}, {"token", "sample-token-20001"}, {"type", "1"}, {"theme", "301"}},
                         true)["status"],
            true);
  // Only the new activity by user 20001 is newer than the top row, so the pull-down inserts one
  // row: 20 + 1 = 21.
  pullDown(*table);
  ASSERT_EQ(results.back(), kv::kListInsertRows);
  ASSERT_EQ(model->dataSource().size(), 21u);
  auto newest = std::static_pointer_cast<ActivityModel>(model->dataSource()[0]);
  EXPECT_EQ(newest->event_type, 13);
  EXPECT_EQ(newest->user->username, "Mika");
  EXPECT_EQ(newest->theme->theme_name, "我的杯子");
  EXPECT_EQ(table->numberOfRowsInSection(0), 21);

  // A load-more appends the twenty older than the last row, none of them twice.
  const std::string lastTime = times(model->dataSource()).back();
  // A load-more adds the next twenty: 21 + 20 = 41.
  loadMore(*table);
  ASSERT_EQ(results.back(), kv::kListInsertRows);
  auto all = times(model->dataSource());
  ASSERT_EQ(all.size(), 41u);
  // The appended rows match the server's second page when asked with the last row's time and
  // pull_type 1.
  EXPECT_EQ(std::vector<std::string>(all.begin() + 21, all.end()),
            serverTimes(signedIn({{"page", 2}, {"time", lastTime}, {"pull_type", "1"}})));
  // The set size equals the row count only when no create_time repeats.
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 41u);

  // Nothing newer: the rows stay.
  pullDown(*table);
  EXPECT_EQ(results.back(), kv::kListNothingNew);
  EXPECT_EQ(times(model->dataSource()), all);

  // A failure is reported and keeps the rows.
  server->faults().add("friend_event_list", {.kind = devserver::Fault::Kind::Refuse, .message = "服务器繁忙"});
  // The server refuses this request with the given message.
  pullDown(*table);
  EXPECT_EQ(results.back(), kv::kListError);
  // The failure is the only error reported in the whole test.
  EXPECT_EQ(errors, std::vector<std::string>{"服务器繁忙"});
  EXPECT_EQ(times(model->dataSource()), all);
  EXPECT_EQ(table->numberOfRowsInSection(0), 41);

  // The host's reload replaces the rows with the first page.
  list->requestData();
  // A host reload replaces every row with the first page, so the 41 rows are dropped.
  loop.runUntilIdle();
  EXPECT_EQ(results.back(), kv::kListReload);
  EXPECT_EQ(times(model->dataSource()), serverTimes(signedIn({{"page", 1}})));

  // Paging on to the end turns load-more off.
  for (int i = 0; i < 30 && svc::refreshFooter(*table)->isEnabled(); ++i) loadMore(*table);
  // The footer turns off once the server reports no more pages; up to 30 load-mores are tried.
  EXPECT_FALSE(svc::refreshFooter(*table)->isEnabled());
  EXPECT_GT(model->dataSource().size(), 200u);
  all = times(model->dataSource());
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), all.size()) << "no row twice";

  // What each request carried: the sign-in parameters, "page" and "pic_count" always; "time"
  // and "pull_type" only for a pull-down or load-more over rows.
  const auto sent = parameterNamesAfterStop("friend_event_list");
  // Requests 0 to 5 cover the first load, three pull-downs, one load-more and the host's reload;
  // at least one more is a later load-more.
  ASSERT_GE(sent.size(), 7u);
  std::set<std::string> plain = {"appid", "page", "pic_count", "sign", "version"};
  // The signed-in user's own parameter names join every expected set.
  for (const auto& [name, value] : kv::AccountManager::sharedManager()->userData()->items()) plain.insert(name);
  ASSERT_TRUE(plain.count("didudozed") && plain.count("token"));
  std::set<std::string> paged = plain;
  paged.insert({"pull_type", "time"});
  EXPECT_EQ(sent[0], plain) << "first load";
  // Requests 1 to 4, in order, are the pull-down, the load-more, the pull-down with nothing new
  // and the refused pull-down.
  for (size_t i : {1, 2, 3, 4}) EXPECT_EQ(sent[i], paged) << "pull-downs and the load-more, request " << i;
  EXPECT_EQ(sent[5], plain) << "the host's reload";
  for (size_t i = 6; i < sent.size(); ++i) EXPECT_EQ(sent[i], paged) << "load-more " << i;
}

TEST_F(HomeActivityListTest, SignedOutTheListWaitsForItsHostAndAsksWithoutSignInOrTimes) {
  auto list = makeList();
  auto table = list->tableView();
  auto model = list->activityViewModel();
  loop.runUntilIdle();
  // Signed out, the list sends nothing until its host calls requestData.
  EXPECT_TRUE(results.empty()) << "no first request while signed out";

  list->requestData();
  loop.runUntilIdle();
  // An empty answer reports nothing new and shows the empty-state text.
  EXPECT_EQ(results, std::vector<long>{kv::kListNothingNew});
  auto empty = kv::loadingBackgroundView(*table)->textLabel();
  EXPECT_FALSE(empty->isHidden());
  EXPECT_EQ(empty->text(), "暂无动态数据");

  // A pull-down and a load-more over no rows send no time.
  pullDown(*table);
  // Sets the load-more state directly on the model, since a list with no rows offers nothing to
  // scroll.
  model->setRefreshType(kv::kRefreshLoadMore);
  model->setIsLoadMore(true);
  model->requestData();
  loop.runUntilIdle();
  // All three requests over no rows report nothing new.
  EXPECT_EQ(results, (std::vector<long>{kv::kListNothingNew, kv::kListNothingNew, kv::kListNothingNew}));

  const std::set<std::string> anonymous = {"appid", "page", "pic_count", "sign", "version"};
  // None of the three requests carries sign-in, time or pull_type names.
  EXPECT_EQ(parameterNamesAfterStop("friend_event_list"),
            (std::vector<std::set<std::string>>{anonymous, anonymous, anonymous}));
}

// The messages screen hosting the list, with the pages the list asked for written down.
class HomeActivityHostTest : public HomeActivityListTest {
 protected:
  // The shared Pages is captured by value, so the observer keeps it alive. Both the observer and
  // pagesAsked lock its mutex. Requests to other paths and those carrying by_test are ignored; a
  // request without a page parameter is recorded as "".
  std::function<void(const devserver::ObservedRequest&)> requestObserver() override {
    return [pages = pages_](const devserver::ObservedRequest& r) {
      if (r.path != "/api/friend_event_list" || r.parameters.count("by_test")) return;
      auto page = r.parameters.find("page");
      std::lock_guard lock(pages->mutex);
      pages->asked.push_back(page == r.parameters.end() ? "" : page->second);
    };
  }
  // Returns a copy taken under the lock.
  std::vector<std::string> pagesAsked() {
    std::lock_guard lock(pages_->mutex);
    return pages_->asked;
  }

  struct Pages {
    std::mutex mutex;
    std::vector<std::string> asked;
  };
  std::shared_ptr<Pages> pages_ = std::make_shared<Pages>();
};

TEST_F(HomeActivityHostTest, TheMessagesScreenShowsTheFirstPageOnceAndPagesOnFromIt) {
  signIn();
  showTabs();
  // Tab 3 is the messages screen, which hosts the activity list.
  delegate->tabBarController()->setSelectedIndex(3);
  loop.runFor(1);
  auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(
      delegate->tabBarController()->viewControllers().at(3));
  auto screen = std::dynamic_pointer_cast<kv::MessageViewController>(navigation->viewControllers().front());
  ASSERT_TRUE(screen && screen->activityView());
  auto model = screen->activityView()->activityViewModel();
  loop.runUntilIdle();
  // Exactly one page-1 request, even though both the list and its screen load on showing.
  EXPECT_EQ(pagesAsked(), std::vector<std::string>{"1"}) << "the list's own first load and the screen's are one";
  EXPECT_EQ(times(model->dataSource()), serverTimes(signedIn({{"page", 1}})));

  const std::string lastTime = times(model->dataSource()).back();
  loadMore(*screen->activityView()->tableView());
  EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2"}));
  auto all = times(model->dataSource());
  // The first page plus one load-more: 20 + 20 = 40.
  ASSERT_EQ(all.size(), 40u);
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 40u) << "no row twice";
  EXPECT_EQ(std::vector<std::string>(all.begin() + 20, all.end()),
            serverTimes(signedIn({{"page", 2}, {"time", lastTime}, {"pull_type", "1"}})));
}
