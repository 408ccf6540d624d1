#pragma once
// The picture card of list-style picture feeds (the following timeline, topic pages, the
// discover lists, the goods page, profiles): the square photo with the goods pin card on it,
// the owner's avatar and the follow, pin and like buttons on the photo's bottom edge, the
// owner's name and the picture's age, the description, the topic it joined, a preview of the
// latest comments and the tool row.
//
// Hosts register the class, give every item the size (W - 20) x heighForCelltWithPictureModel
// for a screen W points wide, and call setPicture on each dequeued card. The card handles its own
// taps: the owner's profile, the topic, the goods page, like and follow go through
// GlobalManager; the tool row opens the share sheet. Hosts never see these taps.
//
// The texts and the height are pure functions of the picture measured by the text system (with
// its cache); no card is built for them. Main thread only.
#include <memory>
#include <string>

#include "feeds/cells/PinCardView.h"
#include "feeds/cells/TimelineCellParts.h"
#include "feeds/cells/TimelineToolView.h"
#include "models/CoreModels.h"
#include "platform/foundation/regular_expression.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/attributed_string.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/gestures/gesture_recognizer.h"
#include "platform/ui/lists/collection_view_cell.h"

namespace kv {

// --- The card's texts ---

// The text that stands for the picture's description: its `desc` when it has one (even an empty
// one), else its `title`, trimmed; when that leaves nothing, "<owner's trimmed name>分享了照片".
std::string PictureDescriptionText(const PictureModel& picture);

// The description as the card draws and measures it: system font 14.5 in the body colour, and
// a paragraph style with `lineBreakMode` and 3 points between lines when the text takes two
// lines or more at the card's text width (W - 40), else none.
gfx::AttributedString TimelineDescriptionAttributedText(const std::string& text, gfx::LineBreakMode lineBreakMode);

// The comment preview: one line "<name>：<content>" per comment in list order (names and
// contents trimmed, the full-width colon), system font 13 in the body colour, 3 points between
// lines when it takes two lines or more at W - 40. Every "<name>：" of a commenter and every
// "@<name>" of a reply's addressee is coloured in the accent colour wherever it occurs in the
// preview, in any letter case. A missing user or text counts as empty.
gfx::AttributedString TimelineCommentsAttributedText(const ModelList<CommentModel>& comments);

// A case-insensitive expression that finds exactly the occurrences of `text`.
fnd::RegularExpression TimelineRegularExpression(const std::string& text);

class TimelineViewCell : public ui::CollectionViewCell, public timeline::PictureCardParts {
 public:
  static constexpr const char* kScoreBannerText = timeline::kLikeScoreText;
  static constexpr double kScoreBannerDelay = timeline::kLikeScoreDelay;
  static constexpr char kTopicPrefix[] = "参与了话题";
  // The follow button grows for this long, then shrinks away for the second.
  static constexpr double kFollowGrowDuration = 0.15;
  static constexpr double kFollowVanishDuration = 0.3;
  // The like button grows for this long, then settles back for the second.
  static constexpr double kLikeGrowDuration = timeline::kLikeGrowDuration;
  static constexpr double kLikeSettleDuration = timeline::kLikeSettleDuration;
  static constexpr double kAvatarSide = 35;

  // The card's height for `picture` on the main screen, for a card W - 20 wide: the photo, the
  // owner's lines, the description (60 points at most), the topic line, the comment preview and
  // the tool row.
  static double heighForCelltWithPictureModel(const PictureModel& picture);

  // The card's views, empty until setPicture.
  explicit TimelineViewCell(const gfx::Rect& frame = {});
  std::string className() const override { return "TimelineViewCell"; }

  const std::shared_ptr<PictureModel>& picture() const { return picture_; }
  // Keeps `picture` and fills every part anew from it, so nothing of the picture shown before
  // stays. The pin button and the pin card show only once the photo has loaded, and only for a
  // picture with goods; a load that ends after the card was given another picture is ignored.
  void setPicture(std::shared_ptr<PictureModel> picture);

  void layoutSubviews() override;

  // --- Actions (touch-up-inside of their buttons; the photo's double tap) ---

  // The owner's profile.
  void avatarPressed();
  // The topic's page.
  void takeTopicButtonPressed();
  // Follows the owner: the button grows, vanishes, and the follow is sent as it goes. The
  // button stays hidden until the next setPicture.
  void timelineFollowPressed();
  // Shows or hides the pin card; the pin button is selected while it shows.
  void timelinePinButtonPressed();
  // The goods page of the first goods item.
  void timelinePinImageButtonPressed();
  // Likes the picture (behind the login gate): the button grows and settles, the like is sent
  // at once and the card counts it when the animation ends; an accepted like shows the points
  // banner, a refused or failed one is taken back with a notice and may be tried again. The
  // first tap blocks any further like of the picture from the card until then.
  void timelineLikeButtonPressed();
  // A double tap on the photo of a picture not yet liked is a tap on the like button.
  void pictureGestureHandle(ui::GestureRecognizer& recognizer);

  // --- Parts ---

  const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<ui::Label>& contentLabel() const { return contentLabel_; }
  const std::shared_ptr<ui::Button>& takeTopicButton() const { return takeTopicButton_; }
  const std::shared_ptr<ui::Label>& commentLabel() const { return commentLabel_; }
  const std::shared_ptr<ui::ImageView>& centerLineView() const { return centerLineView_; }
  const std::shared_ptr<ui::ImageView>& bottomLineView() const { return bottomLineView_; }
  const std::shared_ptr<ui::Button>& allCommentButton() const { return allCommentButton_; }
  const std::shared_ptr<TimelineToolView>& toolView() const { return toolView_; }
  const std::shared_ptr<ui::Button>& followButton() const { return followButton_; }
  const std::shared_ptr<PinCardView>& pinCardView() const { return pinCardView_; }

 private:
  // Shows the pin button and card of `picture` once its photo has loaded, if the card still
  // shows it.
  void photoDidLoad(const std::shared_ptr<PictureModel>& picture, bool loaded);
  bool showsPicture(const std::shared_ptr<PictureModel>& picture) const { return picture && picture_ == picture; }

  std::shared_ptr<PictureModel> picture_;
  // The picture whose like this card has started; further likes of it are ignored.
  std::weak_ptr<PictureModel> liking_;

  std::shared_ptr<ui::Label> timeLabel_;
  std::shared_ptr<ui::Label> contentLabel_;
  std::shared_ptr<ui::Button> takeTopicButton_;
  std::shared_ptr<ui::Label> commentLabel_;
  std::shared_ptr<ui::ImageView> centerLineView_;
  std::shared_ptr<ui::ImageView> bottomLineView_;
  std::shared_ptr<ui::Button> allCommentButton_;
  std::shared_ptr<TimelineToolView> toolView_;
  std::shared_ptr<ui::Button> followButton_;
  std::shared_ptr<PinCardView> pinCardView_;
  // Lets the actions, which may outlive the card, tell that it is gone.
  fnd::WeakAnchor anchor_;
};

}  // namespace kv
