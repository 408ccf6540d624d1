#pragma once
// The one-line text entry of the watermark editor: a rounded field in a 44-point bar that the
// camera places just below its content view. Every edit of the field is broadcast as
// "notification.watermarkTextChange" (object: the field's text), which the canvas shows at
// once; the bar rides on top of the keyboard while it is up and drops below the visible area
// of its superview when it hides. Main thread only.
#include <functional>
#include <memory>

#include "platform/foundation/notification_center.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/core/view.h"

namespace kv {

class WatermarkInputToolBar : public ui::View, public ui::TextFieldDelegate {
 public:
  static constexpr double kHeight = 44;
  static constexpr char kPlaceholder[] = "编辑图片文字";

  // The bar with its field: (10, 6) inside it, 20 narrower and 12 lower than the bar, white,
  // rounded with a grey hairline border, the system font of 18, a 14-point left margin, the
  // Done return key and the dark keyboard. It starts listening to its field and the keyboard.
  static std::shared_ptr<WatermarkInputToolBar> create(const gfx::Rect& frame);
  ~WatermarkInputToolBar() override;
  std::string className() const override { return "WatermarkInputToolBar"; }

  const std::shared_ptr<ui::TextField>& textField() const { return textField_; }
  // Called with YES when the keyboard comes up or changes its frame, NO when it hides.
  void setKeyboardWillShowBlock(std::function<void(bool)> block) { keyboardWillShowBlock_ = std::move(block); }

  // Broadcasts the text of the bar's own field after an edit; other fields are ignored.
  void textFielDidChange(const fnd::Notification& notification);
  // Moves the bar on top of the keyboard's end frame, in the keyboard's own slide.
  void keyboardWillShow(const fnd::Notification& notification);
  // Moves the bar just below its superview's visible area, in the keyboard's slide.
  void keyboardWillHide(const fnd::Notification& notification);

  // The return key closes the keyboard.
  bool textFieldShouldReturn(ui::TextField& field) override;

 private:
  explicit WatermarkInputToolBar(const gfx::Rect& frame) : View(frame) {}
  void setUp();
  // Slides the bar to `y` as the keyboard slides.
  void slide(const fnd::Notification& notification, double y);

  std::shared_ptr<ui::TextField> textField_;
  std::function<void(bool)> keyboardWillShowBlock_;
};

}  // namespace kv
