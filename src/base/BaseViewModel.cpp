/*
 * Keeps a view model's rows and paging state, builds each request's page parameters and applies
 * each answer to the rows, reporting the change kind through loadItems_. A request from
 * pageRequest carries its page, refresh type, session and an in-flight token; a weak copy of that
 * token marks a load of its kind as running. Answers from an ended session are dropped when the
 * model holds account data.
 */
#include "base/BaseViewModel.h"

#include "base/AccountSession.h"
#include "models/CoreModels.h"

namespace kv {

namespace {

// The row's "create_time" as the server wrote it; none when the row has none.
std::optional<std::string> createTimeOf(const ModelPtr& row) {
  if (!row) return std::nullopt;
  const fnd::Value json = row->toJSON();
  auto it = json.find("create_time");
  if (it == json.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

fnd::Value BaseViewModel::pagingParameters(bool timeOrdered) {
  // Any request that is not a load-more starts again at page 1.
  if (!isLoadMore_) pageNum_ = 1;
  fnd::Value parameters = fnd::Value::object();
  parameters["page"] = pageNum_;
  // A time-ordered request that is not plain, with rows held, sends an edge row's create_time. A
  // pull-down uses the first row and pull_type "0"; any other type uses the last row and "1".
  if (timeOrdered && !dataSource_.empty() && refreshType_ != kRefreshPlain) {
    const bool pullDown = refreshType_ == kRefreshPullDown;
    if (auto time = createTimeOf(pullDown ? dataSource_.front() : dataSource_.back())) parameters["time"] = *time;
    parameters["pull_type"] = pullDown ? "0" : "1";
  }
  return parameters;
}

std::optional<int> BaseViewModel::removeFirstPictureWithId(const Text& picid) {
  for (size_t i = 0; i < dataSource_.size(); ++i) {
    auto picture = std::dynamic_pointer_cast<PictureModel>(dataSource_[i]);
    // Only the first matching picture is removed; the returned index lets the caller remove that
    // row.
    if (picture && picture->picid == picid) {
      dataSource_.erase(dataSource_.begin() + static_cast<long>(i));
      return static_cast<int>(i);
    }
  }
  return std::nullopt;
}

void BaseViewModel::appendRows(RowList rows) {
  IndexPathList paths;
  const int old = static_cast<int>(dataSource_.size());
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) paths.push_back(ui::IndexPath::forRow(old + i, 0));
  dataSource_.insert(dataSource_.end(), rows.begin(), rows.end());
  report(kListInsertRows, paths);
}

void BaseViewModel::applyPage(RowList rows, bool hasMore, bool timeOrdered, bool pageEmptyAnswers) {
  applyAnswer({isLoadMore_, pageNum_, refreshType_, nullptr}, std::move(rows), hasMore, timeOrdered, pageEmptyAnswers);
}

void BaseViewModel::applyAnswer(const PageRequest& asked, RowList rows, bool hasMore, bool timeOrdered,
                                bool pageEmptyAnswers) {
  const bool empty = rows.empty();
  if (empty) {
    report(kListNothingNew);
  } else if (asked.isLoadMore) {
    appendRows(std::move(rows));
  } else if (timeOrdered && !dataSource_.empty() && asked.refreshType == kRefreshPullDown) {
    IndexPathList paths;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) paths.push_back(ui::IndexPath::forRow(i, 0));
    dataSource_.insert(dataSource_.begin(), rows.begin(), rows.end());
    report(kListInsertRows, paths);
  } else {
    dataSource_ = std::move(rows);
    report(kListReload);
  }
  // An empty answer leaves paging unchanged unless pageEmptyAnswers is set. Time-ordered answers
  // pass true, so an empty page still updates hasMore.
  if (empty && !pageEmptyAnswers) return;
  // Paging follows the request that was answered, not the current state: page 2 asked with more
  // left gives page 3 and turns load-more on.
  pageNum_ = asked.pageNum;
  if (hasMore) {
    isLoadMore_ = true;
    ++pageNum_;
  } else {
    isLoadMore_ = false;
  }
  if (auto action = loadMoreEnabled_) action(isLoadMore_);
}

bool BaseViewModel::dropAccountData() {
  if (!holdsAccountData_) return false;
  dataSource_.clear();
  isLoadMore_ = false;
  pageNum_ = 1;
  refreshType_ = kRefreshPlain;
  loadFailure_.reset();
  // Their answers will not be applied: a load of the next session must not wait for them.
  firstPageLoad_.reset();
  nextPageLoad_.reset();
  return true;
}

bool BaseViewModel::answerFitsSession(std::uint64_t session) const {
  return !holdsAccountData_ || session == AccountSession::current();
}

BaseViewModel::PageRequest BaseViewModel::pageRequest() {
  // Only a weak copy of the token is kept, in the slot of its kind; a newer request of that kind
  // replaces it.
  PageRequest asked{isLoadMore_, pageNum_, refreshType_, std::make_shared<char>(), AccountSession::current()};
  (isLoadMore_ ? nextPageLoad_ : firstPageLoad_) = asked.inFlight;
  return asked;
}

bool BaseViewModel::loadInFlight() const { return !(isLoadMore_ ? nextPageLoad_ : firstPageLoad_).expired(); }

void BaseViewModel::endLoad(const PageRequest& asked) {
  if (!asked.inFlight) return;
  auto& slot = asked.isLoadMore ? nextPageLoad_ : firstPageLoad_;
  // An older answer does not clear the slot of a newer request of the same kind.
  if (slot.lock() == asked.inFlight) slot.reset();
}

void BaseViewModel::applyPage(const PageRequest& asked, RowList rows, bool hasMore) {
  if (!answerFitsSession(asked.session)) return;
  endLoad(asked);
  applyAnswer(asked, std::move(rows), hasMore, false, false);
}

void BaseViewModel::applyTimeOrderedPage(const PageRequest& asked, RowList rows, bool hasMore) {
  if (!answerFitsSession(asked.session)) return;
  endLoad(asked);
  applyAnswer(asked, std::move(rows), hasMore, true, true);
}

void BaseViewModel::applyFailure(const fnd::Error& error) { report(kListError, {}, std::nullopt, error); }

void BaseViewModel::applyFailure(const PageRequest& asked, const fnd::Error& error) {
  if (!answerFitsSession(asked.session)) return;
  endLoad(asked);
  applyFailure(error);
}

void BaseViewModel::report(long kind, const IndexPathList& indexPaths, const SectionSet& sections,
                           const std::optional<fnd::Error>& error) {
  // A failure without an error stores a default Error. Kinds from reload through nothing-new clear
  // the stored failure; any other kind keeps it.
  if (kind == kListError) loadFailure_ = error.value_or(fnd::Error{});
  else if (kind >= kListReload && kind <= kListNothingNew) loadFailure_.reset();
  if (auto action = loadItems_) action(kind, indexPaths, sections, error);
}

}  // namespace kv
