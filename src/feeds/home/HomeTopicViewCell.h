#pragma once
// A tile of the home screen's topic groups: a card (marked while a signed-in user has unseen
// pictures in the topic) holding the topic's cover as a square and its name in up to two lines
// below it. Insets and text size follow the screen's height. Main thread only.
#include <memory>

#include "models/CoreModels.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/lists/collection_view_cell.h"

namespace kv {

class HomeTopicViewCell : public ui::CollectionViewCell {
 public:
  static constexpr char kReuseIdentifier[] = "HomeTopicViewCell";

  // The tile's size on the main screen: w = floor((W - 40) / 3 x 1000) / 1000 in single
  // precision, 1.4 w high.
  static gfx::Size itemSize();
  // The card image for `topic` on the main screen: the plain card, or the marked one while a
  // user is signed in and the topic has unread pictures.
  static std::string cardImageName(const TopicModel& topic);

  explicit HomeTopicViewCell(const gfx::Rect& frame = {});
  std::string className() const override { return "HomeTopicViewCell"; }

  const std::shared_ptr<TopicModel>& topicModel() const { return topicModel_; }
  // Shows the topic's cover (a 300 x 300 thumbnail), name and card.
  void setTopicModel(std::shared_ptr<TopicModel> topicModel);

  void layoutSubviews() override;

  const std::shared_ptr<ui::ImageView>& backgroundImageView() const { return backgroundImageView_; }
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }

 private:
  std::shared_ptr<TopicModel> topicModel_;
  std::shared_ptr<ui::ImageView> backgroundImageView_;
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::Label> titleLabel_;
};

}  // namespace kv
