/*
 * Runs the picker's topic search and serves its table. setKeywords resets paging and calls
 * requestData, which tags each call with a new generation so only the latest answer reaches
 * applyAnswer or applyFailure. applyAnswer hands the topics to the base list's paging. A tap
 * records the topic's id so cellForRowAtIndexPath can mark rows dequeued later.
 */
#include "publish/TopicSearchViewModel.h"

#include "Managers/AccountManager.h"
#include "models/ListModels.h"
#include "platform/foundation/user_defaults.h"
#include "publish/TopicSearchViewCell.h"

namespace kv {

namespace {

constexpr char kSearchEndpoint[] = "search";

}  // namespace

TopicSearchViewModel::TopicSearchViewModel() { fnd::UserDefaults::standard()->setInteger(TopicSelectedIndexPath, -1); }

void TopicSearchViewModel::setKeywords(Text keywords) {
  keywords_ = std::move(keywords);
  setIsLoadMore(false);
  requestData();
}

fnd::ObserverToken TopicSearchViewModel::observeIsWillBeginDragging(FlagObserver fn) {
  return isWillBeginDragging_.observe(std::move(fn));
}

std::shared_ptr<TopicModel> TopicSearchViewModel::topicAt(int index) const {
  // Negative or past-the-end rows, and rows of another class, give null, so callers need no bounds
  // check of their own.
  if (index < 0 || static_cast<size_t>(index) >= dataSource().size()) return nullptr;
  return std::dynamic_pointer_cast<TopicModel>(dataSource()[index]);
}

void TopicSearchViewModel::requestData() {
  fnd::Value parameters = pagingParameters(false);
  auto account = AccountManager::sharedManager();
  parameters.update(account->signInParameters());
  parameters["type"] = "theme";
  parameters["query_type"] = "0";
  if (keywords_) parameters["keyword"] = *keywords_;

  // The request object and its timeout and cache window are made once and reused for every page
  // and keyword.
  if (!request_) {
    request_ = std::make_shared<KVHTTPRequest>(
        ModelClassTable{{kSearchEndpoint, &SearchResultTopicModel::classInfo()}});
    request_->setTimeoutInterval(kTimeoutInterval);
    request_->setTimeinFromCache(kCacheWindow);
  }
  // A slow answer to an earlier keyword must not replace the rows of a later one.
  const unsigned long generation = ++generation_;
  std::weak_ptr<TopicSearchViewModel> weak = weak_from_this();
  // The callbacks hold the model weakly and resolve to it only while no later call has bumped
  // generation_. For requests 3 then 4, the answer tagged 3 finds generation_ 4 and is dropped.
  auto current = [weak, generation]() -> std::shared_ptr<TopicSearchViewModel> {
    auto self = weak.lock();
    return self && self->generation_ == generation ? self : nullptr;
  };
  request_->getRequest(
      kSearchEndpoint, parameters,
      [current](const AnswerObject& answer) {
        if (auto self = current()) self->applyAnswer(answer.model());
      },
      [current](const fnd::Error& error) {
        if (auto self = current()) self->applyFailure(error);
      });
}

void TopicSearchViewModel::applyAnswer(const ModelPtr& answer) {
  // An answer of another shape counts as one without topics.
  RowList rows;
  if (auto page = std::dynamic_pointer_cast<SearchResultTopicModel>(answer))
    rows.assign(page->topics.begin(), page->topics.end());
  if (rows.empty()) {
    // On a next page, no topics means the list is complete: the rows stay and only nothing-new is
    // reported.
    if (isLoadMore()) {
      report(kListNothingNew);
      return;
    }
    // A new keyword that finds nothing shows an empty list, not the last keyword's topics.
    dataSource().clear();
    report(kListReload);
    // Load-more is turned off so an empty result cannot ask for page 2 of the same keyword.
    if (auto action = loadMoreEnabledAction()) action(false);
    return;
  }
  // 20 topics is a full page and keeps load-more on; 7 turns it off.
  const bool fullPage = rows.size() >= kFullPage;
  applyPage(std::move(rows), fullPage, false);
}

int TopicSearchViewModel::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(dataSource().size()); }

std::shared_ptr<ui::TableViewCell> TopicSearchViewModel::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                               const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<TopicSearchViewCell>(
      tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
  if (!cell) return nullptr;
  auto topic = topicAt(indexPath.row);
  // The mark is set on every fill, so a reused cell never keeps its previous row's mark. A row
  // matches only when an id was tapped and equals this topic's.
  cell->setShowsSelectedFlag(topic && selectedTopicId_ && topic->tid == selectedTopicId_);
  cell->setTopicModel(topic);
  return cell;
}

void TopicSearchViewModel::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  fnd::UserDefaults::standard()->setInteger(TopicSelectedIndexPath, indexPath.row);
  auto topic = topicAt(indexPath.row);
  selectedTopicId_ = topic ? topic->tid : std::nullopt;
  // Only visible cells are updated here; rows scrolled in later get the mark from
  // cellForRowAtIndexPath through selectedTopicId_.
  const auto visible = tableView.indexPathsForVisibleRows();
  for (const auto& path : visible) {
    if (auto cell = std::dynamic_pointer_cast<TopicSearchViewCell>(tableView.cellForRowAtIndexPath(path)))
      cell->setShowsSelectedFlag(path == indexPath);
  }
  if (auto action = didSelectItemAtIndexPathAction()) action(indexPath, dataSource());
}

void TopicSearchViewModel::scrollViewWillBeginDragging(ui::ScrollView&) { isWillBeginDragging_.set(true); }

}  // namespace kv
