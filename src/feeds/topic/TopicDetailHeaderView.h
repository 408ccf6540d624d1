#pragma once
// The header of a topic's picture list: the topic's name and description, its creator's avatar
// and name over "创建者", a follow button (not for official topics), and along the bottom a share
// button and the list/grid switch. HeightForHeaderWithTopicModel gives the height the list keeps
// for it; a topic without a description is shown and measured as one with an empty description.
// Main thread only.
#include <functional>
#include <memory>

#include "models/CoreModels.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/lists/collection_view_cell.h"
#include "services/segmented_control/segmented_control.h"

namespace kv {

class TopicDetailHeaderView : public ui::CollectionReusableView {
 public:
  using StyleChangeAction = std::function<void(long style)>;

  static constexpr char kCreatorText[] = "创建者";
  static constexpr char kFollowTitle[] = "关注话题";
  static constexpr char kFollowedTitle[] = "已关注";
  static constexpr double kBottomBarHeight = 44;

  explicit TopicDetailHeaderView(const gfx::Rect& frame = {});
  std::string className() const override { return "TopicDetailHeaderView"; }

  // The height for `topic`: 0 without one; else 89, plus the name's height at W - 30 and 15
  // when it has a name, plus the description's height and 17 when that measures above 0, else
  // 15 (W the screen width).
  static double HeightForHeaderWithTopicModel(const TopicModel* topic);

  const std::shared_ptr<TopicModel>& topicModel() const { return topicModel_; }
  // Keeps the topic and fills the views with it; none empties them. The follow button reads
  // "已关注" only while a user is signed in and follows the topic.
  void setTopicModel(std::shared_ptr<TopicModel> topic);

  // Called with 0 (list) or 1 (grid) when the user switches the style.
  void setTopicStyleChangeAction(StyleChangeAction action) { topicStyleChangeAction_ = std::move(action); }

  void layoutSubviews() override;

  // The creator's profile, when the topic has a creator.
  void avatarButtonPressed();
  // The topic's share sheet, when there is a topic.
  void topicHeaderShareButtonPressed();
  // Follows or stops following the topic through the app-wide manager (which asks to log in
  // and to confirm a stop).
  void topicDetailFollowPressed();
  void segmentedControlChange();

  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Label>& descLabel() const { return descLabel_; }
  const std::shared_ptr<ui::Button>& avatarButton() const { return avatarButton_; }
  const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<ui::Label>& creatorLabel() const { return creatorLabel_; }
  const std::shared_ptr<ui::Button>& followButton() const { return followButton_; }
  const std::shared_ptr<ui::ImageView>& lineView() const { return lineView_; }
  const std::shared_ptr<ui::Button>& shareButton() const { return shareButton_; }
  const std::shared_ptr<svc::SegmentedControl>& segmentedControl() const { return segmentedControl_; }

 private:
  std::shared_ptr<TopicModel> topicModel_;
  StyleChangeAction topicStyleChangeAction_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Label> descLabel_;
  std::shared_ptr<ui::Button> avatarButton_;
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::Label> creatorLabel_;
  std::shared_ptr<ui::Button> followButton_;
  std::shared_ptr<ui::ImageView> lineView_;
  std::shared_ptr<ui::Button> shareButton_;
  std::shared_ptr<svc::SegmentedControl> segmentedControl_;
};

}  // namespace kv
