/*
 * Loads a topic's pictures from the theme_detail endpoint and serves them to the collection view
 * as its data source and delegate. requestData builds parameters from the sign-in, paging, order
 * and topic id, and sends the answer to applyAnswer. applyAnswer adopts the returned topic, posts
 * TopicDetailRequestFinished and passes the pictures to applyPage. styleType_ switches cells,
 * sizes, insets and spacing between cards and grid. The header shows only once there is at least
 * one row. A topic's number is its id's integer value, with no id counted as 0.
 */
#include "feeds/topic/TopicDetailViewModel.h"

#include "Managers/AccountManager.h"
#include "Managers/GlobalManager.h"
#include "base/TextHelpers.h"
#include "feeds/cells/TimelineGridCell.h"
#include "feeds/cells/TimelineViewCell.h"
#include "feeds/topic/TopicDetailHeaderView.h"
#include "models/ListModels.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/core/screen.h"

namespace kv {

namespace {

constexpr char kThemeDetailEndpoint[] = "theme_detail";

}  // namespace

TopicDetailViewModel::TopicDetailViewModel(Text topicId) : topicId_(std::move(topicId)) {}

TopicDetailViewModel::TopicDetailViewModel(std::shared_ptr<TopicModel> topicModel)
    : topicModel_(std::move(topicModel)), topicId_(topicModel_ ? topicModel_->tid : Text()) {}

// No id gives 0; otherwise the text's integer value, so "3" gives 3.
std::int64_t TopicDetailViewModel::topicNumber(const Text& topicId) { return topicId ? integerValue(*topicId) : 0; }

bool TopicDetailViewModel::offersHeatOrder(const Text& topicId) {
  const std::int64_t number = topicNumber(topicId);
  // Numbers 1, 2 and 3 have no heat order; no id (0) does offer it.
  return number < 1 || number > 3;
}

void TopicDetailViewModel::requestData() {
  // Id 2 is never paged by time, nor is the heat order.
  const bool timeOrdered = topicNumber(topicId_) != 2 && sortType_ == kSortTime;
  fnd::Value parameters = fnd::Value::object();
  auto account = AccountManager::sharedManager();
  parameters.update(account->signInParameters());
  parameters.update(pagingParameters(timeOrdered));
  // order_type is sent only for the two known orders; any other sortType_ sends none.
  if (sortType_ == kSortTime) parameters["order_type"] = "0";
  if (sortType_ == kSortHot) parameters["order_type"] = "1";
  // A missing id is sent as null.
  parameters["theme"] = topicId_ ? fnd::Value(*topicId_) : fnd::Value(nullptr);

  // The request is made once and reused, with its timeout and cache window set only on creation.
  if (!request_) {
    request_ = std::make_shared<KVHTTPRequest>(ModelClassTable{{kThemeDetailEndpoint, &TimelineModel::classInfo()}});
    request_->setTimeoutInterval(kTimeoutInterval);
    request_->setTimeinFromCache(kCacheWindow);
  }
  // Callbacks hold the view model weakly, so an answer that arrives after it is gone is dropped.
  std::weak_ptr<TopicDetailViewModel> weak = weak_from_this();
  request_->getRequest<TimelineModel>(
      kThemeDetailEndpoint, parameters,
      [weak](const std::shared_ptr<TimelineModel>& page) {
        if (auto self = weak.lock()) self->applyAnswer(page);
      },
      [weak](const fnd::Error& error) {
        if (auto self = weak.lock()) self->applyFailure(error);
      });
}

void TopicDetailViewModel::applyAnswer(const std::shared_ptr<TimelineModel>& page) {
  // A page without a theme keeps the previous topic.
  if (page->theme) topicModel_ = page->theme;
  // Posted with the name only and before the rows are applied; every listening topic page hears
  // it.
  fnd::NotificationCenter::defaultCenter()->post(TopicDetailRequestFinished);
  RowList rows(page->pictures.begin(), page->pictures.end());
  // For example topic "7" in heat order whose first page has no pictures shows the HUD, after the
  // empty page is applied.
  const bool heatNoticeDue = rows.empty() && sortType_ == kSortHot && pageNum() == 1 && topicNumber(topicId_) > 2;
  // The third argument follows the same rule as timeOrdered in requestData.
  applyPage(std::move(rows), page->has_more, topicNumber(topicId_) != 2 && sortType_ == kSortTime);
  if (heatNoticeDue) GlobalManager::sharedManager()->showHUDWithText(kHeatEmptyText, kHeatEmptyDuration);
}

void TopicDetailViewModel::requestWithSortType(unsigned long sortType) {
  // An unchanged order requests nothing; a new one starts over as a plain refresh rather than a
  // load-more.
  if (sortType == sortType_) return;
  sortType_ = sortType;
  setRefreshType(kRefreshPlain);
  setIsLoadMore(false);
  requestData();
}

void TopicDetailViewModel::changeTopicStyle(long style) {
  styleType_ = style;
  // An empty list requests data instead of reloading, since a reload would show nothing new.
  if (dataSource().empty()) {
    requestData();
    return;
  }
  report(kListReload);
}

std::shared_ptr<PictureModel> TopicDetailViewModel::pictureAt(int index) const {
  // An index out of range, or a row that is not a PictureModel, gives null, which the cell then
  // receives.
  if (index < 0 || static_cast<size_t>(index) >= dataSource().size()) return nullptr;
  return std::dynamic_pointer_cast<PictureModel>(dataSource()[index]);
}

int TopicDetailViewModel::numberOfItemsInSection(ui::CollectionView&, int) {
  return static_cast<int>(dataSource().size());
}

std::shared_ptr<ui::CollectionViewCell> TopicDetailViewModel::cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                                     const ui::IndexPath& indexPath) {
  auto picture = pictureAt(indexPath.item());
  if (styleType_ == kStyleGrid) {
    auto tile = collectionView.dequeueReusableCellWithReuseIdentifier<TimelineGridCell>(kGridCellIdentifier, indexPath);
    if (tile) tile->setPictureModel(picture);
    return tile;
  }
  auto card = collectionView.dequeueReusableCellWithReuseIdentifier<TimelineViewCell>(kTimelineCellIdentifier,
                                                                                      indexPath);
  if (card) card->setPicture(picture);
  return card;
}

std::shared_ptr<ui::CollectionReusableView> TopicDetailViewModel::viewForSupplementaryElementOfKind(
    ui::CollectionView& collectionView, std::string_view kind, const ui::IndexPath& indexPath) {
  // No header while the list is empty, which matches the zero header height below.
  if (dataSource().empty() || kind != ui::CollectionElementKindSectionHeader) return nullptr;
  auto header = collectionView.dequeueReusableSupplementaryViewOfKind<TopicDetailHeaderView>(kind, kHeaderIdentifier,
                                                                                             indexPath);
  if (!header) return nullptr;
  // Each dequeue gives the header the current topic and rebinds its style action, holding the view
  // model weakly.
  header->setTopicModel(topicModel_);
  std::weak_ptr<TopicDetailViewModel> weak = weak_from_this();
  header->setTopicStyleChangeAction([weak](long style) {
    if (auto self = weak.lock()) self->changeTopicStyle(style);
  });
  return header;
}

void TopicDetailViewModel::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
  if (auto action = didSelectItemAtIndexPathAction()) action(indexPath, dataSource());
}

std::optional<gfx::Size> TopicDetailViewModel::sizeForItemAtIndexPath(ui::CollectionView&,
                                                                      ui::CollectionViewFlowLayout&,
                                                                      const ui::IndexPath& indexPath) {
  if (styleType_ == kStyleGrid) return TimelineGridCell::itemSize();
  auto picture = pictureAt(indexPath.item());
  // Cards are the screen width minus 20; a missing picture is measured as a default-constructed
  // PictureModel.
  return gfx::Size{ui::Screen::main().bounds().width() - 20,
                   TimelineViewCell::heighForCelltWithPictureModel(picture ? *picture : PictureModel())};
}

std::optional<gfx::EdgeInsets> TopicDetailViewModel::insetForSectionAtIndex(ui::CollectionView&,
                                                                            ui::CollectionViewFlowLayout&, int) {
  // Grid gets 10 points on all sides; cards get 10 points only at top and bottom.
  return styleType_ == kStyleGrid ? gfx::EdgeInsets{10, 10, 10, 10} : gfx::EdgeInsets{10, 0, 10, 0};
}

std::optional<double> TopicDetailViewModel::minimumLineSpacingForSectionAtIndex(ui::CollectionView&,
                                                                                ui::CollectionViewFlowLayout&, int) {
  return styleType_ == kStyleGrid ? 10 : 20;
}

std::optional<gfx::Size> TopicDetailViewModel::referenceSizeForHeaderInSection(ui::CollectionView&,
                                                                               ui::CollectionViewFlowLayout&, int) {
  // An empty list keeps no space for a header.
  if (dataSource().empty()) return gfx::Size{0, 0};
  return gfx::Size{ui::Screen::main().bounds().width(),
                   TopicDetailHeaderView::HeightForHeaderWithTopicModel(topicModel_.get())};
}

}  // namespace kv
