#pragma once
// A page's text as the basic web engine shows it: the title, the visible text in blocks
// (paragraphs, headings, list items, table rows...) and the links. No styles and no scripts:
// tags are dropped, entities decoded, white space collapsed as a browser does.
#include <string>
#include <string_view>
#include <vector>

namespace ui {

struct HTMLLink {
  std::string href;  // as written in the page (entities decoded, not resolved)
  std::string text;  // the link's visible text, white space collapsed
  friend bool operator==(const HTMLLink&, const HTMLLink&) = default;
};

// Where the visible text of a link lies: the bytes [start, end) of one block. A link whose text
// runs over several blocks has a range in each.
struct HTMLLinkRange {
  size_t link = 0;  // index in HTMLText::links
  size_t block = 0;
  size_t start = 0, end = 0;
  friend bool operator==(const HTMLLinkRange&, const HTMLLinkRange&) = default;
};

struct HTMLText {
  // The first <title>, white space collapsed; "" when there is none.
  std::string title;
  // Text blocks in page order, none empty; "\n" inside one comes from <br> or <pre>.
  std::vector<std::string> blocks;
  // The <a href> links in page order.
  std::vector<HTMLLink> links;
  // Where the links' texts lie in the blocks, in page order; a link with no visible text has
  // none.
  std::vector<HTMLLinkRange> linkRanges;

  // Reads HTML leniently: malformed markup never fails, bytes that are not UTF-8 become
  // U+FFFD, <script>, <style> and <template> contents are skipped. Any thread.
  static HTMLText fromHTML(std::string_view html);
  // A plain text document (text/plain, JSON): one block per non-blank line, as written.
  // Any thread.
  static HTMLText fromPlainText(std::string_view text);

  // The blocks joined by "\n".
  std::string text() const;
};

// `text` with character references decoded: the named ones pages commonly use ("&amp;",
// "&nbsp;", "&copy;", "&hellip;", ...) and numeric ones ("&#20013;", "&#x4E2D;"). An unknown
// name stays as written; a number that is no character (0, a surrogate, beyond U+10FFFF)
// becomes U+FFFD. Any thread.
std::string decodeHTMLEntities(std::string_view text);

}  // namespace ui
