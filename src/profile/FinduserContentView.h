#pragma once
// The find-users screen's content: the nearby users ("附近Kavelin", search kind 4) and the
// newest users ("最新Kavelin", kind 3) in the two-page pager under their switch, and above
// them, hidden until the user searches, the user-search overlay (kind 1). Main thread only.
#include <functional>
#include <memory>

#include "base/Style.h"
#include "platform/foundation/observable_property.h"
#include "profile/FinduserListView.h"
#include "profile/SegmentedPagerView.h"
#include "search/DiscoverSearchResultView.h"

namespace kv {

class FinduserContentView : public SegmentedPagerView {
 public:
  static constexpr char kNearbyTitle[] = "附近Kavelin";
  static constexpr char kLatestTitle[] = "最新Kavelin";
  static constexpr double kOverlayTopInset = style::kTopBarsHeight;
  static constexpr gfx::Color kOverlayColor = style::kBackground;

  // Builds the pager with both lists (which start loading), the switch and the overlay.
  explicit FinduserContentView(const gfx::Rect& frame);
  std::string className() const override { return "FinduserContentView"; }

  const std::shared_ptr<FinduserListView>& nearbyListView() const { return nearbyListView_; }
  const std::shared_ptr<FinduserListView>& latestListView() const { return latestListView_; }
  const std::shared_ptr<DiscoverSearchResultView>& searchReusltView() const { return searchReusltView_; }

  // The last search text; setting it searches users for it in the overlay, page 1.
  const Text& searchKeywords() const { return searchKeywords_; }
  void setSearchKeywords(Text keywords);
  // Shows or hides the overlay (which keeps its rows while hidden).
  void showSearchReusltView(bool show);

  // Calls `observer` with the new value whenever the overlay's list reports that the user began
  // dragging it ("isWillBeginDragging"); replaces the observer given before.
  void addSearchReusltViewScrollObserver(std::function<void(bool willBeginDragging)> observer);
  void removeSearchReusltViewScrollObserver();

 private:
  std::shared_ptr<FinduserListView> nearbyListView_;
  std::shared_ptr<FinduserListView> latestListView_;
  std::shared_ptr<DiscoverSearchResultView> searchReusltView_;
  Text searchKeywords_;
  fnd::ObserverToken scrollObserver_;
};

}  // namespace kv
