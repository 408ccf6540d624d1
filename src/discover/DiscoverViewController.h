#pragma once
// The discover tab's root screen: the search bar "发现更多" in the navigation bar over the three
// discover lists and their search mode (DiscoverContentView). A topic card opens the topic's
// page, a user card the user's profile; a double tap on the discover tab item scrolls the list
// of the selected page to its top. It follows a topic being created while its root is on
// screen in the discover tab: the upload banner over the latest-topics list, a retry after a
// failure, and on success the notice "创建话题成功". It listens from the moment it is made. Main
// thread only.
#include <memory>
#include <vector>

#include "base/BaseViewController.h"
#include "feeds/discover/DiscoverContentView.h"
#include "feeds/discover/DiscoverSearchBar.h"
#include "platform/foundation/notification_center.h"

namespace kv {

class PhotoUploadProgressView;

class DiscoverViewController : public BaseViewController {
 public:
  static constexpr char kPageName[] = "发现页面";
  static constexpr char kCreatedTitle[] = "创建话题成功";
  static constexpr char kCreatedSubtitle[] = "你的话题已经进入审核状态";
  // Where the upload banner sits on the latest-topics list.
  static constexpr double kBannerTop = 108;

  DiscoverViewController();
  ~DiscoverViewController() override;
  std::string className() const override { return "DiscoverViewController"; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void tabBarItemDoubleTapNotification(const fnd::Notification& notification);
  void photoUploadNotification(const fnd::Notification& notification);

  // The seconds of the banner's last run on this screen (ceil(W / 320) in single precision):
  // twice that to the waiting edge, once that to the end.
  static double uploadProgressUnit();

  // --- Parts (none before the view loaded) ---
  const std::shared_ptr<DiscoverSearchBar>& searchBar() const { return searchBar_; }
  const std::shared_ptr<DiscoverContentView>& contentView() const { return contentView_; }
  // The banner of the creation followed last, while it is on the topic list.
  std::shared_ptr<PhotoUploadProgressView> uploadBanner() const;

 private:
  void handleTopicViewCellSelectAction();
  void handleUserViewCellSelectAction();

  std::shared_ptr<DiscoverSearchBar> searchBar_;
  std::shared_ptr<DiscoverContentView> contentView_;
  std::weak_ptr<PhotoUploadProgressView> uploadBanner_;
  std::vector<fnd::ObserverToken> observers_;
  fnd::ObserverToken searchScrollObserver_;
};

}  // namespace kv
