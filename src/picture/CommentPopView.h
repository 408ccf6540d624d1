#pragma once
// The comment pop-up: the app's text-input card for a new comment (titled "评论") or a reply
// (titled "回复@<name>", the "@<name>" in the accent colour). It drops in with the keyboard up,
// refuses an empty text with a 2-second hint and hands the trimmed text to its owner's block at
// most once; it sends nothing itself. It may open with a text already in it (one whose send
// failed) and a notice over it. The owner keeps no reference: the key window holds the card
// while it is on screen. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/InputPopCard.h"

namespace kv {

class CommentPopView : public InputPopCard {
 public:
  using SendCommentActionBlock = std::function<void(const std::string& text)>;

  static constexpr char kReplyHint[] = "请输入回复内容";
  static constexpr char kCommentHint[] = "请输入评论内容";
  static constexpr double kHintDuration = 2.0;

  // The card over the main screen, for a reply to `replyName` (none or empty: a plain comment),
  // with `text` in the input; nothing shows until show().
  static std::shared_ptr<CommentPopView> initWithReplyName(std::optional<std::string> replyName,
                                                           const std::string& text = "");
  explicit CommentPopView(std::optional<std::string> replyName);  // use initWithReplyName
  std::string className() const override { return "CommentPopView"; }

  const std::optional<std::string>& replyName() const { return replyName_; }
  // Whether the card answers someone: a reply name that is not empty.
  bool isReply() const { return replyName_ && !replyName_->empty(); }
  const SendCommentActionBlock& sendCommentActionBlock() const { return sendCommentActionBlock_; }
  void setSendCommentActionBlock(SendCommentActionBlock block) { sendCommentActionBlock_ = std::move(block); }
  // A text-only overlay over the card with `text`, for 2 s.
  void showHint(const std::string& text);

 protected:
  void sendText(const std::string& text) override;
  // A text-only overlay on the card's view with the hint, for 2 s.
  void emptyTextSent() override;

 private:
  std::optional<std::string> replyName_;
  SendCommentActionBlock sendCommentActionBlock_;
};

}  // namespace kv
