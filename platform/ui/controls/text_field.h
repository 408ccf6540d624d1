#pragma once
// Text fields: one line of editable text with a placeholder, an optional left view, a
// delegate that may refuse edits, and the editing control events. A field becomes first
// responder when tapped (the keyboard rises) and takes typing through TextInput. Main thread
// only.
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/attributed_string.h"
#include "platform/graphics/font.h"
#include "platform/ui/controls/control.h"
#include "platform/ui/core/text_input.h"

namespace ui {

class TextField;

// Posted on the default centre after each edit made by typing (not by setText), with the field
// as object (a std::shared_ptr<TextField>; read it with objectAs<TextField>()).
inline constexpr char kTextFieldTextDidChangeNotification[] = "UITextFieldTextDidChangeNotification";

// What a field asks and tells its delegate. Every method has the phone's default, so a
// delegate overrides only what it needs.
class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  // Before the field becomes first responder; false keeps it from editing.
  virtual bool textFieldShouldBeginEditing(TextField& field) { return true; }
  // After it became first responder (before the keyboard moves).
  virtual void textFieldDidBeginEditing(TextField& field) {}
  // Before it resigns when asked (not when made to, see View::endEditing); false keeps it
  // editing.
  virtual bool textFieldShouldEndEditing(TextField& field) { return true; }
  // After it stopped being first responder.
  virtual void textFieldDidEndEditing(TextField& field) {}
  // Before an edit by typing replaces `range` (UTF-16 units, see text_input.h) of the text with
  // `replacement` ("" for a deletion); false drops the edit.
  virtual bool textFieldShouldChangeCharacters(TextField& field, Utf16Range range, const std::string& replacement) {
    return true;
  }
  // The return key was pressed; true lets the field send EditingDidEndOnExit.
  virtual bool textFieldShouldReturn(TextField& field) { return true; }
};

// When the left view shows.
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };
// The frame a field draws around itself. The app styles its fields' layers itself and asks for
// no frame, the only style there is here.
enum class TextBorderStyle { None };

class TextField : public Control, public TextInput {
 public:
  // An empty field: system font 17, black text, left aligned, content vertically centred,
  // placeholder colour 70% grey, no border.
  explicit TextField(const gfx::Rect& frame = {});

  std::string className() const override { return "TextField"; }

  // --- Text ---

  // The text ("" when empty). Setting it (from code) asks no delegate and posts nothing;
  // it drops any attributed text.
  const std::string& text() const { return text_; }
  void setText(std::string text);
  // Text with its own attributes; where it sets none, the field's font, colour and alignment
  // apply. Setting it sets `text` to its characters. Typed characters take the attributes at
  // the end of the text. None: back to plain text.
  const std::optional<gfx::AttributedString>& attributedText() const { return attributed_; }
  void setAttributedText(std::optional<gfx::AttributedString> text);

  // Shown, in the placeholder colour and the field's font, while the text is empty.
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string placeholder);
  // The placeholder with its own attributes (its font and colour win over the field's).
  // Setting it sets `placeholder` to its characters; setPlaceholder replaces it with plain text.
  const std::optional<gfx::AttributedString>& attributedPlaceholder() const { return attributedPlaceholder_; }
  void setAttributedPlaceholder(std::optional<gfx::AttributedString> placeholder);

  const gfx::Font& font() const { return font_; }
  void setFont(const gfx::Font& font) {
    if (font_ == font) return;
    font_ = font;
    setNeedsDisplay();
  }
  gfx::Color textColor() const { return textColor_; }
  void setTextColor(gfx::Color color) {
    if (textColor_ == color) return;
    textColor_ = color;
    setNeedsDisplay();
  }
  gfx::TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(gfx::TextAlignment alignment) {
    if (alignment_ == alignment) return;
    alignment_ = alignment;
    setNeedsDisplay();
  }
  gfx::Color placeholderColor() const { return placeholderColor_; }
  void setPlaceholderColor(gfx::Color color) {
    if (placeholderColor_ == color) return;
    placeholderColor_ = color;
    setNeedsDisplay();
  }
  TextBorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(TextBorderStyle style) {
    if (borderStyle_ == style) return;
    borderStyle_ = style;
    setNeedsDisplay();
  }

  // --- Left view: a view at the left edge, vertically centred at its own size; the text
  // starts after it while it shows. ---

  const std::shared_ptr<View>& leftView() const { return leftView_; }
  void setLeftView(std::shared_ptr<View> view);
  TextFieldViewMode leftViewMode() const { return leftViewMode_; }
  void setLeftViewMode(TextFieldViewMode mode);

  // --- Delegate (held weakly) ---

  std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }

  // --- Editing ---

  // Whether the field is first responder (taking typing).
  bool isEditing() const { return editing_; }
  // While enabled; the delegate's shouldBegin is asked in becomeFirstResponder.
  bool canBecomeFirstResponder() const override { return isEnabled(); }
  // Asks the delegate's shouldBegin first (not for a field outside any window, whose request is
  // remembered; it is asked when the field joins a window).
  bool becomeFirstResponder() override;
  // Asks the delegate's shouldEnd while editing.
  bool canResignFirstResponder() override;

  // TextInput. Edits replace the text's end (the insertion point stays there): each goes to the
  // delegate's shouldChangeCharacters, then, when allowed, changes the text, sends
  // EditingChanged and posts kTextFieldTextDidChangeNotification. A line break in typed text
  // presses return (a field holds one line).
  bool hasText() const override { return !text_.empty(); }
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  // Asks the delegate's shouldReturn; when it agrees, sends EditingDidEndOnExit, and a field
  // with actions for that event resigns (the keyboard goes).
  void pressReturn() override;

  // --- Geometry and drawing ---

  // In bounds space: the left view's rect (empty while it does not show), the text's area
  // (the bounds right of the left view, full height) and the placeholder's (the same).
  gfx::Rect leftViewRect() const;
  gfx::Rect textRect() const;
  gfx::Rect placeholderRect() const { return textRect(); }
  // The text as drawn: the field's font, colour and alignment under the attributed text's own.
  gfx::AttributedString displayedText() const;
  // The placeholder as drawn: the field's font, the placeholder colour and the alignment under
  // the attributed placeholder's own.
  gfx::AttributedString displayedPlaceholder() const;

  // Draws the placeholder in `rect` (the placeholder rect), one line placed by the content's
  // vertical alignment and cut with "…". Subclasses may draw it their own way.
  virtual void drawPlaceholderInRect(gfx::DrawingContext& context, const gfx::Rect& rect);

  void layoutSubviews() override;
  void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
  // Touches on the left view are the field's.
  ViewPtr hitTest(gfx::Point point) override;
  // "text", "placeholder" (when set) and "editing".
  void addDumpFields(nlohmann::json& node) const override;

 protected:
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;
  // A tap that ends inside the field starts editing.
  void endTrackingWithTouch(const Touch& touch, bool inside) override;

 private:
  gfx::TextAttributes baseAttributes() const;
  bool leftViewShows() const;
  // The vertical place of a line of `height` in `rect` by the content's vertical alignment.
  double lineTop(const gfx::Rect& rect, double height) const;
  // Offers the replacement of the text from byte `from` to the end to the delegate and applies
  // it when allowed.
  void edit(size_t from, const std::string& replacement);
  void typeLine(const std::string& text);

  std::string text_;
  std::optional<gfx::AttributedString> attributed_;
  std::string placeholder_;
  std::optional<gfx::AttributedString> attributedPlaceholder_;
  gfx::Font font_ = gfx::Font::systemFont(17);
  gfx::Color textColor_ = gfx::Color::black();
  gfx::Color placeholderColor_ = gfx::Color::white(0.7);
  gfx::TextAlignment alignment_ = gfx::TextAlignment::Left;
  TextBorderStyle borderStyle_ = TextBorderStyle::None;
  std::shared_ptr<View> leftView_;
  TextFieldViewMode leftViewMode_ = TextFieldViewMode::Never;
  std::weak_ptr<TextFieldDelegate> delegate_;
  bool editing_ = false;
};

}  // namespace ui
