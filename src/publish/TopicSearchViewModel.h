#pragma once
// The topic picker's rows (TopicModel) and their search on the server ("search" of type
// "theme"), twenty a page. It serves the picker's table as data source and delegate: one
// TopicSearchViewCell per topic, the mark on the row of the topic tapped last. Making one forgets
// the row tapped in an earlier picker. Main thread only.
#include <memory>

#include "base/BaseViewModel.h"
#include "models/CoreModels.h"
#include "network/KVHTTPRequest.h"
#include "platform/foundation/observable_property.h"
#include "platform/ui/lists/table_view.h"

namespace kv {

// User defaults, integer: the row number last tapped in the picker; -1 for none.
inline constexpr char TopicSelectedIndexPath[] = "TopicSelectedIndexPath";

class TopicSearchViewModel : public BaseViewModel,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate,
                             public std::enable_shared_from_this<TopicSearchViewModel> {
 public:
  static constexpr char kCellIdentifier[] = "TopicSearchViewCellIdentifier";
  static constexpr double kTimeoutInterval = 20;
  static constexpr double kCacheWindow = 60;
  // A page this long may be followed by another.
  static constexpr size_t kFullPage = 20;

  using FlagObserver = fnd::ObservableProperty<bool>::Observer;

  // Writes -1 under TopicSelectedIndexPath.
  TopicSearchViewModel();

  const Text& keywords() const { return keywords_; }
  // Stores the keyword and searches it from page 1.
  void setKeywords(Text keywords);

  // YES once the user has started dragging the list; each drag tells the observers again.
  bool isWillBeginDragging() const { return isWillBeginDragging_.get(); }
  [[nodiscard]] fnd::ObserverToken observeIsWillBeginDragging(FlagObserver fn);

  const std::shared_ptr<KVHTTPRequest>& request() const { return request_; }
  // The id of the topic tapped last in this picker; none before the first tap.
  const Text& selectedTopicId() const { return selectedTopicId_; }
  // The topic of row `index`, or none.
  std::shared_ptr<TopicModel> topicAt(int index) const;

  // One GET of "search": the sign-in parameters when signed in, "page", "type" "theme",
  // "query_type" "0" and "keyword" (when there is one; an empty one is sent empty). Appends a
  // next page (kind 1) or replaces the rows (kind 0); a first page without topics empties the
  // list (kind 0), a next page without any changes nothing (kind 3); a failure keeps the rows
  // (kind 4). A page of 20 topics or more turns load-more on, a shorter one off. Only the
  // answer of the latest request applies.
  void requestData() override;

  // --- Table ---
  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  // Deselects the row, writes its number under TopicSelectedIndexPath, moves the mark to it and
  // reports it through didSelectItemAtIndexPathAction.
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

 private:
  void applyAnswer(const ModelPtr& answer);

  Text keywords_;
  Text selectedTopicId_;
  fnd::ObservableProperty<bool> isWillBeginDragging_{false};
  std::shared_ptr<KVHTTPRequest> request_;
  // The generation of the request whose answer may still apply.
  unsigned long generation_ = 0;
};

}  // namespace kv
