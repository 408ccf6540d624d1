#pragma once
// The rows of a follow or fan list (UserModel) and their loading from "user_fdlist", twenty a
// page; the data source and delegate of the list's table of SearchResultViewCell user rows,
// whose follow buttons follow and unfollow in place. Main thread only.
#include <memory>

#include "base/BaseViewModel.h"
#include "models/CoreModels.h"
#include "platform/ui/lists/table_view.h"

namespace kv {

class KVHTTPRequest;

class RelationViewModel : public BaseViewModel,
                          public ui::TableViewDataSource,
                          public ui::TableViewDelegate,
                          public std::enable_shared_from_this<RelationViewModel> {
 public:
  static constexpr char kCellIdentifier[] = "RelationTableViewCell";
  static constexpr char kEndpoint[] = "user_fdlist";
  // The request object's GET timeout and cache window, in seconds.
  static constexpr double kRequestTimeout = 20;
  static constexpr double kCacheWindow = 10;
  // A page this long may be followed by another.
  static constexpr size_t kFullPage = 20;

  // The follows (relationType 0) or fans (1) of the user `didudozEd` (none: the signer's).
  RelationViewModel(Text didudozEd, long relationType);

  const Text& didudozEd() const { return didudozEd_; }
  long relationType() const { return relationType_; }
  // Made by the first load and kept.
  const std::shared_ptr<KVHTTPRequest>& request() const { return request_; }

  // Loads the first page, or the next while isLoadMore: the sign-in parameters, "page",
  // "type" and "to_user". Rows replace the list (kind 0) or are appended (kind 1); a full page
  // moves the paging on and enables load-more, a shorter one ends it; no rows is kind 3 and
  // changes nothing; a failure is kind 4 with the rows kept.
  void requestData() override;

  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  // Deselects the row and tells didSelectItemAtIndexPathAction.
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 private:
  Text didudozEd_;
  long relationType_;
  std::shared_ptr<KVHTTPRequest> request_;
};

}  // namespace kv
