#pragma once
// The card of the discover lists: a white shadowed card showing a topic, a user or a feature
// article with its name, a one-line description and a strip of its pictures along the bottom.
// Topic and user cards carry a follow button (through GlobalManager, which asks for login,
// confirms an unfollow and puts the button back when the server refuses), user cards the
// avatar. A card shows one kind at a time: each setter forgets the other two records. The
// strip's item size and spacing follow the screen's height. Main thread only.
#include <memory>

#include "base/Style.h"
#include "feeds/cells/PictureHorizontalView.h"
#include "models/RecordModels.h"
#include "platform/foundation/weak_bind.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/lists/collection_view_cell.h"

namespace kv {

class DiscoverListViewCell : public ui::CollectionViewCell {
 public:
  static constexpr char kReuseIdentifier[] = "DiscoverCollectionCellView";
  static constexpr gfx::Color kNameColor = style::kText;
  static constexpr gfx::Color kUserNameColor = style::kAccent;
  static constexpr gfx::Color kDescColor = style::kSecondaryText;
  static constexpr double kAvatarSide = 35;
  static constexpr gfx::Size kFollowButtonSize{60, 20};
  static constexpr char kAvatarPlaceholder[] = "image_placeholder70";

  // The strip's square item side: 63 on a 667-point-high screen, 70 on a 736-point one, else 50.
  static double stripSide();
  // The space between strip items: 5, 6 or 7.5 the same way.
  static double stripSpacing();

  explicit DiscoverListViewCell(const gfx::Rect& frame = {});
  std::string className() const override { return "DiscoverListViewCell"; }

  const std::shared_ptr<TopicModel>& topicModel() const { return topicModel_; }
  const std::shared_ptr<UserModel>& userModel() const { return userModel_; }
  const std::shared_ptr<ArticleModel>& articleModel() const { return articleModel_; }
  // Topic: name in the body colour, follow button selected when signed in and followed.
  void setTopicModel(std::shared_ptr<TopicModel> topic);
  // User: the avatar, name in the accent colour, follow button as for topics.
  void setUserModel(std::shared_ptr<UserModel> user);
  // Article: no avatar, no follow button.
  void setArticleModel(std::shared_ptr<ArticleModel> article);

  // Follows or unfollows the card's topic, else its user; nothing on an article card.
  void discoverFollowPressed();

  void layoutSubviews() override;

  const std::shared_ptr<ui::Button>& avatarButton() const { return avatarButton_; }
  const std::shared_ptr<ui::Button>& followButton() const { return followButton_; }
  const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<ui::Label>& descLabel() const { return descLabel_; }
  const std::shared_ptr<PictureHorizontalView>& pictureView() const { return pictureView_; }

 private:
  // Forgets the records, then shows the texts and pictures given.
  void fill(const Text& name, gfx::Color nameColor, const Text& desc, const ModelList<PictureModel>& pictures);
  void showFollowState(bool followed);

  std::shared_ptr<ui::Button> avatarButton_;
  std::shared_ptr<ui::Button> followButton_;
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::Label> descLabel_;
  std::shared_ptr<PictureHorizontalView> pictureView_;
  std::shared_ptr<TopicModel> topicModel_;
  std::shared_ptr<UserModel> userModel_;
  std::shared_ptr<ArticleModel> articleModel_;
  // The follow button may outlive the card (a pending unfollow keeps it): its action checks this.
  fnd::WeakAnchor anchor_;
};

}  // namespace kv
