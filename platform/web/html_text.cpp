/*
 * Turns HTML or plain text into an HTMLText: a title, text blocks, links, and the spans of each
 * link's text within the blocks. fromHTML passes the source through validUtf8 and then scans it
 * for '<'. The text between tags goes to a TextBuilder. Each tag is read by parseTag and either
 * ends a block, adds a break or a blank, opens or closes a link, or is ignored. The content of
 * title, script, style and template is jumped over with findEndTag. fromPlainText makes one block
 * per non-blank line, and text() joins the blocks back with newlines.
 */
#include "platform/web/html_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <utility>

#include "platform/foundation/utf8.h"
#include "platform/ui/core/text_input.h"

namespace ui {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

char lower(char c) { return char(std::tolower(static_cast<unsigned char>(c))); }

// The named references pages of a shop or a community site use; others stay as written.
constexpr std::array<std::pair<std::string_view, uint32_t>, 32> kNamedEntities = {{
    {"amp", '&'},      {"lt", '<'},       {"gt", '>'},       {"quot", '"'},      {"apos", '\''},    {"nbsp", 0xA0},
    {"copy", 0xA9},    {"reg", 0xAE},     {"trade", 0x2122}, {"hellip", 0x2026}, {"mdash", 0x2014}, {"ndash", 0x2013},
    {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"ldquo", 0x201C}, {"rdquo", 0x201D},  {"middot", 0xB7},  {"bull", 0x2022},
    {"times", 0xD7},   {"divide", 0xF7},  {"yen", 0xA5},     {"euro", 0x20AC},   {"pound", 0xA3},   {"cent", 0xA2},
    {"laquo", 0xAB},   {"raquo", 0xBB},   {"deg", 0xB0},     {"plusmn", 0xB1},   {"sect", 0xA7},    {"para", 0xB6},
    {"larr", 0x2190},  {"rarr", 0x2192},
}};

// Decodes the reference starting at text[i] == '&'; returns the bytes consumed (0: not one).
size_t decodeReference(std::string_view text, size_t i, std::string& out) {
  // Example: "&#x41;" is read as hex, its digits "41" give 65, the ';' is consumed, and 6 bytes
  // are reported used. A numeric reference keeps working without its ';', but one with no digits,
  // such as "&#;", returns 0 and stays as written.
  size_t j = i + 1;
  if (j < text.size() && text[j] == '#') {
    ++j;
    const bool hex = j < text.size() && (text[j] == 'x' || text[j] == 'X');
    if (hex) ++j;
    const size_t digitsStart = j;
    uint64_t value = 0;
    while (j < text.size() && (hex ? std::isxdigit(static_cast<unsigned char>(text[j]))
                                   : std::isdigit(static_cast<unsigned char>(text[j])))) {
      const char c = lower(text[j]);
      value = value * (hex ? 16 : 10) + uint64_t(c <= '9' ? c - '0' : c - 'a' + 10);
      // Capping each step keeps a long run of digits from overflowing: the most the next step can
      // reach is 0x110000 * 16 + 15.
      value = std::min<uint64_t>(value, 0x110000);  // anything larger is no character anyway
      ++j;
    }
    if (j == digitsStart) return 0;
    if (j < text.size() && text[j] == ';') ++j;
    fnd::appendUtf8(out, uint32_t(value));
    return j - i;
  }
  while (j < text.size() && std::isalnum(static_cast<unsigned char>(text[j]))) ++j;
  // A named reference needs at least one letter or digit and a closing ';'. "&amp" at the end of
  // the text, or "&amp " with a blank, is kept as written.
  if (j == i + 1 || j >= text.size() || text[j] != ';') return 0;
  const std::string_view name = text.substr(i + 1, j - i - 1);
  for (const auto& [known, cp] : kNamedEntities)
    if (known == name) {
      fnd::appendUtf8(out, cp);
      return j + 1 - i;
    }
  return 0;
}

// Elements whose start and end break the text into blocks.
bool isBlockElement(std::string_view name) {
  static constexpr std::array<std::string_view, 38> kBlocks = {
      "address", "article", "aside", "blockquote", "body",     "caption",    "center", "dd",     "details", "dialog",
      "dir",     "div",     "dl",    "dt",         "fieldset", "figcaption", "figure", "footer", "form",    "h1",
      "h2",      "h3",      "h4",    "h5",         "h6",       "header",     "hr",     "html",   "legend",  "li",
      "main",    "nav",     "ol",    "p",          "pre",      "section",    "table",  "tr"};
  // Together with the 38 names in the table, these three names complete the set of block elements.
  return std::find(kBlocks.begin(), kBlocks.end(), name) != kBlocks.end() || name == "ul" || name == "summary" ||
         name == "menu";
}

// Elements whose content is not text a person sees.
bool isSkippedElement(std::string_view name) { return name == "script" || name == "style" || name == "template"; }

struct Tag {
  std::string name;  // lower case
  bool closing = false;
  // An attribute written without '=' is kept with an empty value.
  std::vector<std::pair<std::string, std::string>> attributes;  // names lower case, values decoded

  std::optional<std::string> attribute(std::string_view n) const {
    for (const auto& [k, v] : attributes)
      if (k == n) return v;
    return std::nullopt;
  }
};

// Parses the tag at html[i] == '<'. Returns the tag and the index after its '>', or none when
// this '<' does not start a tag (it is then text).
std::optional<std::pair<Tag, size_t>> parseTag(std::string_view html, size_t i) {
  size_t j = i + 1;
  Tag tag;
  if (j < html.size() && html[j] == '/') {
    tag.closing = true;
    ++j;
  }
  // A '<' followed by anything but a letter, as in "a < b" or "</ x", is not a tag.
  if (j >= html.size() || !std::isalpha(static_cast<unsigned char>(html[j]))) return std::nullopt;
  while (j < html.size() && (std::isalnum(static_cast<unsigned char>(html[j])) || html[j] == '-' || html[j] == ':'))
    tag.name += lower(html[j++]);
  while (j < html.size()) {
    while (j < html.size() && (isSpace(html[j]) || html[j] == '/')) ++j;
    if (j >= html.size()) break;
    if (html[j] == '>') return std::pair{std::move(tag), j + 1};
    std::string name;
    while (j < html.size() && !isSpace(html[j]) && html[j] != '>' && html[j] != '=' && html[j] != '/')
      name += lower(html[j++]);
    while (j < html.size() && isSpace(html[j])) ++j;
    std::string value;
    if (j < html.size() && html[j] == '=') {
      ++j;
      while (j < html.size() && isSpace(html[j])) ++j;
      if (j < html.size() && (html[j] == '"' || html[j] == '\'')) {
        const char quote = html[j++];
        const size_t end = html.find(quote, j);
        // A quote that never closes makes this '<' plain text, so the caller emits it as one
        // character and carries on after it.
        if (end == std::string_view::npos) return std::nullopt;  // unterminated: not a tag
        value = decodeHTMLEntities(html.substr(j, end - j));
        j = end + 1;
      } else {
        const size_t start = j;
        while (j < html.size() && !isSpace(html[j]) && html[j] != '>') ++j;
        value = decodeHTMLEntities(html.substr(start, j - start));
      }
    }
    // A nameless attribute, as in "<a =x>", is parsed past but dropped.
    if (!name.empty()) tag.attributes.emplace_back(std::move(name), std::move(value));
  }
  return std::nullopt;  // no closing '>': the rest is text
}

// Collapses white space runs to one blank, trimming both ends.
std::string collapsed(std::string_view s) {
  std::string out;
  bool space = false;
  for (char c : s) {
    if (isSpace(c)) {
      // A blank is only remembered once something has been written, and it is only added before
      // the next visible character. So "  a \n b " becomes "a b".
      space = !out.empty();
    } else {
      if (space) out += ' ';
      space = false;
      out += c;
    }
  }
  return out;
}

// Builds the blocks as the markup goes by.
class TextBuilder {
 public:
  void text(std::string_view raw, bool preformatted) {
    const std::string decoded = decodeHTMLEntities(raw);
    // The link text collects the decoded text exactly as it comes, blanks included; endLink
    // collapses it when the link is recorded.
    if (linkText_) *linkText_ += decoded;
    for (char c : decoded) {
      if (preformatted) {
        // Inside pre, every character except '\r' is kept, so line breaks and runs of blanks
        // survive.
        if (c != '\r') current_ += c;
        continue;
      }
      if (isSpace(c)) {
        // No blank is carried over after a line break, so lines that follow a br never start with
        // a blank.
        pendingSpace_ = !current_.empty() && current_.back() != '\n';
      } else {
        if (pendingSpace_) current_ += ' ';
        pendingSpace_ = false;
        current_ += c;
      }
    }
  }
  void lineBreak() {
    current_ += '\n';
    pendingSpace_ = false;
  }
  void space() { pendingSpace_ = !current_.empty() && current_.back() != '\n'; }
  void endBlock() {
    // A link still open at a block boundary has its span in this block closed here, and it goes on
    // in the next block from offset 0.
    if (linkText_) closeRange();
    while (!current_.empty() && isSpace(current_.back())) current_.pop_back();
    size_t start = 0;
    while (start < current_.size() && current_[start] == '\n') ++start;
    if (start < current_.size()) {
      // The ranges in this block, moved and cut with the trimmed text, and without their
      // blanks at either end.
      for (const auto& r : ranges_) {
        size_t s = std::max(r.start, start), e = std::min(r.end, current_.size());
        while (s < e && isSpace(current_[s])) ++s;
        while (e > s && isSpace(current_[e - 1])) --e;
        // Ranges are clipped to the trimmed text and shifted by the leading newlines that were
        // cut. blocks_.size() is the index this block gets when it is pushed below. A block that
        // is empty after trimming is dropped, and so are its ranges.
        if (s < e) linkRanges_.push_back({r.link, blocks_.size(), s - start, e - start});
      }
      blocks_.push_back(current_.substr(start));
    }
    ranges_.clear();
    current_.clear();
    pendingSpace_ = false;
    if (linkText_) rangeStart_ = 0;
  }
  void beginLink(std::string href) {
    // A second <a> before a closing </a> ends the first link, so links never nest.
    endLink();
    linkHref_ = std::move(href);
    linkText_ = std::string();
    rangeStart_ = current_.size();
  }
  void endLink() {
    if (!linkText_) return;
    closeRange();
    links_.push_back({std::move(linkHref_), collapsed(*linkText_)});
    linkText_.reset();
  }

  std::vector<std::string> takeBlocks() { return std::move(blocks_); }
  std::vector<HTMLLink> takeLinks() { return std::move(links_); }
  std::vector<HTMLLinkRange> takeLinkRanges() { return std::move(linkRanges_); }

 private:
  // Where the open link's text in the current block ends: here.
  void closeRange() {
    // links_.size() is the index the open link will have once endLink pushes it. The block index 0
    // is filled in by endBlock.
    if (rangeStart_ < current_.size()) ranges_.push_back({links_.size(), 0, rangeStart_, current_.size()});
    rangeStart_ = current_.size();
  }

  std::string current_;
  bool pendingSpace_ = false;
  std::vector<std::string> blocks_;
  std::vector<HTMLLink> links_;
  std::string linkHref_;
  std::optional<std::string> linkText_;
  size_t rangeStart_ = 0;              // where the open link's text began in current_
  std::vector<HTMLLinkRange> ranges_;  // link texts of current_, offsets in it
  std::vector<HTMLLinkRange> linkRanges_;
};

// The index of the end tag `</name` (any case) at or after `from`, or npos.
size_t findEndTag(std::string_view html, std::string_view name, size_t from) {
  for (size_t at = html.find("</", from); at != std::string_view::npos; at = html.find("</", at + 2)) {
    const size_t after = at + 2 + name.size();
    if (after > html.size()) break;
    bool same = true;
    for (size_t k = 0; k < name.size() && same; ++k) same = lower(html[at + 2 + k]) == name[k];
    // The name must follow "</" exactly and be followed by a blank, '>', '/' or the end of the
    // text. So "</titles>" does not end a title. The match is only case-insensitive when name is
    // given in lower case, as parseTag gives it.
    if (same && (after == html.size() || isSpace(html[after]) || html[after] == '>' || html[after] == '/')) return at;
  }
  return std::string_view::npos;
}

}  // namespace

std::string decodeHTMLEntities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '&') {
      if (const size_t used = decodeReference(text, i, out)) {
        i += used;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

HTMLText HTMLText::fromHTML(std::string_view source) {
  const std::string valid = validUtf8(source);
  const std::string_view html = valid;
  HTMLText doc;
  TextBuilder builder;
  bool titleSeen = false;
  int preDepth = 0;

  size_t i = 0;
  while (i < html.size()) {
    const size_t lt = html.find('<', i);
    if (lt == std::string_view::npos) {
      builder.text(html.substr(i), preDepth > 0);
      break;
    }
    if (lt > i) builder.text(html.substr(i, lt - i), preDepth > 0);
    i = lt;

    if (html.compare(i, 4, "<!--") == 0) {  // comment
      const size_t end = html.find("-->", i + 4);
      i = end == std::string_view::npos ? html.size() : end + 3;
      continue;
    }
    if (i + 1 < html.size() && (html[i + 1] == '!' || html[i + 1] == '?')) {  // doctype, processing
      const size_t end = html.find('>', i);
      i = end == std::string_view::npos ? html.size() : end + 1;
      continue;
    }
    auto parsed = parseTag(html, i);
    if (!parsed) {
      // A '<' that starts no tag becomes a single character of text, and the scan resumes right
      // after it.
      builder.text(html.substr(i, 1), preDepth > 0);
      ++i;
      continue;
    }
    auto& [tag, next] = *parsed;
    i = next;

    if (!tag.closing && (tag.name == "title" || isSkippedElement(tag.name))) {
      const size_t end = findEndTag(html, tag.name, i);
      const std::string_view content = html.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
      // Only the first title counts. A later one is skipped like a script.
      if (tag.name == "title" && !titleSeen) {
        doc.title = collapsed(decodeHTMLEntities(content));
        titleSeen = true;
      }
      // With no end tag, the rest of the source belongs to this element, so nothing after it
      // becomes text.
      if (end == std::string_view::npos) break;
      const size_t close = html.find('>', end);
      i = close == std::string_view::npos ? html.size() : close + 1;
      continue;
    }

    if (tag.name == "br") {
      builder.lineBreak();
    } else if (tag.name == "a") {
      // An <a> without href ends any open link rather than starting one.
      if (tag.closing) builder.endLink();
      else if (auto href = tag.attribute("href")) builder.beginLink(*href);
      else builder.endLink();
    } else if (tag.name == "td" || tag.name == "th") {
      // Table cells only get a blank between them; the row (tr) is what breaks the block.
      builder.space();
    } else if (tag.name == "img" && !tag.closing) {
      // Pictures are not drawn; their alternative text stands in for them.
      if (auto alt = tag.attribute("alt"); alt && !alt->empty()) {
        builder.space();
        builder.text(*alt, false);
        builder.space();
      }
    } else if (isBlockElement(tag.name)) {
      builder.endBlock();
      // The depth counts nested pre elements and never drops below 0, so a stray </pre> does not
      // turn preformatting off for a later pre.
      if (tag.name == "pre") preDepth = std::max(0, preDepth + (tag.closing ? -1 : 1));
    }
  }
  // endLink comes first so that an unclosed link's final span is added to the ranges before the
  // final endBlock moves them into linkRanges_.
  builder.endLink();
  builder.endBlock();
  doc.blocks = builder.takeBlocks();
  doc.links = builder.takeLinks();
  doc.linkRanges = builder.takeLinkRanges();
  return doc;
}

HTMLText HTMLText::fromPlainText(std::string_view source) {
  const std::string valid = validUtf8(source);
  HTMLText doc;
  size_t start = 0;
  // The loop runs while start <= size so the last line is read even when there is no '\n' after
  // it. When the text ends in '\n', the empty line that follows is skipped. Example: "a\r\n\nb"
  // gives the blocks "a" and "b".
  while (start <= valid.size()) {
    size_t end = valid.find('\n', start);
    if (end == std::string::npos) end = valid.size();
    std::string line = valid.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (std::any_of(line.begin(), line.end(), [](char c) { return !isSpace(c); })) doc.blocks.push_back(line);
    start = end + 1;
  }
  return doc;
}

std::string HTMLText::text() const {
  std::string out;
  for (size_t i = 0; i < blocks.size(); ++i) {
    // The blocks themselves can hold newlines from br or pre, so the joined text may have more
    // lines than it has blocks.
    if (i) out += '\n';
    out += blocks[i];
  }
  return out;
}

}  // namespace ui
