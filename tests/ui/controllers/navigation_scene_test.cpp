// The app's shell on a phone screen: a navigation controller with a plain content screen inside
// a five-tab tab bar controller, another tab's table of messages, then a pushed screen with its back button and the tab bar
// gone, an action sheet over it, and an alert. Rendered to PNG (kept in $KV_SNAPSHOT_DIR when
// set) and read back at chosen pixels.
#include <gtest/gtest.h>

#include <numbers>

#include "platform/foundation/run_loop.h"
#include "platform/graphics/bitmap_context.h"
#include "platform/render/view_tree_dump.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/controls/action_sheet.h"
#include "platform/ui/controls/alert_view.h"
#include "platform/ui/lists/table_view.h"
#include "tests/support/house_colours.h"
#include "tests/support/test_env.h"
#include "tests/ui/control_test_support.h"
#include "tests/ui/navigation_test_support.h"

namespace {

using kvtest::kAccent;
using kvtest::kBackground;
using kvtest::rgba;
using gfx::Color;
using gfx::Point;
using gfx::Rect;
using gfx::RGBA;

const Color kTitle = kvtest::kBody;

// A 26 x 26 tab icon drawn in black (the bar tints it): a house, a compass, a camera, a bubble
// or a person.
gfx::ImagePtr icon(int kind) {
  auto bitmap = gfx::BitmapContext::create({26, 26});
  EXPECT_TRUE(bitmap.ok());
  cairo_t* cr = bitmap->context().cairo();
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  cairo_set_line_width(cr, 2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  switch (kind) {
    case 0:  // house
      cairo_move_to(cr, 3, 13), cairo_line_to(cr, 13, 3), cairo_line_to(cr, 23, 13);
      cairo_stroke(cr);
      cairo_rectangle(cr, 6, 12, 14, 11);
      cairo_stroke(cr);
      break;
    case 1:  // compass
      cairo_arc(cr, 13, 13, 10, 0, 2 * std::numbers::pi);
      cairo_stroke(cr);
      cairo_move_to(cr, 17, 9), cairo_line_to(cr, 11, 11), cairo_line_to(cr, 9, 17), cairo_line_to(cr, 15, 15);
      cairo_close_path(cr);
      cairo_fill(cr);
      break;
    case 2:  // camera
      cairo_rectangle(cr, 2, 8, 22, 15);
      cairo_stroke(cr);
      cairo_rectangle(cr, 9, 4, 8, 4);
      cairo_fill(cr);
      cairo_arc(cr, 13, 15.5, 4.5, 0, 2 * std::numbers::pi);
      cairo_stroke(cr);
      break;
    case 3:  // bubble
      cairo_arc(cr, 13, 12, 10, 0, 2 * std::numbers::pi);
      cairo_stroke(cr);
      cairo_move_to(cr, 7, 19), cairo_line_to(cr, 4, 25), cairo_line_to(cr, 12, 21);
      cairo_fill(cr);
      break;
    default:  // person
      cairo_arc(cr, 13, 8, 5, 0, 2 * std::numbers::pi);
      cairo_fill(cr);
      cairo_arc(cr, 13, 26, 10, std::numbers::pi, 2 * std::numbers::pi);
      cairo_fill(cr);
      break;
  }
  return bitmap->image();
}

// A screen of plain cards on the app's background.
class CardsController : public ui::ViewController {
 public:
  explicit CardsController(std::string title) { setTitle(std::move(title)); }
  void viewDidLoad() override {
    view()->setBackgroundColor(kBackground);
    for (int i = 0; i < 4; ++i) {
      auto card = std::make_shared<ui::View>(Rect(10, 74 + 150 * i, 355, 140));
      card->setBackgroundColor(Color::whiteColor());
      card->layer().setCornerRadius(4);
      auto stripe = std::make_shared<ui::View>(Rect(0, 0, 355, 90));
      stripe->setBackgroundColor(i % 2 ? Color::rgb(120, 180, 240) : Color::rgb(150, 105, 70));
      card->addSubview(stripe);
      card->setClipsToBounds(true);
      view()->addSubview(card);
    }
  }
};

// The box of the pixels inside `area` (points) for which `match` holds, or an empty rect.
Rect inkBoxIn(const gfx::Image& image, const Rect& area, const std::function<bool(RGBA)>& match) {
  const double s = image.scale();
  Rect box;
  for (int y = int(area.minY() * s); y < int(area.maxY() * s); ++y)
    for (int x = int(area.minX() * s); x < int(area.maxX() * s); ++x)
      if (match(image.pixel(x, y))) box = box.unionWith(Rect(x / s, y / s, 1 / s, 1 / s));
  return box;
}

bool systemBlue(RGBA p) { return p.a > 128 && p.b > 200 && p.r < 60 && p.g > 80 && p.g < 160; }

// A screen holding a plain table of messages that runs under both bars, inset for them as the
// app's lists are.
class MessagesController : public ui::ViewController, public ui::TableViewDataSource {
 public:
  MessagesController() { setTitle("消息"); }
  void viewDidLoad() override {
    table = std::make_shared<ui::TableView>(view()->bounds());
    table->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    table->setBackgroundColor(kBackground);
    table->setRowHeight(60);
    table->setContentInset({64, 0, 49, 0});
    table->setDataSource(std::static_pointer_cast<MessagesController>(shared_from_this()));
    view()->addSubview(table);
  }
  int numberOfRowsInSection(ui::TableView&, int) override { return 1000; }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& path) override {
    auto cell = t.dequeueReusableCellWithIdentifier("message");
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, "message");
    cell->textLabel()->setText("用户" + std::to_string(path.row) + " 赞了你的照片");
    cell->detailTextLabel()->setText(std::to_string(path.row + 1) + "分钟前");
    return cell;
  }
  std::shared_ptr<ui::TableView> table;
};

class NavigationSceneTest : public kvtest::TestEnvironment {
 protected:
  // The shell: five tabs, each but the camera a navigation controller, the app's title style.
  void build() {
    ui::BarTitleTextAttributes title;
    title.font = gfx::Font::systemFont(18);
    title.foregroundColor = kTitle;
    title.shadowColor = Color::white(0.8);
    title.shadowOffset = gfx::Size{0, 0};
    ui::NavigationBar::appearance().titleTextAttributes = title;

    const char* titles[] = {"首页", "发现", "拍照", "消息", "我"};
    std::vector<ui::ViewControllerPtr> tabs;
    for (int i = 0; i < 5; ++i) {
      ui::ViewControllerPtr tab;
      if (i == 2) {
        tab = std::make_shared<ui::ViewController>();
      } else {
        ui::ViewControllerPtr root = std::make_shared<CardsController>(titles[i]);
        if (i == 3) root = messages = std::make_shared<MessagesController>();
        auto nav = ui::NavigationController::withRootViewController(root);
        navs.push_back(nav);
        tab = nav;
      }
      tab->setTabBarItem(std::make_shared<ui::TabBarItem>(titles[i], icon(i), nullptr));
      tabs.push_back(tab);
    }
    tabsController = std::make_shared<ui::TabBarController>();
    tabsController->setViewControllers(tabs);
    tabsController->tabBar()->setTintColor(kAccent);
    tabs[3]->tabBarItem()->setBadgeValue("3");

    auto home = navs[0]->topViewController();
    auto more = std::make_shared<ui::Button>(Rect(0, 0, 44, 30));
    more->setTitle("更多", ui::ControlStates::Normal);
    more->setTitleColor(kAccent, ui::ControlStates::Normal);
    home->navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(more));

    window = kvtest::whiteWindow();
    window->setRootViewController(tabsController);
  }

  std::vector<std::shared_ptr<ui::NavigationController>> navs;
  std::shared_ptr<MessagesController> messages;
  std::shared_ptr<ui::TabBarController> tabsController;
  std::shared_ptr<ui::Window> window;
};

TEST_F(NavigationSceneTest, NavigationInsideTabsLooksLikeAPhone) {
  build();
  auto shot = kvtest::snapshot(*window, scratch("shots"), "navigation_tabs.png");
  ASSERT_TRUE(shot);

  // The navigation bar: light, under the status bar, the title in the app's colour, centred.
  const auto bar = navs[0]->navigationBar();
  EXPECT_EQ(bar->frame(), Rect(0, 20, 375, 44));
  const Rect titleInk = inkBoxIn(*shot, {0, 20, 300, 44},
                                 [](RGBA p) { return p.r > 70 && p.r < 120 && p.g < 105 && p.b < 100; });
  EXPECT_NEAR(titleInk.midX(), 187.5, 4) << "the title is centred";
  EXPECT_NEAR(titleInk.midY(), 42, 3);
  const RGBA barPixel = kvtest::pixelAt(*shot, {100, 30});
  EXPECT_GT(barPixel.r, 235) << "a light bar";
  // The hairline under the bar, the app's background under it.
  EXPECT_LT(kvtest::pixelAt(*shot, {100, 64}).r, 200);
  EXPECT_EQ(kvtest::pixelAt(*shot, {5, 100}), rgba(kBackground));
  // The right item in the bar's right margin.
  EXPECT_EQ(bar->rightItemView()->frame(), Rect(375 - 16 - 44, 7, 44, 30));

  // The tab bar: five slots, the first selected in the accent colour, the others grey, the red
  // badge over the messages icon.
  const auto tabBar = tabsController->tabBar();
  EXPECT_EQ(tabBar->frame(), Rect(0, 618, 375, 49));
  EXPECT_GT(kvtest::countPixels(*shot, {0, 618, 75, 49}, kvtest::reddish), 20) << "selected, in the accent";
  EXPECT_EQ(kvtest::countPixels(*shot, {75, 618, 75, 49}, kvtest::reddish), 0);
  const Rect badge = tabBar->buttonAtIndex(3)->badgeView()->frame().offsetBy(225, 618);
  EXPECT_EQ(kvtest::pixelAt(*shot, badge.center()).r, 255) << "red bubble";
  EXPECT_GT(kvtest::countPixels(*shot, badge, [](RGBA p) { return p.r > 240 && p.g > 240 && p.b > 240; }), 5)
      << "white number";

  // The dump names the parts.
  const auto dump = render::dumpViewTree(*window).dump();
  for (const char* part :
       {"\"NavigationBar\"", "\"TabBar\"", "\"TabBarButton\"", "\"TabBarBadge\"", "\"首页\"", "\"3\""})
    EXPECT_NE(dump.find(part), std::string::npos) << part;
}

TEST_F(NavigationSceneTest, ATableInANavigationControllerInsideTabs) {
  build();
  kvtest::tap(*tabsController->tabBar()->buttonAtIndex(3));
  ASSERT_EQ(tabsController->selectedIndex(), 3u);
  auto shot = kvtest::snapshot(*window, scratch("shots"), "navigation_table.png");
  ASSERT_TRUE(shot);
  // The table fills the screen under both bars; its first row starts below the navigation bar
  // and only the rows in sight exist.
  EXPECT_EQ(messages->table->frame(), Rect(0, 0, 375, 667));
  auto cells = messages->table->visibleCells();
  ASSERT_FALSE(cells.empty());
  EXPECT_LT(cells.size(), 15u);
  EXPECT_EQ(cells.front()->convertRect(cells.front()->bounds(), nullptr).y(), 64);
  EXPECT_EQ(navs[2]->navigationBar()->titleLabel()->text(), "消息");
  const Rect titleInk = inkBoxIn(*shot, {0, 64, 375, 60},
                                 [](RGBA p) { return p.a > 128 && p.r < 60 && p.g < 60 && p.b < 60; });
  EXPECT_GT(titleInk.width(), 50) << "the first row's text under the bar";
  EXPECT_GT(kvtest::countPixels(*shot, {225, 618, 75, 49}, kvtest::reddish), 20) << "the messages tab selected";
}

TEST_F(NavigationSceneTest, PushedScreenSheetAndAlert) {
  build();
  auto detail = std::make_shared<CardsController>("照片详情");
  detail->setHidesBottomBarWhenPushed(true);
  ASSERT_TRUE(navs[0]->pushViewController(detail, true));
  fnd::RunLoop::main().runFor(0.4);
  auto shot = kvtest::snapshot(*window, scratch("shots"), "navigation_pushed.png");
  ASSERT_TRUE(shot);
  // The back button: the blue arrow and the title of the screen below.
  auto back = navs[0]->navigationBar()->backButton();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->currentTitle(), "首页");
  EXPECT_GT(kvtest::countPixels(*shot, back->frame().offsetBy(0, 20), systemBlue), 30);
  // No tab bar: the cards show down to the bottom edge.
  EXPECT_TRUE(tabsController->tabBar()->isHidden());
  EXPECT_EQ(kvtest::pixelAt(*shot, {5, 660}), rgba(kBackground));

  auto sheet = std::make_shared<ui::ActionSheet>("确定要删除此照片?", "取消", "删除照片",
                                                 std::vector<std::string>{"保存"});
  ASSERT_TRUE(sheet->showInView(detail->view()));
  fnd::RunLoop::main().runFor(0.4);
  shot = kvtest::snapshot(*window, scratch("shots"), "navigation_sheet.png");
  ASSERT_TRUE(shot);
  const Rect destructive = sheet->buttonAtIndex(0)->convertRect(sheet->buttonAtIndex(0)->bounds(), nullptr);
  EXPECT_GT(kvtest::countPixels(*shot, destructive, [](RGBA p) { return p.r > 200 && p.g < 120 && p.b < 120; }), 30)
      << "the destructive title in red";
  EXPECT_LT(kvtest::pixelAt(*shot, {5, 100}).r, 150) << "dimmed behind the sheet";
  sheet->clickButtonAtIndex(sheet->cancelButtonIndex());
  fnd::RunLoop::main().runFor(0.4);

  auto alert = std::make_shared<ui::AlertView>("提示", "没有安装手机微信客户端", "确定");
  ASSERT_TRUE(alert->show());
  fnd::RunLoop::main().runFor(0.3);
  shot = kvtest::snapshot(*window, scratch("shots"), "navigation_alert.png");
  ASSERT_TRUE(shot);
  EXPECT_EQ(alert->frame().midY(), 333.5);
  EXPECT_GT(kvtest::pixelAt(*shot, alert->frame().center()).r, 230) << "a light box in the middle";
}

}  // namespace
