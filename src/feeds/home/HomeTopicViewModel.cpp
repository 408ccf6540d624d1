/*
 * Loads the home screen's three topic groups from "topic_list" and serves them to the topic grid.
 * requestData builds each GET from the sign-in parameters and the shared page counter, then hands
 * the answer to a callback that replaces all three lists, or appends to or replaces the one list
 * asked for, and reports how the grid should change. The data-source and layout methods read the
 * same three lists through topicsInSection. The footer's button and dropAccountData both change
 * topicType_ and the paging that the next requestData starts from.
 */
#include "feeds/home/HomeTopicViewModel.h"

#include "Managers/AccountManager.h"
#include "base/AccountSession.h"
#include "feeds/home/HomeTopicSectionView.h"
#include "feeds/home/HomeTopicViewCell.h"
#include "models/ListModels.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/lists/collection_view_flow_layout.h"

namespace kv {

namespace {

constexpr char kTopicListEndpoint[] = "topic_list";

// A missing group yields a shared static empty list, so callers can bind a reference without a
// null check and without it dangling.
const ModelList<TopicModel>& topicsOf(const std::shared_ptr<TopicDataModel>& group) {
  static const ModelList<TopicModel> none;
  return group ? group->theme_list : none;
}

}  // namespace

HomeTopicViewModel::HomeTopicViewModel() : sectionTitles_{"精选推荐", "已关注话题", "推荐话题"} {
  setHoldsAccountData(true);
}

// Only the account-bound state is reset; the next request that does not load more asks for all
// groups again.
bool HomeTopicViewModel::dropAccountData() {
  BaseViewModel::dropAccountData();
  followedSource_.clear();
  hasMorefollowed_ = false;
  topicType_ = kAllGroups;
  return true;
}

const ModelList<TopicModel>& HomeTopicViewModel::topicsInSection(int section) const {
  static const ModelList<TopicModel> none;
  switch (section) {
    case 0: return featuredSource_;
    case 1: return followedSource_;
    case 2: return recommendSource_;
    default: return none;
  }
}

bool HomeTopicViewModel::isListEmpty() const {
  return featuredSource_.empty() && followedSource_.empty() && recommendSource_.empty();
}

// Any type other than featured or followed maps to the recommended group, so kAllGroups must never
// reach here; the callback handles that type before calling this.
ModelList<TopicModel>& HomeTopicViewModel::groupOfType(long type) {
  return type == kFeatured ? featuredSource_ : type == kFollowed ? followedSource_ : recommendSource_;
}

bool& HomeTopicViewModel::hasMoreOfType(long type) {
  return type == kFeatured ? hasMorefeatured_ : type == kFollowed ? hasMorefollowed_ : hasMoreRecommend_;
}

// A request that is not loading more always starts over at page 1 for all groups. So a footer
// press made while isLoadMore is false is turned back into an all-groups request.
void HomeTopicViewModel::requestData() {
  if (!isLoadMore()) {
    setPageNum(1);
    topicType_ = kAllGroups;
  }
  fnd::Value parameters = fnd::Value::object();
  auto account = AccountManager::sharedManager();
  parameters.update(account->signInParameters());
  parameters["page"] = pageNum();
  parameters["type"] = topicType_;

  if (!request_) {
    request_ = std::make_shared<KVHTTPRequest>(ModelClassTable{{kTopicListEndpoint, &HomeTopicModel::classInfo()}});
    request_->setTimeoutInterval(kTimeoutInterval);
  }
  // The answer is read as what was asked: a pull-down meanwhile must not turn a footer's page
  // into an answer for all groups.
  const long type = topicType_;
  const bool loadMore = isLoadMore();
  const long page = pageNum();
  // The session is taken when the request is sent and compared when the answer arrives, so an
  // answer from before a logout cannot refill the followed group.
  const std::uint64_t session = AccountSession::current();
  std::weak_ptr<HomeTopicViewModel> weak = weak_from_this();
  request_->getRequest<HomeTopicModel>(
      kTopicListEndpoint, parameters,
      [weak, type, loadMore, page, session](const std::shared_ptr<HomeTopicModel>& answer) {
        auto self = weak.lock();
        if (!self || !self->answerFitsSession(session)) return;
        // One page counter serves every group: with more to come the next page is the one answered
        // plus 1 (page 2 answered → 3); otherwise paging falls back to page 1 with isLoadMore off.
        auto moveOn = [&](bool hasMore) {
          self->setIsLoadMore(hasMore);
          self->setPageNum(hasMore ? page + 1 : 1);
        };
        if (type == kAllGroups) {
          self->featuredSource_ = topicsOf(answer->featured);
          self->followedSource_ = topicsOf(answer->followed);
          self->recommendSource_ = topicsOf(answer->recommend);
          self->hasMorefeatured_ = answer->featured && answer->featured->has_more;
          self->hasMorefollowed_ = answer->followed && answer->followed->has_more;
          self->hasMoreRecommend_ = answer->recommend && answer->recommend->has_more;
          // After an all-groups answer, paging continues if any group has more, so the next footer
          // request asks for the followed group at page 2.
          moveOn(self->hasMorefeatured_ || self->hasMorefollowed_ || self->hasMoreRecommend_);
          self->report(kListReload);
          return;
        }
        const auto& group = type == kFeatured   ? answer->featured
                            : type == kFollowed ? answer->followed
                                                : answer->recommend;
        const bool hasMore = group && group->has_more;
        // The flag is stored before the empty check, so an empty last page still removes the
        // followed footer the next time the layout asks for it.
        self->hasMoreOfType(type) = hasMore;
        const ModelList<TopicModel>& topics = topicsOf(group);
        if (topics.empty()) {
          self->report(kListNothingNew);
          return;
        }
        ModelList<TopicModel>& shown = self->groupOfType(type);
        // Types 1–3 are the sections plus one: kFollowed (2) → section 1.
        const int section = static_cast<int>(type) - 1;
        if (loadMore) {
          IndexPathList paths;
          // New items are numbered after those already shown: with 6 followed topics and 4 new
          // ones, the paths are items 6–9 of section 1, computed before the insert changes the
          // size.
          for (size_t i = 0; i < topics.size(); ++i)
            paths.push_back(ui::IndexPath::forItem(static_cast<int>(shown.size() + i), section));
          shown.insert(shown.end(), topics.begin(), topics.end());
          moveOn(hasMore);
          self->report(kListInsertRowsReloadSections, paths, std::set<int>{section});
        } else {
          shown = topics;
          moveOn(hasMore);
          self->report(kListReload);
        }
      },
      [weak, session](const fnd::Error& error) {
        if (auto self = weak.lock(); self && self->answerFitsSession(session)) self->applyFailure(error);
      });
}

void HomeTopicViewModel::loadMoreButtonPressed() {
  topicType_ = kFollowed;
  requestData();
}

int HomeTopicViewModel::numberOfItemsInSection(ui::CollectionView&, int section) {
  return static_cast<int>(topicsInSection(section).size());
}

std::shared_ptr<ui::CollectionViewCell> HomeTopicViewModel::cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                                   const ui::IndexPath& indexPath) {
  auto cell = collectionView.dequeueReusableCellWithReuseIdentifier<HomeTopicViewCell>(
      HomeTopicViewCell::kReuseIdentifier, indexPath);
  const auto& topics = topicsInSection(indexPath.section);
  // An out-of-range path still gets a cell back, just not filled with a topic.
  if (cell && indexPath.item() >= 0 && static_cast<size_t>(indexPath.item()) < topics.size())
    cell->setTopicModel(topics[indexPath.item()]);
  return cell;
}

std::shared_ptr<ui::CollectionReusableView> HomeTopicViewModel::viewForSupplementaryElementOfKind(
    ui::CollectionView& collectionView, std::string_view kind, const ui::IndexPath& indexPath) {
  // Every kind other than the section header is dequeued as a footer.
  if (kind == ui::CollectionElementKindSectionHeader) {
    auto header = collectionView.dequeueReusableSupplementaryViewOfKind<HomeTopicSectionHeaderView>(
        kind, HomeTopicSectionHeaderView::kReuseIdentifier, indexPath);
    // Titles exist only for sections 0–2; a header for any other section keeps whatever title it
    // had.
    if (header && indexPath.section >= 0 && indexPath.section < 3) header->setTitle(sectionTitles_[indexPath.section]);
    return header;
  }
  auto footer = collectionView.dequeueReusableSupplementaryViewOfKind<HomeTopicSectionFooterView>(
      kind, HomeTopicSectionFooterView::kReuseIdentifier, indexPath);
  if (footer) {
    std::weak_ptr<HomeTopicViewModel> weak = weak_from_this();
    // The button holds the model weakly, so once the model is gone a press does nothing.
    footer->setLoadMoreAction([weak] {
      if (auto self = weak.lock()) self->loadMoreButtonPressed();
    });
  }
  return footer;
}

void HomeTopicViewModel::didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
  const auto& topics = topicsInSection(indexPath.section);
  if (indexPath.item() < 0 || static_cast<size_t>(indexPath.item()) >= topics.size()) return;
  const auto& topic = topics[indexPath.item()];
  // The unread count is cleared before the visible tile is refilled, so cardImageName picks the
  // plain card for it.
  if (topic) topic->unread = 0;
  if (auto tile = std::dynamic_pointer_cast<HomeTopicViewCell>(collectionView.cellForItemAtIndexPath(indexPath)))
    tile->setTopicModel(topic);
  // A copy: the callback may change the groups.
  const RowList rows(topics.begin(), topics.end());
  if (auto action = didSelectItemAtIndexPathAction()) action(indexPath, rows);
}

std::optional<gfx::Size> HomeTopicViewModel::sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                                    const ui::IndexPath&) {
  return HomeTopicViewCell::itemSize();
}

std::optional<gfx::Size> HomeTopicViewModel::referenceSizeForHeaderInSection(ui::CollectionView&,
                                                                             ui::CollectionViewFlowLayout&,
                                                                             int section) {
  // A zero-size header hides the title of an empty group.
  if (topicsInSection(section).empty()) return gfx::Size{0, 0};
  return gfx::Size{ui::Screen::main().bounds().width(), 35};
}

std::optional<gfx::Size> HomeTopicViewModel::referenceSizeForFooterInSection(ui::CollectionView&,
                                                                             ui::CollectionViewFlowLayout&,
                                                                             int section) {
  // The footer exists only under section 1, and only while the followed group has topics and its
  // last answer said there are more.
  if (section != 1 || followedSource_.empty() || !hasMorefollowed_) return gfx::Size{0, 0};
  return gfx::Size{ui::Screen::main().bounds().width(), 40};
}

}  // namespace kv
