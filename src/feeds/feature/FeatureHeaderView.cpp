/*
 * Lays out the feature header card and the users row under it. Sizes come from the screen width:
 * the card is 93.5% of it, rounded up, and 1.213 times as tall as it is wide. commonInit makes the
 * subviews once, setArticle fills them, and layoutSubviews places them; setArticle schedules that
 * layout. An article of type 1 is an interview, showing its first user with a name and a follow
 * button. Any other type shows a strip of avatars with a count button that leads to the full list.
 * The button handlers act on that same article.
 */
#include "feeds/feature/FeatureHeaderView.h"

#include <cmath>

#include "Managers/AccountManager.h"
#include "Managers/GlobalManager.h"
#include "base/ButtonStyles.h"
#include "base/ImageAddress.h"
#include "base/RoundedCorners.h"
#include "base/ScreenSize.h"
#include "base/Style.h"
#include "feeds/cells/TimelineCellParts.h"
#include "feeds/feature/FeatureUsersViewController.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "services/web_image/web_image_views.h"

namespace kv {

namespace {

// The badge label's size; the badge is centred on the card.
constexpr double kBadgeWidth = 65, kBadgeHeight = 20;
// The gap between the avatar and the name, between the strip's avatars, and before the count
// button.
constexpr double kGap = 5;
// The follow button takes touches this far outside its frame.
constexpr double kFollowTouchMargin = style::kFollowTouchMargin;

// Returns the width as a float, so the size products below are computed in float before rounding.
float screenWidthF() { return static_cast<float>(timeline::screenWidth()); }

// The users row's width and its left edge in a header `width` wide.
double usersRowWidth() { return FeatureHeaderView::kUsersRowShare * timeline::screenWidth(); }
// Centres the users row in the header.
double usersRowX(double width) { return (width - usersRowWidth()) / 2; }

void placeAtImageSize(ui::ImageView& view, double x, double y) {
  // Without an image the view gets zero size at (x, y).
  const gfx::Size size = view.image() ? view.image()->size() : gfx::Size{};
  view.setFrame({x, y, size.width, size.height});
}

// Vertically centred on `on`, keeping x and size.
void centreVertically(ui::View& view, const gfx::Rect& on) {
  const gfx::Rect f = view.frame();
  view.setFrame({f.x(), on.midY() - f.height() / 2, f.width(), f.height()});
}

}  // namespace

// Example: a 375-point-wide screen gives ceil(350.625) = 351.
double FeatureHeaderView::cardWidth() { return std::ceil(screenWidthF() * 0.935f); }

// Example: a card 351 points wide gives ceil(425.763) = 426 points high.
double FeatureHeaderView::cardHeight() { return std::ceil(static_cast<float>(cardWidth()) * 1.213f); }

// The same share of the width as the card, rounded down instead: 350 on a 375-point screen.
double FeatureHeaderView::titleWidth() { return std::floor(screenWidthF() * 0.935f); }

// How many avatars the ranking strip shows before the count button, chosen by screen height.
size_t FeatureHeaderView::rankingAvatarCount() { return byScreenHeight<size_t>(9, 10, 7); }

std::shared_ptr<FeatureHeaderView> FeatureHeaderView::create(const gfx::Rect& frame) {
  std::shared_ptr<FeatureHeaderView> header(new FeatureHeaderView(frame));
  header->commonInit();
  return header;
}

// The given height is ignored: the header is always headerHeight() tall.
FeatureHeaderView::FeatureHeaderView(const gfx::Rect& frame)
    : ui::View({frame.x(), frame.y(), frame.width(), headerHeight()}) {}

void FeatureHeaderView::commonInit() {
  const double w = bounds().width(), cw = cardWidth(), b = cardHeight();

  cardView_ = std::make_shared<ui::ImageView>(gfx::Image::named("feature_top_bg"));
  cardView_->setContentMode(gfx::ContentMode::ScaleToFill);
  // The card is centred horizontally at the header's top, cw wide and b high, the same values the
  // layout uses.
  cardView_->setFrame({(w - cw) / 2, 0, cw, b});
  addSubview(cardView_);

  // The logo stands higher on the 736-point-high screen and lower on the 568-point one.
  const double k = isScreenHeight(568) ? 0 : isScreenHeight(736) ? 30 : 10;
  logoView_ = std::make_shared<ui::ImageView>(gfx::Image::named("feature_kavelin_logo"));
  const double logoWidth = logoView_->image() ? logoView_->image()->size().width : 0;
  const double logoHeight = logoView_->image() ? logoView_->image()->size().height : 0;
  // The logo is centred on the card, with its bottom 20 + k points above the mark at 44.5% of the
  // card's height; on a 426-point card that mark is at about 189.6.
  placeAtImageSize(*logoView_, (cw - logoWidth) / 2, 0.445 * b - logoHeight - 20 - k);
  cardView_->addSubview(logoView_);

  // The badge sits 30 points under the same 44.5% mark.
  redLabel_ = std::make_shared<ui::Label>(gfx::Rect{(cw - kBadgeWidth) / 2, 0.445 * b + 30, kBadgeWidth, kBadgeHeight});
  redLabel_->setBackgroundColor(style::kBadge);
  redLabel_->layer().setCornerRadius(4);
  redLabel_->setClipsToBounds(true);
  redLabel_->setTextAlignment(gfx::TextAlignment::Center);
  redLabel_->setFont(gfx::Font::systemFont(style::kBodyTextSize));
  redLabel_->setTextColor(gfx::Color::whiteColor());
  redLabel_->setText(kBadgeText);
  cardView_->addSubview(redLabel_);

  arrowView_ = std::make_shared<ui::ImageView>(gfx::Image::named("feature_arrow_white"));
  const double arrowWidth = arrowView_->image() ? arrowView_->image()->size().width : 0;
  const double arrowHeight = arrowView_->image() ? arrowView_->image()->size().height : 0;
  // The arrow sits 12 points above the card's bottom and stays hidden until an article is set.
  placeAtImageSize(*arrowView_, (cw - arrowWidth) / 2, b - arrowHeight - 12);
  arrowView_->setHidden(true);
  cardView_->addSubview(arrowView_);

  // Only the title's width is fixed here; layoutSubviews centres it vertically in the title band.
  titleView_ = std::make_shared<FeatureTitleView>(gfx::Rect{0, 0, cw - 100, 20});
  cardView_->addSubview(titleView_);

  introLabel_ = std::make_shared<ui::Label>(gfx::Rect{0, 0, 0, 0});
  introLabel_->setFont(gfx::Font::systemFont(style::kBodyTextSize));
  introLabel_->setTextColor(style::kText);
  addSubview(introLabel_);

  // The users row is one avatar high; the avatar, the strip and the count button are all placed
  // against its left side.
  usersContentView_ = std::make_shared<ui::View>(gfx::Rect{usersRowX(w), 0, usersRowWidth(), kAvatarSide});
  addSubview(usersContentView_);

  avatarButton_ = std::make_shared<ui::Button>(gfx::Rect{0, 0, kAvatarSide, kAvatarSide});
  addRoundedCorners(*avatarButton_, kAvatarSide / 2, 0.5, gfx::Color::whiteColor());
  avatarButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                           fnd::weakBind(this, &FeatureHeaderView::avatarButtonPressed));
  avatarButton_->setHidden(true);
  usersContentView_->addSubview(avatarButton_);

  nameLabel_ = std::make_shared<ui::Label>(gfx::Rect{0, 0, 0, 0});
  nameLabel_->setFont(gfx::Font::systemFont(style::kBodyTextSize));
  nameLabel_->setTextColor(style::kText);
  nameLabel_->setHidden(true);
  usersContentView_->addSubview(nameLabel_);

  followButton_ = std::make_shared<ui::Button>();
  setupFollowButtonWithBackground(*followButton_);
  // Negative insets widen the touch area on every side.
  followButton_->setHitTestEdgeInsets(
      {-kFollowTouchMargin, -kFollowTouchMargin, -kFollowTouchMargin, -kFollowTouchMargin});
  followButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                           fnd::weakBind(this, &FeatureHeaderView::followButtonPressed));
  followButton_->setHidden(true);
  usersContentView_->addSubview(followButton_);

  usersView_ = std::make_shared<PictureHorizontalView>(gfx::Size{kAvatarSide, kAvatarSide}, kGap);
  usersView_->setHidden(true);
  usersContentView_->addSubview(usersView_);

  // The count button is a white circle the size of an avatar, and its title is the number of
  // users.
  moreUsersButton_ = std::make_shared<ui::Button>(gfx::Rect{0, 0, kAvatarSide, kAvatarSide});
  moreUsersButton_->setBackgroundColor(gfx::Color::whiteColor());
  addRoundedCorners(*moreUsersButton_, kAvatarSide / 2, 0.5, style::kHairline);
  moreUsersButton_->titleLabel()->setFont(gfx::Font::systemFont(style::kSmallTextSize));
  moreUsersButton_->setTitleColor(style::kAccent, ui::ControlStates::Normal);
  moreUsersButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                              fnd::weakBind(this, &FeatureHeaderView::moreUsersButtonPressed));
  moreUsersButton_->setHidden(true);
  usersContentView_->addSubview(moreUsersButton_);
}

void FeatureHeaderView::setIsFeatureDetail(bool detail) {
  isFeatureDetail_ = detail;
  // The detail screen hides the logo and the badge, leaving the title band.
  logoView_->setHidden(detail);
  redLabel_->setHidden(detail);
}

std::shared_ptr<UserModel> FeatureHeaderView::interviewee() const {
  // The interview's person is the first user; null when there is no article or no users.
  return article_ && !article_->users.empty() ? article_->users.front() : nullptr;
}

void FeatureHeaderView::setArticle(std::shared_ptr<ArticleModel> article) {
  // A null article is replaced with an empty one, so the code below never checks for null.
  article_ = article ? std::move(article) : std::make_shared<ArticleModel>();
  titleView_->setArticle(article_);
  // Type 1 is an interview; any other type is handled as a ranking.
  const bool interview = article_->type == 1;
  introLabel_->setText(interview ? kInterviewIntro : kRankingIntro);

  if (interview) {
    moreUsersButton_->setHidden(true);
    usersView_->setHidden(true);
    // An interview without users has nobody to show or follow.
    const auto user = interviewee();
    avatarButton_->setHidden(!user);
    nameLabel_->setHidden(!user);
    if (!user) {
      followButton_->setHidden(true);
    } else {
      nameLabel_->setText(user->username.value_or(""));
      svc::setImageWithURL(avatarButton_, imageURLWithAddress(user->icon), ui::ControlStates::Normal,
                           gfx::Image::named("image_placeholder70"));
      const auto account = AccountManager::sharedManager();
      if (account->isAlreadyLogged()) {
        const auto& me = account->userModel();
        followButton_->setSelected(user->followed);
        // Hidden when the interviewee is the signed-in user (the same didudozed), shown otherwise.
        // The selected state mirrors whether they are already followed.
        followButton_->setHidden(me && user->didudozed == me->didudozed);
      } else {
        // Left as it is: a header filled only while signed out never shows it.
        followButton_->setSelected(false);
      }
    }
  } else {
    usersView_->setHidden(false);
    avatarButton_->setHidden(true);
    nameLabel_->setHidden(true);
    followButton_->setHidden(true);
    const size_t n = rankingAvatarCount();
    const ModelList<UserModel>& users = article_->users;
    // Example: with 7 avatars allowed and 12 users, the strip shows the first 7 and the count
    // button reads 12. With 5 users, all 5 show and the button stays hidden.
    usersView_->setUsers(ModelList<UserModel>(users.begin(), users.begin() + std::min(n, users.size())));
    moreUsersButton_->setHidden(users.size() <= n);
    moreUsersButton_->setTitle(std::to_string(users.size()), ui::ControlStates::Normal);
  }
  // The arrow shows once any article is set, even an empty one.
  arrowView_->setHidden(false);
  setNeedsLayout();
}

void FeatureHeaderView::layoutSubviews() {
  ui::View::layoutSubviews();
  const double w = bounds().width(), b = cardHeight();

  const gfx::Rect title = titleView_->frame();
  // The title is centred in the band that starts kBandTop of the card's height down and is
  // kBandHeight of it tall.
  titleView_->setFrame(
      {title.x(), kBandTop * b + (kBandHeight * b - title.height()) / 2, title.width(), title.height()});

  introLabel_->sizeToFit();
  const gfx::Size intro = introLabel_->frame().size;
  // The intro line is centred just under the card's bottom edge.
  introLabel_->setFrame({(w - intro.width) / 2, b, intro.width, intro.height});

  const gfx::Rect row = usersContentView_->frame();
  // The users row sits 10 points under the intro.
  usersContentView_->setFrame({row.x(), introLabel_->frame().maxY() + 10, row.width(), row.height()});

  const gfx::Rect avatar = avatarButton_->frame();
  avatarButton_->setFrame({0, 0, avatar.width(), avatar.height()});
  nameLabel_->sizeToFit();
  const gfx::Size name = nameLabel_->frame().size;
  nameLabel_->setFrame({avatarButton_->frame().maxX() + kGap, 0, name.width, name.height});
  // The name sits kGap to the right of the avatar and is centred on it.
  centreVertically(*nameLabel_, avatarButton_->frame());

  // At the row's right edge, in line with the rows' cards below (not out at the screen's edge).
  followButton_->sizeToFit();
  const gfx::Size follow = followButton_->frame().size;
  followButton_->setFrame({usersContentView_->bounds().width() - follow.width, 0, follow.width, follow.height});
  // The follow button is also centred vertically on the avatar.
  centreVertically(*followButton_, avatarButton_->frame());

  const gfx::Rect strip = usersView_->frame();
  // The strip sits at the row's origin, in the avatar's place; the avatar is hidden for rankings.
  usersView_->setFrame({0, 0, strip.width(), kAvatarSide});
  const gfx::Rect more = moreUsersButton_->frame();
  // The count button sits kGap after the strip's right edge, aligned with its top.
  moreUsersButton_->setFrame(
      {usersView_->frame().maxX() + kGap, usersView_->frame().minY(), more.width(), more.height()});
}

void FeatureHeaderView::avatarButtonPressed() {
  // Nothing happens without an interviewee.
  if (auto user = interviewee()) GlobalManager::sharedManager()->pushProfileViewWithUserModel(user);
}

void FeatureHeaderView::followButtonPressed() {
  const auto user = interviewee();
  if (!user) return;
  auto global = GlobalManager::sharedManager();
  // The current followed flag decides which call is made; the button is passed along with the
  // user.
  if (user->followed) global->unfollowUser(user, followButton_, {});
  else global->followUser(user, followButton_, {});
}

void FeatureHeaderView::moreUsersButtonPressed() {
  // The list screen gets every user of the article, not only the ones shown in the strip.
  if (!article_) return;
  GlobalManager::sharedManager()->pushOnCurrentNavigation(
      std::make_shared<FeatureUsersViewController>(article_->users));
}

}  // namespace kv
