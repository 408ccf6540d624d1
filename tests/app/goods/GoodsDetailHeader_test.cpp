// The goods page's header: its height rule against its own layout for a short, a long and no
// description, a long name cut short of the right edge on one line, and the list/grid switch
// reporting the segment a finger chose.
#include "goods/GoodsDetailHeaderView.h"

#include <gtest/gtest.h>

#include "platform/automation/driver.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"
#include "tests/support/test_env.h"

namespace {

using kv::GoodsDetailHeaderView;

// The description is long enough to wrap over several lines, so the "long" case can be checked to
// come out more than 40 points taller than the two-character "short" one.
constexpr char kLongDesc[] =
    "厚帆布，装得下笔记本电脑、水杯和一天的零碎。背了两年还没变形，洗过几次颜色也没怎么褪。"
    "肩带宽，不勒肩；内侧有一个拉链小袋，放钥匙和交通卡正好。周末去市集、平时通勤都背它。";

// The fixture keeps one window and replaces it on every `show`, so each header is measured on a
// window sized to the screen model selected at that moment.
class GoodsDetailHeaderTest : public kvtest::TestEnvironment {
 protected:
  // A header of the height the rule gives, on a window of the main screen.
  std::shared_ptr<GoodsDetailHeaderView> show(std::shared_ptr<kv::GoodsModel> goods) {
    window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    window->makeKeyAndVisible();
    const double W = ui::Screen::main().bounds().width();
    // The header sits 64 points down, and its height comes from the static rule for the same
    // model, so the tests compare the rule against the frames the view lays out for itself.
    auto header = std::make_shared<GoodsDetailHeaderView>(
        gfx::Rect{0, 64, W, GoodsDetailHeaderView::HeightForHeaderWithGoodsModel(goods)});
    header->setGoodsModel(goods);
    window->addSubview(header);
    // Laying out before returning lets callers read the subviews' frames straight away.
    window->layoutIfNeeded();
    return header;
  }
  static std::shared_ptr<kv::GoodsModel> goods(kv::Text title, kv::Text desc) {
    auto g = std::make_shared<kv::GoodsModel>();
    g->title = std::move(title);
    g->desc = std::move(desc);
    return g;
  }

  fnd::RunLoop& loop = fnd::RunLoop::main();
  std::shared_ptr<ui::Window> window;
};

TEST_F(GoodsDetailHeaderTest, TheHeightHoldsTheDescriptionAboveTheBottomBar) {
  // A null model gives a height of 0 rather than a header of margins only.
  EXPECT_EQ(GoodsDetailHeaderView::HeightForHeaderWithGoodsModel(nullptr), 0);
  struct Case {
    const char* what;
    kv::Text desc;
    std::string shown;
  };
  // Both an absent and an empty description fall back to the same placeholder text.
  const Case cases[] = {{"short", "好用", "好用"},
                        {"long", kLongDesc, kLongDesc},
                        {"absent", std::nullopt, "暂无简介"},
                        {"empty", "", "暂无简介"}};
  // The short height is remembered per screen model, because the cases run short before long;
  // reordering them would compare against the previous screen's value or against 0.
  double shortHeight = 0;
  for (ui::ScreenModel screen : {ui::ScreenModel::Phone320x568, ui::ScreenModel::Phone414x736}) {
    ui::Screen::main().select(screen);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(ui::Screen::main().bounds().width()));
      auto header = show(goods("帆布托特包", c.desc));
      const double w = header->bounds().width(), h = header->bounds().height();
      auto desc = header->descLabel();
      EXPECT_EQ(desc->text(), c.shown);
      EXPECT_EQ(header->avatarButton()->frame(), gfx::Rect(15, 15, 30, 30));
      EXPECT_EQ(desc->frame().origin, gfx::Point(15, 55));
      EXPECT_LE(desc->frame().width(), w - 30);
      EXPECT_GT(desc->frame().height(), 0);
      // The height rule, traced: the description's bottom, plus a 15-point gap, plus the 44-point
      // bar, must equal the header's height exactly.
      EXPECT_DOUBLE_EQ(desc->frame().maxY() + 15 + 44, h) << "the description ends 15 points above the bar";
      // The switch is 90 × 44, flush with the bottom and 15 points from the right; at a width of
      // 320 that puts it at x = 320 − 15 − 90 = 215.
      EXPECT_EQ(header->segmentedControl()->frame(), gfx::Rect(w - 15 - 90, h - 44, 90, 44));
      EXPECT_DOUBLE_EQ(header->shareButton()->frame().x(), 15);
      EXPECT_DOUBLE_EQ(header->shareButton()->frame().midY(), h - 22);
      // The separator's top is half a point above the bar's top edge, at h − 44.
      EXPECT_DOUBLE_EQ(header->lineView()->frame().y(), h - 44.5);
      EXPECT_DOUBLE_EQ(header->lineView()->frame().width(), w - 30);
      if (std::string(c.what) == "short") shortHeight = h;
      if (std::string(c.what) == "long") {
        EXPECT_GT(h, shortHeight + 40) << "several lines";
      }
    }
  }
}

TEST_F(GoodsDetailHeaderTest, ALongNameStaysOnOneLineCutShortOfTheRightEdge) {
  // A name far wider than any phone, so truncation must stop it at the right margin.
  auto header = show(goods("一个名字特别特别长的商品用来看看截断会不会越过右边的边距", "好用"));
  const auto name = header->nameLabel();
  const double w = header->bounds().width();
  EXPECT_EQ(name->numberOfLines(), 1);
  EXPECT_DOUBLE_EQ(name->frame().x(), 55);
  EXPECT_DOUBLE_EQ(name->frame().maxX(), w - 15);
  EXPECT_DOUBLE_EQ(name->frame().midY(), header->avatarButton()->frame().midY());

  // A second `show` builds a new window and header; a short name ends well before the margin,
  // which shows the label sizes to its text.
  auto shortName = show(goods("杯子", "好用"))->nameLabel();
  EXPECT_LT(shortName->frame().maxX(), w - 15);
}

TEST_F(GoodsDetailHeaderTest, TheSwitchStartsOnGridAndReportsTheChosenSegment) {
  auto header = show(goods("杯子", "好用"));
  auto control = header->segmentedControl();
  EXPECT_EQ(control->selectedSegmentIndex(), GoodsDetailHeaderView::kGridSegment);
  std::vector<int> chosen;
  // The action collects each reported index in order, for comparison after both taps.
  header->setGoodsStyleChangeAction([&](int index) { chosen.push_back(index); });
  automation::Driver driver(window);
  for (int segment : {0, 1}) {
    // `nullptr` converts the segment's rect into window coordinates, which is what the driver taps
    // in.
    const gfx::Rect r = control->convertRect(control->segmentRect(segment), nullptr);
    ASSERT_TRUE(driver.tap({r.midX(), r.midY()}).ok());
    // One second on the run loop lets the tap be delivered and the action run before the next tap.
    loop.runFor(1);
  }
  EXPECT_EQ(chosen, (std::vector<int>{0, 1}));
  // The stripe: as wide as a segment, 3 points high, at the foot of the control.
  const gfx::Rect stripe = control->selectionIndicatorStripeRect();
  EXPECT_DOUBLE_EQ(stripe.width(), control->segmentRect(1).width());
  EXPECT_DOUBLE_EQ(stripe.height(), 3);
  // In the control's own coordinates, a bottom of 44 is its full height, so the stripe sits at its
  // foot.
  EXPECT_DOUBLE_EQ(stripe.maxY(), 44);
}

}  // namespace
