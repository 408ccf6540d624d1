#pragma once
// The list logic of the goods search: asks the product's server ("kavelin_search") for the
// goods items, or the dining places near the device, that match a keyword and a goods kind;
// keeps and pages the result rows; serves as the data source and delegate of a table of
// GoodsSearchViewCell rows registered as kCellIdentifier.
//
// Only the answer of the latest request applies: a late answer for an earlier keyword, or for a
// page of it, is dropped. Main thread only.
#include <memory>

#include "base/BaseViewModel.h"
#include "models/Model.h"
#include "platform/foundation/observable_property.h"
#include "platform/ui/lists/table_view.h"

namespace kv {

class KVHTTPRequest;

class GoodsSearchViewModel : public BaseViewModel,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate,
                             public std::enable_shared_from_this<GoodsSearchViewModel> {
 public:
  static constexpr char kCellIdentifier[] = "GoodsSearchViewCellIdentifier";
  static constexpr char kEndpoint[] = "kavelin_search";
  // The request object's GET timeout and cache window, in seconds.
  static constexpr double kRequestTimeout = 20;
  static constexpr double kCacheWindow = 60;
  // A page this long opens the next one (the answer's "has_more" is not read).
  static constexpr size_t kFullPage = 20;

  using FlagObserver = fnd::ObservableProperty<bool>::Observer;

  // The keyword of the current search; none or empty for the nearby list.
  const Text& keywords() const { return keywords_; }
  void setKeywords(Text keywords) { keywords_ = std::move(keywords); }
  // The goods kind, sent as "type".
  long goodsType() const { return goodsType_; }
  void setGoodsType(long type) { goodsType_ = type; }

  // YES once the user has started dragging the result table; each drag tells the observers
  // again.
  bool isWillBeginDragging() const { return isWillBeginDragging_.get(); }
  [[nodiscard]] fnd::ObserverToken observeIsWillBeginDragging(FlagObserver fn,
                                                              fnd::ObserveOption option = fnd::ObserveOption::changes);

  // The one request object, made at the first load and kept for every page.
  const std::shared_ptr<KVHTTPRequest>& request() const { return request_; }

  // Stores the keyword and the kind and loads page 1, whose rows replace those shown.
  void requestWithKeywords(Text keywords, long goodsType);

  // Loads page 1, or the next page while isLoadMore. "page", "type", "keyword" (only when not
  // empty, as typed), "longitude" and "latitude" (0 before the first location fix); no sign-in
  // parameters. Reports 0 (the rows replaced; an empty first page empties them), 1 (rows
  // appended), 3 (an empty next page: rows and paging as they were) or 4 (a failure or an
  // answer that is no page of goods: rows kept). A page of kFullPage rows or more turns
  // load-more on, a shorter one off; a first page turns it off while it loads.
  void requestData() override;

  // --- Table ---
  int numberOfSectionsInTableView(ui::TableView& tableView) override { return 1; }
  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  // Reports the row and every row through didSelectItemAtIndexPathAction; the row stays
  // selected, so its tick shows.
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

 private:
  void applyAnswer(const ModelPtr& answer);

  Text keywords_;
  long goodsType_ = 0;
  fnd::ObservableProperty<bool> isWillBeginDragging_{false};
  std::shared_ptr<KVHTTPRequest> request_;
  // The generation of the request whose answer may still apply.
  unsigned long generation_ = 0;
};

}  // namespace kv
