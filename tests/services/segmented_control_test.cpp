// The segmented control: segment widths (shared out, widest content, each its own), where the
// stripe and the box go, taps that select and report once, selection from code that reports
// nothing, image segments, replaced titles and a row too wide for the control.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/graphics/text_layout.h"
#include "platform/render/view_tree_dump.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "services/segmented_control/segmented_control.h"
#include "tests/support/house_colours.h"
#include "tests/ui/touch_fixture.h"

namespace {

using kvtest::kAccent;
using gfx::Rect;
using svc::SegmentedControl;
using Style = SegmentedControl::SelectionStyle;
using Location = SegmentedControl::IndicatorLocation;

// Every title test builds its attributes here, so the grey set here is the plain title colour the
// later tests expect on unselected segments.
gfx::TextAttributes titleFont(double size) {
  gfx::TextAttributes a;
  a.font = gfx::Font::systemFont(size);
  a.foregroundColor = gfx::Color::rgb(152, 144, 138);
  return a;
}

// Measures a title with the same attributes the control is given and takes the integral width; the
// tests compare content rects and dynamic segment widths against this value.
double titleWidth(const std::string& text, double size) {
  return gfx::measureText(gfx::AttributedString(text, titleFont(size)), {}, 1).integralSize().width;
}

// The fixture also supplies the window and the tap, down, move, up, drag and wait helpers used
// below.
class SegmentedControlTest : public kvtest::TouchTest {
 protected:
  // A control in the window with a value-changed counter.
  std::shared_ptr<SegmentedControl> make(std::vector<std::string> titles, Rect frame) {
    auto c = std::make_shared<SegmentedControl>(std::move(titles), frame);
    c->addAction(this, ui::ControlEvent::ValueChanged, [this](ui::Control&) { ++changes; });
    window->addSubview(c);
    // Lays out before returning, so segment rects are ready to query as soon as the control is
    // made.
    window->layoutIfNeeded();
    return c;
  }
  // Counts ValueChanged events from every control made with make(), including a second control in
  // the same test.
  int changes = 0;
};

TEST_F(SegmentedControlTest, FixedSegmentsShareTheWidthAndTheStripeFollowsItsSettings) {
  auto c = make({"精选专题", "最新话题", "推荐Kavelin"}, {0, 64, 375, 44});
  c->setTitleTextAttributes(titleFont(15));
  c->setSelectionIndicatorHeight(2);
  c->setSelectionIndicatorColor(kAccent);
  c->setSelectionIndicatorLocation(Location::Down);
  c->setSelectedSegmentIndex(1);
  window->layoutIfNeeded();

  EXPECT_EQ(c->numberOfSegments(), 3u);
  // Fixed width with a 375-point frame gives 375 / 3 = 125 per segment, so segment 2 starts at
  // 250.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(c->segmentRect(i), Rect(125.0 * i, 0, 125, 44)) << i;
  // An index past the last segment gives an empty rect instead of failing.
  EXPECT_EQ(c->segmentRect(3), Rect());
  // The title centred in its segment.
  const Rect title = c->contentRect(1);
  // Segment 1 spans 125 to 250, so its centre is 187.5, and the centre height is half of 44.
  EXPECT_DOUBLE_EQ(title.midX(), 187.5);
  EXPECT_DOUBLE_EQ(title.midY(), 22);
  EXPECT_DOUBLE_EQ(title.width(), titleWidth("最新话题", 15));

  struct Case {
    const char* what;
    Style style;
    Location location;
    gfx::EdgeInsets insets;
    double height;
    Rect stripe, box;
  };
  // Insets are read as top, left, bottom, right. For example, {0, 10, 5, 20} on a bottom stripe
  // gives x = 125 + 10 = 135, width = 125 - 10 - 20 = 95 and y = 44 - 2 - 5 = 37. The title-width
  // stripe keeps only its height from its insets and spans the measured title. The box covers the
  // whole selected segment, and a height of 0 removes only the stripe.
  const Case cases[] = {
      {"below, full width", Style::FullWidthStripe, Location::Down, {}, 2, {125, 42, 125, 2}, {}},
      {"above", Style::FullWidthStripe, Location::Up, {}, 4, {125, 0, 125, 4}, {}},
      {"above, moved down", Style::FullWidthStripe, Location::Up, {3, 0, 0, 0}, 4, {125, 3, 125, 4}, {}},
      {"below, moved up and narrowed", Style::FullWidthStripe, Location::Down, {0, 10, 5, 20}, 2, {135, 37, 95, 2}, {}},
      {"as wide as the title",
       Style::TextWidthStripe,
       Location::Down,
       {0, 10, 0, 20},
       2,
       {title.x(), 42, title.width(), 2},
       {}},
      {"no location", Style::FullWidthStripe, Location::None, {}, 2, {}, {}},
      {"box and stripe", Style::Box, Location::Down, {}, 2, {125, 42, 125, 2}, {125, 0, 125, 44}},
      {"box alone (height 0)", Style::Box, Location::Down, {}, 0, {}, {125, 0, 125, 44}},
  };
  // Each case sets style, location, insets and height, so no case relies on the one before it.
  for (const Case& k : cases) {
    c->setSelectionStyle(k.style);
    c->setSelectionIndicatorLocation(k.location);
    c->setSelectionIndicatorEdgeInsets(k.insets);
    c->setSelectionIndicatorHeight(k.height);
    window->layoutIfNeeded();
    EXPECT_EQ(c->selectionIndicatorStripeRect(), k.stripe) << k.what;
    EXPECT_EQ(c->selectionIndicatorBoxRect(), k.box) << k.what;
  }
}

TEST_F(SegmentedControlTest, DynamicSegmentsAreAsWideAsTheirTitlesPlusInsets) {
  const std::vector<std::string> titles{"默认", "经典", "最近使用", "Travel"};
  auto c = make(titles, {0, 0, 375, 35});
  c->setTitleTextAttributes(titleFont(13));
  c->setSegmentWidthStyle(SegmentedControl::WidthStyle::Dynamic);
  c->setSegmentEdgeInset({0, 10, 0, 10});
  c->setSelectionStyle(Style::TextWidthStripe);
  c->setSelectionIndicatorLocation(Location::Up);
  c->setSelectionIndicatorEdgeInsets({0, 10, 0, 20});
  c->setSelectionIndicatorHeight(2);
  c->setSelectedSegmentIndex(2);
  window->layoutIfNeeded();

  double x = 0;
  for (int i = 0; i < 4; ++i) {
    // A dynamic segment is its title width plus the 10-point left and right insets.
    const double w = titleWidth(titles[size_t(i)], 13) + 20;
    EXPECT_EQ(c->segmentRect(i), Rect(x, 0, w, 35)) << i;
    x += w;
  }
  EXPECT_DOUBLE_EQ(c->totalSegmentsWidth(), x);
  EXPECT_LT(x, 375) << "the row fits, so nothing scrolls";
  // The row is narrower than the control, so the offset stays at zero.
  EXPECT_EQ(c->contentOffset(), 0);
  // The stripe spans the selected title exactly, along the top edge.
  const Rect title = c->contentRect(2);
  // The title starts after the segment's left inset.
  EXPECT_DOUBLE_EQ(title.x(), c->segmentRect(2).x() + 10);
  // The stripe's own top inset is 0, so an Up stripe sits at y 0.
  EXPECT_EQ(c->selectionIndicatorStripeRect(), Rect(title.x(), 0, title.width(), 2));

  // Fixed width never shrinks a segment below its widest title plus insets.
  c->setSegmentWidthStyle(SegmentedControl::WidthStyle::Fixed);
  // The frame is only 120 points wide, much narrower than the row, yet every fixed segment still
  // takes the widest title's width.
  c->setFrame({0, 0, 120, 35});
  window->layoutIfNeeded();
  const double widest = titleWidth("最近使用", 13) + 20;
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(c->segmentRect(i).width(), widest) << i;
  EXPECT_DOUBLE_EQ(c->totalSegmentsWidth(), 4 * widest);
}

TEST_F(SegmentedControlTest, TapsSelectAndReportOnceCodeSelectsSilently) {
  // Two segments share 375 points, 187.5 each. The control sits at window y 20 to 64, so the tap
  // points below are in window coordinates.
  auto c = make({"话题", "关注"}, {0, 20, 375, 44});
  int touchUps = 0;
  c->addAction(this, ui::ControlEvent::TouchUpInside, [&](ui::Control&) { ++touchUps; });
  EXPECT_EQ(c->selectedSegmentIndex(), 0);

  tap({300, 40});
  EXPECT_EQ(c->selectedSegmentIndex(), 1);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(touchUps, 1);

  // Tapping the selected segment still fires TouchUpInside but sends no ValueChanged.
  tap({290, 30});  // the segment already selected
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(touchUps, 2);

  // A finger that leaves the control before lifting selects nothing.
  down({50, 40});
  // Window y 200 is below the control's bottom edge at 64, so the lift happens outside it.
  move({50, 200});
  up({50, 200});
  EXPECT_EQ(c->selectedSegmentIndex(), 1);
  EXPECT_EQ(changes, 1);

  // y 60 is still inside the control's lower edge, and x 10 is in segment 0.
  tap({10, 60});
  EXPECT_EQ(c->selectedSegmentIndex(), 0);
  EXPECT_EQ(changes, 2);

  // From code: no action, animated or not; indexes outside the segments are ignored.
  c->setSelectedSegmentIndex(1, true);
  c->setSelectedSegmentIndex(5);
  c->setSelectedSegmentIndex(-3);
  EXPECT_EQ(c->selectedSegmentIndex(), 1);
  // Waiting past the animation shows that no ValueChanged arrives late either.
  wait(1);
  EXPECT_EQ(changes, 2);
  window->layoutIfNeeded();
  // Nothing about the stripe was set in this test, so it takes this control's starting settings: 5
  // points tall along the bottom, at y = 44 - 5 = 39 in segment 1.
  EXPECT_EQ(c->selectionIndicatorStripeRect(), Rect(187.5, 39, 187.5, 5));

  // The owner may send the event itself, as the home screen does after selecting in code.
  c->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
  EXPECT_EQ(changes, 3);

  // No selection: no stripe, and the next tap selects and reports.
  c->setSelectedSegmentIndex(SegmentedControl::kNoSegment);
  window->layoutIfNeeded();
  EXPECT_EQ(c->selectionIndicatorStripeRect(), Rect());
  tap({300, 40});
  EXPECT_EQ(c->selectedSegmentIndex(), 1);
  EXPECT_EQ(changes, 4);

  // A disabled control takes no taps.
  c->setEnabled(false);
  tap({10, 40});
  EXPECT_EQ(c->selectedSegmentIndex(), 1);
  EXPECT_EQ(changes, 4);
}

TEST_F(SegmentedControlTest, TitlesTakeTheSelectedAttributesOverThePlainOnes) {
  auto c = make({"好物", "用户", "话题"}, {0, 0, 300, 44});
  c->setTitleTextAttributes(titleFont(15));
  gfx::TextAttributes selected;
  selected.foregroundColor = gfx::Color::rgb(91, 77, 74);
  c->setSelectedTitleTextAttributes(selected);
  window->layoutIfNeeded();

  EXPECT_EQ(c->titleAttributesForSegment(0).foregroundColor, gfx::Color::rgb(91, 77, 74));
  // The selected set gives only a colour, so the font still comes from the plain attributes.
  EXPECT_EQ(c->titleAttributesForSegment(0).font->pointSize(), 15) << "the font the selected set leaves";
  EXPECT_EQ(c->titleAttributesForSegment(1).foregroundColor, gfx::Color::rgb(152, 144, 138));

  // The labels in the tree show it: texts for scripts, colours as drawn.
  std::vector<std::shared_ptr<ui::Label>> labels;
  // Walks the subviews depth first in order, so the labels come out in segment order.
  std::function<void(ui::View&)> collect = [&](ui::View& v) {
    // weak_from_this().lock() yields a shared pointer that dynamic_pointer_cast can test for a
    // Label.
    if (auto l = std::dynamic_pointer_cast<ui::Label>(v.weak_from_this().lock())) labels.push_back(l);
    for (auto& s : v.subviews()) collect(*s);
  };
  collect(*c);
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0]->text(), "好物");
  // Reads the colour of the first character as drawn, not the control's stored attributes.
  auto colour = [](const ui::Label& l) { return *l.displayedText().attributesAt(0).foregroundColor; };
  EXPECT_EQ(colour(*labels[0]), gfx::Color::rgb(91, 77, 74));
  // The label colours change on selection from code without another layout pass.
  c->setSelectedSegmentIndex(2);
  EXPECT_EQ(colour(*labels[0]), gfx::Color::rgb(152, 144, 138));
  EXPECT_EQ(colour(*labels[2]), gfx::Color::rgb(91, 77, 74));

  // Without selected attributes the selected title looks like the others.
  auto plain = make({"话题", "关注"}, {0, 100, 300, 44});
  plain->setTitleTextAttributes(titleFont(18));
  EXPECT_EQ(plain->titleAttributesForSegment(0), plain->titleAttributesForSegment(1));

  // The tree dump is JSON. These checks look for exact substrings of its serialised form, so they
  // depend on the key spelling and on no spaces after colons.
  const std::string dump = render::dumpViewTree(*c).dump();
  EXPECT_NE(dump.find(R"("selectedSegmentIndex":2)"), std::string::npos);
  EXPECT_NE(dump.find(R"("text":"用户")"), std::string::npos);
}

TEST_F(SegmentedControlTest, ImageSegmentsSwapToTheirSelectedImages) {
  // Each icon is 20 by 16 points at scale 2, filled with a single colour so that each image is a
  // distinct object.
  auto icon = [](int r, int g, int b) { return gfx::Image::withColor(gfx::Color::rgb(r, g, b), {20, 16}, 2); };
  const auto list = icon(150, 150, 150), grid = icon(160, 160, 160);
  const auto listOn = icon(187, 94, 78), gridOn = icon(190, 90, 80);
  auto c = std::make_shared<SegmentedControl>(std::vector<gfx::ImagePtr>{list, grid},
                                              std::vector<gfx::ImagePtr>{listOn, gridOn}, Rect(285, 200, 90, 44));
  c->setSelectionIndicatorHeight(3);
  c->setSelectionIndicatorColor(kAccent);
  c->setSelectedSegmentIndex(1);
  // The action and the window are wired by hand here, because make() takes titles only.
  c->addAction(this, ui::ControlEvent::ValueChanged, [this](ui::Control&) { ++changes; });
  window->addSubview(c);
  window->layoutIfNeeded();

  std::vector<std::shared_ptr<ui::ImageView>> views;
  std::function<void(ui::View&)> collect = [&](ui::View& v) {
    if (auto i = std::dynamic_pointer_cast<ui::ImageView>(v.weak_from_this().lock())) views.push_back(i);
    for (auto& s : v.subviews()) collect(*s);
  };
  collect(*c);
  ASSERT_EQ(views.size(), 2u);
  EXPECT_TRUE(c->isImageType());
  EXPECT_EQ(views[0]->image(), list);
  EXPECT_EQ(views[1]->image(), gridOn);
  // The control is 90 wide, so each segment is 45. The image sits at (45 - 20) / 2 = 12.5 across
  // and (44 - 16) / 2 = 14 down.
  EXPECT_EQ(c->contentRect(0), Rect(12.5, 14, 20, 16)) << "the image centred in its 45-point segment";
  // The stripe sits under segment 1 at y = 44 - 3 = 41.
  EXPECT_EQ(c->selectionIndicatorStripeRect(), Rect(45, 41, 45, 3));

  // In window coordinates the control spans x 285 to 375, so x 300 is 15 points in, which lands in
  // segment 0.
  tap({300, 220});
  EXPECT_EQ(c->selectedSegmentIndex(), 0);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(views[0]->image(), listOn);
  EXPECT_EQ(views[1]->image(), grid);

  // A missing selected image falls back to the plain one.
  c->setSectionImages({list, grid}, {listOn});
  c->setSelectedSegmentIndex(1);
  // The image views are gathered again after the images are replaced.
  views.clear();
  collect(*c);
  EXPECT_EQ(views[1]->image(), grid);
}

TEST_F(SegmentedControlTest, NewTitlesKeepAValidSelection) {
  auto c = make({"默认", "经典", "最近使用"}, {0, 0, 300, 35});
  c->setSelectedSegmentIndex(2);
  c->setSectionTitles({"默认", "经典", "最近使用", "旅行"});
  // Index 2 still exists among the four new titles, so the selection is kept.
  EXPECT_EQ(c->selectedSegmentIndex(), 2);
  c->setSectionTitles({"默认", "经典"});
  // With only two titles, index 2 is out of range and the selection resets to 0.
  EXPECT_EQ(c->selectedSegmentIndex(), 0);
  c->setSectionTitles({});
  EXPECT_EQ(c->selectedSegmentIndex(), SegmentedControl::kNoSegment);
  window->layoutIfNeeded();
  EXPECT_EQ(c->selectionIndicatorStripeRect(), Rect());
  // With no segments, a tap selects nothing and reports nothing.
  tap({100, 10});
  EXPECT_EQ(changes, 0);
  c->setSectionTitles({"默认"});
  // The first title is selected again once segments exist, but no event is sent.
  EXPECT_EQ(c->selectedSegmentIndex(), 0);
  EXPECT_EQ(changes, 0) << "nothing is sent for new titles";
}

TEST_F(SegmentedControlTest, ARowWiderThanTheControlScrollsToTheSelectionAndDrags) {
  std::vector<std::string> titles;
  for (int i = 0; i < 12; ++i) titles.push_back("分类" + std::to_string(i));
  auto c = make(titles, {0, 100, 320, 35});
  c->setSegmentWidthStyle(SegmentedControl::WidthStyle::Dynamic);
  c->setSegmentEdgeInset({0, 18, 0, 18});
  window->layoutIfNeeded();
  const double total = c->totalSegmentsWidth();
  // With 18-point insets on both sides of every title, the twelve segments come to more than twice
  // the 320-point frame.
  ASSERT_GT(total, 640);

  // Selecting far to the right centres that segment in the control.
  c->setSelectedSegmentIndex(6);
  window->layoutIfNeeded();
  EXPECT_GT(c->contentOffset(), 0);
  // segmentRect is given in the control's visible coordinates after scrolling, so a centred
  // segment has midX 160.
  EXPECT_NEAR(c->segmentRect(6).midX(), 160, 1e-9);
  // The last one brings the row's end to the control's edge (no further).
  c->setSelectedSegmentIndex(11);
  // The offset is clamped at total - 320, and it updates without a layout call.
  EXPECT_DOUBLE_EQ(c->contentOffset(), total - 320);
  EXPECT_DOUBLE_EQ(c->segmentRect(11).maxX(), 320);

  // A drag moves the row and selects nothing; a tap then hits the segment shown there.
  const double before = c->contentOffset();
  // The control's top is at window y 100, so y 117 is inside it. Dragging right by 100 points
  // lowers the offset by 100.
  drag({200, 117}, {300, 117});
  EXPECT_DOUBLE_EQ(c->contentOffset(), before - 100);
  EXPECT_EQ(c->selectedSegmentIndex(), 11);
  EXPECT_EQ(changes, 0);
  // A 280-point leftward drag would pass the row's end, so the offset stops at the limit.
  drag({300, 117}, {20, 117});
  EXPECT_DOUBLE_EQ(c->contentOffset(), total - 320) << "clamped at the end";

  // segmentIndexAtPoint takes a point in the control's own coordinates; (20, 17) is window point
  // (20, 117).
  const int under = c->segmentIndexAtPoint({20, 17});
  ASSERT_NE(under, SegmentedControl::kNoSegment);
  ASSERT_NE(under, 11);
  tap({20, 117});
  EXPECT_EQ(c->selectedSegmentIndex(), under);
  EXPECT_EQ(changes, 1);
}

}  // namespace
