/*
 * Checks how HTMLText turns markup or plain text into a title, text blocks, links and the byte
 * spans links cover, and how entity decoding treats numeric references. Most markup cases run from
 * one table under SCOPED_TRACE, so a failure names its case, and each expectation is the exact
 * output, so any change to whitespace folding, block boundaries or replacement characters shows
 * here.
 */
#include "platform/web/html_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ui::HTMLText;

TEST(HTMLTextTest, MarkupBecomesTitleAndBlocks) {
  struct Case {
    const char* name;
    std::string html;
    std::string title;
    std::vector<std::string> blocks;
  };
  // Title whitespace folds to single spaces, style and script bodies never become text even when
  // they hold tags, br gives a newline inside its block, tag names match in any case, each invalid
  // byte becomes one U+FFFD, and empty input gives an empty title and no blocks.
  const std::vector<Case> cases = {
      {"document",
       "<!DOCTYPE html><html><head><meta charset=utf-8><title> 每日\n  好物 </title>"
       "<style>p { color: red }</style><script>var s = '<p>not text</p>';</script></head>"
       "<body><h1>标题</h1><p>First   line\n of text.</p><p>Second<br>line</p></body></html>",
       "每日 好物",
       {"标题", "First line of text.", "Second\nline"}},
      {"entities",
       "<p>a &amp; b &lt;c&gt; &quot;d&quot; &#20013;&#x6587; x&nbsp;y &copy; &unknown; & alone</p>",
       "",
       {"a & b <c> \"d\" 中文 x\u00A0y © &unknown; & alone"}},
      {"inline elements keep one line", "<div>Buy <b>now</b>, <a href='/x'>here</a>!</div>", "", {"Buy now, here!"}},
      {"list items and table rows are blocks",
       "<ul><li>one</li><li>two</li></ul><table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>",
       "",
       {"one", "two", "a b", "c"}},
      {"preformatted text keeps its lines",
       "<pre>line 1\n  line 2</pre><p>after</p>",
       "",
       {"line 1\n  line 2", "after"}},
      {"comments and unclosed markup",
       "<p>x<!-- hidden <p>y</p> -->z</p><p>1 < 2 and 3 > 2</p><p>tail <b",
       "",
       {"xz", "1 < 2 and 3 > 2", "tail <b"}},
      {"image alternative text", "<p>Look:<img src=a.png alt=\"a red cup\">done</p>", "", {"Look: a red cup done"}},
      {"script without end hides the rest", "<p>shown</p><script>document.write('x')", "", {"shown"}},
      {"upper-case tags", "<P>One</P><SCRIPT>x()</SCRIPT><TITLE>T</TITLE>", "T", {"One"}},
      {"invalid UTF-8 is replaced", "<p>ok \xff\xfe end</p>", "", {"ok \uFFFD\uFFFD end"}},
      {"empty", "", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HTMLText doc = HTMLText::fromHTML(c.html);
    EXPECT_EQ(doc.title, c.title);
    EXPECT_EQ(doc.blocks, c.blocks);
  }
}

TEST(HTMLTextTest, LinksKeepTheirHrefAndVisibleText) {
  const HTMLText doc = HTMLText::fromHTML(
      "<p><a href=\"/web/detail?picid=1&amp;x=2\">The <b>cup</b>\n page</a> and "
      "<a href='#/score/80'>score</a> <a name=top>no href</a> <a href=next.html>next");
  ASSERT_EQ(doc.links.size(), 3u);
  // The href has its &amp; decoded, and the newline and spaces inside the anchor fold to single
  // spaces in its text.
  EXPECT_EQ(doc.links[0], (ui::HTMLLink{"/web/detail?picid=1&x=2", "The cup page"}));
  EXPECT_EQ(doc.links[1], (ui::HTMLLink{"#/score/80", "score"}));
  EXPECT_EQ(doc.links[2], (ui::HTMLLink{"next.html", "next"}));  // closed by the end of the page
  ASSERT_EQ(doc.blocks, (std::vector<std::string>{"The cup page and score no href next"}));
  // The numbers fit link index, block index, then start and end offsets: "The cup page and " is 17
  // bytes, so "score" spans 17 to 22. The anchor without href keeps its text in the block but gets
  // no link.
  EXPECT_EQ(doc.linkRanges, (std::vector<ui::HTMLLinkRange>{{0, 0, 0, 12}, {1, 0, 17, 22}, {2, 0, 31, 35}}));

  // A link over several blocks has a range in each; blanks around a link's text are not its
  // text; a link showing nothing has no range.
  const HTMLText spread = HTMLText::fromHTML(
      "<p>Buy <a href=/a> <b>好物</b> </a>now</p><a href=/b><h2>\n 标题</h2><p>正文 </p></a><a href=/c> </a>end");
  ASSERT_EQ(spread.blocks, (std::vector<std::string>{"Buy 好物 now", "标题", "正文", "end"}));
  ASSERT_EQ(spread.links.size(), 3u);
  // Offsets count UTF-8 bytes: "Buy " is 4 and 好物 is 6, giving 4 to 10. The /b link spans the h2
  // and the p, so it has a range in each, and /c is counted among the links but gets no range.
  EXPECT_EQ(spread.linkRanges, (std::vector<ui::HTMLLinkRange>{{0, 0, 4, 10}, {1, 1, 0, 6}, {1, 2, 0, 6}}));
}

TEST(HTMLTextTest, PlainTextIsOneBlockPerLine) {
  // CRLF and LF both end a line; the empty line and the final newline make no block, while leading
  // spaces and markup stay as written.
  const HTMLText doc = HTMLText::fromPlainText("{\"code\": 1}\r\n\n  second <b>line</b>\n");
  EXPECT_EQ(doc.title, "");
  EXPECT_EQ(doc.blocks, (std::vector<std::string>{"{\"code\": 1}", "  second <b>line</b>"}));
  // text() joins the blocks with single newlines.
  EXPECT_EQ(doc.text(), "{\"code\": 1}\n  second <b>line</b>");
}

TEST(HTMLTextTest, NumericReferencesThatAreNoCharacterBecomeReplacements) {
  // Zero, a surrogate, a value past U+10FFFF and an overflowing decimal each become U+FFFD, while
  // "&#65" still decodes to A without its semicolon.
  EXPECT_EQ(ui::decodeHTMLEntities("&#0;&#xD800;&#x110000;&#99999999999999999999;&#65"), "\uFFFD\uFFFD\uFFFD\uFFFDA");
  // References with no digits or no name, and a named one lacking its semicolon, stay as written.
  EXPECT_EQ(ui::decodeHTMLEntities("&#;&#x;&;&amp"), "&#;&#x;&;&amp");
}

}  // namespace
