#include "platform/foundation/regular_expression.h"

#include <unicode/uregex.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>

namespace fnd {

// The compiled pattern. ICU's matcher keeps the text and its position, so every search works on
// a clone of its own and the original is only read.
struct RegularExpression::Compiled {
  URegularExpression* regex = nullptr;
  ~Compiled() {
    if (regex) uregex_close(regex);
  }
};

namespace {

bool isAsciiLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

Error regexError(const std::string& what, UErrorCode status) {
  return Error{"RegularExpression", static_cast<long>(status), what + ": " + u_errorName(status)};
}

}  // namespace

std::string RegularExpression::escapedPattern(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) {
    // Bytes of characters beyond ASCII stay as they are: none of them means anything in a
    // pattern, and a backslash must never split a character.
    if (static_cast<unsigned char>(c) < 0x80 && !isAsciiLetterOrDigit(c)) out += '\\';
    out += c;
  }
  return out;
}

Result<RegularExpression> RegularExpression::make(std::string_view pattern, Options options) {
  UErrorCode status = U_ZERO_ERROR;
  // The pattern in UTF-16, as the compiler takes it.
  int32_t length = 0;
  u_strFromUTF8(nullptr, 0, &length, pattern.data(), static_cast<int32_t>(pattern.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) status = U_ZERO_ERROR;
  if (U_FAILURE(status)) return regexError("the pattern is not UTF-8", status);
  std::u16string wide(static_cast<size_t>(length), u'\0');
  u_strFromUTF8(wide.data(), length, nullptr, pattern.data(), static_cast<int32_t>(pattern.size()), &status);
  if (U_FAILURE(status)) return regexError("the pattern is not UTF-8", status);

  uint32_t flags = 0;
  if (options & kCaseInsensitive) flags |= UREGEX_CASE_INSENSITIVE;
  auto compiled = std::make_shared<Compiled>();
  UParseError where{};
  compiled->regex = uregex_open(wide.data(), length, flags, &where, &status);
  if (U_FAILURE(status)) {
    return regexError("the pattern does not compile at offset " + std::to_string(where.offset), status);
  }
  return RegularExpression(std::string(pattern), options, std::move(compiled));
}

RegularExpression::RegularExpression(std::string pattern, Options options, std::shared_ptr<const Compiled> compiled)
    : pattern_(std::move(pattern)), options_(options), compiled_(std::move(compiled)) {}

std::vector<RegularExpression::Match> RegularExpression::matches(std::string_view text) const {
  std::vector<Match> out;
  search(text, [&out](const Match& match) {
    out.push_back(match);
    return true;
  });
  return out;
}

std::optional<RegularExpression::Match> RegularExpression::firstMatch(std::string_view text) const {
  std::optional<Match> first;
  search(text, [&first](const Match& match) {
    first = match;
    return false;
  });
  return first;
}

void RegularExpression::search(std::string_view text, const std::function<bool(const Match&)>& found) const {
  UErrorCode status = U_ZERO_ERROR;
  URegularExpression* matcher = uregex_clone(compiled_->regex, &status);
  if (U_FAILURE(status)) return;
  // Over the UTF-8 bytes themselves: the matcher's native indexes are then byte offsets.
  UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  if (U_SUCCESS(status)) uregex_setUText(matcher, utext, &status);
  while (U_SUCCESS(status) && uregex_findNext(matcher, &status)) {
    const int64_t start = uregex_start64(matcher, 0, &status);
    const int64_t end = uregex_end64(matcher, 0, &status);
    if (U_FAILURE(status) || start < 0 || end < start) break;
    if (!found({static_cast<size_t>(start), static_cast<size_t>(end - start)})) break;
  }
  uregex_close(matcher);
  if (utext) utext_close(utext);
}

}  // namespace fnd
