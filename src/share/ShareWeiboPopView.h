#pragma once
// The Weibo card: the app's text-input card titled "分享到新浪微博", holding the Weibo text in its
// input. Send hands the trimmed text to the owner once and takes the card away; an empty text is
// cleared and the card stays. Close takes it away without a word. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "base/InputPopCard.h"

namespace kv {

class ShareWeiboPopView : public InputPopCard {
 public:
  using ActionBlock = std::function<void(const std::string& text)>;

  static constexpr const char kSendIdentifier[] = "weibo.send";
  static constexpr const char kCloseIdentifier[] = "weibo.close";

  // A card over the main screen showing `text`, not yet shown.
  static std::shared_ptr<ShareWeiboPopView> initWithText(std::string text);
  explicit ShareWeiboPopView(std::string text);  // use initWithText
  std::string className() const override { return "ShareWeiboPopView"; }

  const ActionBlock& ShareWeiboActionBlock() const { return actionBlock_; }
  void setShareWeiboActionBlock(ActionBlock block) { actionBlock_ = std::move(block); }
  const std::string& text() const { return text_; }

 protected:
  void sendText(const std::string& text) override;

 private:
  ActionBlock actionBlock_;
  std::string text_;
};

}  // namespace kv
