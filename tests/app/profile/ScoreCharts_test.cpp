// The points ranking against a recording loopback server: both charts asked for at once, their
// timeout and cache window; the places (medals, then numbers, going on after a load-more),
// paging and failures; a row's layout with a long name; the switch and the pager in step; a
// row's tap and the bar button; the explanation card's texts and their green words.
#include <gtest/gtest.h>

#include "base/ScoreIntroPopView.h"
#include "network/KVHTTPRequest.h"
#include "platform/graphics/font.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "profile/ScoreChartsViewCell.h"
#include "profile/ScoreChartsViewController.h"
#include "tests/app/profile/profile_lists_env.h"

namespace {

using kv::ScoreChartsViewCell;
using kv::ScoreChartsViewController;

// Runs whose foreground is this colour are the ones greenParts collects; any other run must be
// kGrey, so a run in a third colour fails the test.
constexpr gfx::Color kGreen = gfx::Color::rgb(147, 186, 100);
constexpr gfx::Color kGrey = gfx::Color::rgb(152, 144, 138);

class ScoreChartsTest : public kvtest::ProfileListsEnvironment {
 protected:
  // Pushes a fresh charts screen over a plain root in the tab and settles, so both charts' first
  // pages have been answered by the time callers read the tables.
  std::shared_ptr<ScoreChartsViewController> open() {
    showInTab(std::make_shared<kv::BaseViewController>());
    auto screen = std::make_shared<ScoreChartsViewController>();
    EXPECT_TRUE(navigation->pushViewController(screen, false));
    settle();
    return screen;
  }
  // Scrolls the row to the middle and lays out before asking for its cell, so rows past the first
  // screen, such as index 19 or 20, have a cell to read. The cast gives null for a cell of another
  // class, which callers check.
  static std::shared_ptr<ScoreChartsViewCell> row(ui::TableView& table, int index) {
    table.scrollToRowAtIndexPath(ui::IndexPath::forRow(index, 0), ui::TableViewScrollPosition::Middle, false);
    table.layoutIfNeeded();
    return std::dynamic_pointer_cast<ScoreChartsViewCell>(table.cellForRowAtIndexPath(ui::IndexPath::forRow(index, 0)));
  }
  // What the place shows: the image's name, or the title.
  static std::string place(const ScoreChartsViewCell& cell) {
    auto image = cell.orderButton()->imageForState(ui::ControlStates::Normal);
    auto title = cell.orderButton()->titleForState(ui::ControlStates::Normal);
    // "both" matches no expected value, so a place showing an image and a number fails the check.
    // "nothing" is returned when neither is set.
    if (image && title) return "both";
    return image ? image->bundleName() : title.value_or("nothing");
  }
};

// The same body runs signed out and then signed in. runFor(21) moves past the 20-second cache
// window, so the previous round's answers are stale and the cleared server sees fresh requests.
TEST_F(ScoreChartsTest, OpeningAsksForBothChartsAtOnceAndAgainOnlyAfterTheCacheWindow) {
  for (bool signedIn : {false, true}) {
    SCOPED_TRACE(signedIn ? "signed in" : "signed out");
    if (signedIn) signIn();
    loop.runFor(21);
    server.clear();
    auto screen = open();
    auto asked = sent("/api/rank_list");
    ASSERT_EQ(asked.size(), 2u) << "the friends' chart loads before it is shown";
    // The two requests may arrive in either order. The swap puts the daily chart (type 0) first
    // and the friends' chart (type 1) second.
    if (asked[0].at("type") == "1") std::swap(asked[0], asked[1]);
    const Params signInParams = signedIn ? signInParameters() : Params();
    EXPECT_EQ(asked[0], merged(signInParams, {{"page", "1"}, {"type", "0"}}));
    EXPECT_EQ(asked[1], merged(signInParams, {{"page", "1"}, {"type", "1"}}));
    auto content = screen->contentView();
    EXPECT_EQ(content->onedayListView()->tableView()->numberOfRowsInSection(0), 20);
    EXPECT_EQ(content->friendListView()->tableView()->numberOfRowsInSection(0), 5);
    for (const auto& list : {content->onedayListView(), content->friendListView()}) {
      EXPECT_EQ(list->chartsViewModel()->request()->timeoutInterval(), 20);
      // With a 20-second window, the runFor(18) below stays inside it, so the second open reuses
      // both answers and the request count stays at 2.
      EXPECT_EQ(list->chartsViewModel()->request()->timeinFromCache(), 20);
      // 108 = the 64-point navigation bar plus the 44-point switch bar that the switch test finds
      // at y 64.
      EXPECT_EQ(list->tableView()->contentInset().top, 108);
    }
    loop.runFor(18);
    auto again = open();
    EXPECT_EQ(server.requests("/api/rank_list").size(), 2u) << "both answers are still fresh";
    EXPECT_EQ(again->contentView()->onedayListView()->tableView()->numberOfRowsInSection(0), 20);
  }
}

TEST_F(ScoreChartsTest, TheFirstThreePlacesAreMedalsAndThePlacesGoOnAfterALoadMore) {
  // 25 per chart gives a full first page of 20 and a short second page of 5.
  chartCounts = {{"0", 25}, {"1", 25}};
  auto screen = open();
  auto& daily = *screen->contentView()->onedayListView()->tableView();
  // Indexes 0 to 2 show medal images, compared by bundle name. From index 3 on, the place is a
  // title holding index + 1, e.g. index 19 shows "20".
  const std::pair<int, const char*> places[] = {
      {0, "scorecharts_number1"}, {1, "scorecharts_number2"}, {2, "scorecharts_number3"}, {3, "4"}, {19, "20"}};
  for (const auto& [index, shown] : places) {
    auto cell = row(daily, index);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(place(*cell), shown) << index;
    EXPECT_EQ(cell->order(), index + 1);
  }
  auto first = row(daily, 0);
  EXPECT_EQ(first->textLabel()->text(), "rank0-1");
  EXPECT_EQ(first->detailTextLabel()->text(), "999");
  EXPECT_EQ(first->imageView()->image()->bundleName(), "image_placeholder70") << "no avatar address";
  EXPECT_TRUE(footerEnabled(daily));

  loadMore(daily);
  // Signed out here, so page 2 carries only page and type. 20 + 5 = 25 rows, and a page of 5 is
  // short of 20, so the footer turns off.
  EXPECT_EQ(sent("/api/rank_list").back(), (Params{{"page", "2"}, {"type", "0"}}));
  EXPECT_EQ(daily.numberOfRowsInSection(0), 25);
  // The number goes on from the first page: index 20 shows 21, not 1.
  EXPECT_EQ(place(*row(daily, 20)), "21");
  EXPECT_FALSE(footerEnabled(daily)) << "no more after the day's 25";

  // The friends' second page has gone by the time it is asked for: nothing changes; then a
  // failure: nothing changes either.
  auto& friends = *screen->contentView()->friendListView()->tableView();
  auto model = screen->contentView()->friendListView()->chartsViewModel();
  ASSERT_TRUE(footerEnabled(friends));
  // Shrinking the friends' chart to 20 leaves its page 2 empty. The rows stay at 20, the footer
  // stays on, and pageNum still reads 2.
  chartCounts["1"] = 20;
  loadMore(friends);
  EXPECT_EQ(sent("/api/rank_list").back().at("page"), "2");
  EXPECT_EQ(friends.numberOfRowsInSection(0), 20);
  EXPECT_TRUE(footerEnabled(friends));
  EXPECT_EQ(model->pageNum(), 2);
  failNext = true;
  // Moves past the cache window so the load-more reaches the server and meets the failure. Rows,
  // pageNum and footer all stay as they were.
  loop.runFor(21);
  loadMore(friends);
  EXPECT_EQ(friends.numberOfRowsInSection(0), 20);
  EXPECT_EQ(model->pageNum(), 2);
  EXPECT_TRUE(footerEnabled(friends));
}

TEST_F(ScoreChartsTest, ARowKeepsALongNameShortOfThePointsIcon) {
  auto cell = std::make_shared<ScoreChartsViewCell>(ui::TableViewCellStyle::Default, "ScoreChartsViewCellIdentifier");
  // A 375 × 55 cell: the avatar spans x 30 to 65, the name starts 10 further at 75, the points end
  // at 360 (15 from the right), and every row element is centred at 55 / 2 = 27.5.
  cell->setFrame({0, 0, 375, 55});
  EXPECT_EQ(cell->backgroundColor(), gfx::Color::rgb(226, 224, 220));
  for (const char* name : {"Mika", "一个名字特别特别长的用户用来看看换行和截断一个名字特别特别长的用户"}) {
    SCOPED_TRACE(name);
    cell->setOrder(12);
    cell->setUserModel(kv::UserModel::fromJSON({{"didudozed", "1"}, {"username", name}, {"point", 35210}}).value());
    cell->layoutIfNeeded();
    const gfx::Rect avatar = cell->imageView()->frame(), nameFrame = cell->textLabel()->frame(),
                    points = cell->detailTextLabel()->frame(), icon = cell->chartImageView()->frame(),
                    placeFrame = cell->orderButton()->frame();
    EXPECT_EQ(avatar, (gfx::Rect{30, 10, 35, 35}));
    EXPECT_EQ(cell->detailTextLabel()->text(), "35210");
    EXPECT_DOUBLE_EQ(points.maxX(), 360);
    EXPECT_DOUBLE_EQ(icon.maxX(), points.x() - 5);
    EXPECT_EQ(cell->chartImageView()->image()->bundleName(), "scorecharts_cell_icon");
    EXPECT_DOUBLE_EQ(nameFrame.x(), 75);
    EXPECT_LE(nameFrame.maxX(), icon.x() - 10);
    EXPECT_GT(nameFrame.width(), 0);
    // The avatar starts at x 30, so the place's column is 0 to 30 and its centre is at 15.
    EXPECT_DOUBLE_EQ(placeFrame.midX(), 15) << "the place is centred in its 30-point column";
    for (const gfx::Rect& r : {nameFrame, points, icon, placeFrame}) EXPECT_NEAR(r.midY(), 27.5, 0.5);
    // sizeThatFits({0, 0}) gives the label's natural width. The name counts as cut when that width
    // exceeds its frame: true for the long name, false for "Mika".
    const bool cut = cell->textLabel()->sizeThatFits({0, 0}).width > nameFrame.width();
    EXPECT_EQ(cut, std::string(name) != "Mika");
  }
}

TEST_F(ScoreChartsTest, TheSwitchAndThePagerKeepInStep) {
  auto screen = open();
  auto content = screen->contentView();
  auto control = content->segmentedControl();
  auto pager = content->scrollView();
  const double w = content->bounds().width();
  EXPECT_EQ(control->sectionTitles(), (std::vector<std::string>{"每日排名", "好友排名"}));
  EXPECT_EQ(control->superview()->frame(), (gfx::Rect{0, 64, w, 44}));

  // A tap on "好友排名" scrolls there; the passing scroll never sets the switch.
  std::vector<int> seen;
  // y 86 = 64 + 44 / 2, the middle of the switch bar. x at three quarters of the width lies in the
  // second of the two segments.
  ASSERT_TRUE(driver().tap({w * 3 / 4, 86}).ok());
  // Samples the selected segment once per 1/60-second frame for 30 frames while the pager
  // animates, to catch any frame where it falls back to 0.
  for (int i = 0; i < 30; ++i) {
    loop.runFor(1.0 / 60);
    seen.push_back(control->selectedSegmentIndex());
  }
  settle();
  EXPECT_EQ(pager->contentOffset().x, w);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 0), 0) << "no flicker back to the first segment";
  // A tap-driven scroll leaves the flag false. After the drag below it reads true.
  EXPECT_FALSE(content->isDraggingSwitchView());

  // A swipe back: the switch follows once the page has come to rest.
  ASSERT_TRUE(driver().drag({{w * 0.2, 400}, {w * 0.8, 400}}, 0.3).ok());
  settle();
  EXPECT_EQ(pager->contentOffset().x, 0);
  EXPECT_EQ(control->selectedSegmentIndex(), 0);
  EXPECT_TRUE(content->isDraggingSwitchView());
}

TEST_F(ScoreChartsTest, ARowOpensItsProfileAndTheBarButtonExplainsPointsAnewEachTime) {
  auto screen = open();
  auto& daily = *screen->contentView()->onedayListView()->tableView();
  // Row index 1 is place 2, so the profile opened must be rank0-2's.
  ASSERT_TRUE(driver().tapView(*row(daily, 1)->textLabel()).ok());
  settle();
  auto profile = std::dynamic_pointer_cast<kv::ProfileViewController>(navigation->topViewController());
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->userModel()->didudozed, "rank0-2");
  EXPECT_FALSE(daily.indexPathForSelectedRow().has_value());
  navigation->popViewController(false);
  settle();

  // The bar item's custom view is a button. The cast gives null for any other view.
  auto item = std::dynamic_pointer_cast<ui::Button>(screen->navigationItem()->rightBarButtonItem()->customView());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->currentImage()->bundleName(), "scorecharts_intro_nav_item");
  std::shared_ptr<kv::ScoreIntroPopView> shown;
  // Two rounds. Each tap must produce a different card from the one before, and hidden() must
  // detach the card from its superview.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(driver().tapView(*item).ok());
    settle();
    auto card = kvtest::findViewOfClass<kv::ScoreIntroPopView>(window);
    ASSERT_NE(card, nullptr);
    EXPECT_NE(card, shown) << "a new card each time";
    shown = card;
    card->hidden();
    settle();
    EXPECT_EQ(card->superview(), nullptr);
  }
}

// The green parts of `text`, in order.
std::vector<std::string> greenParts(const gfx::AttributedString& text) {
  // Walks the runs in order, slicing each green run's range out of the plain text. Every other run
  // is checked to be grey.
  std::vector<std::string> out;
  for (const auto& run : text.runs()) {
    if (run.attributes.foregroundColor == kGreen)
      out.push_back(text.text().substr(run.range.location, run.range.length));
    else EXPECT_EQ(run.attributes.foregroundColor, kGrey);
  }
  return out;
}

TEST_F(ScoreChartsTest, TheExplanationColoursTheFirstOccurrenceOfEachKeyword) {
  struct Case {
    std::string text;
    std::vector<std::string> keywords;
    std::vector<std::string> green;
  };
  // "点赞再点赞" checks that only the first occurrence turns green. The last case checks that an absent
  // keyword and an empty one colour nothing.
  const Case cases[] = {
      {"积分可用于\n创建新话题，下载新水印等。", {"新话题", "水印"}, {"新话题", "水印"}},
      {"可以通过发布照片，参与话题，评论和点赞等方式获得积分。", {"评论", "点赞"}, {"评论", "点赞"}},
      {"点赞再点赞", {"点赞"}, {"点赞"}},
      {"没有要找的词", {"水印", ""}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto text = kv::ScoreIntroAttributedText(c.text, gfx::Font::systemFont(13), c.keywords);
    EXPECT_EQ(text.text(), c.text);
    EXPECT_EQ(greenParts(text), c.green);
    if (c.text == "点赞再点赞") {
      EXPECT_EQ(text.attributesAt(0).foregroundColor, kGreen);
      EXPECT_EQ(text.attributesAt(c.text.size() - 1).foregroundColor, kGrey) << "only the first one";
    }
    // Every case must come out centred with a line spacing of 5, whatever its keywords.
    EXPECT_EQ(text.paragraphStyle().alignment, gfx::TextAlignment::Center);
    EXPECT_EQ(text.paragraphStyle().lineSpacing, 5);
  }

  // The card: its eight elements top to bottom, centred, at their gaps; the footnote's
  // "个性化" stays grey.
  kv::ScoreIntroPopView card;
  const auto& elements = card.contentView()->subviews();
  ASSERT_EQ(elements.size(), 8u);
  const double width = card.contentView()->bounds().width();
  EXPECT_EQ(width, 260);
  // Each element's top is the previous element's bottom plus its gap, starting from 0, so element
  // 0 sits at y 25.
  const double gaps[] = {25, 20, 20, 20, 10, 20, 10, 30};
  double bottom = 0;
  for (size_t i = 0; i < elements.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(elements[i]->frame().y(), bottom + gaps[i]);
    EXPECT_DOUBLE_EQ(elements[i]->frame().midX(), width / 2);
    bottom = elements[i]->frame().maxY();
  }
  // Gives null for a non-label, which is why element 2, the image view, is read separately.
  auto label = [&](size_t i) { return std::dynamic_pointer_cast<ui::Label>(elements[i]); };
  EXPECT_EQ(label(0)->text(), "关于积分");
  EXPECT_EQ(label(0)->textColor(), gfx::Color::rgb(187, 94, 78));
  EXPECT_EQ(greenParts(*label(1)->attributedText()), std::vector<std::string>{"个性化"});
  EXPECT_EQ(std::dynamic_pointer_cast<ui::ImageView>(elements[2])->image()->bundleName(), "scorecharts_intro_line");
  EXPECT_EQ(label(3)->text(), "1，如何获得积分？");
  EXPECT_EQ(greenParts(*label(4)->attributedText()), (std::vector<std::string>{"评论", "点赞"}));
  EXPECT_EQ(label(5)->text(), "2，如何使用积分？");
  EXPECT_EQ(greenParts(*label(6)->attributedText()), (std::vector<std::string>{"新话题", "水印"}));
  EXPECT_EQ(label(7)->text(), "(还有更多个性化好玩功能，敬请期待)");
  EXPECT_TRUE(greenParts(*label(7)->attributedText()).empty());
  // The three coloured texts are 260 − 30 = 230 wide. The footnote is 260 − 25 = 235.
  for (size_t i : {1, 4, 6}) EXPECT_EQ(label(i)->frame().width(), width - 30) << i;
  EXPECT_EQ(label(7)->frame().width(), width - 25);
}

}  // namespace
