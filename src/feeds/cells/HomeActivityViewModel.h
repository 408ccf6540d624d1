#pragma once
// The friends' activity list's rows (ActivityModel, newest first) and their loading from
// "friend_event_list": the first page, newer events on a pull-down (put on top) and older ones
// on a load-more (appended), paged by the rows' times. The rows are the signed-in account's
// (what the people it follows did): they go when its session ends, and a page asked for in an
// ended session is dropped. It serves the list's table as data source and delegate. Main thread
// only.
#include <memory>

#include "base/BaseViewModel.h"
#include "network/KVHTTPRequest.h"
#include "platform/ui/lists/table_view.h"

namespace kv {

class HomeActivityViewModel : public BaseViewModel,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public std::enable_shared_from_this<HomeActivityViewModel> {
 public:
  static constexpr double kTimeoutInterval = 20;
  static constexpr double kEstimatedRowHeight = 66;

  HomeActivityViewModel() { setHoldsAccountData(true); }

  // One GET of "friend_event_list": the sign-in parameters when signed in, "page", "pic_count"
  // "5" and, for a pull-down or load-more with rows, "time" and "pull_type". Reports the rows
  // appended (load-more), put on top (pull-down) or replacing the list, nothing new for an
  // empty answer, or the failure; the rows stay on failure. Each answer is applied as the load
  // it was asked as; nothing is sent while a load of the same kind is on its way.
  void requestData() override;

  // The request object, made by the first request and kept; no cache window, so answers never
  // come from the answer cache first.
  const std::shared_ptr<KVHTTPRequest>& request() const { return request_; }

  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  std::optional<double> estimatedHeightForRowAtIndexPath(ui::TableView& tableView,
                                                         const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 private:
  std::shared_ptr<KVHTTPRequest> request_;
};

}  // namespace kv
