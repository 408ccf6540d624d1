#pragma once
// Typing into views: the interface the keyboard (and the automation driver) types through, the
// keyboard traits a text view or field asks for, and text positions as the phone counts them.
//
// Text is UTF-8 everywhere in this system, but the phone counts text positions in UTF-16 code
// units: "中" is one unit, an emoji outside the basic plane ("😀") is two, "e" + a combining
// accent is two. Delegate ranges (a field's shouldChangeCharacters, a text view's
// shouldChangeText) are in those units, so app code that limits a length or replaces a range
// counts as the phone does. The helpers below convert between the two.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/result.h"
#include "platform/graphics/attributed_string.h"

namespace ui {

// A range of UTF-16 code units: [location, location + length).
struct Utf16Range {
  size_t location = 0;
  size_t length = 0;
  size_t end() const { return location + length; }
  friend bool operator==(const Utf16Range&, const Utf16Range&) = default;
};

// The number of UTF-16 code units of `utf8` (a byte that is not valid UTF-8 counts as one unit,
// as the replacement character it would be shown as). Any thread.
size_t utf16Length(std::string_view utf8);
// The byte offset in `utf8` of the UTF-16 offset `units`; none when it lies past the end or
// inside a character (between the two halves of a surrogate pair). Any thread.
std::optional<size_t> utf8Offset(std::string_view utf8, size_t units);
// The byte range of a UTF-16 range; none when either end is not a character boundary of the
// text (see utf8Offset). Any thread.
std::optional<gfx::TextRange> utf8Range(std::string_view utf8, Utf16Range range);
// The UTF-16 range of a byte range (clipped to the text; offsets inside a character move back
// to its start). Any thread.
Utf16Range utf16Range(std::string_view utf8, gfx::TextRange range);
// `text` with the characters of `range` (UTF-16 units) replaced by `replacement`: what a
// delegate computes to see the text an edit would make. An error when the range does not fit
// the text. Any thread.
fnd::Result<std::string> replacingCharacters(std::string_view text, Utf16Range range, std::string_view replacement);
// `text` with every byte sequence that is not valid UTF-8 replaced by U+FFFD, so typed input
// can always be laid out and counted. Any thread.
std::string validUtf8(std::string_view text);

// The label of the keyboard's return key. The values are the phone's own numbering (the app
// may name a type by its number: Done is 9).
enum class ReturnKeyType { Default = 0, Go = 1, Next = 4, Search = 6, Send = 7, Done = 9 };
// The set of keys the keyboard shows.
enum class KeyboardType { Default = 0, NumbersAndPunctuation = 2, NumberPad = 4, PhonePad = 5, EmailAddress = 7 };
// The keyboard's colours.
enum class KeyboardAppearance { Default = 0, Dark = 1, Light = 2 };

// A view that takes typing while it is first responder (text fields and text views). The
// keyboard rises while such a view is first responder. Main thread only.
class TextInput {
 public:
  // Whether the view holds any text.
  virtual bool hasText() const = 0;
  // Types `text` at the insertion point (the end of the text), as the keyboard does: each
  // change is offered to the view's delegate first. Invalid UTF-8 is replaced (validUtf8).
  // Nothing while the view is not editing.
  virtual void insertText(const std::string& text) = 0;
  // Deletes the character before the insertion point (a whole emoji or accented letter), as
  // the backspace key does; offered to the delegate first. Nothing for an empty text or while
  // the view is not editing.
  virtual void deleteBackward() = 0;
  // The return key. Nothing while the view is not editing.
  virtual void pressReturn() = 0;

  // --- What the keyboard looks like for this view (stored; the simulated keyboard is the same
  // for all of them) ---
  ReturnKeyType returnKeyType() const { return returnKeyType_; }
  void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
  KeyboardType keyboardType() const { return keyboardType_; }
  void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
  KeyboardAppearance keyboardAppearance() const { return keyboardAppearance_; }
  void setKeyboardAppearance(KeyboardAppearance appearance) { keyboardAppearance_ = appearance; }

 protected:
  TextInput() = default;
  ~TextInput() = default;

 private:
  ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
  KeyboardType keyboardType_ = KeyboardType::Default;
  KeyboardAppearance keyboardAppearance_ = KeyboardAppearance::Default;
};

}  // namespace ui
