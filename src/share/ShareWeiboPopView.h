#pragma once
// The Weibo card: a white card that drops from the top of the screen over a dimmed backdrop,
// titled "分享到新浪微博", holding the Weibo text in an editable text view above the keyboard,
// a close cross and a "发送" button. Send hands the trimmed text to the owner and takes the card
// away; an empty text is cleared and the card stays. Close takes it away without a word.
// Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view.h"

namespace kv {

class ShareWeiboPopView : public ui::View {
 public:
  using ActionBlock = std::function<void(const std::string& text)>;

  static constexpr double kTop = 30;
  static constexpr double kBarHeight = 44;
  static constexpr double kCloseDuration = 0.3;
  static constexpr const char kSendIdentifier[] = "weibo.send";
  static constexpr const char kCloseIdentifier[] = "weibo.close";

  // The card's height on a screen of `size`: W - 30 on the 667- and 736-point screens, else
  // H - 306 (room for the status bar, the card's top, the keyboard and the gap above it).
  static double cardHeight(gfx::Size screen);

  // A card over the main screen showing `text`, not yet shown.
  static std::shared_ptr<ShareWeiboPopView> initWithText(std::string text);
  explicit ShareWeiboPopView(std::string text);  // use initWithText
  std::string className() const override { return "ShareWeiboPopView"; }

  // The text view takes the keyboard; the card goes on the key window and springs down from
  // above the screen to 30 points from the top.
  void show();
  void sendCommentButtonPressed();
  void cancelCommentButtonPressed();
  // Over 0.3 s the card shrinks to nothing at its centre and fades; then it is taken away.
  void exitAnimation();
  // Over `duration`, easing in, the whole view fades while the card falls and turns; then it
  // is taken away.
  void cancelAnimationWithDuration(double duration);

  const ActionBlock& ShareWeiboActionBlock() const { return actionBlock_; }
  void setShareWeiboActionBlock(ActionBlock block) { actionBlock_ = std::move(block); }
  const std::string& text() const { return text_; }
  double animationDuration() const { return animationDuration_; }
  const std::shared_ptr<ui::View>& contentView() const { return contentView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::TextView>& textView() const { return textView_; }
  const std::shared_ptr<ui::Button>& closeButton() const { return closeButton_; }
  const std::shared_ptr<ui::Button>& sendButton() const { return sendButton_; }

 private:
  void build();
  void takeAway();

  ActionBlock actionBlock_;
  std::string text_;
  double animationDuration_ = 0.6;
  std::shared_ptr<ui::View> contentView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::TextView> textView_;
  std::shared_ptr<ui::Button> closeButton_;
  std::shared_ptr<ui::Button> sendButton_;
};

}  // namespace kv
