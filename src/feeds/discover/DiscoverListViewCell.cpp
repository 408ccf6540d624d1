/*
 * Builds the card's views once and refills them per record: each setter drops the other two
 * records, sets which of the avatar and follow button show, then fill() pushes the texts and
 * pictures and asks for layout. layoutSubviews reads which record is set to choose between the
 * plain and the avatar layout. The follow action hands the current topic or user, and the button
 * itself, to GlobalManager.
 */
#include "feeds/discover/DiscoverListViewCell.h"

#include <algorithm>

#include "Managers/AccountManager.h"
#include "Managers/GlobalManager.h"
#include "base/ButtonStyles.h"
#include "base/ImageAddress.h"
#include "base/RoundedCorners.h"
#include "base/ScreenSize.h"
#include "feeds/cells/TimelineCellParts.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/font.h"
#include "services/web_image/web_image_views.h"

namespace kv {

namespace {

constexpr double kCellMargin = style::kCellMargin;
constexpr double kFollowTop = 17;
// The follow button takes touches this far outside its frame.
constexpr double kFollowTouchMargin = style::kFollowTouchMargin;

// Sizes `label` to its text, then to at most `maxWidth` wide and 2 points taller than its text.
void placeLabel(ui::Label& label, double x, double y, double maxWidth) {
  const gfx::Size fit = label.sizeThatFits({0, 0});
  // A 120 × 17 text with maxWidth 100 gets a 100 × 19 frame; a negative maxWidth gives a zero
  // width, not a negative one.
  label.setFrame({x, y, std::max(0.0, std::min(fit.width, maxWidth)), fit.height + 2});
}

}  // namespace

double DiscoverListViewCell::stripSide() { return byScreenHeight(63.0, 70.0, 50.0); }

double DiscoverListViewCell::stripSpacing() { return byScreenHeight(5.0, 6.0, 7.5); }

DiscoverListViewCell::DiscoverListViewCell(const gfx::Rect& frame) : ui::CollectionViewCell(frame) {
  setBackgroundColor(gfx::Color::whiteColor());
  timeline::applyCardShadow(*this);

  avatarButton_ = std::make_shared<ui::Button>(gfx::Rect{0, 0, kAvatarSide, kAvatarSide});
  // A radius of half the side makes the avatar a circle with a 1-point hairline ring.
  addRoundedCorners(*avatarButton_, kAvatarSide / 2, 1, style::kHairline);
  // A tap on the avatar selects the card.
  avatarButton_->setUserInteractionEnabled(false);
  contentView()->addSubview(avatarButton_);

  nameLabel_ = std::make_shared<ui::Label>();
  nameLabel_->setFont(gfx::Font::systemFont(style::kCardTextSize));
  contentView()->addSubview(nameLabel_);

  descLabel_ = std::make_shared<ui::Label>();
  descLabel_->setNumberOfLines(1);
  descLabel_->setLineBreakMode(gfx::LineBreakMode::TruncateTail);
  descLabel_->setFont(gfx::Font::systemFont(style::kCaptionTextSize));
  descLabel_->setTextColor(kDescColor);
  contentView()->addSubview(descLabel_);

  followButton_ = std::make_shared<ui::Button>(gfx::Rect{{0, 0}, kFollowButtonSize});
  setupFollowButtonWithBorder(*followButton_);
  followButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                           fnd::weakBind(anchor_, this, &DiscoverListViewCell::discoverFollowPressed));
  // Negative insets grow the button's touch area by the margin on every side.
  followButton_->setHitTestEdgeInsets(
      {-kFollowTouchMargin, -kFollowTouchMargin, -kFollowTouchMargin, -kFollowTouchMargin});
  contentView()->addSubview(followButton_);

  // The strip's item size and spacing are fixed here from the screen height and stay the same for
  // every record.
  pictureView_ = std::make_shared<PictureHorizontalView>(gfx::Size{stripSide(), stripSide()}, stripSpacing());
  contentView()->addSubview(pictureView_);
}

void DiscoverListViewCell::fill(const Text& name, gfx::Color nameColor, const Text& desc,
                                const ModelList<PictureModel>& pictures) {
  nameLabel_->setText(name.value_or(""));
  nameLabel_->setTextColor(nameColor);
  descLabel_->setText(desc.value_or(""));
  pictureView_->setPictures(pictures);
  setNeedsLayout();
}

void DiscoverListViewCell::showFollowState(bool followed) {
  // Signed out, nothing reads as followed, whatever the record says.
  followButton_->setSelected(AccountManager::sharedManager()->isAlreadyLogged() && followed);
}

void DiscoverListViewCell::setTopicModel(std::shared_ptr<TopicModel> topic) {
  // The other records are dropped so layoutSubviews and discoverFollowPressed see only the topic.
  userModel_.reset();
  articleModel_.reset();
  topicModel_ = std::move(topic);
  static const TopicModel none;
  // A null topic is shown through a default-made model instead of dereferencing null.
  const TopicModel& t = topicModel_ ? *topicModel_ : none;
  avatarButton_->setHidden(true);
  showFollowState(t.followed);
  fill(t.theme_name, kNameColor, t.desc, t.pictures);
}

void DiscoverListViewCell::setUserModel(std::shared_ptr<UserModel> user) {
  topicModel_.reset();
  articleModel_.reset();
  userModel_ = std::move(user);
  static const UserModel none;
  const UserModel& u = userModel_ ? *userModel_ : none;
  avatarButton_->setHidden(false);
  // The placeholder shows until the avatar at the record's address loads.
  svc::setImageWithURL(avatarButton_, imageURLWithAddress(u.icon), ui::ControlStates::Normal,
                       gfx::Image::named(kAvatarPlaceholder));
  showFollowState(u.followed);
  fill(u.username, kUserNameColor, u.desc, u.pictures);
}

void DiscoverListViewCell::setArticleModel(std::shared_ptr<ArticleModel> article) {
  topicModel_.reset();
  userModel_.reset();
  articleModel_ = std::move(article);
  static const ArticleModel none;
  const ArticleModel& a = articleModel_ ? *articleModel_ : none;
  avatarButton_->setHidden(true);
  // The follow button is hidden on article cards.
  followButton_->setHidden(true);
  fill(a.title, kNameColor, a.desc, a.pictures);
}

void DiscoverListViewCell::discoverFollowPressed() {
  auto global = GlobalManager::sharedManager();
  if (topicModel_) {
    // The record's followed flag picks follow or unfollow; the button goes along so the manager
    // can update it, and no completion is passed.
    if (topicModel_->followed) global->unfollowTopic(topicModel_, followButton_, nullptr);
    else global->followTopic(topicModel_, followButton_, nullptr);
  } else if (userModel_) {
    if (userModel_->followed) global->unfollowUser(userModel_, followButton_, nullptr);
    else global->followUser(userModel_, followButton_, nullptr);
  }
}

void DiscoverListViewCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  const double W = bounds().width(), H = bounds().height();
  const double side = stripSide();
  // With a 355-wide card and a margin of 10, the follow button starts at x 285, 17 down; the strip
  // runs along the bottom, one item side high, across the card less its margins.
  followButton_->setFrame(
      {W - kCellMargin - kFollowButtonSize.width, kFollowTop, kFollowButtonSize.width, kFollowButtonSize.height});
  pictureView_->setFrame({kCellMargin, H - kCellMargin - side, W - 2 * kCellMargin, side});
  const double followX = followButton_->frame().x();

  if (topicModel_ || articleModel_) {
    // The button's place limits the texts also where it is hidden.
    placeLabel(*nameLabel_, kCellMargin, kCellMargin, followX - 2 * kCellMargin);
    // The description starts right under the name, whose frame is 2 points taller than its text.
    placeLabel(*descLabel_, kCellMargin, nameLabel_->frame().maxY(), followX - 2 * kCellMargin);
  } else if (userModel_) {
    // A user with no pictures gets an empty strip frame, so no strip shows.
    if (userModel_->pictures.empty()) pictureView_->setFrame({});
    avatarButton_->setFrame({kCellMargin, kCellMargin, kAvatarSide, kAvatarSide});
    // With a margin of 10 the texts start at 10 + 35 + 10 = 55 and are at most 285 - 55 - 10 = 220
    // wide.
    const double x = avatarButton_->frame().maxX() + kCellMargin;
    placeLabel(*nameLabel_, x, kCellMargin, followX - x - kCellMargin);
    placeLabel(*descLabel_, x, nameLabel_->frame().maxY(), followX - x - kCellMargin);
  }
}

}  // namespace kv
