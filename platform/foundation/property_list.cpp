/*
 * Parses the XML form of property lists into Values with a recursive-descent reader that walks one
 * string_view by a single position. document checks the <plist> root and that only whitespace,
 * comments or declarations follow it. element dispatches on the tag name, recursing for dict and
 * array and converting leaf text through text, base64, from_chars or strtod. Every failure becomes
 * an Error in the property-list domain naming the line reached; readPropertyListFile adds the file
 * name and gives read failures the unreadable code.
 */
#include "platform/foundation/property_list.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/foundation/files.h"
#include "platform/foundation/utf8.h"

namespace fnd {

namespace {

// Bounds the recursion in element, so deeply nested input fails with an error instead of
// exhausting the stack; the root's value is depth 1.
constexpr int kMostDepth = 512;

// A recursive-descent reader over the XML text, enough of XML for property lists.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  Result<Value> document() {
    // The binary form is recognised by its leading magic and refused up front, instead of failing
    // later as malformed XML.
    if (text_.starts_with("bplist")) return fail("the binary property-list form is not read, only XML");
    skipMisc();
    auto root = startTag();
    if (!root) return fail(root.error().message);
    if (root->name != "plist") return fail("the root element is <" + root->name + ">, not <plist>");
    // A self-closed <plist/> would give no root value.
    if (root->empty) return fail("<plist> holds no value");
    skipMisc();
    auto value = element(1);
    if (!value) return value;
    skipMisc();
    if (auto end = endTag("plist"); !end) return fail(end.error().message);
    skipMisc();
    // Any byte left after the closing tag and the comments or whitespace that follow it fails the
    // whole document.
    if (pos_ != text_.size()) return fail("text after </plist>");
    return value;
  }

 private:
  struct Tag {
    std::string name;
    bool empty = false;  // <name/>
  };

  // The line is counted by scanning newlines up to the current position, so this cost is paid only
  // when building an error.
  Error error(const std::string& what) const {
    int line = 1;
    for (size_t i = 0; i < pos_ && i < text_.size(); ++i)
      if (text_[i] == '\n') ++line;
    return Error{kPropertyListErrorDomain, kPropertyListMalformed,
                 "property list, line " + std::to_string(line) + ": " + what};
  }
  Result<Value> fail(const std::string& what) const { return error(what); }

  // pos_ never passes the end, and substr there yields an empty view, so at() is false once the
  // text is used up.
  bool at(std::string_view s) const { return text_.substr(pos_).starts_with(s); }
  static bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
  void skipSpace() {
    while (pos_ < text_.size() && space(text_[pos_])) ++pos_;
  }
  // Skips to just after `end`; false when it never comes.
  bool skipPast(std::string_view end) {
    const size_t found = text_.find(end, pos_);
    if (found == std::string_view::npos) return false;
    pos_ = found + end.size();
    return true;
  }
  // Whitespace, comments, the declaration and the document type between elements.
  void skipMisc() {
    for (;;) {
      skipSpace();
      if (at("<!--")) {
        // An unclosed comment, declaration or doctype consumes the rest of the text; the caller
        // then fails on the missing element or end tag.
        if (!skipPast("-->")) pos_ = text_.size();
      } else if (at("<?")) {
        if (!skipPast("?>")) pos_ = text_.size();
      } else if (at("<!DOCTYPE")) {
        if (!skipPast(">")) pos_ = text_.size();
      } else {
        return;
      }
    }
  }

  Result<Tag> startTag() {
    // An end tag is refused here, so a missing value reports "expected an element".
    if (!at("<") || at("</")) return error("expected an element");
    ++pos_;
    Tag tag;
    // The name stops at whitespace, '>' or '/': for <true/> the name is "true" and the slash
    // branch below marks it empty.
    while (pos_ < text_.size() && !space(text_[pos_]) && text_[pos_] != '>' && text_[pos_] != '/')
      tag.name += text_[pos_++];
    if (tag.name.empty()) return error("an element without a name");
    // Attributes (only <plist version="1.0"> has any) are skipped, quotes respected.
    char quote = 0;
    // Quote tracking keeps a '>' or "/>" inside an attribute value from ending the tag.
    for (; pos_ < text_.size(); ++pos_) {
      const char c = text_[pos_];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        ++pos_;
        return tag;
      } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '>') {
        pos_ += 2;
        tag.empty = true;
        return tag;
      }
    }
    return error("<" + tag.name + " is not closed");
  }

  // Comments and whitespace may come before the end tag, and whitespace between its name and '>',
  // so "</dict >" is accepted.
  Status endTag(const std::string& name) {
    skipMisc();
    const std::string expected = "</" + name;
    if (!at(expected)) return error("expected </" + name + ">");
    pos_ += expected.size();
    skipSpace();
    if (!at(">")) return error("expected </" + name + ">");
    ++pos_;
    return {};
  }

  // The character data up to the element's end tag, entities and CDATA resolved.
  Result<std::string> text(const std::string& name) {
    std::string out;
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      // CDATA content is copied verbatim, without entity handling; 9 is the length of the opening
      // marker.
      if (at("<![CDATA[")) {
        pos_ += 9;
        const size_t end = text_.find("]]>", pos_);
        if (end == std::string_view::npos) return error("a CDATA section is not closed");
        out.append(text_.substr(pos_, end - pos_));
        pos_ = end + 3;
      } else if (at("<!--")) {
        if (!skipPast("-->")) return error("a comment is not closed");
      } else if (c == '<') {
        if (auto end = endTag(name); !end) return end.error();
        return out;
      } else if (c == '&') {
        const size_t semi = text_.find(';', pos_);
        // A ';' more than 12 characters after the '&' counts as unclosed.
        if (semi == std::string_view::npos || semi - pos_ > 12) return error("an entity is not closed");
        const std::string_view entity = text_.substr(pos_ + 1, semi - pos_ - 1);
        if (entity == "lt") out += '<';
        else if (entity == "gt") out += '>';
        else if (entity == "amp") out += '&';
        else if (entity == "quot") out += '"';
        else if (entity == "apos") out += '\'';
        else if (entity.starts_with("#")) {
          // &#65; and &#x41; both give code point 65. Zero, values past 0x10FFFF and surrogate
          // halves are refused before UTF-8 encoding.
          const bool hex = entity.size() > 1 && (entity[1] == 'x' || entity[1] == 'X');
          const std::string_view digits = entity.substr(hex ? 2 : 1);
          uint32_t cp = 0;
          auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
          if (ec != std::errc() || p != digits.data() + digits.size() || digits.empty() || cp == 0 || cp > 0x10FFFF ||
              (cp >= 0xD800 && cp <= 0xDFFF))
            return error("a bad character reference &" + std::string(entity) + ";");
          fnd::appendUtf8(out, cp);
        } else {
          return error("an unknown entity &" + std::string(entity) + ";");
        }
        pos_ = semi + 1;
      } else {
        out += c;
        ++pos_;
      }
    }
    return error("<" + name + "> is not closed");
  }

  // Trims XML whitespace only, for the number elements.
  static std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && space(s[b])) ++b;
    while (e > b && space(s[e - 1])) --e;
    return s.substr(b, e - b);
  }

  // Each alphabet character adds 6 bits, and a byte is emitted once 8 are pending: four characters
  // give three bytes, and "TWE=" gives two. XML whitespace is skipped.
  static std::optional<Data> base64(const std::string& s) {
    Data out;
    uint32_t buffer = 0;
    int bits = 0, padding = 0;
    for (char c : s) {
      int v;
      if (c >= 'A' && c <= 'Z') v = c - 'A';
      else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
      else if (c >= '0' && c <= '9') v = c - '0' + 52;
      else if (c == '+') v = 62;
      else if (c == '/') v = 63;
      else if (c == '=') {
        ++padding;
        continue;
      } else if (space(c)) continue;
      else return std::nullopt;
      if (padding) return std::nullopt;  // data after the padding
      // The buffer is never cleared: old bits shift past its top, and the uint8_t cast keeps only
      // the 8 bits just completed.
      buffer = (buffer << 6) | uint32_t(v);
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        out.push_back(uint8_t(buffer >> bits));
      }
    }
    // Only more than two '=' fail here; the count is not checked against the length.
    if (padding > 2) return std::nullopt;
    return out;
  }

  // The value element at the reader's position.
  Result<Value> element(int depth) {
    if (depth > kMostDepth) return fail("nested deeper than " + std::to_string(kMostDepth) + " levels");
    skipMisc();
    auto tag = startTag();
    if (!tag) return tag.error();
    const std::string& name = tag->name;
    // Both <true/> and <true></true> are taken; any text between the tags fails in endTag.
    if (name == "true" || name == "false") {
      if (!tag->empty)
        if (auto end = endTag(name); !end) return end.error();
      return Value(name == "true");
    }
    if (name == "dict") {
      Value object = Value::object();
      if (tag->empty) return object;
      for (;;) {
        skipMisc();
        // A '</' ends the dict, and endTag below then checks that it is </dict>.
        if (at("</")) break;
        auto keyTag = startTag();
        if (!keyTag) return keyTag.error();
        if (keyTag->name != "key") return fail("a <dict> holds <" + keyTag->name + "> where a <key> belongs");
        std::string key;
        // A self-closed <key/> gives the empty key.
        if (!keyTag->empty) {
          auto k = text("key");
          if (!k) return k.error();
          key = std::move(*k);
        }
        skipMisc();
        if (at("</")) return fail("the key \"" + key + "\" has no value");
        auto value = element(depth + 1);
        if (!value) return value;
        object[key] = std::move(*value);
      }
      if (auto end = endTag("dict"); !end) return end.error();
      return object;
    }
    if (name == "array") {
      Value array = Value::array();
      if (tag->empty) return array;
      for (;;) {
        skipMisc();
        if (at("</")) break;
        auto value = element(depth + 1);
        if (!value) return value;
        array.push_back(std::move(*value));
      }
      if (auto end = endTag("array"); !end) return end.error();
      return array;
    }
    if (name != "string" && name != "integer" && name != "real" && name != "data" && name != "date")
      return fail("unknown element <" + name + ">");
    std::string content;
    if (!tag->empty) {
      auto t = text(name);
      if (!t) return t.error();
      content = std::move(*t);
    }
    // A <date> is kept as its text, not parsed.
    if (name == "string" || name == "date") return Value(content);
    if (name == "data") {
      auto bytes = base64(content);
      if (!bytes) return fail("<data> is not base64");
      return Value::binary(std::move(*bytes));
    }
    // Number text may have surrounding whitespace, while strings keep theirs.
    const std::string number = trimmed(content);
    if (name == "integer") {
      int64_t v = 0;
      // from_chars refuses a leading '+', so one is stepped over: "+42" reads 42.
      const char* begin = number.data() + (number.starts_with("+") ? 1 : 0);
      auto [p, ec] = std::from_chars(begin, number.data() + number.size(), v);
      // A value beyond int64 gives result_out_of_range and fails; trailing characters as in "42x"
      // leave p short of the end.
      if (number.empty() || ec != std::errc() || p != number.data() + number.size())
        return fail("<integer> \"" + number + "\" is not a 64-bit integer");
      return Value(v);
    }
    // <real>: strtod takes "nan" and "inf" as the format writes them.
    errno = 0;
    char* end = nullptr;
    // An empty string never reaches strtod, so end is read only after a parse.
    const double v = number.empty() ? 0 : std::strtod(number.c_str(), &end);
    if (number.empty() || end != number.c_str() + number.size() || (errno == ERANGE && std::isinf(v)))
      return fail("<real> \"" + number + "\" is not a number");
    return Value(v);
  }

  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

Result<Value> readPropertyList(std::string_view xml) { return Reader(xml).document(); }

Result<Value> readPropertyListFile(const std::filesystem::path& file) {
  auto bytes = files::read(file);
  // The files message, naming the operation and the path, is kept under the property-list domain
  // and the unreadable code.
  if (!bytes) return Error{kPropertyListErrorDomain, kPropertyListUnreadable, bytes.error().message};
  auto value = readPropertyList(*bytes);
  if (!value)
    return Error{value.error().domain, value.error().code, file.filename().string() + ": " + value.error().message};
  return value;
}

}  // namespace fnd
