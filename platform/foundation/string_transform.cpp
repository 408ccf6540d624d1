/*
 * Runs UTF-8 text through ICU and back. Each function decodes the text to a UnicodeString, then
 * applies a transliterator, a root-locale upper-casing or a character break iterator, and encodes
 * the result as UTF-8 again. Transliterators come from a per-thread cache keyed by ID, so later
 * calls on the same thread reuse the first one built.
 */
#include "platform/foundation/string_transform.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>
#include <vector>

namespace fnd {
namespace {

// Transliterators are costly to build and not safe to share between threads: each thread
// keeps its own of each kind. Null when ICU's data does not have it.
icu::Transliterator* threadTransliterator(const char* id) {
  struct Cached {
    std::string id;
    std::unique_ptr<icu::Transliterator> transliterator;
  };
  // A linear scan is enough for the few fixed IDs used below. A failed creation is cached too, as
  // null, so a transform that ICU lacks is not rebuilt on every call.
  thread_local std::vector<Cached> cache;
  for (auto& c : cache)
    if (c.id == id) return c.transliterator.get();
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Transliterator> made(
      icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, status));
  if (U_FAILURE(status)) made.reset();
  cache.push_back({id, std::move(made)});
  return cache.back().transliterator.get();
}

std::string transliterate(std::string_view text, const char* id) {
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // With no transliterator, the text comes back unchanged apart from the UTF-8 round trip.
  if (auto* t = threadTransliterator(id)) t->transliterate(s);
  std::string out;
  return s.toUTF8String(out);
}

}  // namespace

std::string transliterateMandarinToLatin(std::string_view text) { return transliterate(text, "Han-Latin"); }

std::string stripDiacritics(std::string_view text) {
  // A compound ID: decompose, remove the nonspacing marks, then recompose. "é" becomes "e" plus
  // U+0301, and the mark is dropped.
  return transliterate(text, "NFD; [:Nonspacing Mark:] Remove; NFC");
}

std::string uppercased(std::string_view text) {
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  s.toUpper(icu::Locale::getRoot());
  std::string out;
  return s.toUTF8String(out);
}

std::string firstCharacter(std::string_view text) {
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  if (s.isEmpty()) return {};
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> characters(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  int32_t end = s.moveIndex32(0, 1);  // without ICU's boundary data, one whole code point
  if (U_SUCCESS(status) && characters) {
    characters->setText(s);
    // following(0) is the first boundary after offset 0, in UTF-16 units. For "e" + U+0301 + "x"
    // it is 2, so the result is "é".
    const int32_t next = characters->following(0);
    if (next != icu::BreakIterator::DONE) end = next;
  }
  std::string out;
  return s.tempSubStringBetween(0, end).toUTF8String(out);
}

}  // namespace fnd
