/*
 * Builds the profile header's controls once, fills them from a user record and stacks them into a
 * height that depends on the content. The constructor creates each part and binds every control
 * weakly through anchor_, so a tap only runs while the header lives, and most taps go through
 * report to headerItemAction_. setUserModel refills the parts and asks for a layout.
 * layoutSubviews then places the name, description and tags downward from the avatar, puts the
 * counts and the switch at the bottom, resizes the header and publishes its height.
 * fillDescription chooses between the collapsed and the whole description, and spreadDescTextTap
 * expands it for good.
 */
#include "profile/ProfileHeaderView.h"

#include <algorithm>

#include "Managers/AccountManager.h"
#include "Managers/GlobalManager.h"
#include "base/AttributedTextMetrics.h"
#include "base/ButtonStyles.h"
#include "base/ImageAddress.h"
#include "base/RoundedCorners.h"
#include "base/Style.h"
#include "base/TextHelpers.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/image.h"
#include "platform/ui/gestures/tap_gesture_recognizer.h"
#include "services/web_image/web_image_views.h"

namespace kv {

namespace {

// Space between the right edge and the edit button, and between the right edge and the score
// button.
constexpr double kHeaderEdge = 20;
// Left and right inset shared by the name, the description and the tags.
constexpr double kTextInset = 25;
// With a height of 60 from y 90, the avatar's middle is at 120, which is kCoverOpening, so it
// straddles the cover's lower edge.
const gfx::Rect kHeaderAvatarFrame{20, 90, 60, 60};
// Half the 60-point side, which makes the avatar a circle.
constexpr double kAvatarRadius = 30;
constexpr double kHeaderAvatarBorder = 3;
constexpr double kHeaderGap = 10;
// Gap between the tags' bottom and the counts menu, added into the header height in
// layoutSubviews.
constexpr double kTagsAboveMenu = 15;
constexpr double kLineSpacing = 3;
// Width of the lower-right tap zone where "[展开]" sits in the collapsed description.
constexpr double kExpandCornerWidth = 50;
// Moves the score title left so that the coin image can sit to its right.
constexpr double kScoreTitleShift = 16;
constexpr double kFollowGrowScale = 1.5;

// The description's text in `fontSize`, brown, 3 points between lines, breaking as told.
gfx::AttributedString descriptionText(std::string text, double fontSize, gfx::LineBreakMode lineBreakMode) {
  gfx::TextAttributes attributes;
  attributes.font = gfx::Font::systemFont(fontSize);
  attributes.foregroundColor = style::kText;
  attributes.paragraphStyle = gfx::ParagraphStyle{.lineSpacing = kLineSpacing, .lineBreakMode = lineBreakMode};
  return gfx::AttributedString(std::move(text), attributes);
}

}  // namespace

ProfileHeaderView::ProfileHeaderView(const gfx::Rect& frame) : ui::View(frame) {
  // H only sets the tags' first y; layoutSubviews replaces every y that depends on content.
  const double W = frame.width(), H = frame.height();
  // A control's action that runs only while the header lives.
  auto action = [&](std::function<void(ProfileHeaderView&)> run) {
    return fnd::weakBind(anchor_, this, std::move(run));
  };
  // withUser sends userModel_ as read at tap time, so the report follows any later setUserModel.
  auto reporting = [&](long item, bool withUser) {
    return action(
        [item, withUser](ProfileHeaderView& self) { self.report(item, withUser ? self.userModel_ : nullptr); });
  };

  // The white panel below the cover's opening.
  auto white = gfx::Image::named("profile_header_white_overlay");
  whiteOverlayView_ = std::make_shared<ui::ImageView>(white);
  // Zero height when the image is missing; layoutSubviews later stretches the panel down to the
  // counts menu.
  whiteOverlayView_->setFrame({0, kCoverOpening, W, white ? white->size().height : 0});
  addSubview(whiteOverlayView_);

  // Share and edit (or follow), centred on the opening's lower edge.
  auto imageButton = [](const char* normal, const char* other, ui::ControlState otherState) {
    auto button = std::make_shared<ui::Button>();
    button->setImage(gfx::Image::named(normal), ui::ControlStates::Normal);
    button->setImage(gfx::Image::named(other), otherState);
    return button;
  };
  editButton_ = imageButton("profile_header_edit_normal", "profile_header_edit_pressed",
                            ui::ControlStates::Highlighted);
  // The edit button is sized from its normal image, or to zero when that image is missing.
  const gfx::Size edit = editButton_->imageForState(ui::ControlStates::Normal)
                             ? editButton_->imageForState(ui::ControlStates::Normal)->size()
                             : gfx::Size{};
  // Right-aligned 20 points in and centred on y 120: for a 30-point image, y is 105.
  editButton_->setFrame({W - kHeaderEdge - edit.width, kCoverOpening - edit.height / 2, edit.width, edit.height});
  editButton_->addAction(this, ui::ControlEvent::TouchUpInside, reporting(kProfileHeaderItemEdit, false));
  followButton_ = imageButton("timeline_button_follow", "timeline_button_followed", ui::ControlStates::Selected);
  // Follow takes the same place as edit; setUserModel shows exactly one of them.
  followButton_->setFrame(editButton_->frame());
  followButton_->setHidden(true);
  followButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                           action([](ProfileHeaderView& self) { self.followButtonPressed(); }));
  shareButton_ = imageButton("profile_header_share_normal", "profile_header_share_pressed",
                             ui::ControlStates::Highlighted);
  // The share button takes its size from its image, so its frame can be placed left of edit.
  shareButton_->sizeToFit();
  const gfx::Size share = shareButton_->frame().size;
  // Sits 10 points left of the edit button and is centred on the same edge.
  shareButton_->setFrame({editButton_->frame().minX() - kHeaderGap - share.width, kCoverOpening - share.height / 2,
                          share.width, share.height});
  shareButton_->addAction(this, ui::ControlEvent::TouchUpInside, reporting(kProfileHeaderItemShare, true));

  scoreButton_ = std::make_shared<ui::Button>();
  scoreButton_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
  scoreButton_->setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
  scoreButton_->titleLabel()->setFont(gfx::Font::systemFont(style::kSmallTextSize));
  scoreButton_->setTitleColor(style::kSecondaryText, ui::ControlStates::Normal);
  // The placeholder "积分：0" gives sizeToFit a real size before any record arrives.
  scoreButton_->setTitle(std::string(kScoreFormat) + "0", ui::ControlStates::Normal);
  scoreButton_->setImage(gfx::Image::named("profile_header_score"), ui::ControlStates::Normal);
  scoreButton_->sizeToFit();
  scoreButton_->addAction(this, ui::ControlEvent::TouchUpInside, reporting(kProfileHeaderItemScore, false));
  editButton_->setAccessibilityIdentifier(kEditIdentifier);
  followButton_->setAccessibilityIdentifier(kFollowIdentifier);
  shareButton_->setAccessibilityIdentifier(kShareIdentifier);
  for (const auto& button : {editButton_, followButton_, shareButton_, scoreButton_}) addSubview(button);

  // The avatar, the name and the description.
  avatarButton_ = std::make_shared<ui::Button>(kHeaderAvatarFrame);
  avatarButton_->setBackgroundColor(style::kAvatarBackground);
  avatarButton_->setAccessibilityIdentifier(kAvatarIdentifier);
  // A circle with a 3-point white ring.
  addRoundedCorners(*avatarButton_, kAvatarRadius, kHeaderAvatarBorder, gfx::Color::whiteColor());
  avatarButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                           action([](ProfileHeaderView& self) { self.avatarButtonPressed(); }));
  nameLabel_ = std::make_shared<ui::Label>();
  nameLabel_->setFont(gfx::Font::boldSystemFont(style::kCardTextSize));
  nameLabel_->setTextColor(style::kText);
  descLabel_ = std::make_shared<ui::Label>();
  descLabel_->setUserInteractionEnabled(true);
  descTapRecognizer_ = std::make_shared<ui::TapGestureRecognizer>(
      fnd::weakBind(anchor_, this, &ProfileHeaderView::spreadDescTextTap));
  descLabel_->addGestureRecognizer(descTapRecognizer_);
  for (const ui::ViewPtr& view : std::initializer_list<ui::ViewPtr>{avatarButton_, nameLabel_, descLabel_})
    addSubview(view);

  // Personal tags.
  tagDisplayView_ = std::make_shared<TagItemsDisplayView>(
      gfx::Rect{kTextInset, H - kSwitchHeight - 35 - 30, W - 2 * kTextInset, 0}, style::kBorder,
      gfx::Color::whiteColor(), 15, gfx::Font::systemFont(style::kSmallTextSize));
  tagDisplayView_->setTagItemAction(fnd::weakBind(
      anchor_, this,
      [](ProfileHeaderView& self, const std::shared_ptr<TagModel>& tag) { self.report(kProfileHeaderItemTag, tag); }));
  addSubview(tagDisplayView_);

  // The four counts.
  followFansMenuView_ = std::make_shared<ui::ImageView>(gfx::Image::named("profile_header_menu_line_bg"));
  followFansMenuView_->setBackgroundColor(gfx::Color::whiteColor());
  followFansMenuView_->setUserInteractionEnabled(true);
  followFansMenuView_->setFrame({0, 0, W, kMenuHeight});
  auto menuButton = [&](int index, const char* title) {
    // Four equal columns: when W is 320, each is 80 wide, at x 0, 80, 160 and 240.
    auto button = std::make_shared<ui::Button>(gfx::Rect{W / 4 * index, 0, W / 4, kMenuHeight});
    addSecondText(*button, title);
    followFansMenuView_->addSubview(button);
    return button;
  };
  // Only the following, fans and likes counts get an action; the goods count reports nothing.
  postMenuButton_ = menuButton(0, "好物");
  followMenuButton_ = menuButton(1, "关注");
  fansMenuButton_ = menuButton(2, "粉丝");
  likeMenuButton_ = menuButton(3, "被赞");
  followMenuButton_->addAction(this, ui::ControlEvent::TouchUpInside, reporting(kProfileHeaderItemFollowing, true));
  fansMenuButton_->addAction(this, ui::ControlEvent::TouchUpInside, reporting(kProfileHeaderItemFans, true));
  likeMenuButton_->addAction(this, ui::ControlEvent::TouchUpInside, reporting(kProfileHeaderItemLikes, true));
  addSubview(followFansMenuView_);

  // The switch between list, grid and pinned goods.
  std::vector<gfx::ImagePtr> images, selected;
  for (const char* name : {"list", "grid", "pin"}) {
    images.push_back(gfx::Image::named(std::string("profile_header_") + name + "_normal"));
    selected.push_back(gfx::Image::named(std::string("profile_header_") + name + "_selected"));
  }
  // Full width, with the list, grid and pin images in segment order 0, 1 and 2.
  segmentedControl_ = std::make_shared<svc::SegmentedControl>(images, selected, gfx::Rect{0, 0, W, kSwitchHeight});
  segmentedControl_->setBackgroundColor(gfx::Color::whiteColor());
  segmentedControl_->setSelectionStyle(svc::SegmentedControl::SelectionStyle::FullWidthStripe);
  segmentedControl_->setSelectionIndicatorLocation(svc::SegmentedControl::IndicatorLocation::Down);
  segmentedControl_->setSelectionIndicatorHeight(1.5);
  segmentedControl_->setSelectionIndicatorColor(style::kAccent);
  segmentedControl_->addAction(
      this, ui::ControlEvent::ValueChanged, action([](ProfileHeaderView& self) {
        const long items[] = {kProfileHeaderItemList, kProfileHeaderItemGrid, kProfileHeaderItemPins};
        // Segment 0, 1 or 2 maps to item 7, 8 or 9; no selection (a negative index) or an index
        // out of range reports nothing.
        const int index = self.segmentedControl_->selectedSegmentIndex();
        if (index >= 0 && index < 3) self.report(items[index]);
      }));
  addSubview(segmentedControl_);
}

void ProfileHeaderView::report(long item, const ModelPtr& object) {
  // Calling a copy keeps the handler alive even if it replaces headerItemAction_ while running; an
  // empty action reports nothing.
  if (auto action = headerItemAction_) action(item, object);
}

// --- Filling -------------------------------------------------------------------------------

void ProfileHeaderView::setUserModel(std::shared_ptr<UserModel> userModel) {
  // A null record becomes an empty one, so userModel_ is never null after the first call, though
  // it is null before it.
  userModel_ = userModel ? std::move(userModel) : std::make_shared<UserModel>();
  const UserModel& user = *userModel_;
  svc::setImageWithURL(avatarButton_, imageURLWithAddress(user.icon), ui::ControlStates::Normal);
  nameLabel_->setText(user.username.value_or(""));

  const auto& me = AccountManager::sharedManager()->userModel();
  // Counts as one's own only when the signed-in user has a non-empty id equal to the record's, so
  // two records that both lack an id never match.
  const bool own = me && hasText(me->didudozed) && me->didudozed == user.didudozed;
  editButton_->setHidden(!own);
  followButton_->setHidden(own);
  // Selected only on another user's profile that is already followed.
  followButton_->setSelected(!own && user.followed);
  shareButton_->setHidden(false);

  scoreButton_->setTitle(std::string(kScoreFormat) + std::to_string(user.point), ui::ControlStates::Normal);
  fillDescription();
  tagDisplayView_->setTagsData(user.tags);
  addFirstText(*postMenuButton_, user.post);
  addFirstText(*followMenuButton_, user.following);
  addFirstText(*fansMenuButton_, user.followers);
  // The like count is a number, wrapped to fit the optional-string form the other counts take.
  addFirstText(*likeMenuButton_, std::optional<std::string>(std::to_string(user.like)));
  // The content may have changed height, so the layout, and with it the published height, runs
  // again.
  setNeedsLayout();
}

void ProfileHeaderView::fillDescription() {
  const std::string text = hasText(userModel_->desc) ? *userModel_->desc : kNoDescriptionText;
  const std::string trimmed = trimming(text);
  // Measured trimmed, at card size and word-wrapped, to decide whether the text fits.
  auto whole = descriptionText(trimmed, style::kCardTextSize, gfx::LineBreakMode::WordWrap);
  // The same width the description label gets in layoutSubviews.
  const double width = bounds().width() - 2 * kTextInset;
  // Once expanded, every later fill shows the whole text; otherwise text taller than 42 points
  // collapses.
  if (!isSpreadDescText_ && heightWithConstraints(whole, {width, 1e7}) > kCollapsedDescriptionHeight) {
    // Two lines cut in the middle of the second, so that its start and "[展开]" both show.
    auto collapsed = descriptionText(text + "...  " + kExpandText, style::kBodyTextSize,
                                     gfx::LineBreakMode::TruncateMiddle);
    gfx::TextAttributes accent;
    accent.foregroundColor = style::kAccent;
    const std::string_view expand(kExpandText);
    collapsed.addAttributes(accent, {collapsed.length() - expand.size(), expand.size()});
    descLabel_->setNumberOfLines(2);
    descLabel_->setAttributedText(std::move(collapsed));
    return;
  }
  // Zero lines means no limit, so the whole description shows.
  descLabel_->setNumberOfLines(0);
  descLabel_->setAttributedText(std::move(whole));
}

// --- Layout --------------------------------------------------------------------------------

void ProfileHeaderView::layoutSubviews() {
  ui::View::layoutSubviews();
  const double W = bounds().width();
  scoreButton_->sizeToFit();
  nameLabel_->sizeToFit();
  const gfx::Size score = scoreButton_->frame().size;
  const gfx::Size name = nameLabel_->frame().size;
  nameLabel_->setFrame({kTextInset, avatarButton_->frame().maxY() + kHeaderGap,
                        std::min(name.width, W - 2 * kTextInset - score.width - kHeaderGap), name.height});
  const gfx::Rect nameFrame = nameLabel_->frame();

  // The title first, the coin right of it.
  scoreButton_->setFrame(
      {W - kHeaderEdge - (score.width + 5), nameFrame.midY() - score.height / 2, score.width + 5, score.height});
  scoreButton_->setTitleEdgeInsets({0, -kScoreTitleShift, 0, 0});
  // Pushes the image past the title's width plus 5, putting the coin right of the title.
  scoreButton_->setImageEdgeInsets({0, scoreButton_->titleLabel()->sizeThatFits({}).width + 5, 0, 0});

  // The 30-point height is replaced by sizeToFit; only the width matters here.
  descLabel_->setFrame({kTextInset, nameFrame.maxY() + kHeaderGap, W - 2 * kTextInset, 30});
  descLabel_->sizeToFit();
  const gfx::Rect desc = descLabel_->frame();

  const gfx::Rect tags = tagDisplayView_->frame();
  tagDisplayView_->setFrame(
      {tags.minX(), tags.height() > 0 ? desc.maxY() + kHeaderGap : desc.maxY(), tags.width(), tags.height()});

  // For example, tags ending at y 250 give 250 + 15 + 40 + 44 = 349.
  const double height = tagDisplayView_->frame().maxY() + kTagsAboveMenu + kMenuHeight + kSwitchHeight;
  // The header resizes itself and keeps its origin.
  setFrame({frame().origin, {frame().width(), height}});
  segmentedControl_->setFrame({0, height - kSwitchHeight, W, kSwitchHeight});
  followFansMenuView_->setFrame({0, height - kSwitchHeight - kMenuHeight, W, kMenuHeight});
  // The white panel fills from the cover opening down to the counts menu.
  whiteOverlayView_->setFrame({0, kCoverOpening, W, followFansMenuView_->frame().minY() - kCoverOpening});
  // Observers are told only when the height actually changes, not on every layout.
  if (headerHeight_.get() != height) headerHeight_.set(height);
}

// --- Actions -------------------------------------------------------------------------------

void ProfileHeaderView::avatarButtonPressed() {
  // With no record, or a record without an icon, the string is empty.
  const std::string icon = userModel_ ? userModel_->icon.value_or("") : "";
  // Drops the query: "a.jpg?w=1" becomes "a.jpg"; without a '?', find gives npos and the whole
  // string stays.
  GlobalManager::sharedManager()->pushPhotoBrowserWithUrlString(icon.substr(0, icon.find('?')));
}

void ProfileHeaderView::spreadDescTextTap(ui::GestureRecognizer& recognizer) {
  // Acts only on a finished tap, only while collapsed, and only with a record.
  if (recognizer.state() != ui::GestureRecognizer::State::Ended || isSpreadDescText_ || !userModel_) return;
  const gfx::Rect label = descLabel_->bounds();
  // The right 50 points of the lower half: for a label 335 by 40, x runs 285 to 335 and y 20 to
  // 40.
  const gfx::Rect corner{label.width() - kExpandCornerWidth, label.height() * 0.5, kExpandCornerWidth,
                         label.height() * 0.5};
  if (!corner.contains(recognizer.locationInView(descLabel_.get()))) return;
  // The flag keeps fillDescription from collapsing the text again on later records.
  isSpreadDescText_ = true;
  descLabel_->setNumberOfLines(0);
  descLabel_->setAttributedText(
      descriptionText(userModel_->desc.value_or(""), style::kBodyTextSize, gfx::LineBreakMode::WordWrap));
  setNeedsLayout();
}

void ProfileHeaderView::followButtonPressed() {
  // Signed out, the check returns false, and nothing else happens here.
  if (!AccountManager::checkForLoginWithSheet() || !userModel_) return;
  if (userModel_->followed) {
    // An already followed user gets the unfollow path at once, without the pulse.
    GlobalManager::sharedManager()->unfollowUser(userModel_, followButton_, {});
    return;
  }
  // The animation closures hold the button itself; the final step is weakly bound, so the follow
  // is sent only while the header lives.
  auto button = followButton_;
  std::function<void(bool)> settled = fnd::weakBind(
      anchor_, this, [](ProfileHeaderView& self) { self.handleFollowActionWithIsUnfollow(false); });
  // Grows to 1.5 times in 0.15 s, settles back to normal in 0.3 s, then sends the follow.
  ui::View::animate(
      kFollowGrowDuration,
      [button] { button->setTransform(gfx::AffineTransform::scale(kFollowGrowScale, kFollowGrowScale)); },
      [button, settled](bool) {
        ui::View::animate(
            kFollowSettleDuration, [button] { button->setTransform(gfx::AffineTransform::identity()); }, settled);
      });
}

void ProfileHeaderView::handleFollowActionWithIsUnfollow(bool isUnfollow) {
  // Hands the record and the button over, so the button can show the result.
  GlobalManager::sharedManager()->handleFollowUser(userModel_, followButton_, isUnfollow, {});
}

}  // namespace kv
