/*
 * Drives one discover list from request to screen. requestData builds the page's parameters and
 * sends them through a request object kept across loads. The answer is checked against the kind's
 * model class and turned into rows by rowsOf. applyAnswer then either appends the rows as inserted
 * items or replaces the list, and advances the page number only while the server reports more. The
 * collection-view callbacks read the same row list. In the feature list every item index is
 * shifted by one past the header's record, so recordForItem, numberOfItemsInSection and
 * applyAnswer must agree on that offset.
 */
#include "feeds/discover/DiscoverViewModel.h"

#include <algorithm>

#include "Managers/AccountManager.h"
#include "Managers/GlobalManager.h"
#include "base/ScreenRouter.h"
#include "base/ScreenSize.h"
#include "feeds/discover/DiscoverCreateTopicHeaderView.h"
#include "feeds/discover/DiscoverFeatureHeaderView.h"
#include "feeds/discover/DiscoverListViewCell.h"
#include "models/ListModels.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/lists/collection_view_flow_layout.h"

namespace kv {

namespace {

// The rows of an answer of the kind's class and its "has_more"; none for an answer of another
// class.
std::optional<std::pair<RowList, bool>> rowsOf(long viewType, const AnswerObject& answer) {
  // Copies any list of records into the common row type, so all three answer classes yield the
  // same result.
  auto rows = [](const auto& list) { return RowList(list.begin(), list.end()); };
  if (viewType == kDiscoverTopics) {
    // as<> gives nothing when the answer is not of the class asked for. The function then falls
    // through to nullopt, which the caller reports as a mismatch.
    if (auto a = answer.as<TopicDataModel>()) return std::make_pair(rows(a->theme_list), a->has_more);
  } else if (viewType == kDiscoverUsers) {
    if (auto a = answer.as<DiscoverDataModel>()) return std::make_pair(rows(a->data), a->has_more);
  } else if (auto a = answer.as<FeatureDataModel>()) {
    return std::make_pair(rows(a->articles), a->has_more);
  }
  return std::nullopt;
}

// The class the response serializer builds for each kind's endpoint. It must agree with the
// classes rowsOf accepts, or every answer would be reported as a mismatch.
const ModelClass& answerClass(long viewType) {
  if (viewType == kDiscoverTopics) return TopicDataModel::classInfo();
  if (viewType == kDiscoverUsers) return DiscoverDataModel::classInfo();
  return FeatureDataModel::classInfo();
}

}  // namespace

DiscoverViewModel::DiscoverViewModel(long viewType) : viewType_(viewType) {}

std::string DiscoverViewModel::endpoint(long viewType) {
  if (viewType == kDiscoverTopics) return "theme_list";
  if (viewType == kDiscoverUsers) return "recommend";
  return "article_list";
}

std::string DiscoverViewModel::emptyText(long viewType) {
  if (viewType == kDiscoverTopics) return "暂无最新话题";
  if (viewType == kDiscoverUsers) return "暂无推荐Kavelin";
  return "暂无精选专题";
}

void DiscoverViewModel::requestData() {
  // A fresh load always asks for page 1; only a load-more keeps the page advanced by the last
  // answer.
  if (!isLoadMore()) setPageNum(1);
  fnd::Value parameters = fnd::Value::object();
  auto account = AccountManager::sharedManager();
  parameters.update(account->signInParameters());
  parameters["page"] = pageNum();
  parameters["pic_count"] = kPictureCount;
  if (viewType_ == kDiscoverTopics) parameters["type"] = "1";

  // The request object is made once and reused, so its timeout and cache window are set only here.
  if (!request_) {
    request_ = std::make_shared<KVHTTPRequest>();
    request_->setTimeoutInterval(kTimeoutInterval);
    request_->setTimeinFromCache(kCacheWindow);
  }
  const std::string path = endpoint(viewType_);
  // Set on every call because it names this kind's endpoint; the map holds the single entry for
  // path.
  request_->setupResponseSerializer({{path, &answerClass(viewType_)}});

  const long type = viewType_;
  // Weak capture: an answer that arrives after the view model is gone is dropped, and the pending
  // request does not keep the model alive.
  std::weak_ptr<DiscoverViewModel> weak = weak_from_this();
  request_->getRequest(
      path, parameters,
      [weak, type, path](const AnswerObject& answer) {
        auto self = weak.lock();
        if (!self) return;
        auto rows = rowsOf(type, answer);
        if (!rows) {
          // An answer of the wrong class counts as a failure, so the rows shown stay as they are.
          self->applyFailure(KVHTTPRequest::modelMismatchError(path, answer, answerClass(type).name()));
          return;
        }
        self->applyAnswer(std::move(rows->first), rows->second);
      },
      [weak](const fnd::Error& error) {
        if (auto self = weak.lock()) self->applyFailure(error);
      });
}

void DiscoverViewModel::applyAnswer(RowList rows, bool hasMore) {
  // An empty page changes nothing: the rows shown and the paging stay.
  if (rows.empty()) {
    report(kListNothingNew);
    return;
  }
  RowList& shown = dataSource();
  const int before = static_cast<int>(shown.size());
  // The feature list's items start at its second record. Before any record the first new one
  // becomes the header, so that page replaces the list as a first page would.
  const int firstItem = viewType_ == kDiscoverFeatures ? before - 1 : before;
  // Example: a feature list holds 11 records (the header plus items 0 to 9) and gets 5 more on a
  // load-more. firstItem is 10, the inserted paths are items 10 to 14, and the records land at 11
  // to 15. With no records yet, firstItem is -1 and the reload branch runs.
  if (isLoadMore() && firstItem >= 0) {
    IndexPathList paths;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) paths.push_back(ui::IndexPath::forItem(firstItem + i, 0));
    shown.insert(shown.end(), rows.begin(), rows.end());
    report(kListInsertRows, paths);
  } else {
    // A first page, or any page while not loading more, replaces the whole list and reloads it.
    shown = std::move(rows);
    report(kListReload);
  }
  // After page 1 with more to come, the next load-more asks for page 2. When nothing more is left,
  // isLoadMore turns off, so the next request starts again at page 1.
  if (hasMore) {
    setIsLoadMore(true);
    setPageNum(pageNum() + 1);
  } else {
    setIsLoadMore(false);
  }
  // Tells the list whether to keep offering load-more. It is not called for an empty page, which
  // returned above.
  if (auto action = loadMoreEnabledAction()) action(hasMore);
}

ModelPtr DiscoverViewModel::recordForItem(int item) const {
  // Feature item 0 reads record 1, since record 0 feeds the header card.
  const size_t index = static_cast<size_t>(item) + (viewType_ == kDiscoverFeatures ? 1 : 0);
  // The index is computed before the sign check but used only after it; a negative item returns
  // null.
  if (item < 0 || index >= dataSource().size()) return nullptr;
  return dataSource()[index];
}

gfx::Size DiscoverViewModel::itemSize() const {
  const double extra = viewType_ == kDiscoverUsers ? 65 : 60;
  // The width leaves room for the 10-point left and right section insets.
  return {screenWidth() - 20, DiscoverListViewCell::stripSide() + extra};
}

gfx::Size DiscoverViewModel::headerSize() const {
  // Zero while there are no rows, so no header space is laid out before the first page.
  if (dataSource().empty()) return {0, 0};
  // Example: on a 375-point-wide screen the feature header is 375 by 395.
  if (viewType_ == kDiscoverFeatures) return {screenWidth(), screenWidth() - 20 + 40};
  if (viewType_ == kDiscoverTopics) return {screenWidth(), 45};
  return {0, 0};
}

void DiscoverViewModel::openArticle(const std::shared_ptr<ArticleModel>& article) {
  if (!article) return;
  // Does nothing when no screen router is set.
  if (auto router = ScreenRouter::shared())
    GlobalManager::sharedManager()->pushOnCurrentNavigation(router->articleScreen(article));
}

int DiscoverViewModel::numberOfItemsInSection(ui::CollectionView&, int) {
  const int count = static_cast<int>(dataSource().size());
  // The feature list shows one item fewer than its records, clamped at zero when it has none.
  return viewType_ == kDiscoverFeatures ? std::max(0, count - 1) : count;
}

std::shared_ptr<ui::CollectionViewCell> DiscoverViewModel::cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                                  const ui::IndexPath& indexPath) {
  auto cell = collectionView.dequeueReusableCellWithReuseIdentifier<DiscoverListViewCell>(
      DiscoverListViewCell::kReuseIdentifier, indexPath);
  // A failed dequeue is passed back as it is.
  if (!cell) return cell;
  const ModelPtr record = recordForItem(indexPath.item());
  // dynamic_pointer_cast gives null when the record is not of the kind's class, and the cell is
  // given that null.
  if (viewType_ == kDiscoverTopics) cell->setTopicModel(std::dynamic_pointer_cast<TopicModel>(record));
  else if (viewType_ == kDiscoverUsers) cell->setUserModel(std::dynamic_pointer_cast<UserModel>(record));
  else cell->setArticleModel(std::dynamic_pointer_cast<ArticleModel>(record));
  return cell;
}

std::shared_ptr<ui::CollectionReusableView> DiscoverViewModel::viewForSupplementaryElementOfKind(
    ui::CollectionView& collectionView, std::string_view kind, const ui::IndexPath& indexPath) {
  if (kind != ui::CollectionElementKindSectionHeader) return nullptr;
  // The feature header shows the first record and opens it on a tap.
  if (viewType_ == kDiscoverFeatures && !dataSource().empty()) {
    auto header = collectionView.dequeueReusableSupplementaryViewOfKind<DiscoverFeatureHeaderView>(
        kind, DiscoverFeatureHeaderView::kReuseIdentifier, indexPath);
    if (!header) return header;
    auto article = std::dynamic_pointer_cast<ArticleModel>(dataSource().front());
    header->setArticle(article);
    // The block holds its own reference to the article, so a later reload does not change what the
    // tap opens.
    header->setFeatureHeaderClickedBlock([article] { openArticle(article); });
    return header;
  }
  // The topics header is the create-topic view; no data is set on it here.
  if (viewType_ == kDiscoverTopics) {
    return collectionView.dequeueReusableSupplementaryViewOfKind<DiscoverCreateTopicHeaderView>(
        kind, DiscoverCreateTopicHeaderView::kReuseIdentifier, indexPath);
  }
  return nullptr;
}

void DiscoverViewModel::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
  const ModelPtr record = recordForItem(indexPath.item());
  if (!record) return;
  // Feature items open the article directly and never reach didSelectItemAtIndexPathAction.
  if (viewType_ == kDiscoverFeatures) {
    openArticle(std::dynamic_pointer_cast<ArticleModel>(record));
    return;
  }
  // A copy: the callback may reload the list.
  const RowList rows = dataSource();
  // Only topics and users get here, where the item indexes the copied rows directly.
  if (auto action = didSelectItemAtIndexPathAction()) action(indexPath, rows);
}

}  // namespace kv
