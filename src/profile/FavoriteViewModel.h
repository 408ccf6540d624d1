#pragma once
// The view model of the favourites list: the signed-in user's collected pictures, page by page
// from GET "collect/picture", as the data source and delegate of a table of
// FavoriteTableViewCell rows. A row tap opens the picture pager over the list; a row swiped
// away ("取消收藏") leaves the list at once and is taken out of the favourites with POST
// "collect/picture" "type" "0"; when the server refuses or cannot be reached, the picture
// comes back to its row (unless the list was loaded afresh meanwhile) and a 2-second overlay
// says so. The rows are the signed-in account's: they go when its session ends, and a page asked
// for in an ended session is dropped. Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "base/BaseViewModel.h"
#include "models/ListModels.h"
#include "platform/ui/lists/table_view.h"

namespace kv {

class KVHTTPRequest;

class FavoriteViewModel : public BaseViewModel,
                          public ui::TableViewDataSource,
                          public ui::TableViewDelegate,
                          public std::enable_shared_from_this<FavoriteViewModel> {
 public:
  static constexpr char kEndpoint[] = "collect/picture";
  // The list request's GET timeout and cache window, in seconds.
  static constexpr double kRequestTimeout = 20;
  static constexpr double kCacheWindow = 20;
  static constexpr char kDeleteTitle[] = "取消收藏";
  static constexpr char kRemoveFailedText[] = "取消收藏失败，请稍后再试";
  static constexpr double kRemoveFailedDuration = 2.0;

  using RestoreItemsAction = std::function<void(const IndexPathList& indexPaths)>;

  FavoriteViewModel() { setHoldsAccountData(true); }

  // The request object, made at the first load and kept.
  const std::shared_ptr<KVHTTPRequest>& request() const { return request_; }

  // Rows put back after a refused removal (the list view inserts them).
  void setRestoreItemsAction(RestoreItemsAction action) { restoreItems_ = std::move(action); }

  // GETs page 1, or the next page while loading more, with the sign-in parameters. Each answer
  // is read as what was asked: pictures replace the rows (0) or, for a load-more, are appended
  // (1), and "has_more" moves the paging on or ends it; an answer without pictures reports 3 and
  // changes nothing; a failure reports 4 and keeps the rows.
  void requestData() override;
  // The rows go with the pages they came from; a removal that fails later puts nothing back.
  bool dropAccountData() override;

  // --- Table ---
  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  // Deselects the row and opens the picture pager over the whole list at the row.
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  // Every row can be removed, with the button "取消收藏".
  bool canEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  ui::TableViewCellEditingStyle editingStyleForRowAtIndexPath(ui::TableView& tableView,
                                                              const ui::IndexPath& indexPath) override;
  std::optional<std::string> titleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView& tableView,
                                                                               const ui::IndexPath& indexPath) override;
  // The row goes at once (deleteItemsAction), the stored answers of the pages the list shows
  // are dropped (loading them again within the cache window goes to the server), and the
  // removal is sent.
  void commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                          const ui::IndexPath& indexPath) override;

 private:
  std::shared_ptr<PictureModel> pictureAt(int row) const;
  void ensureRequest();
  void applyAnswer(const FavoriteModel& answer, bool loadMore, long page, const fnd::Value& parameters);
  // A removal failed: `picture` goes back to `row` unless the rows were replaced since.
  void restorePicture(const std::shared_ptr<PictureModel>& picture, int row, unsigned generation);

  std::shared_ptr<KVHTTPRequest> request_;
  RestoreItemsAction restoreItems_;
  // The parameters of each page the rows came from, for dropping their stored answers.
  std::vector<fnd::Value> shownPages_;
  // Counts the times the rows were replaced, so a late failure does not restore into a new list.
  unsigned generation_ = 0;
};

}  // namespace kv
