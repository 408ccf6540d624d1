#pragma once
// What the discover-tab tests share: the development server over the sample community with its
// own pictures, the app's five-tab shell with the discover tab selected, the discover screen's
// parts at hand, the analytics record, and every result a list reports.
#include <memory>
#include <string>
#include <vector>

#include "discover/DiscoverViewController.h"
#include "feeds/discover/DiscoverListViewCell.h"
#include "platform/automation/driver.h"
#include "platform/ui/lists/collection_view_flow_layout.h"
#include "services/analytics/stand_in_analytics_reporter.h"
#include "tests/app/account/account_test_env.h"
#include "tests/app/feeds/timeline_cards_env.h"

namespace kvtest {

// The related-content block a tap on a tag opens: the sample's picture tag 504 "性价比高".
inline std::shared_ptr<kv::RecommendModel> relatedTagModel() {
  kv::TagModel tag;
  tag.tid = "504";
  tag.name = "性价比高";
  tag.type = 0;
  return kv::RecommendModelWithTag(tag);
}

class DiscoverEnvironment : public TimelineCardsEnvironment {
 protected:
  // The shell with the discover tab selected and its lists loaded.
  std::shared_ptr<kv::DiscoverViewController> showDiscover() {
    if (!window) showTabs();
    delegate->tabBarController()->setSelectedIndex(1);
    loop.runFor(1);
    loop.runUntilIdle();
    return discover();
  }
  std::shared_ptr<ui::NavigationController> discoverNavigation() const {
    return std::dynamic_pointer_cast<ui::NavigationController>(delegate->tabBarController()->viewControllers().at(1));
  }
  std::shared_ptr<kv::DiscoverViewController> discover() const {
    return std::dynamic_pointer_cast<kv::DiscoverViewController>(discoverNavigation()->viewControllers().front());
  }
  kv::DiscoverContentView& content() const { return *discover()->contentView(); }

  // A tap on page segment `index`, as a finger sends it.
  void tapSegment(int index) {
    content().segmentedControl()->setSelectedSegmentIndex(index);
    content().segmentedControl()->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
  }

  // The card showing item `item` of `list`, scrolled into view.
  std::shared_ptr<kv::DiscoverListViewCell> card(kv::DiscoverListView& list, int item) {
    auto& cv = *list.collectionView();
    cv.layoutIfNeeded();
    cv.scrollToItemAtIndexPath(ui::IndexPath::forItem(item, 0), ui::CollectionViewScrollPosition::CenteredVertically,
                               false);
    cv.layoutIfNeeded();
    loop.runUntilIdle();  // its pictures
    return std::dynamic_pointer_cast<kv::DiscoverListViewCell>(
        cv.cellForItemAtIndexPath(ui::IndexPath::forItem(item, 0)));
  }

  // The analytics calls since the last call ("event createTopic", "beginLogPageView 发现页面").
  std::vector<std::string> newAnalytics() {
    auto reporter = std::dynamic_pointer_cast<svc::StandInAnalyticsReporter>(svc::AnalyticsReporter::shared());
    std::vector<std::string> out;
    const auto calls = reporter->calls();
    for (size_t i = seenCalls; i < calls.size(); ++i) out.push_back(calls[i]);
    seenCalls = calls.size();
    return out;
  }

  size_t seenCalls = 0;
};

}  // namespace kvtest
