#pragma once
// The discover screen's content: three lists side by side in a horizontally paged scroll view
// (feature articles, latest topics, recommended users) under a translucent segment bar at
// (0, 64, W, 44), and the search mode over them. A segment tap scrolls to its page without
// re-selecting segments on the way; a swipe selects the segment of the page it comes to rest on.
// As the search bar's delegate it turns into the search screen when the field gains focus (the
// result list over the pages, the bar switching to the three search kinds) and back only by the
// cancel button, which keeps the keywords, rows and kind for next time. Login and logout reload
// the topic and user lists, and the result list while it shows users. Made with create(); main
// thread only.
#include <memory>
#include <vector>

#include "base/KVSearchBar.h"
#include "base/Style.h"
#include "feeds/discover/DiscoverListView.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/controls/toolbar.h"
#include "platform/ui/lists/scroll_view.h"
#include "search/DiscoverSearchResultView.h"
#include "services/segmented_control/segmented_control.h"

namespace kv {

class DiscoverContentView : public ui::View, public ui::ScrollViewDelegate, public KVSearchBarDelegate {
 public:
  static constexpr double kSegmentBarTop = style::kTopBarsHeight;
  static constexpr double kSegmentBarHeight = 44;
  static constexpr gfx::EdgeInsets kSearchInset{108, 0, 49, 0};
  static constexpr gfx::Color kBackgroundColor = style::kBackground;
  static constexpr gfx::Color kStripeColor = style::kAccent;
  static constexpr gfx::Color kTitleColor = style::kSecondaryText;
  static constexpr gfx::Color kSelectedTitleColor = style::kText;

  static std::shared_ptr<DiscoverContentView> create(const gfx::Rect& frame);
  ~DiscoverContentView() override;
  std::string className() const override { return "DiscoverContentView"; }

  // A segmented control in the common style: text segments over a 2-point full-width stripe
  // below the titles, the first segment selected.
  static std::shared_ptr<svc::SegmentedControl> createSegmentedControlWithFrame(const gfx::Rect& frame,
                                                                                std::vector<std::string> titles);

  // --- Pages ---
  void segmentedControlPressed();
  void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  // The list of the page selected in the page segments.
  std::shared_ptr<DiscoverListView> selectedListView() const;

  // --- Search ---
  void searchSegmentedControlChage();
  void searchBarTextDidBeginEditing(KVSearchBar& searchBar) override;
  void searchBarCancelButtonClicked(KVSearchBar& searchBar) override;
  void searchBarSearchButtonClicked(KVSearchBar& searchBar) override;
  bool isSearching() const { return !searchReusltView_->isHidden(); }
  // Tells `observer` whenever the user starts dragging the result list, until the token goes.
  [[nodiscard]] fnd::ObserverToken addSearchReusltViewScrollObserver(std::function<void(bool dragging)> observer);

  void loginSuccessNotification(const fnd::Notification& notification);
  void logoutSuccessNotification(const fnd::Notification& notification);

  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<DiscoverListView>& featureListView() const { return featureListView_; }
  const std::shared_ptr<DiscoverListView>& topicListView() const { return topicListView_; }
  const std::shared_ptr<DiscoverListView>& userListView() const { return userListView_; }
  const std::shared_ptr<DiscoverSearchResultView>& searchReusltView() const { return searchReusltView_; }
  const std::shared_ptr<ui::Toolbar>& toolBar() const { return toolBar_; }
  const std::shared_ptr<svc::SegmentedControl>& segmentedControl() const { return segmentedControl_; }
  const std::shared_ptr<svc::SegmentedControl>& searchSegmentedControl() const { return searchSegmentedControl_; }
  bool isDraggingSwitchView() const { return isDraggingSwitchView_; }

 private:
  explicit DiscoverContentView(const gfx::Rect& frame);
  void build();
  void reloadMemberLists();

  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<DiscoverListView> featureListView_;
  std::shared_ptr<DiscoverListView> topicListView_;
  std::shared_ptr<DiscoverListView> userListView_;
  std::shared_ptr<DiscoverSearchResultView> searchReusltView_;
  std::shared_ptr<ui::Toolbar> toolBar_;
  std::shared_ptr<svc::SegmentedControl> segmentedControl_;
  std::shared_ptr<svc::SegmentedControl> searchSegmentedControl_;
  bool isDraggingSwitchView_ = false;
  std::vector<fnd::ObserverToken> observers_;
};

}  // namespace kv
