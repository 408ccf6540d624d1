#pragma once
// The base of the app's text-input cards (the Weibo card, the comment pop-up): a white card that
// drops from the top of the screen over a half-black overlay with the keyboard up, a title and a
// close cross in its top bar, a line under it, the text input filling the card, and a round
// "发送" button in its bottom right corner. "发送" hands the trimmed text over once and takes the
// card away; an empty text is cleared and the card stays. The cross takes it away without a
// word. A tap on the overlay does nothing. Main thread only.
#include <memory>
#include <string>

#include "base/Style.h"
#include "platform/graphics/attributed_string.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/text_view.h"
#include "platform/ui/core/view.h"

namespace kv {

class InputPopCard : public ui::View {
 public:
  static constexpr double kTop = 30;
  static constexpr double kBarHeight = 44;
  static constexpr double kCloseDuration = 0.3;
  static constexpr double kShowDuration = 0.6;
  static constexpr double kTitleFontSize = style::kBodyTextSize;

  // The card's height on a screen of `size`: W - 30 on the 667- and 736-point screens, else
  // H - 306 (room for the status bar, the card's top, a 216-point keyboard and the gap above it).
  static double cardHeight(gfx::Size screen);

  // The input takes the keyboard; the card goes on the key window and springs down from above
  // the screen to 30 points from the top. Nothing shows without a key window.
  void show();
  // The text trimmed of surrounding blanks and line breaks: when something is left, the card
  // leaves (exitAnimation), the keyboard goes and the text is handed over; else the input is
  // cleared and the card stays. Once the card leaves, further taps do nothing.
  void sendCommentButtonPressed();
  // The keyboard goes and the card leaves (cancelAnimationWithDuration 0.3) without a word.
  void cancelCommentButtonPressed();
  // Over 0.3 s the card shrinks to nothing at its centre and fades; then it is taken away.
  void exitAnimation();
  // Over `duration`, easing in, the whole view fades while the card falls by the view's height
  // and turns by 0.5 radians; then it is taken away.
  void cancelAnimationWithDuration(double duration);

  // Whether the card is on its way out (sent or closed).
  bool isLeaving() const { return leaving_; }
  double animationDuration() const { return animationDuration_; }
  const std::shared_ptr<ui::View>& contentView() const { return contentView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::TextView>& textView() const { return textView_; }
  const std::shared_ptr<ui::Button>& closeButton() const { return closeButton_; }
  const std::shared_ptr<ui::Button>& sendButton() const { return sendButton_; }

 protected:
  // The overlay over the main screen's bounds; build() makes the card.
  InputPopCard();
  // Builds the card titled `title` (its own fonts and colours) with `text` in the input. Call
  // once, when the card is owned, so the buttons can hold it weakly.
  void build(const gfx::AttributedString& title, const std::string& text);
  // The title's attributes: system font 13 in the secondary colour.
  static gfx::TextAttributes titleAttributes();

  // The trimmed, non-empty text of a send; called at most once.
  virtual void sendText(const std::string& text) = 0;
  // A send found nothing to hand over (the input is cleared already).
  virtual void emptyTextSent() {}

 private:
  void takeAway();

  bool leaving_ = false;
  double animationDuration_ = kShowDuration;
  std::shared_ptr<ui::View> contentView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::TextView> textView_;
  std::shared_ptr<ui::Button> closeButton_;
  std::shared_ptr<ui::Button> sendButton_;
};

}  // namespace kv
