/*
 * Lays out comment rows and the comments header. CommentContentAttributedText is the one source of
 * a row's text: setComment draws it, and heighForCelltWithCommentModel measures it at the same
 * width that layoutSubviews gives the content label (row width minus 55). That keeps computed
 * heights and laid-out rows in step. The header's title depends on hasMore_ at the moment
 * setCommentCount runs.
 */
#include "picture/PictureDetailCommentViewCell.h"

#include <algorithm>

#include "Managers/GlobalManager.h"
#include "base/AttributedTextMetrics.h"
#include "base/DateText.h"
#include "base/ImageAddress.h"
#include "base/RoundedCorners.h"
#include "base/Style.h"
#include "base/TextHelpers.h"
#include "feeds/cells/TimelineCellParts.h"
#include "platform/graphics/image.h"
#include "services/web_image/web_image_views.h"

namespace kv {

namespace {

constexpr double kLineSpacing = 3;
// The text's left edge (avatar 10 + 25, then 10) and the room right of it.
constexpr double kTextX = 45;
// The text width is the row width minus this: the 45-point left edge plus 10 points on the right.
// On a 375-point screen the text is 320 wide.
constexpr double kTextInsets = 55;
constexpr double kTop = 12;
constexpr double kGap = 5;
// Above and below the text: the name line, the age line and the gaps (57.5 + 5).
constexpr double kRowFixedHeight = 62.5;
// Serves as the height limit when measuring, so the measured height depends only on the width.
constexpr double kUnlimitedHeight = 3.4028234663852886e38;

}  // namespace

const fnd::RegularExpression& CommentMentionRegex() {
  // A function-local static is initialised once, on the first call, and C++ makes that
  // initialisation thread-safe. Every call returns the same compiled expression.
  static const fnd::RegularExpression regex =
      fnd::RegularExpression::make("^@\\w+", fnd::RegularExpression::kCaseInsensitive).value();
  return regex;
}

gfx::AttributedString CommentContentAttributedText(const CommentModel& comment) {
  gfx::TextAttributes attributes;
  attributes.font = gfx::Font::systemFont(style::kCardTextSize);
  attributes.foregroundColor = style::kText;
  attributes.paragraphStyle = gfx::ParagraphStyle{.lineSpacing = kLineSpacing};
  gfx::AttributedString text(trimming(comment.content.value_or("")), attributes);
  // Matches only at the very start of the trimmed text: in "@amy hi" the "@amy" is coloured, while
  // "hi @amy" stays plain.
  if (const auto mention = CommentMentionRegex().firstMatch(text.text())) {
    gfx::TextAttributes accent;
    accent.foregroundColor = style::kAccent;
    text.addAttributes(accent, {mention->location, mention->length});
  }
  return text;
}

double PictureDetailCommentViewCell::heighForCelltWithCommentModel(const CommentModel& comment) {
  const double W = timeline::screenWidth();
  const double text = heightWithConstraints(CommentContentAttributedText(comment), {W - kTextInsets, kUnlimitedHeight});
  // Example: text 40 points high gives 102.5. Text 10 high gives 72.5, which is raised to the
  // 80-point minimum.
  return timeline::singlePrecision(std::max(text + kRowFixedHeight, kMinimumHeight));
}

PictureDetailCommentViewCell::PictureDetailCommentViewCell(const gfx::Rect& frame) : ui::CollectionViewCell(frame) {
  setBackgroundColor(gfx::Color::whiteColor());

  avatarButton_ = std::make_shared<ui::Button>(gfx::Rect{0, 0, kAvatarSide, kAvatarSide});
  addRoundedCorners(*avatarButton_, 13, 0.5, style::kHairline);
  avatarButton_->addAction(this, ui::ControlEvent::TouchUpInside, [this](ui::Control&) { avatarPressed(); });

  nameLabel_ = std::make_shared<ui::Label>();
  nameLabel_->setFont(gfx::Font::systemFont(style::kCardTextSize));
  nameLabel_->setTextColor(style::kAccent);
  nameLabel_->setTextAlignment(gfx::TextAlignment::Left);

  contentLabel_ = std::make_shared<ui::Label>();
  contentLabel_->setNumberOfLines(0);

  timeLabel_ = std::make_shared<ui::Label>();
  timeLabel_->setFont(gfx::Font::systemFont(style::kCaptionTextSize));
  timeLabel_->setTextColor(style::kSecondaryText);
  timeLabel_->setTextAlignment(gfx::TextAlignment::Left);

  bottomLineView_ = std::make_shared<ui::ImageView>(gfx::Image::named("line"));
  bottomLineView_->setHidden(true);

  for (const ui::ViewPtr& view :
       std::initializer_list<ui::ViewPtr>{avatarButton_, nameLabel_, contentLabel_, timeLabel_, bottomLineView_})
    contentView()->addSubview(view);
}

void PictureDetailCommentViewCell::setComment(std::shared_ptr<CommentModel> comment) {
  // A null comment becomes an empty model, so the reads below never dereference null.
  comment_ = comment ? std::move(comment) : std::make_shared<CommentModel>();
  const CommentModel& c = *comment_;
  svc::setImageWithURL(avatarButton_, imageURLWithAddress(c.user ? c.user->icon : Text()), ui::ControlStates::Normal,
                       gfx::Image::named("image_placeholder70"));
  nameLabel_->setText(trimming(c.user ? c.user->username.value_or("") : ""));
  contentLabel_->setAttributedText(CommentContentAttributedText(c));
  timeLabel_->setText(stringTimestamp(c.create_time.value_or("")));
  setNeedsLayout();
}

void PictureDetailCommentViewCell::setShowSeparatorLine(bool show) {
  showSeparatorLine_ = show;
  bottomLineView_->setHidden(!show);
}

void PictureDetailCommentViewCell::avatarPressed() {
  if (comment_) GlobalManager::sharedManager()->pushProfileViewWithUserModel(comment_->user);
}

void PictureDetailCommentViewCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  const double w = bounds().width(), h = bounds().height();
  avatarButton_->setFrame({10, kTop, kAvatarSide, kAvatarSide});

  nameLabel_->sizeToFit();
  const gfx::Size name = nameLabel_->frame().size;
  // The name keeps its fitted width unless that is wider than the text column, in which case it is
  // cut to w - 55.
  nameLabel_->setFrame({kTextX, kTop, std::min(name.width, w - kTextInsets), name.height});

  // The width is set before sizeToFit so the content is fitted at the same w - 55 the height
  // function measured at. The zero height is only a starting value for the fit.
  contentLabel_->setFrame({kTextX, nameLabel_->frame().maxY() + kGap, w - kTextInsets, 0});
  contentLabel_->sizeToFit();

  timeLabel_->sizeToFit();
  // The time sits 5 points under the content and keeps its fitted size. Together with the name
  // line and gaps, this is what kRowFixedHeight accounts for.
  timeLabel_->setFrame({{kTextX, contentLabel_->frame().maxY() + kGap}, timeLabel_->frame().size});

  const double line = bottomLineView_->image() ? bottomLineView_->image()->size().height : 0;
  // The separator starts at the text's left edge and sits on the row's bottom. It is as high as
  // its image, or 0 high when there is no image.
  bottomLineView_->setFrame({kTextX, h - line, w, line});
}

// --- Header --------------------------------------------------------------------------------------

PictureDetailCommentHeaderView::PictureDetailCommentHeaderView(const gfx::Rect& frame)
    : ui::CollectionReusableView(frame) {
  setBackgroundColor(gfx::Color::whiteColor());
  commentCountButton_ = std::make_shared<ui::Button>();
  commentCountButton_->titleLabel()->setFont(gfx::Font::systemFont(style::kBodyTextSize));
  commentCountButton_->setTitleColor(style::kSecondaryText, ui::ControlStates::Normal);
  commentCountButton_->setUserInteractionEnabled(false);
  addSubview(commentCountButton_);
}

void PictureDetailCommentHeaderView::setCommentCount(std::int64_t count) {
  commentCount_ = count;
  // The title is chosen from hasMore_ as it stands at this call. For 12 comments and nothing more
  // to load, it reads "12条评论：".
  commentCountButton_->setTitle(hasMore_ ? std::string(kLoadMoreTitle) : std::to_string(count) + "条评论：",
                                ui::ControlStates::Normal);
  // The button takes touches only while it offers to load more.
  commentCountButton_->setUserInteractionEnabled(hasMore_);
  setNeedsLayout();
}

void PictureDetailCommentHeaderView::layoutSubviews() {
  ui::CollectionReusableView::layoutSubviews();
  commentCountButton_->sizeToFit();
  const double width = commentCountButton_->frame().width();
  // The button is 13 high with its top 13 above the bottom, so it rests on the header's bottom
  // edge, 10 points in from the left.
  commentCountButton_->setFrame({10, bounds().height() - 13, width, 13});
}

}  // namespace kv
