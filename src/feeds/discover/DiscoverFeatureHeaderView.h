#pragma once
// The today's-feature card at the top of the feature-article list: the newest article's cover as
// a large square under a "今日专题" badge, with its title, description and issue date over a dark
// fade at the picture's foot. A tap anywhere on the card runs FeatureHeaderClickedBlock. Main
// thread only.
#include <functional>
#include <memory>

#include "base/Style.h"
#include "models/RecordModels.h"
#include "platform/foundation/date.h"
#include "platform/foundation/weak_bind.h"
#include "platform/ui/controls/control.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/lists/collection_view_cell.h"

namespace kv {

class DiscoverFeatureHeaderView : public ui::CollectionReusableView {
 public:
  static constexpr char kReuseIdentifier[] = "DiscoverFeatureHeader";
  static constexpr char kBadgeText[] = "今日专题";
  static constexpr gfx::Size kBadgeSize{65, 20};
  static constexpr gfx::Color kBadgeColor = style::kBadge;
  static constexpr double kFadeHeight = 130;
  static constexpr char kFadeImage[] = "discover_feature_overlay";
  // Gaps, from the bottom up: picture foot to date, date to description, description to title.
  static constexpr double kDateBottom = 15;
  static constexpr double kDescGap = 8;
  static constexpr double kTitleGap = 10;

  // The lists make it the screen's width wide and (width - 20) + 40 high.
  explicit DiscoverFeatureHeaderView(const gfx::Rect& frame = {});
  std::string className() const override { return "DiscoverFeatureHeaderView"; }

  const std::shared_ptr<ArticleModel>& article() const { return article_; }
  // Loads the cover (with a progress ring) and shows the texts and the issue date ("yyyy.MM.dd"
  // of "create_time" read as local time; empty when it has none or it does not read).
  void setArticle(std::shared_ptr<ArticleModel> article);

  const std::function<void()>& FeatureHeaderClickedBlock() const { return clicked_; }
  void setFeatureHeaderClickedBlock(std::function<void()> block) { clicked_ = std::move(block); }
  void contentViewPressed();

  // The calling thread's formatter of issue dates, shared with the article screen's header.
  static const fnd::DateFormatter& cachedDateFormatter();

  // Sizes the labels to their texts and stacks them from the picture's foot up, centred.
  void layoutSubviews() override;

  const std::shared_ptr<ui::Control>& cardView() const { return cardView_; }
  const std::shared_ptr<ui::Label>& badgeLabel() const { return badgeLabel_; }
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<ui::ImageView>& fadeView() const { return fadeView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Label>& descLabel() const { return descLabel_; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }

 private:
  std::shared_ptr<ArticleModel> article_;
  std::function<void()> clicked_;
  std::shared_ptr<ui::Control> cardView_;
  std::shared_ptr<ui::Label> badgeLabel_;
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::ImageView> fadeView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Label> descLabel_;
  std::shared_ptr<ui::Label> timeLabel_;
  fnd::WeakAnchor anchor_;
};

}  // namespace kv
