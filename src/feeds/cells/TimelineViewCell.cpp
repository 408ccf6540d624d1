/*
 * The full picture card. The static height function mirrors the layout: a square photo, fixed
 * parts, up to 60 points of description, a topic line or a small gap, and an optional comment
 * preview with its gaps. setPicture fills every view and starts the photo load; its callback
 * checks the card still shows the same picture before showing the goods pin. layoutSubviews places
 * the photo and edge buttons from the top, the text from the avatar down, and the comments and
 * separators up from the tool row. Each action is bound weakly through anchor_; the like action
 * keeps liking_ across taps and refills the card when the like settles or is taken back.
 */
#include "feeds/cells/TimelineViewCell.h"

#include <algorithm>

#include "Managers/AccountManager.h"
#include "Managers/GlobalManager.h"
#include "base/AttributedTextMetrics.h"
#include "base/DateText.h"
#include "base/ImageAddress.h"
#include "base/MessageBannerView.h"
#include "base/RoundedCorners.h"
#include "base/Style.h"
#include "base/TextHelpers.h"
#include "feeds/cells/TimelineCellParts.h"
#include "platform/foundation/string_transform.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/image.h"
#include "services/web_image/web_image_views.h"

namespace kv {

namespace {

// Between lines of a description or preview of two lines or more.
constexpr double kLineSpacing = 3;
// At most three description lines show, cut at the tail.
constexpr int kDescriptionLines = 3;
// The height the texts are measured in: the largest single-precision value, i.e. unlimited.
constexpr double kUnlimitedHeight = 3.4028234663852886e38;
// The description counts at most this high in the card's height.
constexpr float kDescriptionMostHeight = 60;
// The fixed parts of the card below the photo: the avatar's lower half, the owner's lines, the
// gaps and the tool row (17.5 + 32 + 15 + 10 + 3 + 10 + 10).
constexpr double kCardFixedHeight = 97.5;
// With a topic the card is 25.5 points taller than with none.
constexpr double kTopicLineHeight = 40.5;
constexpr double kNoTopicHeight = 15;
// The same gaps are used in the height and in the layout: 12 below and above the preview, and 40
// above it when the all-comments line shows.
constexpr double kCommentsGap = 12;
constexpr double kAllCommentsGap = 40;
constexpr double kEdge = 10;
constexpr double kLikeEdge = 15;
constexpr double kTopicButtonHeight = 15;
constexpr double kGrowScale = 1.5;
constexpr double kVanishScale = 0.5;

// The width the card's texts wrap at: the card (W - 20) less its insets.
double textWidth() { return timeline::screenWidth() - 40; }

gfx::TextAttributes colour(gfx::Color color) {
  gfx::TextAttributes attributes;
  attributes.foregroundColor = color;
  return attributes;
}

// `text` in `fontSize` and the body colour, 3 points between lines once it takes two lines or
// more at the text width.
gfx::AttributedString bodyText(std::string text, double fontSize, gfx::LineBreakMode lineBreakMode) {
  gfx::TextAttributes attributes;
  attributes.font = gfx::Font::systemFont(fontSize);
  attributes.foregroundColor = style::kText;
  gfx::AttributedString out(std::move(text), attributes);
  // Lines are counted before the paragraph style is added, so a one-line text gets no spacing and
  // no extra height.
  const int lines = lineCountWithLimitedToWidth(out, textWidth());
  gfx::TextAttributes paragraph;
  paragraph.paragraphStyle = gfx::ParagraphStyle{.lineSpacing = lines >= 2 ? kLineSpacing : 0,
                                                 .lineBreakMode = lineBreakMode};
  out.addAttributes(paragraph);
  return out;
}

// Centred on the photo's bottom edge.
void placeOnEdge(ui::View& view, double x, double photoMaxY) {
  // The view is centred on the edge: with the photo's bottom at 355, a 30-high button gets y 340.
  const gfx::Size size = view.frame().size;
  view.setFrame({x, photoMaxY - size.height / 2, size.width, size.height});
}

// The preview's text in its font and spacing, and the marks to colour in it (each once, the
// names before the reply addressees). Colours do not change its size: heights measure this.
struct CommentPreview {
  gfx::AttributedString text;
  std::vector<std::string> marks;
};

// Each comment becomes one line, "name：content", with a null comment treated as empty. The marks
// are the "name：" prefixes and the "@name" of each reply addressee, each kept once. Two comments
// by A, one replying to B, give ["A：", "@B"]. The preview adds no "@" of its own, so an addressee
// is coloured only where a comment's content contains it.
CommentPreview commentPreview(const ModelList<CommentModel>& comments) {
  std::string preview;
  std::vector<std::string> names, replies;
  auto addOnce = [](std::vector<std::string>& list, std::string mark) {
    if (std::find(list.begin(), list.end(), mark) == list.end()) list.push_back(std::move(mark));
  };
  for (size_t i = 0; i < comments.size(); ++i) {
    const CommentModel empty;
    const CommentModel& comment = comments[i] ? *comments[i] : empty;
    const std::string name = timeline::trimmedUserName(comment.user);
    if (i > 0) preview += "\n";
    preview += name + "：" + trimming(comment.content.value_or(""));
    addOnce(names, name + "：");
    if (comment.to_user) addOnce(replies, "@" + timeline::trimmedUserName(comment.to_user));
  }
  names.insert(names.end(), replies.begin(), replies.end());
  // The preview wraps by word, because its height is measured uncut.
  return {bodyText(std::move(preview), style::kBodyTextSize, gfx::LineBreakMode::WordWrap), std::move(names)};
}

}  // namespace

// --- Texts and height ----------------------------------------------------------------------

std::string PictureDescriptionText(const PictureModel& picture) { return timeline::descriptionText(picture, true); }

gfx::AttributedString TimelineDescriptionAttributedText(const std::string& text, gfx::LineBreakMode lineBreakMode) {
  return bodyText(text, style::kCardTextSize, lineBreakMode);
}

// The mark is escaped, so names holding pattern characters match literally, in any letter case.
fnd::RegularExpression TimelineRegularExpression(const std::string& text) {
  auto made = fnd::RegularExpression::make(fnd::RegularExpression::escapedPattern(text),
                                           fnd::RegularExpression::kCaseInsensitive);
  // An escaped text always compiles; text that is not UTF-8 gets an expression finding nothing.
  if (made.ok()) return std::move(made.value());
  // The pattern "(?!)" cannot match anything.
  return fnd::RegularExpression::make("(?!)").value();
}

gfx::AttributedString TimelineCommentsAttributedText(const ModelList<CommentModel>& comments) {
  CommentPreview preview = commentPreview(comments);
  // Every occurrence of each mark is coloured, wherever it falls in the preview.
  for (const std::string& mark : preview.marks)
    for (const auto& match : TimelineRegularExpression(mark).matches(preview.text.text()))
      preview.text.addAttributes(colour(style::kAccent), {match.location, match.length});
  return std::move(preview.text);
}

double TimelineViewCell::heighForCelltWithPictureModel(const PictureModel& picture) {
  const gfx::Size constraint{textWidth(), kUnlimitedHeight};
  const double d = heightWithConstraints(
      TimelineDescriptionAttributedText(PictureDescriptionText(picture), gfx::LineBreakMode::WordWrap), constraint);
  // For a 375-point screen: 355 for the photo + 97.5, plus the description height capped at 60,
  // compared in single precision. A 40-point description with no topic and no comments gives 355 +
  // 97.5 + 40 + 15 = 507.5.
  double height = (timeline::screenWidth() - 20) + kCardFixedHeight +
                  static_cast<double>(std::min(static_cast<float>(d), kDescriptionMostHeight));
  // This matches setPicture's test, so the topic height is counted exactly when the topic button
  // shows.
  const bool topic = picture.theme && !picture.theme->theme_name.value_or("").empty();
  height += topic ? kTopicLineHeight : kNoTopicHeight;
  if (!picture.comment_list.empty()) {
    const double m = heightWithConstraints(commentPreview(picture.comment_list).text, constraint);
    const bool more = picture.commentCount > static_cast<std::int64_t>(picture.comment_list.size());
    // The preview height plus the gap above it (40 with the all-comments line, else 12) plus the
    // 12 below it. Layout stacks the same amounts up from the tool row.
    height += m + (more ? kAllCommentsGap : kCommentsGap) + kCommentsGap;
  }
  return height;
}

// --- The card ------------------------------------------------------------------------------

TimelineViewCell::TimelineViewCell(const gfx::Rect& frame) : ui::CollectionViewCell(frame) {
  const double W = timeline::screenWidth();
  setBackgroundColor(gfx::Color::whiteColor());

  pictureView_ = std::make_shared<ui::ImageView>();
  pictureView_->setBackgroundColor(style::kPhotoLoading);
  // The handler is bound through anchor_, so it does nothing once the card is gone.
  doubleTapRecognizer_ = timeline::addDoubleTap(*pictureView_,
                                                fnd::weakBind(anchor_, this, &TimelineViewCell::pictureGestureHandle));

  avatarButton_ = std::make_shared<ui::Button>(gfx::Rect{0, 0, kAvatarSide, kAvatarSide});
  addRoundedCorners(*avatarButton_, 18);
  avatarButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                           fnd::weakBind(anchor_, this, &TimelineViewCell::avatarPressed));

  nameLabel_ = std::make_shared<ui::Label>();
  nameLabel_->setTextAlignment(gfx::TextAlignment::Left);
  nameLabel_->setFont(gfx::Font::systemFont(style::kCardTextSize));
  nameLabel_->setTextColor(style::kAccent);
  nameLabel_->setLineBreakMode(gfx::LineBreakMode::TruncateTail);

  timeLabel_ = std::make_shared<ui::Label>();
  timeLabel_->setFont(gfx::Font::systemFont(style::kCaptionTextSize));
  timeLabel_->setTextColor(style::kSecondaryText);

  contentLabel_ = std::make_shared<ui::Label>();
  contentLabel_->setNumberOfLines(kDescriptionLines);
  contentLabel_->setLineBreakMode(gfx::LineBreakMode::TruncateTail);

  takeTopicButton_ = std::make_shared<ui::Button>();
  takeTopicButton_->titleLabel()->setLineBreakMode(gfx::LineBreakMode::TruncateTail);
  takeTopicButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                              fnd::weakBind(anchor_, this, &TimelineViewCell::takeTopicButtonPressed));
  // The topic button stays hidden until setPicture finds a topic.
  takeTopicButton_->setHidden(true);

  commentLabel_ = std::make_shared<ui::Label>();
  commentLabel_->setNumberOfLines(0);

  centerLineView_ = std::make_shared<ui::ImageView>(gfx::Image::named("line"));
  bottomLineView_ = std::make_shared<ui::ImageView>(gfx::Image::named("line"));

  allCommentButton_ = std::make_shared<ui::Button>();
  allCommentButton_->titleLabel()->setFont(gfx::Font::systemFont(style::kCardTextSize));
  allCommentButton_->setTitleColor(style::kSecondaryText, ui::ControlStates::Normal);
  // The all-comments button takes no touches; it shows only a count.
  allCommentButton_->setUserInteractionEnabled(false);

  // The row's x and height are kept by layoutSubviews, which only moves it to the bottom and sets
  // its width.
  toolView_ = std::make_shared<TimelineToolView>(gfx::Rect{0, 0, W - 20, TimelineToolView::kHeight});

  auto edgeButton = [](const char* image, const char* selectedImage) {
    auto button = std::make_shared<ui::Button>();
    button->setImage(gfx::Image::named(image), ui::ControlStates::Normal);
    button->setImage(gfx::Image::named(selectedImage), ui::ControlStates::Selected);
    return button;
  };
  followButton_ = edgeButton("timeline_button_follow", "timeline_button_followed");
  followButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                           fnd::weakBind(anchor_, this, &TimelineViewCell::timelineFollowPressed));
  pinButton_ = edgeButton("timeline_button_pin", "timeline_button_pinned");
  pinButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                        fnd::weakBind(anchor_, this, &TimelineViewCell::timelinePinButtonPressed));
  likeButton_ = edgeButton("timeline_button_like", "timeline_button_liked");
  likeButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                         fnd::weakBind(anchor_, this, &TimelineViewCell::timelineLikeButtonPressed));

  pinCardView_ = std::make_shared<PinCardView>();
  pinCardView_->addAction(this, ui::ControlEvent::TouchUpInside,
                          fnd::weakBind(anchor_, this, &TimelineViewCell::timelinePinImageButtonPressed));
  // The pin card lies inside the photo, so its centre is in photo coordinates, matching
  // placePinCard's use of the photo size.
  pictureView_->addSubview(pinCardView_);

  for (const ui::ViewPtr& view : std::initializer_list<ui::ViewPtr>{
           pictureView_, avatarButton_, nameLabel_, timeLabel_, contentLabel_, takeTopicButton_, commentLabel_,
           centerLineView_, bottomLineView_, allCommentButton_, toolView_, followButton_, pinButton_, likeButton_})
    contentView()->addSubview(view);
}

void TimelineViewCell::setPicture(std::shared_ptr<PictureModel> picture) {
  // A null picture becomes an empty one, so every later dereference has a model.
  picture_ = picture ? std::move(picture) : std::make_shared<PictureModel>();
  const PictureModel& p = *picture_;
  // The pin button and pin card stay hidden until this picture's photo arrives, so a reused card
  // never shows the previous picture's goods.
  pinButton_->setHidden(true);
  pinCardView_->setHidden(true);

  // The callback carries the picture requested now. photoDidLoad compares it with the one shown
  // when the load ends.
  timeline::loadCardPhoto(pictureView_, p.src,
                          fnd::weakBind(this, [shown = picture_](TimelineViewCell& self, bool loaded) {
                            self.photoDidLoad(shown, loaded);
                          }));

  svc::setImageWithURL(avatarButton_, imageURLWithAddress(p.owner ? p.owner->icon : Text()), ui::ControlStates::Normal,
                       gfx::Image::named("image_placeholder70"));
  nameLabel_->setText(timeline::trimmedUserName(p.owner));
  timeLabel_->setText(stringTimestamp(p.create_time.value_or("")));
  contentLabel_->setAttributedText(
      TimelineDescriptionAttributedText(PictureDescriptionText(p), gfx::LineBreakMode::TruncateTail));

  const std::string topic = p.theme ? p.theme->theme_name.value_or("") : "";
  takeTopicButton_->setHidden(topic.empty());
  if (!topic.empty()) takeTopicButton_->setAttributedTitle(timeline::topicLineTitle(topic), ui::ControlStates::Normal);

  const bool comments = !p.comment_list.empty();
  commentLabel_->setHidden(!comments);
  centerLineView_->setHidden(!comments);
  const bool more = comments && static_cast<std::int64_t>(p.comment_list.size()) < p.commentCount;
  allCommentButton_->setHidden(!more);
  if (comments) commentLabel_->setAttributedText(TimelineCommentsAttributedText(p.comment_list));
  if (more)
    allCommentButton_->setTitle("查看全部" + std::to_string(p.commentCount) + "条评论", ui::ControlStates::Normal);

  const auto account = AccountManager::sharedManager();
  const auto& me = account->userModel();
  // The follow button shows only for a logged-in viewer, a known viewer model and owner, an owner
  // whose didudozed differs from the viewer's, and an owner not yet followed.
  const bool follow = account->isAlreadyLogged() && me && p.owner && p.owner->didudozed != me->didudozed &&
                      !p.owner->followed;
  followButton_->setHidden(!follow);
  // This clears the selection left by an earlier follow animation.
  followButton_->setSelected(false);

  likeButton_->setSelected(p.has_liked);
  // A liked picture's button takes no touches. An unliked one is opened again, which also reopens
  // a button closed by likeWithBounce after a like is taken back and the card is refilled.
  likeButton_->setUserInteractionEnabled(!p.has_liked);

  // The tool row shares this same model pointer.
  toolView_->setPictureModel(picture_);
  setNeedsLayout();
}

void TimelineViewCell::photoDidLoad(const std::shared_ptr<PictureModel>& picture, bool loaded) {
  // A reused card ignores the photo of the picture it showed before, and so its goods.
  if (!showsPicture(picture) || !loaded || picture->goods_list.empty()) return;
  // Only the first goods entry is pinned; a null entry gives an empty text.
  const auto& goods = picture->goods_list.front();
  timeline::showPinOnPhoto(*pinButton_, *pinCardView_,
                           timeline::firstCharacterUppercased(goods ? goods->title.value_or("") : ""));
}

void TimelineViewCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  const double w = bounds().width(), h = bounds().height();
  // The shadow path follows the current bounds, so it is rebuilt on every layout.
  timeline::applyCardShadow(*this);

  const gfx::Rect tool = toolView_->frame();
  // The tool row is moved to the bottom and given the full width.
  toolView_->setFrame({tool.minX(), h - tool.height(), w, tool.height()});
  pictureView_->setFrame({0, 0, w, w});
  const gfx::Rect photo = pictureView_->frame();

  // The avatar straddles the photo's bottom edge, half above and half below.
  avatarButton_->setFrame({kEdge, photo.maxY() - kAvatarSide / 2, kAvatarSide, kAvatarSide});
  const gfx::Rect avatar = avatarButton_->frame();
  followButton_->sizeToFit();
  placeOnEdge(*followButton_, avatar.maxX() + kEdge, photo.maxY());
  likeButton_->sizeToFit();
  placeOnEdge(*likeButton_, w - kLikeEdge - likeButton_->frame().width(), photo.maxY());

  // This runs on every layout, so the pin card is centred again and its animation restarted each
  // time.
  if (picture_ && !picture_->goods_list.empty() && picture_->goods_list.front())
    timeline::placePinCard(*pinCardView_, photo.size, *picture_->goods_list.front());

  pinButton_->sizeToFit();
  // The pin button sits kEdge left of the like button.
  placeOnEdge(*pinButton_, likeButton_->frame().minX() - kEdge - pinButton_->frame().width(), photo.maxY());

  auto fitLine = [w](ui::View& view, gfx::Point origin) { timeline::fitLineInRow(view, origin, w); };
  fitLine(*nameLabel_, {avatar.minX(), avatar.maxY() + kEdge});
  fitLine(*timeLabel_, {avatar.minX(), nameLabel_->frame().maxY() + 3});

  // The width is set before sizeToFit so the description wraps at w - 20. On a card W - 20 wide
  // that equals textWidth(), the width the height function measured at.
  contentLabel_->setFrame({avatar.minX(), timeLabel_->frame().maxY() + kEdge, w - 20, contentLabel_->frame().height()});
  contentLabel_->sizeToFit();
  // The card counts at most 60 points of description: in a taller font than the card was drawn
  // for, the label shows the lines that fit in them, the last cut short, rather than run into
  // the parts below.
  if (contentLabel_->frame().height() > kDescriptionMostHeight) {
    const gfx::Rect fitted = contentLabel_->frame();
    const double shown = heightWithConstraints(contentLabel_->displayedText(),
                                               {fitted.width(), kDescriptionMostHeight});
    contentLabel_->setFrame({fitted.origin, {fitted.width(), shown}});
  }
  const gfx::Rect content = contentLabel_->frame();

  // The topic line sits 9 below the description and is forced to 15 high. It is placed even when
  // hidden.
  fitLine(*takeTopicButton_, {content.minX(), content.maxY() + 9});
  const gfx::Rect topic = takeTopicButton_->frame();
  takeTopicButton_->setFrame({topic.origin, {topic.width(), kTopicButtonHeight}});

  // The bottom line sits 33 above the card's bottom, which clears the 32-high tool row.
  bottomLineView_->setFrame({kEdge, h - 33, w - 20, bottomLineView_->frame().height()});

  // Without comments, the preview, separator and all-comments line keep their old frames and stay
  // hidden.
  if (commentLabel_->isHidden()) return;
  const gfx::Rect comment = commentLabel_->frame();
  commentLabel_->setFrame({avatar.minX(), comment.minY(), w - 20, comment.height()});
  commentLabel_->sizeToFit();
  const gfx::Size fitted = commentLabel_->frame().size;
  // The preview ends 12 above the tool row. For h 600 and a 40-high preview, y is 516 and the
  // separator is at 504. With the all-comments line, the separator is at 476 and the line is
  // centred 20 above the preview.
  commentLabel_->setFrame(
      {avatar.minX(), h - TimelineToolView::kHeight - kCommentsGap - fitted.height, fitted.width, fitted.height});
  double separatorY = commentLabel_->frame().minY() - kCommentsGap;
  if (!allCommentButton_->isHidden()) {
    allCommentButton_->sizeToFit();
    const gfx::Size size = allCommentButton_->frame().size;
    allCommentButton_->setFrame(
        {kEdge, commentLabel_->frame().minY() - 20 - size.height / 2, std::min(size.width, w - 20), size.height});
    separatorY = commentLabel_->frame().minY() - kAllCommentsGap;
  }
  centerLineView_->setFrame({kEdge, separatorY, w - 20, centerLineView_->frame().height()});
}

// --- Actions -------------------------------------------------------------------------------

void TimelineViewCell::avatarPressed() {
  // The owner is passed as is, null included.
  if (picture_) GlobalManager::sharedManager()->pushProfileViewWithUserModel(picture_->owner);
}

void TimelineViewCell::takeTopicButtonPressed() {
  if (picture_) GlobalManager::sharedManager()->pushTopicDetailViewWithTopicModel(picture_->theme);
}

void TimelineViewCell::timelinePinButtonPressed() {
  pinCardView_->setHidden(!pinCardView_->isHidden());
  // The button's selection follows the pin card's visibility after the toggle.
  pinButton_->setSelected(!pinCardView_->isHidden());
}

void TimelineViewCell::timelinePinImageButtonPressed() {
  if (!picture_ || picture_->goods_list.empty()) return;
  GlobalManager::sharedManager()->pushGoodsDetailViewWithPictureId(picture_->picid, picture_->goods_list.front());
}

void TimelineViewCell::pictureGestureHandle(ui::GestureRecognizer& recognizer) {
  // Only this card's double tap counts, and only for a picture not yet liked.
  if (&recognizer != doubleTapRecognizer_.get() || !picture_ || picture_->has_liked) return;
  // Sending the like button's tap runs the same path as a real tap, with its login and liking_
  // checks.
  likeButton_->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
}

void TimelineViewCell::timelineFollowPressed() {
  const auto picture = picture_;
  // Nothing happens without an owner or for an owner already followed.
  if (!picture || !picture->owner || picture->owner->followed) return;
  followButton_->setSelected(true);
  auto weak = fnd::weakFrom(this);
  auto button = followButton_;
  ui::View::animate(
      kFollowGrowDuration, [button] { button->setTransform(gfx::AffineTransform::scale(kGrowScale, kGrowScale)); },
      [weak, button, picture](bool) {
        ui::View::animate(
            kFollowVanishDuration,
            [button] {
              button->setAlpha(0);
              button->setTransform(gfx::AffineTransform::scale(kVanishScale, kVanishScale));
            },
            [weak, button, picture](bool) {
              // Alpha and transform are restored so the button, if shown again for another
              // picture, is whole.
              button->setAlpha(1);
              button->setTransform(gfx::AffineTransform::identity());
              // A card given another picture meanwhile keeps its own follow button as it is.
              auto self = weak.lock();
              const bool same = self && self->showsPicture(picture);
              if (same) button->setHidden(true);
              // The follow request is sent after the animation. It is given the button only while
              // the card still shows the same picture.
              GlobalManager::sharedManager()->followUser(picture->owner, same ? button : nullptr, {});
            });
      });
}

void TimelineViewCell::timelineLikeButtonPressed() {
  const auto picture = picture_;
  // The changed-callback runs only while the card exists. It refills the card only if the card
  // still shows this picture, which refreshes the like button and the counts.
  timeline::likeFromCard(liking_, likeButton_, picture,
                         fnd::weakBind(this,
                                       [picture](TimelineViewCell& self) {
                                         // Taken back: the picture may be liked again.
                                         if (!picture->has_liked && self.liking_.lock() == picture)
                                           self.liking_.reset();
                                         // Refilling resets the like button's selection and touch
                                         // state from the model.
                                         if (self.showsPicture(picture)) self.setPicture(picture);
                                       }),
                         [] { timeline::likeScoreBanner()->show(); });
}

}  // namespace kv
