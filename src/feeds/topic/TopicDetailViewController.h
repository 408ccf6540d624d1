#pragma once
// A topic's page: the topic's pictures under its header (TopicDetailView), opened with a topic
// or with its id alone ("话题" as title until the first answer names it). A topic that accepts
// posts gets a take-photo button (once an answer came) that hands the topic to the camera, with
// a one-time bobbing tip over it; topics other than 1, 2 and 3 get the sort chooser in the bar.
// A tap on a picture opens the pager over the page's pictures; a publish into a topic is
// followed with the upload banner and the new picture put first. Main thread only.
#include <memory>
#include <vector>

#include "base/BaseViewController.h"
#include "feeds/topic/TopicDetailSortView.h"
#include "feeds/topic/TopicDetailView.h"
#include "models/CoreModels.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/controls/image_view.h"
#include "publish/PhotoUploadProgressView.h"

namespace kv {

class TopicDetailViewController : public BaseViewController {
 public:
  static constexpr char kIdTitle[] = "话题";
  static constexpr char kSortTitle[] = "排序";
  static constexpr char kPageName[] = "话题timeline页面";
  static constexpr char kCameraEvent[] = "startThemeCamera";
  // User defaults: YES once the tip over the take-photo button went for good.
  static constexpr char kShowCameraTip[] = "ShowCameraTip";
  static constexpr char kTipAnimationKey[] = "move-layer";
  static constexpr double kAnswerFollowUpDelay = 0.2;

  explicit TopicDetailViewController(std::shared_ptr<TopicModel> topicModel);
  explicit TopicDetailViewController(Text topicId);
  std::string className() const override { return "TopicDetailViewController"; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // The model it was made with; none when made with an id.
  const std::shared_ptr<TopicModel>& topicModel() const { return topicModel_; }
  // The id it was made with, or the model's `tid`.
  const Text& topicId() const { return topicId_; }

  void openSortButtonPressed();
  void closeSortButtonPressed();
  // Hands the topic to the camera: the tip goes for good, UDKeyNameUploadInTopic YES, the
  // topic under UDKeyNameTopicData, UDKeyNameCreateTopic NO, then the camera is presented.
  void topicTakePhotoButtonPressed();
  // 0.2 s after any topic list's answer: the take-photo button shows, the tip bobs (until it
  // went), and the list's topic names the page and has its picture fetched for the share card.
  void requestFinishedNotification(const fnd::Notification& notification);
  void showCameraTipAnimation();
  // Follows a publish into a topic with the upload banner; a later publish replaces it.
  void photoUploadNotification(const fnd::Notification& notification);

  // --- Parts (none before the view loaded, or where the page has none) ---

  const std::shared_ptr<TopicDetailView>& detailView() const { return detailView_; }
  const std::shared_ptr<ui::Button>& takephotoButton() const { return takephotoButton_; }
  const std::shared_ptr<TopicDetailSortView>& sortView() const { return sortView_; }
  // The bar items, made on first use.
  const ui::BarButtonItemPtr& openSortItem();
  const ui::BarButtonItemPtr& closeSortItem();
  // The tip over the take-photo button, made on first use.
  const std::shared_ptr<ui::ImageView>& cameraTipView();
  // The banner of the publish followed last, while it is on the page.
  std::shared_ptr<PhotoUploadProgressView> uploadBanner();

 private:
  void handleTopicDetailViewCellSelectAction();

  std::shared_ptr<TopicDetailView> detailView_;
  std::shared_ptr<ui::Button> takephotoButton_;
  std::shared_ptr<TopicModel> topicModel_;
  Text topicId_;
  std::shared_ptr<TopicDetailSortView> sortView_;
  ui::BarButtonItemPtr openSortItem_;
  ui::BarButtonItemPtr closeSortItem_;
  std::shared_ptr<ui::Button> openSortButton_;
  std::shared_ptr<ui::ImageView> cameraTipView_;
  std::weak_ptr<PhotoUploadProgressView> uploadBanner_;
  std::vector<fnd::ObserverToken> observers_;
};

}  // namespace kv
