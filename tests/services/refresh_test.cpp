// The pull-down header and the load-more footer on scroll views and tables, driven by fingers
// on the virtual clock, and a table being pulled to refresh rendered to PNG.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/graphics/bitmap_context.h"
#include "platform/render/window_renderer.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/lists/table_view.h"
#include "services/blur_view/blur_view.h"
#include "services/refresh/refresh_footer.h"
#include "services/refresh/refresh_header.h"
#include "services/segmented_control/segmented_control.h"
#include "tests/ui/touch_fixture.h"

namespace {

using gfx::Point;
using gfx::Rect;
using HeaderState = svc::RefreshHeader::State;
using FooterState = svc::RefreshFooter::State;

constexpr double kTop = 64, kBottom = 49;
// Where the header is fully in view: the inset plus the header.
constexpr double kHeaderShown = -(kTop + svc::RefreshHeader::kHeight);

class RefreshTest : public kvtest::TouchTest {
 protected:
  void SetUp() override {
    TouchTest::SetUp();
    scroll = std::make_shared<ui::ScrollView>(Rect(0, 0, 375, 667));
    scroll->setContentSize({375, 2000});
    scroll->setContentInset({kTop, 0, kBottom, 0});
    window->addSubview(scroll);
  }

  // The finger goes down at `from` and moves to `to` in small steps, and stays down.
  void pullTo(Point from, Point to) {
    down(from);
    for (int i = 1; i <= 10; ++i) {
      wait(0.016);
      move({from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10});
    }
  }
  void settle() { wait(1.0); }
  // A finger drags from `from` to `to` in twenty steps and lifts; every load the footer starts
  // meanwhile (or as the content settles) ends at once without new content, as a failing one does.
  void dragFailingEachLoad(svc::RefreshFooter& footer, Point from, Point to) {
    down(from);
    for (int i = 1; i <= 20; ++i) {
      wait(0.016);
      move({from.x + (to.x - from.x) * i / 20, from.y + (to.y - from.y) * i / 20});
      if (footer.isRefreshing()) footer.endRefreshing();
    }
    up(to);
    settle();
    if (footer.isRefreshing()) footer.endRefreshing();
    settle();
  }

  std::shared_ptr<ui::ScrollView> scroll;
  int pulls = 0, loads = 0;
};

// --- The header --------------------------------------------------------------------------------

TEST_F(RefreshTest, HeaderTextsAndArrowFollowThePullAndReleaseRefreshesOnce) {
  auto header = svc::addRefreshHeader(*scroll, [&] { ++pulls; });
  EXPECT_EQ(svc::refreshHeader(*scroll), header);
  EXPECT_EQ(header->frame(), Rect(0, -svc::RefreshHeader::kHeight, 375, svc::RefreshHeader::kHeight));
  EXPECT_EQ(header->stateLabel()->text(), "下拉刷新...");
  EXPECT_TRUE(header->isHidden()) << "at rest it stays out of sight in the inset, under the bar";

  // A short pull: still idle, and letting go springs back without a refresh.
  pullTo({187, 200}, {187, 280});
  EXPECT_LT(scroll->contentOffset().y, -kTop);
  EXPECT_EQ(header->state(), HeaderState::Idle);
  EXPECT_FALSE(header->isHidden());
  up({187, 280});
  settle();
  EXPECT_EQ(pulls, 0);
  EXPECT_EQ(scroll->contentOffset().y, -kTop);
  EXPECT_TRUE(header->isHidden());

  // Past the header's height the arrow turns up and the text asks to release; back above it,
  // the other way again.
  pullTo({187, 200}, {187, 450});
  EXPECT_LT(scroll->contentOffset().y, kHeaderShown);
  EXPECT_EQ(header->state(), HeaderState::Pulling);
  EXPECT_EQ(header->stateLabel()->text(), "松开立即刷新...");
  EXPECT_NEAR(header->arrowView()->transform().a, -1, 1e-9) << "the arrow points up";
  for (int i = 1; i <= 5; ++i) {
    wait(0.016);
    move({187, 450 - 36.0 * i});
  }
  EXPECT_EQ(header->state(), HeaderState::Idle);
  EXPECT_EQ(header->stateLabel()->text(), "下拉刷新...");
  EXPECT_NEAR(header->arrowView()->transform().a, 1, 1e-9) << "the arrow points down";
  for (int i = 1; i <= 5; ++i) {
    wait(0.016);
    move({187, 270 + 40.0 * i});
  }
  EXPECT_EQ(header->state(), HeaderState::Pulling);
  EXPECT_EQ(pulls, 0) << "nothing before the finger lifts";

  // Let go: loading, the handler once, and the header stays in view inside the grown inset.
  up({187, 470});
  EXPECT_EQ(pulls, 1);
  EXPECT_EQ(header->state(), HeaderState::Refreshing);
  EXPECT_EQ(header->stateLabel()->text(), "正在载入...");
  EXPECT_TRUE(header->activityIndicatorView()->isAnimating());
  EXPECT_TRUE(header->arrowView()->isHidden());
  EXPECT_EQ(scroll->contentInset().top, kTop + svc::RefreshHeader::kHeight);
  settle();
  EXPECT_EQ(scroll->contentOffset().y, kHeaderShown);
  EXPECT_EQ(pulls, 1);

  // A second pull while loading starts nothing.
  pullTo({187, 200}, {187, 500});
  up({187, 500});
  settle();
  EXPECT_EQ(pulls, 1);
  EXPECT_EQ(header->state(), HeaderState::Refreshing);
}

TEST_F(RefreshTest, EndRefreshingGivesTheInsetBackAndScrollsUp) {
  auto header = svc::addRefreshHeader(*scroll, [&] { ++pulls; });
  pullTo({187, 200}, {187, 450});
  up({187, 450});
  settle();
  ASSERT_EQ(header->state(), HeaderState::Refreshing);

  header->endRefreshing();
  EXPECT_EQ(header->state(), HeaderState::Idle);
  EXPECT_EQ(header->stateLabel()->text(), "下拉刷新...");
  EXPECT_FALSE(header->activityIndicatorView()->isAnimating());
  EXPECT_FALSE(header->arrowView()->isHidden());
  EXPECT_EQ(scroll->contentInset(), (gfx::EdgeInsets{kTop, 0, kBottom, 0}));
  EXPECT_EQ(scroll->contentOffset().y, kHeaderShown) << "animated, not a jump";
  wait(ui::ScrollView::kAnimationDuration / 2);
  EXPECT_GT(scroll->contentOffset().y, kHeaderShown);
  EXPECT_LT(scroll->contentOffset().y, -kTop);
  settle();
  EXPECT_EQ(scroll->contentOffset().y, -kTop);

  // Ending again does nothing; content scrolled away stays where it is when the load ends.
  header->endRefreshing();
  EXPECT_EQ(scroll->contentInset().top, kTop);
  header->beginRefreshing();
  settle();
  scroll->setContentOffset({0, 700});
  header->endRefreshing();
  settle();
  EXPECT_EQ(scroll->contentOffset().y, 700);
  EXPECT_EQ(scroll->contentInset().top, kTop);
  EXPECT_EQ(pulls, 2);
}

TEST_F(RefreshTest, BeginRefreshingFromCodeShowsTheHeaderAndCallsOnce) {
  auto header = svc::addRefreshHeader(*scroll, [&] { ++pulls; });
  scroll->setContentOffset({0, 500});

  header->beginRefreshing();
  EXPECT_EQ(pulls, 1);
  EXPECT_EQ(header->state(), HeaderState::Refreshing);
  EXPECT_EQ(header->stateLabel()->text(), "正在载入...");
  EXPECT_FALSE(scroll->isDragging());
  EXPECT_EQ(scroll->contentOffset().y, 500) << "the content glides, it does not jump";
  wait(ui::ScrollView::kAnimationDuration / 2);
  EXPECT_LT(scroll->contentOffset().y, 500);
  settle();
  EXPECT_EQ(scroll->contentOffset().y, kHeaderShown);
  header->beginRefreshing();
  EXPECT_EQ(pulls, 1) << "already refreshing";

  // A handler that ends the refresh at once: the inset as it was, the content at the top.
  header->endRefreshing();
  settle();
  header->setRefreshingHandler([&] {
    ++pulls;
    header->endRefreshing();
  });
  scroll->setContentOffset({0, 500});
  header->beginRefreshing();
  settle();
  EXPECT_EQ(pulls, 2);
  EXPECT_EQ(header->state(), HeaderState::Idle);
  EXPECT_EQ(scroll->contentInset().top, kTop);
  EXPECT_EQ(scroll->contentOffset().y, -kTop);

  // To an offset of the caller's: the content glides there, the room is the header's, and the
  // end takes it back to the top.
  header->setRefreshingHandler([&] { ++pulls; });
  scroll->setContentOffset({5, 300});
  header->beginRefreshing(-150);
  EXPECT_EQ(pulls, 3);
  settle();
  EXPECT_EQ(scroll->contentOffset(), (gfx::Point{5, -150}));
  EXPECT_EQ(scroll->contentInset().top, kTop + svc::RefreshHeader::kHeight);
  header->endRefreshing();
  settle();
  EXPECT_EQ(scroll->contentOffset(), (gfx::Point{5, -kTop}));

  // Not in a scroll view: nothing to show, nothing called.
  auto loose = std::make_shared<svc::RefreshHeader>([&] { ++pulls; });
  loose->beginRefreshing();
  loose->beginRefreshing(-150);
  EXPECT_EQ(loose->state(), HeaderState::Idle);
  EXPECT_EQ(pulls, 3);
}

TEST_F(RefreshTest, AnEmptyListCanBePulledAndLeavingMidRefreshGivesTheRoomBack) {
  scroll->setContentSize({375, 0});
  auto header = svc::addRefreshHeader(*scroll, [&] { ++pulls; });
  EXPECT_TRUE(scroll->alwaysBounceVertical());
  pullTo({187, 200}, {187, 450});
  up({187, 450});
  EXPECT_EQ(pulls, 1);
  settle();
  EXPECT_EQ(scroll->contentOffset().y, kHeaderShown);

  // A new header replaces the old one, which hands back the inset it took.
  auto second = svc::addRefreshHeader(*scroll, [&] { pulls += 10; });
  EXPECT_EQ(header->superview(), nullptr);
  EXPECT_EQ(header->state(), HeaderState::Idle);
  EXPECT_EQ(svc::refreshHeader(*scroll), second);
  EXPECT_EQ(scroll->contentInset().top, kTop);
  header->endRefreshing();
  EXPECT_EQ(scroll->contentInset().top, kTop);
}

// --- The footer --------------------------------------------------------------------------------

TEST_F(RefreshTest, FooterLoadsOnceWhenTheEndComesIntoView) {
  auto footer = svc::addRefreshFooter(*scroll, [&] { ++loads; });
  EXPECT_EQ(svc::refreshFooter(*scroll), footer);
  EXPECT_EQ(scroll->contentInset().bottom, kBottom + svc::RefreshFooter::kHeight);
  EXPECT_EQ(footer->frame(), Rect(0, 2000, 375, svc::RefreshFooter::kHeight));
  // The last row's bottom edge reaches the view's bottom (above the 49-point bar) at this offset.
  const double end = 2000 - (667 - kBottom);

  scroll->setContentOffset({0, end - 10});
  EXPECT_EQ(loads, 0);
  scroll->setContentOffset({0, end});
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(footer->state(), FooterState::Refreshing);
  EXPECT_TRUE(footer->activityIndicatorView()->isAnimating());
  scroll->setContentOffset({0, end + 20});
  scroll->setContentOffset({0, end + 30});
  EXPECT_EQ(loads, 1) << "not again while loading";

  // A page arrives: the content grows, the footer moves under it and the next end loads again.
  scroll->setContentSize({375, 3000});
  footer->endRefreshing();
  EXPECT_FALSE(footer->activityIndicatorView()->isAnimating());
  EXPECT_EQ(footer->frame().y(), 3000);
  EXPECT_EQ(loads, 1);
  scroll->setContentOffset({0, end + 900});
  EXPECT_EQ(loads, 1);

  // A finger dragging up to the end.
  pullTo({187, 500}, {187, 300});
  up({187, 300});
  settle();
  EXPECT_EQ(loads, 2);

  // Moving back up from the end starts nothing.
  const double end2 = 3000 - (667 - kBottom);
  footer->endRefreshing();
  scroll->setContentOffset({0, end2 - 100});
  scroll->setContentOffset({0, end2 + 30});
  EXPECT_EQ(loads, 3);
  footer->endRefreshing();
  scroll->setContentOffset({0, end2 + 10});
  scroll->setContentOffset({0, end2});
  EXPECT_EQ(loads, 3);
}

TEST_F(RefreshTest, AFooterOverShortContentLoadsOnUntilALoadBringsNothing) {
  scroll->setContentSize({375, 300});
  scroll->setAlwaysBounceVertical(true);
  auto footer = svc::addRefreshFooter(*scroll, [&] { ++loads; });
  settle();
  EXPECT_EQ(loads, 1) << "the end is in view: no scrolling needed";

  // A page that still leaves the end in view loads on; one that fills the view does not.
  scroll->setContentSize({375, 400});
  footer->endRefreshing();
  settle();
  EXPECT_EQ(loads, 2);
  scroll->setContentSize({375, 2000});
  footer->endRefreshing();
  settle();
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(footer->state(), FooterState::Idle);

  // Content that shrinks (a list emptied for a reload) waits for the list to say there is more.
  scroll->setContentSize({375, 300});
  settle();
  EXPECT_EQ(loads, 2);
  footer->setEnabled(true);
  settle();
  EXPECT_EQ(loads, 3);

  // A load that brings nothing is not tried again by itself, only once for each drag.
  footer->endRefreshing();
  settle();
  footer->setHidden(true);
  footer->setHidden(false);
  settle();
  EXPECT_EQ(loads, 3);
  for (int drag = 1; drag <= 2; ++drag) {
    dragFailingEachLoad(*footer, {187, 500}, {187, 200});
    EXPECT_EQ(loads, 3 + drag);
  }
}

TEST_F(RefreshTest, AfterALoadThatBroughtNothingEachDragTriesOnce) {
  auto footer = svc::addRefreshFooter(*scroll, [&] { ++loads; });
  const double end = 2000 - (667 - kBottom);
  scroll->setContentOffset({0, end - 100});
  settle();
  // Each drag moves the content towards its end in many steps; every load fails at once.
  for (int drag = 1; drag <= 5; ++drag) {
    SCOPED_TRACE(drag);
    dragFailingEachLoad(*footer, {187, 500}, {187, 300});
    EXPECT_EQ(loads, drag);
    scroll->setContentOffset({0, end - 100});
  }
}

TEST_F(RefreshTest, DisabledOrHiddenFootersDoNotLoad) {
  const double end = 2000 - (667 - kBottom);
  for (const bool hide : {false, true}) {
    SCOPED_TRACE(hide ? "hidden" : "disabled");
    loads = 0;
    scroll->setContentOffset({0, 0});
    auto footer = svc::addRefreshFooter(*scroll, [&] { ++loads; });
    if (hide) {
      footer->setHidden(true);
      EXPECT_EQ(scroll->contentInset().bottom, kBottom) << "a hidden footer takes no room";
    } else {
      footer->setEnabled(false);
      EXPECT_EQ(scroll->contentInset().bottom, kBottom + svc::RefreshFooter::kHeight);
    }
    scroll->setContentOffset({0, end + 5});
    EXPECT_EQ(loads, 0);

    // Turned on again, the next scroll to the end loads.
    scroll->setContentOffset({0, 0});
    footer->setHidden(false);
    footer->setEnabled(true);
    EXPECT_EQ(scroll->contentInset().bottom, kBottom + svc::RefreshFooter::kHeight);
    scroll->setContentOffset({0, end + 5});
    EXPECT_EQ(loads, 1);
    footer->endRefreshing();
  }

  // Hiding the footer while it shows brings the content back up to the new end.
  auto footer = svc::refreshFooter(*scroll);
  scroll->setContentOffset(scroll->maximumContentOffset());
  footer->setHidden(true);
  settle();
  EXPECT_EQ(scroll->contentOffset(), scroll->maximumContentOffset());
  EXPECT_EQ(scroll->contentOffset().y, 2000 + kBottom - 667);

  // Taken away, it gives its room back.
  footer->setHidden(false);
  footer->removeFromSuperview();
  EXPECT_EQ(scroll->contentInset().bottom, kBottom);
  EXPECT_EQ(svc::refreshFooter(*scroll), nullptr);
}

// --- On a table, as a person sees it -----------------------------------------------------------

class Rows : public ui::TableViewDataSource {
 public:
  int numberOfRowsInSection(ui::TableView&, int) override { return 30; }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& p) override {
    auto cell = table.dequeueReusableCellWithIdentifier("row", p);
    cell->textLabel()->setText("早餐时光 第 " + std::to_string(p.row + 1) + " 张");
    return cell;
  }
};

gfx::ImagePtr snapshot(ui::Window& window, const std::filesystem::path& path) {
  const auto status = render::renderWindowToPNG(window, path);
  EXPECT_TRUE(status.ok()) << (status.ok() ? "" : status.error().message);
  if (const char* keep = std::getenv("KV_SNAPSHOT_DIR"))
    std::filesystem::copy_file(path, std::filesystem::path(keep) / path.filename(),
                               std::filesystem::copy_options::overwrite_existing);
  auto image = gfx::Image::fromFile(path, ui::Screen::main().scale());
  EXPECT_TRUE(image.ok());
  return image.ok() ? *image : nullptr;
}

// Pixels of `image` within `area` (points) close to `colour`.
int pixelsNear(const gfx::Image& image, const Rect& area, gfx::Color colour) {
  const double s = image.scale();
  auto close = [](uint8_t v, double c) { return std::abs(int(v) - int(std::lround(c * 255))) < 24; };
  int n = 0;
  for (int y = int(area.minY() * s); y < int(area.maxY() * s); ++y)
    for (int x = int(area.minX() * s); x < int(area.maxX() * s); ++x) {
      const gfx::RGBA p = image.pixel(x, y);
      if (close(p.r, colour.red) && close(p.g, colour.green) && close(p.b, colour.blue)) ++n;
    }
  return n;
}

TEST_F(RefreshTest, TablePulledToRefreshSnapshot) {
  scroll->removeFromSuperview();
  const gfx::Color background = gfx::Color::rgb(226, 224, 220), accent = gfx::Color::rgb(187, 94, 78);
  window->setBackgroundColor(background);
  auto rows = std::make_shared<Rows>();
  auto table = std::make_shared<ui::TableView>(Rect(0, 0, 375, 667));
  table->setBackgroundColor(background);
  table->registerClass<ui::TableViewCell>("row");
  table->setDataSource(rows);
  table->setContentInset({kTop, 0, 0, 0});
  window->addSubview(table);
  auto bar = std::make_shared<ui::View>(Rect(0, 0, 375, kTop));
  bar->setBackgroundColor(gfx::Color::whiteColor());
  window->addSubview(bar);

  auto header = svc::addRefreshHeader(*table, [&] { ++pulls; });
  header->setArrowColor(accent);
  auto footer = svc::addRefreshFooter(*table, [&] { ++loads; });
  table->layoutIfNeeded();

  // Held past the threshold: "松开立即刷新..." over the first row, the arrow turned up.
  pullTo({187, 200}, {187, 460});
  ASSERT_EQ(header->state(), HeaderState::Pulling);
  const Rect strip = header->convertRect(header->bounds(), nullptr);
  EXPECT_GT(strip.y(), kTop) << "the whole strip shows below the bar";
  auto pulled = snapshot(*window, scratch("snapshots") / "refresh_header_pulling.png");
  ASSERT_TRUE(pulled);
  const Rect arrow = header->arrowView()->convertRect(header->arrowView()->bounds(), nullptr);
  EXPECT_GT(pixelsNear(*pulled, arrow, accent), 20) << "the arrow in its colour";
  const Rect text = header->stateLabel()->convertRect(header->stateLabel()->textRect(), nullptr);
  EXPECT_GT(pixelsNear(*pulled, text, gfx::Color::rgb(90, 90, 90)), 20) << "the state text";
  const Rect firstRow = table->convertRect(table->rectForRowAtIndexPath({0, 0}), nullptr);
  EXPECT_NEAR(firstRow.y(), strip.maxY(), 1e-9) << "the rows follow right under the strip";

  // Let go: loading with the spinner, the header resting under the bar.
  up({187, 460});
  settle();
  ASSERT_EQ(pulls, 1);
  auto loading = snapshot(*window, scratch("snapshots") / "refresh_header_loading.png");
  ASSERT_TRUE(loading);
  const Rect resting = header->convertRect(header->bounds(), nullptr);
  EXPECT_EQ(resting, Rect(0, kTop, 375, svc::RefreshHeader::kHeight));
  const Rect spinner = header->activityIndicatorView()->convertRect(header->activityIndicatorView()->bounds(), nullptr);
  EXPECT_EQ(pixelsNear(*loading, spinner, accent), 0) << "the spinner in place of the arrow";
  EXPECT_GT(pixelsNear(*loading, spinner, gfx::Color::rgb(150, 150, 150)), 0) << "a grey spinner";
  EXPECT_EQ(loads, 0);
}

// One screen with the three together, as the topic page shows them: a blurred cover behind the
// title and the sort switch, and the list under it pulled to refresh.
TEST_F(RefreshTest, BlurredCoverSortSwitchAndAListPulledToRefresh) {
  scroll->removeFromSuperview();
  const gfx::Color accent = gfx::Color::rgb(187, 94, 78);
  window->setStatusBarStyle(ui::StatusBarStyle::LightContent);

  auto rows = std::make_shared<Rows>();
  auto table = std::make_shared<ui::TableView>(Rect(0, 0, 375, 667));
  table->registerClass<ui::TableViewCell>("row");
  table->setDataSource(rows);
  table->setContentInset({180, 0, 0, 0});
  window->addSubview(table);
  auto header = svc::addRefreshHeader(*table, [&] { ++pulls; });
  header->setArrowColor(accent);

  // The cover: a photo-like gradient blurred once, then the title and the switch on top.
  auto canvas = gfx::BitmapContext::create({375, 180}, 1, true);
  ASSERT_TRUE(canvas.ok());
  for (int i = 0; i < 12; ++i) {
    canvas->context().setFillColor(gfx::Color::rgb(60 + i * 12, 90 + i * 6, 140 - i * 6));
    canvas->context().fillRect({i * 32.0, 0, 32, 180});
  }
  canvas->context().setFillColor(gfx::Color::rgb(250, 200, 80));
  canvas->context().fillRect({250, 30, 60, 60});
  auto cover = std::make_shared<svc::BlurView>(Rect(0, 0, 375, 180));
  cover->setDynamic(false);
  cover->setSourceImage(canvas->image());
  window->addSubview(cover);
  bool blurred = false;
  cover->updateAsynchronously(true, [&] { blurred = true; });
  fnd::RunLoop::main().runUntilIdle();
  ASSERT_TRUE(blurred);

  auto title = std::make_shared<ui::Label>(Rect(0, 40, 375, 40));
  title->setText("#早餐时光");
  title->setFont(gfx::Font::boldSystemFont(20));
  title->setTextColor(gfx::Color::whiteColor());
  title->setTextAlignment(gfx::TextAlignment::Center);
  cover->addSubview(title);
  auto sort = std::make_shared<svc::SegmentedControl>(std::vector<std::string>{"最新", "24小时最热"},
                                                      Rect(87.5, 120, 200, 36));
  sort->setSelectionIndicatorColor(accent);
  sort->setSelectionIndicatorHeight(2);
  sort->setBackgroundColor(gfx::Color::white(1, 0.85));
  sort->setSelectedSegmentIndex(0);
  cover->addSubview(sort);

  // The list is pulled down under the cover, past the threshold.
  pullTo({187, 300}, {187, 560});
  ASSERT_EQ(header->state(), HeaderState::Pulling);
  auto shot = snapshot(*window, scratch("snapshots") / "topic_cover_pull_to_refresh.png");
  ASSERT_TRUE(shot);
  const Rect arrow = header->arrowView()->convertRect(header->arrowView()->bounds(), nullptr);
  EXPECT_GT(arrow.y(), 180) << "the header shows below the cover";
  EXPECT_GT(pixelsNear(*shot, arrow, accent), 20) << "the arrow in its colour";
  // Blurred: no hard edge left where the sun's square was.
  const gfx::RGBA inside = shot->pixel(int(280 * 2), int(60 * 2)), outside = shot->pixel(int(240 * 2), int(60 * 2));
  EXPECT_LT(std::abs(int(inside.r) - int(outside.r)), 120);
  up({187, 560});
  settle();
  EXPECT_EQ(pulls, 1);
}

}  // namespace
