/*
 * Tests Label against gfx::measureText: defaults, then sizeThatFits and sizeToFit compared with
 * the measurement of an equivalent attributed string built by plain(). It also checks how
 * attributed text merges with the label's own font and colours, and checks drawing through ink
 * boxes found in snapshots. AttributedString ranges here count UTF-8 bytes, where each CJK
 * character used takes three, so {0, 15} covers five of them.
 */
#include "platform/ui/controls/label.h"

#include <gtest/gtest.h>

#include "platform/graphics/text_layout.h"
#include "platform/render/view_tree_dump.h"
#include "platform/ui/core/window.h"
#include "tests/support/test_env.h"
#include "tests/ui/control_test_support.h"

namespace {

using gfx::Color;
using gfx::Rect;
using gfx::Size;
using ui::Label;

// Mixed CJK and Latin text, long enough to need several lines at the widths used below.
const std::string kLong = "周末的早餐，阳光正好。A slow breakfast by the window, with coffee and bread.";

// The text as a label with the font and its default tail truncation lays it out.
gfx::AttributedString plain(const std::string& text, double size) {
  // Applies the same font and tail truncation a label uses, so measuring this string should match
  // the label's own measurement.
  gfx::TextAttributes a;
  a.font = gfx::Font::systemFont(size);
  gfx::ParagraphStyle style;
  style.lineBreakMode = gfx::LineBreakMode::TruncateTail;
  a.paragraphStyle = style;
  return gfx::AttributedString(text, a);
}

class LabelTest : public kvtest::TestEnvironment {
 protected:
  // If the snapshot fails, this records a failure and returns nullptr, so callers check the
  // pointer before using it.
  gfx::ImagePtr picture(Label& label) {
    auto image = label.snapshotImage();
    EXPECT_TRUE(image.ok());
    return image.ok() ? *image : nullptr;
  }
};

TEST_F(LabelTest, Defaults) {
  Label label;
  EXPECT_EQ(label.font(), gfx::Font::systemFont(17));
  EXPECT_EQ(label.textColor(), Color::black());
  EXPECT_EQ(label.numberOfLines(), 1);
  EXPECT_EQ(label.lineBreakMode(), gfx::LineBreakMode::TruncateTail);
  EXPECT_EQ(label.textAlignment(), gfx::TextAlignment::Left);
  EXPECT_FALSE(label.isUserInteractionEnabled());
  EXPECT_EQ(label.sizeThatFits({100, 100}), (Size{0, 0})) << "no text, no size";
}

// sizeThatFits agrees with the text layout: one line is never wrapped; more lines wrap at the
// given width (none at 0); the given height does not cut lines; numberOfLines does.
TEST_F(LabelTest, MeasuresWithTheTextLayout) {
  const auto text = plain(kLong, 14);
  // A zero width and height measure one unwrapped line. That is the expected size both for the
  // one-line case and for the zero-width case.
  const Size oneLine = gfx::measureText(text, {0, 0}).integralSize();
  struct Case {
    const char* name;
    int lines;
    Size given;
    Size expected;
  };
  // The given heights of 10 and 0 never limit the lines. Only the width, when lines is not 1, and
  // numberOfLines do.
  const Case cases[] = {
      {"one line ignores the width", 1, {100, 10}, oneLine},
      {"any lines wrap at the width", 0, {150, 10}, gfx::measureText(text, {150, 0}).integralSize()},
      {"three lines at most", 3, {60, 0}, gfx::measureText(text, {60, 0}, 3).integralSize()},
      {"no width: no wrapping", 0, {0, 0}, oneLine},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Label label;
    label.setFont(gfx::Font::systemFont(14));
    label.setNumberOfLines(c.lines);
    label.setText(kLong);
    EXPECT_EQ(label.sizeThatFits(c.given), c.expected);
  }
  // Guards the cases above: without real wrapping at 150 and three lines at 60, they would
  // trivially equal the one-line size.
  EXPECT_GT(gfx::measureText(text, {150, 0}).lineCount, 1) << "the case above does wrap";
  EXPECT_EQ(gfx::measureText(text, {60, 0}, 3).lineCount, 3);

  Label label(Rect(15, 30, 0, 0));
  label.setText("小林的厨房");
  label.setFont(gfx::Font::boldSystemFont(14.5));
  // sizeToFit keeps the origin (15, 30) and takes the size of the text measured unwrapped in the
  // label's bold font.
  label.sizeToFit();
  gfx::TextAttributes bold;
  bold.font = gfx::Font::boldSystemFont(14.5);
  EXPECT_EQ(label.frame(),
            Rect({15, 30}, gfx::measureText(gfx::AttributedString("小林的厨房", bold), {0, 0}).integralSize()));
}

TEST_F(LabelTest, AttributedTextKeepsItsOwnAttributesOverTheLabels) {
  Label label;
  label.setFont(gfx::Font::systemFont(20));
  label.setTextColor(Color::rgb(0, 0, 255));
  gfx::AttributedString text("参与了话题#早餐");
  gfx::TextAttributes red;
  red.foregroundColor = Color::rgb(255, 0, 0);
  text.addAttributes(red, {0, 15});  // "参与了话题"
  label.setAttributedText(text);
  EXPECT_EQ(label.text(), "参与了话题#早餐");

  const gfx::AttributedString shown = label.displayedText();
  EXPECT_EQ(shown.attributesAt(0).foregroundColor, Color::rgb(255, 0, 0));
  // Byte 15 is '#', just past the five red three-byte characters, so it gets the label's blue.
  EXPECT_EQ(shown.attributesAt(15).foregroundColor, Color::rgb(0, 0, 255)) << "the label's colour where none is set";
  // The attributed text sets no font, so the label's 20-point font fills in even inside the red
  // range.
  EXPECT_EQ(shown.attributesAt(0).font, gfx::Font::systemFont(20));

  label.setHighlightedTextColor(Color::whiteColor());
  label.setHighlighted(true);
  // While highlighted, the highlighted colour overrides even a colour the attributed text sets
  // itself.
  EXPECT_EQ(label.displayedText().attributesAt(0).foregroundColor, Color::whiteColor());

  label.setText("plain");
  EXPECT_FALSE(label.attributedText()) << "plain text drops the attributes";
  EXPECT_EQ(render::dumpViewTree(label)["text"], "plain");
}

// Drawn: centred vertically in the bounds, aligned horizontally, coloured by range, with a
// shadow copy under it.
TEST_F(LabelTest, DrawsCentredAlignedAndColouredByRange) {
  Label label(Rect(0, 0, 200, 60));
  label.setFont(gfx::Font::systemFont(16));
  gfx::AttributedString text("红红红红蓝蓝蓝蓝");
  gfx::TextAttributes red, blue;
  red.foregroundColor = Color::rgb(255, 0, 0);
  blue.foregroundColor = Color::rgb(0, 0, 255);
  // Each of the eight characters is three bytes, so {0, 12} covers the four red ones and {12, 12}
  // the four blue.
  text.addAttributes(red, {0, 12});
  text.addAttributes(blue, {12, 12});
  label.setAttributedText(text);

  // textRect is the line box, and its middle at 30 is half the 60-point height.
  const Rect line = label.textRect();
  EXPECT_NEAR(line.midY(), 30, 1e-9) << "the line box sits in the middle";
  auto image = picture(label);
  ASSERT_TRUE(image);
  const Rect redInk = kvtest::inkBox(*image, kvtest::reddish), blueInk = kvtest::inkBox(*image, kvtest::bluish);
  ASSERT_FALSE(redInk.isEmpty());
  ASSERT_FALSE(blueInk.isEmpty());
  EXPECT_LT(redInk.maxX(), blueInk.minX() + 1) << "red first, then blue";
  EXPECT_LT(redInk.minX(), 3) << "left aligned";
  // The half-point slack allows for antialiased pixels just outside the line box.
  EXPECT_GE(redInk.minY(), line.minY() - 0.5);
  EXPECT_LE(redInk.maxY(), line.maxY() + 0.5);
  EXPECT_NEAR(redInk.midY(), 30, 4) << "the ink is about the middle too";

  label.setTextAlignment(gfx::TextAlignment::Right);
  image = picture(label);
  // 196 of 200: the blue run, last in the line, must end within 4 points of the right edge.
  EXPECT_GT(kvtest::inkBox(*image, kvtest::bluish).maxX(), 196) << "right aligned";

  // A shadow 3 points down in green shows under the text.
  label.setTextAlignment(gfx::TextAlignment::Left);
  label.setShadowColor(Color::rgb(0, 255, 0));
  label.setShadowOffset({0, 3});
  image = picture(label);
  const Rect shadow = kvtest::inkBox(*image, [](gfx::RGBA p) { return p.a > 128 && p.g > 150 && p.r < 100; });
  ASSERT_FALSE(shadow.isEmpty());
  // The green shadow's bottom must sit 3 points below the red text's bottom, within 0.6, matching
  // the offset.
  EXPECT_NEAR(shadow.maxY() - kvtest::inkBox(*image, kvtest::reddish).maxY(), 3, 0.6);
}

TEST_F(LabelTest, LinesBeyondTheBoundsOrTheLimitAreNotDrawn) {
  Label label(Rect(0, 0, 120, 400));
  label.setFont(gfx::Font::systemFont(14));
  label.setTextColor(Color::rgb(255, 0, 0));
  label.setText(kLong);
  label.setNumberOfLines(0);
  // With no limit the line box holds every line, and with a limit of two it is shorter. That shows
  // the text wraps to more than two lines at 120 points.
  const double all = label.textRect().height();
  label.setNumberOfLines(2);
  const double two = label.textRect().height();
  EXPECT_LT(two, all);
  auto image = picture(label);
  const Rect ink = kvtest::inkBox(*image, kvtest::reddish);
  EXPECT_LE(ink.height(), two + 1) << "only two lines drawn";
  // The two lines are centred in the 400-point height, so their ink lies about y 200.
  EXPECT_NEAR(ink.midY(), 200, two / 2 + 1);
}

}  // namespace
