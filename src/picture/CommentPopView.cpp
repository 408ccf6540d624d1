/*
 * Builds the comment card. initWithReplyName creates it, composes the title and passes the title
 * and the starting text to the base card's build. The two hooks the base card calls are overridden
 * here: sendText forwards the text to the owner's block, and emptyTextSent shows a hint.
 */
#include "picture/CommentPopView.h"

#include "base/Style.h"
#include "services/hud/progress_hud.h"

namespace kv {

std::shared_ptr<CommentPopView> CommentPopView::initWithReplyName(std::optional<std::string> replyName,
                                                                  const std::string& text) {
  auto card = std::make_shared<CommentPopView>(std::move(replyName));
  const std::string lead = card->isReply() ? "回复" : "评论";
  // For replyName "amy" the title is "回复@amy", and the accent starts where the lead ends and
  // covers "@amy". A missing or empty name gives "评论" with no accent.
  const std::string name = card->isReply() ? "@" + *card->replyName_ : "";
  gfx::AttributedString title(lead + name, titleAttributes());
  gfx::TextAttributes accent;
  accent.foregroundColor = style::kAccent;
  if (!name.empty()) title.addAttributes(accent, {lead.size(), name.size()});
  card->build(title, text);
  return card;
}

CommentPopView::CommentPopView(std::optional<std::string> replyName) : replyName_(std::move(replyName)) {}

void CommentPopView::sendText(const std::string& text) {
  // With no block set, the sent text is dropped.
  if (sendCommentActionBlock_) sendCommentActionBlock_(text);
}

void CommentPopView::emptyTextSent() { showHint(isReply() ? kReplyHint : kCommentHint); }

void CommentPopView::showHint(const std::string& text) {
  auto hud = svc::ProgressHUD::showHUDAddedTo(*this, true);
  hud->setMode(svc::ProgressHUDMode::Text);
  hud->setLabelText(text);
  // The HUD takes itself out of the view tree when it hides, so repeated hints do not pile up on
  // the card.
  hud->setRemoveFromSuperViewOnHide(true);
  hud->hide(true, kHintDuration);
}

}  // namespace kv
