/*
 * Builds the Weibo card on the shared input card and hands whatever the card sends to the owner's
 * block.
 */
#include "share/ShareWeiboPopView.h"

namespace kv {

std::shared_ptr<ShareWeiboPopView> ShareWeiboPopView::initWithText(std::string text) {
  auto card = std::make_shared<ShareWeiboPopView>(std::move(text));
  // Uses the stored member, since the argument was moved into it.
  card->build(gfx::AttributedString("分享到新浪微博", titleAttributes()), card->text_);
  card->sendButton()->setAccessibilityIdentifier(kSendIdentifier);
  card->closeButton()->setAccessibilityIdentifier(kCloseIdentifier);
  return card;
}

ShareWeiboPopView::ShareWeiboPopView(std::string text) : text_(std::move(text)) {}

void ShareWeiboPopView::sendText(const std::string& text) {
  // With no block set, a send reaches no one.
  if (actionBlock_) actionBlock_(text);
}

}  // namespace kv
