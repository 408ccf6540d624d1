#pragma once
// A topic's picture list: cards or a two-column grid of the topic's pictures under its header,
// with pull-down and load-more from the first page on, "暂无话题数据" when empty. It takes out a
// picture its owner deleted and puts the picture just published into the topic on top.
// The host decides, through didSelectCellAction, what a tap opens. Main thread only.
#include <memory>
#include <vector>

#include "base/BaseListView.h"
#include "feeds/topic/TopicDetailViewModel.h"
#include "platform/foundation/notification_center.h"

namespace kv {

class TopicDetailView : public BaseListView {
 public:
  static constexpr char kEmptyText[] = "暂无话题数据";

  static std::vector<ListCellClass> registerClasses();

  // Each starts loading the first page at once.
  TopicDetailView(const gfx::Rect& frame, std::shared_ptr<TopicModel> topicModel);
  TopicDetailView(const gfx::Rect& frame, Text topicId);
  std::string className() const override { return "TopicDetailView"; }

  std::shared_ptr<TopicDetailViewModel> topicViewModel() const {
    return std::static_pointer_cast<TopicDetailViewModel>(viewModel());
  }

  // Passes the order on to the view model.
  void requestWithSortType(unsigned long sortType);
  // Puts `picture` first without asking the server; none reloads from page 1.
  void insertNewPictureModel(const std::shared_ptr<PictureModel>& picture);
  // Takes out the first row showing the notification's picture (by picid); nothing without a
  // picture or when none shows it.
  void deletePictureNotification(const fnd::Notification& notification);

 private:
  TopicDetailView(const gfx::Rect& frame, std::shared_ptr<TopicDetailViewModel> viewModel);

  fnd::ObserverToken deleteObserver_;
};

}  // namespace kv
