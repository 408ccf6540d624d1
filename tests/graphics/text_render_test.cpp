// Draws attributed text into image surfaces and checks the pixels: text stays in its rect, a
// coloured range has its colour, bold and line spacing show, and truncation keeps the right end
// of the text. The sheet is also written as a PNG to the sandbox tmp for a person to look at.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "platform/graphics/drawing_context.h"
#include "platform/graphics/text_layout.h"
#include "tests/graphics/ink_sheet.h"
#include "tests/support/test_env.h"

namespace {

using kvtest::Pixel;
using kvtest::Sheet;
using gfx::AttributedString;
using gfx::Color;
using gfx::Font;
using gfx::LineBreakMode;
using gfx::ParagraphStyle;
using gfx::Rect;
using gfx::TextAlignment;
using gfx::TextAttributes;

TextAttributes attrs(Font font, std::optional<Color> colour = {}, std::optional<ParagraphStyle> style = {}) {
  return {font, colour, style, {}};
}

bool contains(const Rect& outer, const Rect& inner) {
  return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
         inner.maxY() <= outer.maxY();
}

class TextRendering : public kvtest::TestEnvironment {};

TEST_F(TextRendering, SheetOfStylesStaysInItsRectsWithRangeColours) {
  Sheet sheet(360, 330);
  const Color name = Color::rgb(187, 94, 78), body = Color::rgb(91, 77, 74);

  // 1. Chinese with a coloured range: "善物良品" black, "分享" in the name colour.
  AttributedString coloured("善物良品分享", attrs(Font::systemFont(20)));
  coloured.addAttributes({{}, name, {}, {}}, {12, 6});
  Rect r1(10, 10, 200, 30);
  sheet.draw(coloured, r1);

  // 2. Regular and bold of the same text.
  AttributedString regular("Kavelin 善物良品", attrs(Font::systemFont(18), body));
  AttributedString bold("Kavelin 善物良品", attrs(Font::boldSystemFont(18), body));
  Rect r2a(10, 60, 160, 30), r2b(190, 60, 160, 30);
  sheet.draw(regular, r2a);
  sheet.draw(bold, r2b);

  // 3. A comment preview: two paragraphs, names coloured, line spacing 3, wrapping at 230.
  AttributedString comments(
      "小明：这个杯子真好看，在哪里买的？\n小红：@小明 楼下超市就有 Kavelin",
      attrs(Font::systemFont(13), body, ParagraphStyle{TextAlignment::Left, 3, LineBreakMode::WordWrap}));
  for (auto mark : {std::string("小明："), std::string("小红："), std::string("@小明")}) {
    size_t at = comments.text().find(mark);
    comments.addAttributes({{}, name, {}, {}}, {at, mark.size()});
  }
  Rect r3(10, 110, 230, 80);
  sheet.draw(comments, r3);

  // 4. The share card's description: book face, centred, middle truncation within 2 lines.
  AttributedString card("「今天在街角的小店里发现了一只手工烧制的陶瓷杯，釉色温润，握在手里刚刚好，于是带回了家」",
                        attrs(Font::named("FZQKBYSJW--GB1-0", 13), Color::rgb(152, 144, 138),
                              ParagraphStyle{TextAlignment::Center, 3, LineBreakMode::TruncateMiddle}));
  Rect r4(10, 210, 230, 60);
  sheet.draw(card, r4, 2);

  // 5. A tail-truncated Latin line.
  AttributedString latin("The quick brown fox jumps over the lazy dog",
                         attrs(Font::systemFont(14.5), Color::black(),
                               ParagraphStyle{TextAlignment::Left, 0, LineBreakMode::TruncateTail}));
  Rect r5(10, 290, 150, 25);
  sheet.draw(latin, r5, 1);

  sheet.writePng((home() / "tmp" / "text_sheet.png").string());

  // Every text inks inside its own rect and nowhere around it (the regions leave 10 points).
  for (const Rect& r : {r1, r2a, r2b, r3, r4, r5}) {
    auto ink = sheet.inkBounds(r.insetBy(-9, -9));
    ASSERT_TRUE(ink) << r.x() << "," << r.y();
    EXPECT_TRUE(contains(r, *ink)) << "ink " << ink->x() << "," << ink->y() << " " << ink->width() << "x"
                                   << ink->height() << " outside rect at " << r.x() << "," << r.y();
  }

  // The coloured range: "善物良品" spans 80 points (four 20-point ideographs), "分享" the next 40.
  Pixel blackPart = sheet.darkest(Rect(r1.x(), r1.y(), 80, 30));
  EXPECT_LT(std::max({blackPart.r, blackPart.g, blackPart.b}), 40);
  Pixel namePart = sheet.darkest(Rect(r1.x() + 81, r1.y(), 40, 30));
  EXPECT_NEAR(namePart.r, 187, 12);
  EXPECT_NEAR(namePart.g, 94, 12);
  EXPECT_NEAR(namePart.b, 78, 12);
  // Nothing after the text's 120 points.
  EXPECT_FALSE(sheet.inkBounds(Rect(r1.x() + 121, r1.y(), 79, 30)));

  // Bold strokes carry more ink than regular ones of the same text.
  EXPECT_GT(sheet.inkSum(r2b), sheet.inkSum(r2a) * 1.2);

  // The comment's first name mark is in the name colour, its text in the body colour.
  Pixel mark = sheet.darkest(Rect(r3.x(), r3.y(), 26, 18));
  EXPECT_NEAR(mark.r, 187, 12);
  EXPECT_NEAR(mark.g, 94, 12);
  Pixel text = sheet.darkest(Rect(r3.x() + 40, r3.y(), 100, 18));
  EXPECT_NEAR(text.r, 91, 12);
  EXPECT_NEAR(text.b, 74, 12);

  // The card shows exactly two lines: ink only in the top 2 lines' height.
  auto m = gfx::measureText(card, r4.size, 2);
  EXPECT_EQ(m.lineCount, 2);
  EXPECT_TRUE(m.truncated);
  EXPECT_FALSE(sheet.inkBounds(Rect(r4.x(), r4.y() + m.size.height + 1, r4.width(), r4.height() - m.size.height)));
}

TEST_F(TextRendering, LineSpacingSeparatesLinesByItsPoints) {
  auto drawTwoLines = [](double spacing) {
    Sheet sheet(200, 100);
    AttributedString text(
        "第一行\n第二行",
        attrs(Font::systemFont(16), {}, ParagraphStyle{TextAlignment::Left, spacing, LineBreakMode::WordWrap}));
    sheet.draw(text, Rect(10, 10, 180, 80));
    return sheet.inkBounds(Rect(0, 0, 200, 100)).value_or(Rect());
  };
  Rect tight = drawTwoLines(0), loose = drawTwoLines(12);
  EXPECT_DOUBLE_EQ(loose.minY(), tight.minY());
  EXPECT_NEAR(loose.maxY() - tight.maxY(), 12, 0.5);
}

// Truncation keeps the start (tail), the end (head) or both ends (middle) of the text: the kept
// part of the line is pixel for pixel the same as in the untruncated line.
TEST_F(TextRendering, TruncationKeepsTheRightEndsOfTheText) {
  const std::string text = "Kavelin 分享了照片 The quick brown fox jumps over the lazy dog 善物";
  const Font font = Font::systemFont(14.5);
  auto styled = [&](LineBreakMode mode, TextAlignment alignment) {
    return AttributedString(text, attrs(font, {}, ParagraphStyle{alignment, 0, mode}));
  };
  double full = gfx::singleLineWidth(styled(LineBreakMode::WordWrap, TextAlignment::Left));
  ASSERT_GT(full, 300);
  const double y = 10, h = 25, w = 160;

  // The whole line drawn once left-aligned, once so that it ends at x = 10 + full.
  Sheet whole(full + 40, 60);
  whole.draw(styled(LineBreakMode::WordWrap, TextAlignment::Left), Rect(10, y, full + 1, h), 1);

  Sheet tail(full + 40, 60);
  tail.draw(styled(LineBreakMode::TruncateTail, TextAlignment::Left), Rect(10, y, w, h), 1);
  EXPECT_GT(tail.sameAs(whole, Rect(10, y, w - 40, h)), 0.99);  // the start is kept
  EXPECT_TRUE(contains(Rect(10, y, w, h), *tail.inkBounds(Rect(0, 0, full + 40, 60))));

  Sheet head(full + 40, 60);
  double right = 10 + full;  // both lines end here
  head.draw(styled(LineBreakMode::TruncateHead, TextAlignment::Right), Rect(right - w, y, w, h), 1);
  Sheet wholeRight(full + 40, 60);
  wholeRight.draw(styled(LineBreakMode::WordWrap, TextAlignment::Right), Rect(10, y, full, h), 1);
  EXPECT_GT(head.sameAs(wholeRight, Rect(right - w + 40, y, w - 40, h)), 0.99);  // the end is kept
  EXPECT_TRUE(contains(Rect(right - w, y, w, h), *head.inkBounds(Rect(0, 0, full + 40, 60))));

  Sheet middle(full + 40, 60);
  middle.draw(styled(LineBreakMode::TruncateMiddle, TextAlignment::Right), Rect(right - w, y, w, h), 1);
  EXPECT_GT(middle.sameAs(wholeRight, Rect(right - 40, y, 40, h)), 0.99);  // the end is kept
  auto ink = middle.inkBounds(Rect(0, 0, full + 40, 60));
  EXPECT_TRUE(contains(Rect(right - w, y, w, h), *ink));
  EXPECT_LT(ink->minX(), right - w + 15);  // and the start fills the left of the rect

  // Without truncation the limited line is cut off at a word: what is shown is the line's start.
  Sheet wrapped(full + 40, 60);
  wrapped.draw(styled(LineBreakMode::WordWrap, TextAlignment::Left), Rect(10, y, w, h), 1);
  auto cut = wrapped.inkBounds(Rect(0, 0, full + 40, 60));
  EXPECT_LT(cut->maxX(), 10 + w);
  EXPECT_GT(wrapped.sameAs(whole, Rect(10, y, cut->maxX() - 10, h)), 0.99);

  for (auto [name, s] : {std::pair{"tail", &tail}, {"head", &head}, {"middle", &middle}})
    s->writePng((home() / "tmp" / (std::string("truncate_") + name + ".png")).string());
}

TEST_F(TextRendering, DrawingContextDrawsTextWithItsAlpha) {
  AttributedString text("善物善物", attrs(Font::boldSystemFont(20), Color::black()));
  Sheet opaque(100, 30), faded(100, 30);
  gfx::DrawingContext(opaque.cr()).drawText(text, Rect(0, 0, 100, 30));
  gfx::DrawingContext ctx(faded.cr());
  ctx.setAlpha(0.5);
  ctx.drawText(text, Rect(0, 0, 100, 30));
  cairo_surface_flush(cairo_get_target(faded.cr()));
  cairo_surface_flush(cairo_get_target(opaque.cr()));
  Rect all(0, 0, 100, 30);
  EXPECT_LT(opaque.darkest(all).r, 40);
  EXPECT_NEAR(faded.darkest(all).r, 128, 20);  // half-way to white
}

TEST_F(TextRendering, NullOrBrokenContextIsLeftAlone) {
  AttributedString text("善物", attrs(Font::systemFont(12)));
  gfx::drawText(nullptr, text, Rect(0, 0, 10, 10));
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10);
  cairo_t* cr = cairo_create(s);
  cairo_restore(cr);  // unbalanced: puts the context in an error state
  gfx::drawText(cr, text, Rect(0, 0, 10, 10));
  EXPECT_NE(cairo_status(cr), CAIRO_STATUS_SUCCESS);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

}  // namespace
