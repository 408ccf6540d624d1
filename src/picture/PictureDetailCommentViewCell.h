#pragma once
// The comments of a picture's detail list: one row per comment (avatar, name, the text with the
// leading "@name" of a reply picked out, its age, an optional separator) under one section
// header that shows the comment count, or a button loading earlier comments while there are
// any. The row height is a pure function of the comment measured by the text system; no row is
// built for it. Main thread only (the text functions may run on any thread).
#include <cstdint>
#include <memory>
#include <string>

#include "models/CoreModels.h"
#include "platform/foundation/regular_expression.h"
#include "platform/graphics/attributed_string.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/lists/collection_view_cell.h"

namespace kv {

// The expression that finds a reply's mention at the very start of a comment: "@" and a word
// (Unicode's letters, digits, marks and the underscore; a blank ends it), in any case. Compiled
// once for the process and shared.
const fnd::RegularExpression& CommentMentionRegex();

// The comment's text as rows draw and measure it: the content trimmed of surrounding blanks and
// line breaks, system font 14.5 in the body colour with 3 points between lines, and a mention at
// its very start in the accent colour. A missing content is empty.
gfx::AttributedString CommentContentAttributedText(const CommentModel& comment);

class PictureDetailCommentViewCell : public ui::CollectionViewCell {
 public:
  static constexpr double kAvatarSide = 25;
  static constexpr double kMinimumHeight = 80;

  // The row's height for `comment` on the main screen (W points wide): the text's height at
  // W - 55 plus 62.5, at least 80, in single precision.
  static double heighForCelltWithCommentModel(const CommentModel& comment);

  explicit PictureDetailCommentViewCell(const gfx::Rect& frame = {});
  std::string className() const override { return "PictureDetailCommentViewCell"; }

  const std::shared_ptr<CommentModel>& comment() const { return comment_; }
  // Fills the row from `comment` (none shows an empty row) and asks for layout.
  void setComment(std::shared_ptr<CommentModel> comment);
  bool showSeparatorLine() const { return showSeparatorLine_; }
  void setShowSeparatorLine(bool show);

  // The author's profile.
  void avatarPressed();

  void layoutSubviews() override;

  const std::shared_ptr<ui::Button>& avatarButton() const { return avatarButton_; }
  const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<ui::Label>& contentLabel() const { return contentLabel_; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<ui::ImageView>& bottomLineView() const { return bottomLineView_; }

 private:
  std::shared_ptr<CommentModel> comment_;
  bool showSeparatorLine_ = false;
  std::shared_ptr<ui::Button> avatarButton_;
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::Label> contentLabel_;
  std::shared_ptr<ui::Label> timeLabel_;
  std::shared_ptr<ui::ImageView> bottomLineView_;
};

// The comments section's header: "<count>条评论：", or "加载更多评论" while earlier comments can be
// loaded, when only then the button takes touches (its action is the list's to add).
class PictureDetailCommentHeaderView : public ui::CollectionReusableView {
 public:
  static constexpr char kLoadMoreTitle[] = "加载更多评论";

  explicit PictureDetailCommentHeaderView(const gfx::Rect& frame = {});
  std::string className() const override { return "PictureDetailCommentHeaderView"; }

  bool hasMore() const { return hasMore_; }
  // Only stored: the title follows at the next setCommentCount, so owners set this first.
  void setHasMore(bool hasMore) { hasMore_ = hasMore; }
  std::int64_t commentCount() const { return commentCount_; }
  void setCommentCount(std::int64_t count);

  void layoutSubviews() override;

  const std::shared_ptr<ui::Button>& commentCountButton() const { return commentCountButton_; }

 private:
  bool hasMore_ = false;
  std::int64_t commentCount_ = 0;
  std::shared_ptr<ui::Button> commentCountButton_;
};

}  // namespace kv
