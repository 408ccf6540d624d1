#pragma once
// The base of every list's view model: the rows, the paging state and the callbacks through
// which a load's outcome reaches the list view. A subclass overrides requestData, serves as its
// list's data source and delegate, and reports each outcome as one of the result kinds below.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "models/Model.h"
#include "platform/foundation/result.h"
#include "platform/foundation/value.h"
#include "platform/ui/lists/index_path.h"

namespace kv {

// The outcome of a load or of a local change (fixed values; a list view ignores others).
enum ListResultKind : long {
  kListReload = 0,                    // the rows were replaced
  kListInsertRows = 1,                // the rows at the index paths are new
  kListInsertRowsReloadSections = 2,  // new rows, and the sections to reload
  kListNothingNew = 3,                // the answer had no rows
  kListError = 4,                     // the request failed
};

// What started the running load.
enum ListRefreshType : long { kRefreshPlain = -1, kRefreshPullDown = 0, kRefreshLoadMore = 1 };

using RowList = std::vector<ModelPtr>;
using IndexPathList = std::vector<ui::IndexPath>;
// The sections to reload with kind 2; none when the value given was not a set of sections.
using SectionSet = std::optional<std::set<int>>;

class BaseViewModel {
 public:
  using SelectAction = std::function<void(const ui::IndexPath& indexPath, const RowList& rows)>;
  using LoadItemsAction = std::function<void(long kind, const IndexPathList& indexPaths, const SectionSet& sections,
                                             const std::optional<fnd::Error>& error)>;
  using DeleteItemsAction = std::function<void(const IndexPathList& indexPaths, const SectionSet& sections)>;
  using LoadMoreEnabledAction = std::function<void(bool enabled)>;

  BaseViewModel() = default;
  virtual ~BaseViewModel() = default;

  // Loads the next page and reports through loadItemsAction and loadMoreEnabledAction. Nothing
  // in the base class.
  virtual void requestData() {}

  long refreshType() const { return refreshType_; }
  void setRefreshType(long type) { refreshType_ = type; }
  bool isLoadMore() const { return isLoadMore_; }
  void setIsLoadMore(bool loadMore) { isLoadMore_ = loadMore; }
  long pageNum() const { return pageNum_; }
  void setPageNum(long page) { pageNum_ = page; }
  RowList& dataSource() { return dataSource_; }
  const RowList& dataSource() const { return dataSource_; }
  // Takes the first picture (`PictureModel` row) with `picid` out of the rows; its row, or none
  // when no picture has it. Later pictures with the same id stay.
  std::optional<int> removeFirstPictureWithId(const Text& picid);

  // Whether the list has nothing to show: only then does its list view show the empty-list text,
  // or in its place why the last load failed. The rows, unless a subclass shows more than them
  // (a record above the rows, groups of its own).
  virtual bool isListEmpty() const { return dataSource_.empty(); }
  // Why the last load failed: set by a reported failure (kind 4), cleared by any other result
  // (the server answered, or rows came). A subclass whose lists load apart gives the failure of
  // the list it shows.
  virtual std::optional<fnd::Error> loadFailure() const { return loadFailure_; }

  // --- What belongs to the signed-in account ---

  // Whether the list shows data of the signed-in account (its timeline, its messages, its
  // followed topics): when the account's session ends that goes at once (dropAccountData), and
  // an answer to a load sent in an ended session is not applied (answerFitsSession). Off by
  // default: a list of what everybody sees keeps its rows until a reload replaces them.
  bool holdsAccountData() const { return holdsAccountData_; }
  void setHoldsAccountData(bool holds) { holdsAccountData_ = holds; }
  // The account's session ended (AccountSession): drops what the list holds of it and returns
  // whether anything went, so that the list view shows the change. The base, while
  // holdsAccountData: the rows, the paging, the last failure and the loads on their way. A
  // subclass that holds more of the account (a group, a record) drops that too; one whose rows
  // are partly everybody's keeps those.
  virtual bool dropAccountData();
  // Whether the answer to a load sent in account session `session` (AccountSession::current()
  // when it went out) may be applied: always, unless the list holds the account's data and that
  // session has ended since.
  bool answerFitsSession(std::uint64_t session) const;

  const SelectAction& didSelectItemAtIndexPathAction() const { return didSelect_; }
  void setDidSelectItemAtIndexPathAction(SelectAction action) { didSelect_ = std::move(action); }
  const LoadItemsAction& loadItemsAction() const { return loadItems_; }
  void setLoadItemsAction(LoadItemsAction action) { loadItems_ = std::move(action); }
  const DeleteItemsAction& deleteItemsAction() const { return deleteItems_; }
  void setDeleteItemsAction(DeleteItemsAction action) { deleteItems_ = std::move(action); }
  const LoadMoreEnabledAction& loadMoreEnabledAction() const { return loadMoreEnabled_; }
  void setLoadMoreEnabledAction(LoadMoreEnabledAction action) { loadMoreEnabled_ = std::move(action); }

 protected:
  // --- The paging convention, for subclasses ---

  // Step 1 and the paging keys of step 2: starts again at page 1 unless loading more, and
  // returns {"page": pageNum}; a time-ordered feed with rows also gets "time" (the
  // "create_time" of the first row for a pull-down, of the last for a load-more) and
  // "pull_type" ("0" / "1"). The caller adds the sign-in parameters and its own keys.
  fnd::Value pagingParameters(bool timeOrdered);
  // Steps 4 to 6 for a successful answer with `rows`: appends (kind 1), puts new rows on top of
  // a time-ordered feed after a pull-down (kind 1), or replaces them (kind 0); no rows is kind
  // 3. Then, unless no rows came and `pageEmptyAnswers` is false, moves the paging on when
  // `hasMore` and tells loadMoreEnabledAction.
  void applyPage(RowList rows, bool hasMore, bool timeOrdered, bool pageEmptyAnswers = true);
  // The paging state a load goes out with, kept by the load so that its answer is applied as
  // what was asked, whatever loads started meanwhile (a pull-down while the footer's page is on
  // its way must not turn that page into a first page).
  struct PageRequest {
    bool isLoadMore = false;
    long pageNum = 1;
    long refreshType = kRefreshPlain;
    // Held by the load (its request's callbacks keep a copy): while any copy lives, a load of
    // this kind counts as on its way (see loadInFlight).
    std::shared_ptr<const void> inFlight;
    // The account session it went out in (see answerFitsSession).
    std::uint64_t session = 0;
  };
  // The paging state now, for a request that goes out now: from here until its answer is
  // applied, or its callbacks are gone whatever became of the answer, loadInFlight() is true for
  // loads of the same kind.
  PageRequest pageRequest();
  // Whether a load of the kind a request made now would be (a next page while isLoadMore, else
  // a first page) is already on its way: its answer brings what this one would, so requestData
  // sends nothing. Two requests for the same page would put its rows in twice.
  bool loadInFlight() const;
  // applyPage (not time-ordered) for the answer to `asked`: rows are applied with the paging
  // state they were asked with; no rows is kind 3 and changes nothing else. An answer that
  // does not fit the session (answerFitsSession) changes nothing at all.
  void applyPage(const PageRequest& asked, RowList rows, bool hasMore);
  // The same for a time-ordered feed whose paging moves on whatever the rows (see applyPage
  // above): the answer goes on top, at the end or in place as `asked` was sent.
  void applyTimeOrderedPage(const PageRequest& asked, RowList rows, bool hasMore);
  // Step 7: kind 4 with the error; rows and paging stay.
  void applyFailure(const fnd::Error& error);
  // The same for the load `asked`, unless it does not fit the session.
  void applyFailure(const PageRequest& asked, const fnd::Error& error);
  // Keeps the failure of a kind 4 (see loadFailure), then calls loadItemsAction (a copy, so it
  // may replace itself) when set.
  void report(long kind, const IndexPathList& indexPaths = {}, const SectionSet& sections = std::nullopt,
              const std::optional<fnd::Error>& error = std::nullopt);

 private:
  // Appends `rows` and reports them as new (kind 1).
  void appendRows(RowList rows);
  // Steps 4 to 6 for the answer to `asked`, from the paging state it was sent with.
  void applyAnswer(const PageRequest& asked, RowList rows, bool hasMore, bool timeOrdered, bool pageEmptyAnswers);
  // The load `asked` is no longer on its way.
  void endLoad(const PageRequest& asked);

  long refreshType_ = kRefreshPlain;
  bool isLoadMore_ = false;
  long pageNum_ = 1;
  RowList dataSource_;
  SelectAction didSelect_;
  LoadItemsAction loadItems_;
  DeleteItemsAction deleteItems_;
  LoadMoreEnabledAction loadMoreEnabled_;
  std::optional<fnd::Error> loadFailure_;
  std::weak_ptr<const void> firstPageLoad_, nextPageLoad_;  // the loads on their way, by kind
  bool holdsAccountData_ = false;
};

}  // namespace kv
