#pragma once
// Text views: several lines of editable text that wrap at the view's width, inside a text
// container inset, scrolled so that the end of the text (where typing goes) stays in sight.
// A text view becomes first responder when tapped (the keyboard rises) and takes typing
// through TextInput. Main thread only.
#include <memory>
#include <string>

#include "platform/graphics/attributed_string.h"
#include "platform/graphics/font.h"
#include "platform/ui/core/text_input.h"
#include "platform/ui/core/view.h"

namespace ui {

class TextView;

// Posted on the default centre after each edit made by typing (not by setText), with the text
// view as object (a std::shared_ptr<TextView>; read it with objectAs<TextView>()).
inline constexpr char kTextViewTextDidChangeNotification[] = "UITextViewTextDidChangeNotification";

// What a text view asks and tells its delegate; every method has the phone's default.
class TextViewDelegate {
 public:
  virtual ~TextViewDelegate() = default;
  // Before the view becomes first responder; false keeps it from editing.
  virtual bool textViewShouldBeginEditing(TextView& view) { return true; }
  // After it became first responder (before the keyboard moves).
  virtual void textViewDidBeginEditing(TextView& view) {}
  // After it stopped being first responder.
  virtual void textViewDidEndEditing(TextView& view) {}
  // Before an edit by typing replaces `range` (UTF-16 units, see text_input.h) with `text`
  // ("" for a deletion, "\n" for the return key); false drops the edit.
  virtual bool textViewShouldChangeText(TextView& view, Utf16Range range, const std::string& text) { return true; }
  // After an edit by typing changed the text (before the notification is posted).
  virtual void textViewDidChange(TextView& view) {}
};

class TextView : public View, public TextInput {
 public:
  // Space between the text container's edges and the text on the left and right, inside the
  // inset (the phone's line fragment padding).
  static constexpr double kLineFragmentPadding = 5;

  // An empty, editable text view: white background, system font 12, black, left aligned,
  // text container inset 8 at the top and bottom.
  explicit TextView(const gfx::Rect& frame = {});

  std::string className() const override { return "TextView"; }

  // The text. Setting it (from code) asks no delegate and posts nothing.
  const std::string& text() const { return text_; }
  void setText(std::string text);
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
  // Insets of the text from the bounds (the line fragment padding comes on top, left and right).
  const gfx::EdgeInsets& textContainerInset() const { return inset_; }
  void setTextContainerInset(const gfx::EdgeInsets& inset) {
    if (inset_ == inset) return;
    inset_ = inset;
    setNeedsDisplay();
  }

  // Whether typing may change the text (true by default). Turning it off ends editing.
  bool isEditable() const { return editable_; }
  void setEditable(bool editable);

  // Held weakly.
  std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TextViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // --- Scrolling ---

  // The laid-out text with the insets: the bounds' width by the text's height plus the top and
  // bottom insets (one line of the font for an empty text).
  gfx::Size contentSize() const;
  // The point of the content at the top left of the view (the bounds' origin).
  gfx::Point contentOffset() const { return bounds().origin; }
  void setContentOffset(gfx::Point offset);
  // Scrolls so that the end of the text is in sight (to the top when the content fits).
  void scrollToEnd();

  // --- Editing ---

  bool isEditing() const { return editing_; }
  // While editable.
  bool canBecomeFirstResponder() const override { return editable_; }
  // Asks the delegate's shouldBegin first (when in a window; a request from outside a window
  // waits, and the delegate is asked when it is carried out).
  bool becomeFirstResponder() override;

  // TextInput. Each call is one edit at the end of the text (one key, or a paste of the whole
  // string, line breaks kept), offered to the delegate's shouldChangeText first; an allowed
  // edit changes the text, scrolls to the end, tells the delegate's didChange and posts
  // kTextViewTextDidChangeNotification.
  bool hasText() const override { return !text_.empty(); }
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  // Types "\n" (a text view's return key makes a new line), through the same edit path.
  void pressReturn() override;

  // --- Drawing ---

  // Where the text is laid out, in bounds space: inside the inset and the padding, starting
  // at the top of the content (it moves with the content offset); its height is the text's.
  gfx::Rect textRect() const;
  // The text as drawn: font, colour and alignment, wrapped by words.
  gfx::AttributedString displayedText() const;

  void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
  // A tap that ends on an editable text view starts editing.
  void touchesEnded(const TouchSet& touches, const Event* event) override;
  // "text" and "editing".
  void addDumpFields(nlohmann::json& node) const override;

 protected:
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;
  // The laid-out width of the text (bounds width less the insets and padding; at least 0).
  double textWidth() const;

 private:
  void edit(size_t from, const std::string& replacement);

  std::string text_;
  gfx::Font font_ = gfx::Font::systemFont(12);
  gfx::Color textColor_ = gfx::Color::black();
  gfx::TextAlignment alignment_ = gfx::TextAlignment::Left;
  gfx::EdgeInsets inset_{8, 0, 8, 0};
  bool editable_ = true;
  bool editing_ = false;
  std::weak_ptr<TextViewDelegate> delegate_;
};

// A text view that shows a placeholder text, in the view's font and the placeholder colour,
// where the text would start, while the text is empty.
class PlaceholderTextView : public TextView {
 public:
  // As TextView, with no placeholder and the placeholder colour 70% grey.
  explicit PlaceholderTextView(const gfx::Rect& frame = {});

  std::string className() const override { return "PlaceholderTextView"; }

  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string placeholder) {
    if (placeholder_ == placeholder) return;
    placeholder_ = std::move(placeholder);
    setNeedsDisplay();
  }
  gfx::Color placeholderColor() const { return placeholderColor_; }
  void setPlaceholderColor(gfx::Color color) {
    if (placeholderColor_ == color) return;
    placeholderColor_ = color;
    setNeedsDisplay();
  }
  // Whether the placeholder shows now (a placeholder is set and the text is empty).
  bool isShowingPlaceholder() const { return !placeholder_.empty() && text().empty(); }

  void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
  // Adds "placeholder" when one is set.
  void addDumpFields(nlohmann::json& node) const override;

 private:
  std::string placeholder_;
  gfx::Color placeholderColor_ = gfx::Color::white(0.7);
};

}  // namespace ui
