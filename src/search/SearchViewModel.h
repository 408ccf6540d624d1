#pragma once
// The view model behind every list of search results and user suggestions: pictures, users or
// topics by keyword, and the newest, nearby and recommended users. Its kind picks the endpoint,
// the parameters, the answer model, the row and what a tap opens; it is the data source and
// delegate of a table of SearchResultViewCell rows registered as kCellIdentifier.
//
// Only the answer of the latest request is applied: every request (and every change of kind)
// starts a new generation, and an answer or failure of an earlier one is dropped, so a slow
// answer to an old keyword never replaces the rows of a newer one. Main thread only.
#include <memory>
#include <string>

#include "base/BaseViewModel.h"
#include "models/Model.h"
#include "platform/foundation/observable_property.h"
#include "platform/net/data_task.h"
#include "platform/ui/lists/table_view.h"

namespace kv {

class KVHTTPRequest;

// The kinds of list.
enum SearchType : long {
  kSearchPictures = 0,    // "search" type "pic"
  kSearchUsers = 1,       // "search" type "user"
  kSearchTopics = 2,      // "search" type "theme" (with "query_type" "1")
  kNewestUsers = 3,       // "recommend" with "new" "1"
  kNearbyUsers = 4,       // "recommend" with the device's coordinate once it has one
  kRecommendedUsers = 5,  // "recommend"
};

class SearchViewModel : public BaseViewModel,
                        public ui::TableViewDataSource,
                        public ui::TableViewDelegate,
                        public std::enable_shared_from_this<SearchViewModel> {
 public:
  static constexpr char kCellIdentifier[] = "SearchResultTableViewCell";
  // The request object's GET timeout and cache window, in seconds.
  static constexpr double kRequestTimeout = 20;
  static constexpr double kCacheWindow = 20;
  // A page this long may be followed by another (the endpoints send no "has_more").
  static constexpr size_t kFullPage = 20;

  using FlagObserver = fnd::ObservableProperty<bool>::Observer;

  // The kind; setting it loads nothing, but an answer still awaited for another kind is then
  // dropped. Rows of another kind are the host's to clear.
  long searchType() const { return searchType_; }
  void setSearchType(long type);

  // The search words of kinds 0 to 2. Setting them loads the first page of the current kind.
  const Text& keywords() const { return keywords_; }
  void setKeywords(Text keywords);

  // YES once the user has started dragging the list; each drag tells the observers again.
  bool isWillBeginDragging() const { return isWillBeginDragging_.get(); }
  [[nodiscard]] fnd::ObserverToken observeIsWillBeginDragging(FlagObserver fn,
                                                              fnd::ObserveOption option = fnd::ObserveOption::changes);

  // The one request object, made at the first load and kept for every kind and page.
  const std::shared_ptr<KVHTTPRequest>& request() const { return request_; }

  // Loads the first page, or the next one while isLoadMore. Reports 0 (reload, also for an
  // empty first page, which empties the rows), 1 (rows appended), 3 (an empty next page,
  // paging unchanged) or 4 (failure or an answer of the wrong shape; rows kept). A page of
  // kFullPage records or more turns load-more on, a shorter one off.
  void requestData() override;

  // --- Table ---
  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  // Deselects the row and opens the picture, the topic or the user's profile.
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

 private:
  void applyAnswer(long type, const ModelPtr& answer, const std::string& endpoint);

  long searchType_ = kSearchPictures;
  Text keywords_;
  fnd::ObservableProperty<bool> isWillBeginDragging_{false};
  std::shared_ptr<KVHTTPRequest> request_;
  std::shared_ptr<net::DataTask> task_;
  // The generation of the request whose answer may still apply.
  unsigned long generation_ = 0;
};

}  // namespace kv
