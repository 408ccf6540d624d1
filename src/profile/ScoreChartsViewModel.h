#pragma once
// The rows of one points chart (UserModel, best first) and their loading from "rank_list",
// twenty a page: the day's chart (chartsType 0) or the signed-in user's friends (1). The data
// source and delegate of the chart's table of ScoreChartsViewCell rows, each showing its place.
// Main thread only.
#include <memory>

#include "base/BaseViewModel.h"
#include "models/CoreModels.h"
#include "platform/ui/lists/table_view.h"

namespace kv {

class KVHTTPRequest;

class ScoreChartsViewModel : public BaseViewModel,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate,
                             public std::enable_shared_from_this<ScoreChartsViewModel> {
 public:
  static constexpr long kDaily = 0;
  static constexpr long kFriends = 1;
  static constexpr char kEndpoint[] = "rank_list";
  // The request object's GET timeout and cache window, in seconds.
  static constexpr double kRequestTimeout = 20;
  static constexpr double kCacheWindow = 20;

  explicit ScoreChartsViewModel(long chartsType);

  long chartsType() const { return chartsType_; }
  // Made by the first load and kept.
  const std::shared_ptr<KVHTTPRequest>& request() const { return request_; }

  // Loads the first page, or the next while isLoadMore: the sign-in parameters while signed
  // in, "page" and "type". Rows replace the chart (kind 0) or are appended (kind 1), and the
  // answer's "has_more" moves the paging on and turns load-more on or off; no rows is kind 3
  // and changes nothing; a failure is kind 4 with the rows kept.
  void requestData() override;

  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  // The row's cell with its place (row + 1) and user.
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  // Deselects the row and opens the user's profile.
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 private:
  long chartsType_;
  std::shared_ptr<KVHTTPRequest> request_;
};

}  // namespace kv
