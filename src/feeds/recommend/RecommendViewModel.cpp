/*
 * Fetches related content through one request object, made on first use. Each answer is merged
 * into three lists: topicData_, userData_ and the base dataSource() of pictures. requestData
 * records the paging state at send time, and applyAnswer applies the answer against that record.
 * applyAnswer then reports the change to the list and moves paging on. The data-source methods
 * read these same lists, so counts, cells and headers match what was last reported. Callbacks hold
 * only a weak reference, so an answer that arrives after the view model is gone is dropped.
 */
#include "feeds/recommend/RecommendViewModel.h"

#include "Managers/AccountManager.h"
#include "Managers/GlobalManager.h"
#include "base/ScreenSize.h"
#include "feeds/cells/TimelineGridCell.h"
#include "feeds/recommend/RecommendSectionHeaderView.h"
#include "feeds/recommend/RecommendSectionViewCell.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/lists/collection_view_flow_layout.h"

namespace kv {

namespace {

template <class T>
std::shared_ptr<T> at(const ModelList<T>& list, int index) {
  // Out-of-range rows, negative ones included, give null instead of indexing past the list.
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
  return list[static_cast<size_t>(index)];
}

}  // namespace

RecommendViewModel::RecommendViewModel(std::shared_ptr<RecommendModel> recommend)
    : recommend_(recommend ? std::move(recommend) : std::make_shared<RecommendModel>()) {}

void RecommendViewModel::requestData() {
  // A fresh load restarts at page 1; a load-more keeps the page set by the previous answer.
  if (!isLoadMore()) setPageNum(1);
  fnd::Value parameters = fnd::Value::object();
  auto account = AccountManager::sharedManager();
  parameters.update(account->signInParameters());
  parameters["page"] = pageNum();
  if (recommend_->keyword) parameters["keyword"] = *recommend_->keyword;
  parameters["type"] = recommend_->type;
  parameters["pic_count"] = kPictureCount;
  if (recommend_->tag_type) parameters["tag_type"] = *recommend_->tag_type;

  // The timeout and cache window are set only when the request object is first made; later loads
  // reuse it as is.
  if (!request_) {
    request_ = std::make_shared<KVHTTPRequest>(ModelClassTable{{kEndpoint, &RecommendModel::classInfo()}});
    request_->setTimeoutInterval(kTimeoutInterval);
    request_->setTimeinFromCache(kCacheWindow);
  }
  // Copied before sending, so an answer is judged by the page it was asked for, even if paging
  // changes while it is in flight.
  const PageRequest asked = pageRequest();
  std::weak_ptr<RecommendViewModel> weak = weak_from_this();
  request_->getRequest<RecommendModel>(
      kEndpoint, parameters,
      [weak, asked](const std::shared_ptr<RecommendModel>& answer) {
        // weak.lock fails once the view model is released, so a late answer touches nothing.
        if (auto self = weak.lock()) self->applyAnswer(asked, *answer);
      },
      [weak](const fnd::Error& error) {
        if (auto self = weak.lock()) self->applyFailure(error);
      });
}

void RecommendViewModel::applyAnswer(const PageRequest& asked, const RecommendModel& answer) {
  // Any page may replace the topics and users, before its pictures are looked at.
  const bool listsChanged = answer.topics || answer.users;
  if (answer.topics) topicData_ = *answer.topics;
  if (answer.users) userData_ = *answer.users;
  const SectionSet listSections = std::set<int>{kTopicSection, kUserSection};

  // Example: on a load-more with no pictures but new users, the two card sections are reloaded and
  // nothing is inserted.
  if (answer.pictures.empty()) {
    // The pictures and paging stay; sections whose lists were replaced are shown again (a
    // first page by reloading all, which also ends a pull-down).
    if (!listsChanged) report(kListNothingNew);
    else if (asked.isLoadMore) report(kListInsertRowsReloadSections, {}, listSections);
    else report(kListReload);
    return;
  }

  RowList& shown = dataSource();
  if (asked.isLoadMore) {
    IndexPathList paths;
    // Example: with 10 tiles shown and 5 arriving, the new paths are items 10 to 14 of section 2.
    // They are computed before the insert, from the old size.
    const int old = static_cast<int>(shown.size());
    for (int i = 0; i < static_cast<int>(answer.pictures.size()); ++i)
      paths.push_back(ui::IndexPath::forItem(old + i, kPictureSection));
    shown.insert(shown.end(), answer.pictures.begin(), answer.pictures.end());
    if (listsChanged) report(kListInsertRowsReloadSections, paths, listSections);
    else report(kListInsertRows, paths);
  } else {
    // A first page replaces every picture, so tiles from a previous query don't survive a
    // pull-down.
    shown.assign(answer.pictures.begin(), answer.pictures.end());
    report(kListReload);
  }
  // Paging moves on from the page this answer was asked as.
  setIsLoadMore(answer.has_more);
  // Example: page 2 asked with has_more set gives page 3 and load-more on. Without has_more, the
  // page stays 2 and load-more is off.
  setPageNum(answer.has_more ? asked.pageNum + 1 : asked.pageNum);
  // Tells the list whether to keep offering load-more; if no action is set, nothing is called.
  if (auto action = loadMoreEnabledAction()) action(answer.has_more);
}

ModelList<PictureModel> RecommendViewModel::pictures() const {
  ModelList<PictureModel> out;
  for (const auto& row : dataSource())
    if (auto picture = std::dynamic_pointer_cast<PictureModel>(row)) out.push_back(picture);
  return out;
}

gfx::Size RecommendViewModel::itemSize(int section) {
  const double W = screenWidth();
  // Topic cards leave 10 points on each side: on a 375-point screen they are 355 wide.
  if (section == kTopicSection) return {W - 20, byScreenHeight(123.0, 130.0, 110.0)};
  if (section == kUserSection) return {W - 20, kUserCardHeight};
  return TimelineGridCell::itemSize();
}

gfx::Size RecommendViewModel::headerSize(int section) const {
  // A topic or user section with no rows gets no header; the picture section never has one.
  const bool rows = section == kTopicSection ? !topicData_.empty() : section == kUserSection && !userData_.empty();
  return rows ? gfx::Size{screenWidth(), kHeaderHeight} : gfx::Size{0, 0};
}

std::optional<gfx::EdgeInsets> RecommendViewModel::insetForSectionAtIndex(ui::CollectionView&,
                                                                          ui::CollectionViewFlowLayout&, int section) {
  // Only the grid gets 10-point insets; the card sections use none.
  return section == kPictureSection ? gfx::EdgeInsets{10, 10, 10, 10} : gfx::EdgeInsets{0, 0, 0, 0};
}

int RecommendViewModel::numberOfItemsInSection(ui::CollectionView&, int section) {
  if (section == kTopicSection) return static_cast<int>(topicData_.size());
  if (section == kUserSection) return static_cast<int>(userData_.size());
  return static_cast<int>(dataSource().size());
}

std::shared_ptr<ui::CollectionViewCell> RecommendViewModel::cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                                   const ui::IndexPath& indexPath) {
  const int section = indexPath.section, row = indexPath.item();
  if (section == kPictureSection) {
    auto tile = collectionView.dequeueReusableCellWithReuseIdentifier<TimelineGridCell>(kGridCellIdentifier, indexPath);
    // A row that is out of range or not a picture gives the tile a null model.
    if (tile) tile->setPictureModel(std::dynamic_pointer_cast<PictureModel>(at(dataSource(), row)));
    return tile;
  }
  auto card = collectionView.dequeueReusableCellWithReuseIdentifier<RecommendSectionViewCell>(
      RecommendSectionViewCell::kReuseIdentifier, indexPath);
  if (!card) return card;
  const bool topics = section == kTopicSection;
  if (topics) card->setTopicModel(at(topicData_, row));
  else card->setUserModel(at(userData_, row));
  const size_t count = topics ? topicData_.size() : userData_.size();
  // Every card but the section's last shows the divider. Example: with 3 users, rows 0 and 1 show
  // it and row 2 hides it.
  card->setShowSeparatorLine(static_cast<size_t>(row) + 1 != count);
  return card;
}

std::shared_ptr<ui::CollectionReusableView> RecommendViewModel::viewForSupplementaryElementOfKind(
    ui::CollectionView& collectionView, std::string_view kind, const ui::IndexPath& indexPath) {
  // Only headers are supplied; any other kind gives null.
  if (kind != ui::CollectionElementKindSectionHeader) return nullptr;
  auto header = collectionView.dequeueReusableSupplementaryViewOfKind<RecommendSectionHeaderView>(
      kind, RecommendSectionHeaderView::kReuseIdentifier, indexPath);
  // Any section other than topics gets the user heading. The picture section's header size is
  // zero, so its heading is never seen.
  if (header) header->setText(indexPath.section == kTopicSection ? kTopicHeading : kUserHeading);
  return header;
}

void RecommendViewModel::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
  auto global = GlobalManager::sharedManager();
  const int row = indexPath.item();
  switch (indexPath.section) {
    case kTopicSection: global->pushTopicDetailViewWithTopicModel(at(topicData_, row)); break;
    case kUserSection: global->pushProfileViewWithUserModel(at(userData_, row)); break;
    default:
      // The pager opens only for a row that exists, and it receives every picture in the grid.
      if (row >= 0 && static_cast<size_t>(row) < dataSource().size())
        global->pushPictureDetailViewWithDataSource(pictures(), row);
  }
}

}  // namespace kv
