#pragma once
// The header card of a feature article: the card image carrying the title block in a band from
// 63% to 93% of its height (and, outside the article screen, the product's logo and a "精选专题"
// badge), a white arrow at its foot once an article is shown; under the card a line introducing
// the featured users and their row. An interview (type 1) shows its interviewee's avatar, name
// and follow button; a ranking shows the avatars of its first users and a round button with the
// number of all of them, which opens the full list.
//
// Sizes follow the main screen's width W in single precision: the card is Cw = ceil(W x 0.935)
// wide and B = ceil(Cw x 1.213) high, the title block Tw = floor(W x 0.935) wide, the header
// B + 63 high. Main thread only.
#include <memory>

#include "feeds/cells/PictureHorizontalView.h"
#include "feeds/feature/FeatureTitleView.h"
#include "models/RecordModels.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/core/view.h"

namespace kv {

class FeatureHeaderView : public ui::View {
 public:
  static constexpr char kInterviewIntro[] = "本期专访的同学们：";
  static constexpr char kRankingIntro[] = "本期上榜的同学们：";
  static constexpr char kBadgeText[] = "精选专题";
  // The card, the intro line and the users row, and the gaps between them, below the card.
  static constexpr double kBelowCard = 63;
  static constexpr double kAvatarSide = 25;
  // The users row is this share of the screen's width.
  static constexpr double kUsersRowShare = 0.784;
  // The title band's top and height as shares of the card's height.
  static constexpr double kBandTop = 0.63;
  static constexpr double kBandHeight = 0.3;

  static double cardWidth();
  static double cardHeight();
  static double titleWidth();
  static double headerHeight() { return cardHeight() + kBelowCard; }
  // How many avatars a ranking shows: 9 on a 667-point-high screen, 10 on a 736-point one, else 7.
  static size_t rankingAvatarCount();

  // Keeps x, y and width of `frame`; the height is headerHeight(). Everything but the card (and
  // the logo and badge) is hidden until setArticle.
  static std::shared_ptr<FeatureHeaderView> create(const gfx::Rect& frame);
  std::string className() const override { return "FeatureHeaderView"; }

  bool isFeatureDetail() const { return isFeatureDetail_; }
  // YES on the article screen: the logo and the badge are hidden exactly then.
  void setIsFeatureDetail(bool detail);

  const std::shared_ptr<ArticleModel>& article() const { return article_; }
  // Fills the title block and the users row for the article and shows the arrow.
  void setArticle(std::shared_ptr<ArticleModel> article);

  void layoutSubviews() override;

  // --- Actions (touch-up-inside) ---
  // The interviewee's profile.
  void avatarButtonPressed();
  // Follows or unfollows the interviewee through GlobalManager (login, confirmation, request,
  // and the button put back when the server refuses).
  void followButtonPressed();
  // The list of all the article's users.
  void moreUsersButtonPressed();

  // --- Parts ---
  const std::shared_ptr<ui::ImageView>& cardView() const { return cardView_; }
  const std::shared_ptr<ui::ImageView>& logoView() const { return logoView_; }
  const std::shared_ptr<ui::Label>& redLabel() const { return redLabel_; }
  const std::shared_ptr<ui::ImageView>& arrowView() const { return arrowView_; }
  const std::shared_ptr<FeatureTitleView>& titleView() const { return titleView_; }
  const std::shared_ptr<ui::Label>& introLabel() const { return introLabel_; }
  const std::shared_ptr<ui::View>& usersContentView() const { return usersContentView_; }
  const std::shared_ptr<ui::Button>& avatarButton() const { return avatarButton_; }
  const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<ui::Button>& followButton() const { return followButton_; }
  const std::shared_ptr<PictureHorizontalView>& usersView() const { return usersView_; }
  const std::shared_ptr<ui::Button>& moreUsersButton() const { return moreUsersButton_; }

 private:
  explicit FeatureHeaderView(const gfx::Rect& frame);
  void commonInit();
  // The interviewee: the first of the article's users, or none.
  std::shared_ptr<UserModel> interviewee() const;

  std::shared_ptr<ArticleModel> article_;
  bool isFeatureDetail_ = false;
  std::shared_ptr<ui::ImageView> cardView_;
  std::shared_ptr<ui::ImageView> logoView_;
  std::shared_ptr<ui::Label> redLabel_;
  std::shared_ptr<ui::ImageView> arrowView_;
  std::shared_ptr<FeatureTitleView> titleView_;
  std::shared_ptr<ui::Label> introLabel_;
  std::shared_ptr<ui::View> usersContentView_;
  std::shared_ptr<ui::Button> avatarButton_;
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::Button> followButton_;
  std::shared_ptr<PictureHorizontalView> usersView_;
  std::shared_ptr<ui::Button> moreUsersButton_;
};

}  // namespace kv
