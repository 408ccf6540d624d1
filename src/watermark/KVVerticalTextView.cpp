/*
 * Draws text in vertical columns by building an attributed string on every use. `forEachCharacter`
 * decodes the UTF-8 text and yields the byte range of each character, so Chinese characters get
 * the kerned upright style and Latin letters and digits get the sideways style. `attributedString`
 * feeds the column count, the fitted size and the drawing, so all three always agree with the
 * current properties.
 */
#include "watermark/KVVerticalTextView.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <functional>

#include "platform/graphics/vertical_text.h"

namespace kv {
namespace {

// Calls `f(range, codePoint)` for each character of the UTF-8 `text`; a byte that does not
// start a valid character passes as one character U+FFFD.
void forEachCharacter(const std::string& text, const std::function<void(gfx::TextRange, char32_t)>& f) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = byte(i);
    // The number of bytes comes from the lead byte's high bits: 0xxxxxxx gives 1, 110xxxxx gives
    // 2, 1110xxxx gives 3 and 11110xxx gives 4. Anything else, such as a continuation byte
    // 10xxxxxx, gives 0 and counts as invalid.
    const size_t length = lead < 0x80           ? 1
                          : (lead >> 5) == 0x6  ? 2
                          : (lead >> 4) == 0xE  ? 3
                          : (lead >> 3) == 0x1E ? 4
                                                : 0;
    // Keeps only the payload bits of the lead byte. Example: for C3 A9, the lead C3 gives 0x03,
    // and the loop below makes (0x03 << 6) | 0x29 = 0xE9.
    char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    // A sequence cut off by the end of the string is invalid.
    bool valid = length > 0 && i + length <= text.size();
    for (size_t k = 1; valid && k < length; ++k) {
      valid = (byte(i + k) & 0xC0) == 0x80;
      c = (c << 6) | (byte(i + k) & 0x3F);
    }
    // An invalid byte is reported alone, and decoding starts again at the next byte, so one bad
    // byte never swallows the valid characters after it.
    if (!valid) {
      f({i, 1}, U'\uFFFD');
      ++i;
      continue;
    }
    f({i, length}, c);
    i += length;
  }
}

bool isChinese(char32_t c) { return c >= U'\u4E00' && c <= U'\u9FA5'; }
bool isLatinLetterOrDigit(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
}

}  // namespace

KVVerticalTextView::KVVerticalTextView(const gfx::Rect& frame) : Control(frame) {
  setBackgroundColor(gfx::Color::clear());
}

gfx::AttributedString KVVerticalTextView::attributedString() const {
  gfx::AttributedString styled(text_.value_or(""));
  gfx::TextAttributes whole;
  whole.verticalForms = true;
  whole.font = font_;
  // The whole-text pass comes first; the per-character passes below then set `verticalForms` again
  // for their own byte ranges.
  styled.addAttributes(whole);
  gfx::TextAttributes chinese;
  chinese.verticalForms = true;
  chinese.kern = std::trunc(textKern_);
  gfx::TextAttributes sideways;
  sideways.verticalForms = false;
  // The ranges are byte offsets into the UTF-8 text, exactly as `forEachCharacter` produces them.
  forEachCharacter(styled.text(), [&](gfx::TextRange range, char32_t c) {
    if (isChinese(c)) styled.addAttributes(chinese, range);
    else if (isLatinLetterOrDigit(c)) styled.addAttributes(sideways, range);
  });
  gfx::TextAttributes look;
  look.foregroundColor = textColor_;
  look.paragraphStyle = gfx::ParagraphStyle{gfx::TextAlignment::Center, lineSpace_, gfx::LineBreakMode::WordWrap};
  styled.addAttributes(look);
  return styled;
}

int KVVerticalTextView::lineCount() const { return gfx::verticalColumnCount(attributedString(), bounds().size); }

void KVVerticalTextView::sizeToFitWithHeight(double height) {
  gfx::Size size;
  if (text_ && !text_->empty()) {
    const auto measured = gfx::measureVerticalText(attributedString(), height);
    // Each side is rounded up after conversion to float. Example: a width of 30.2 becomes 31.
    size = {std::ceil(float(measured.size.width)), std::ceil(float(measured.size.height))};
  }
  const gfx::Rect frame = this->frame();
  // With no text the size stays (0, 0), and the origin is kept in every case.
  setFrame({frame.x(), frame.y(), size.width, size.height});
}

void KVVerticalTextView::drawRect(gfx::DrawingContext& context, const gfx::Rect&) {
  // Absent or empty text draws nothing, so only the background shows.
  if (text_ && !text_->empty()) context.drawVerticalText(attributedString(), bounds());
}

void KVVerticalTextView::addDumpFields(nlohmann::json& node) const {
  Control::addDumpFields(node);
  // Absent text adds no field at all, which is different from an empty string.
  if (text_) node["text"] = *text_;
}

}  // namespace kv
