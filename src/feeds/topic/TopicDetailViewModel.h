#pragma once
// A topic's pictures (PictureModel) and their loading from "theme_detail": newest first (paged
// by the rows' times, a pull-down putting newer ones on top) or the hottest of the last 24
// hours, as cards or as a two-column grid, under the topic's header while there are rows. Each
// answer's "theme" replaces the topic; each success is announced as TopicDetailRequestFinished.
// Topic ids are read as integers: 1, 2 and 3 offer no heat order, and 2 is never paged by time.
// Serves the list's collection view as data source and layout delegate. Main thread only.
#include <memory>

#include "base/BaseViewModel.h"
#include "models/CoreModels.h"
#include "network/KVHTTPRequest.h"
#include "platform/ui/lists/collection_view.h"

namespace kv {

struct TimelineModel;

// Posted (without object) after each successful answer of any topic page's list.
inline constexpr char TopicDetailRequestFinished[] = "TopicDetailRequestFinished";

class TopicDetailViewModel : public BaseViewModel,
                             public ui::CollectionViewDataSource,
                             public ui::CollectionViewDelegate,
                             public std::enable_shared_from_this<TopicDetailViewModel> {
 public:
  static constexpr char kTimelineCellIdentifier[] = "TopicDetailTimelineViewCell";
  static constexpr char kGridCellIdentifier[] = "TopicDetailTimelineGridCell";
  static constexpr char kHeaderIdentifier[] = "TopicDetailViewSectionHeader";
  static constexpr char kHeatEmptyText[] = "此话题24小时内暂无更新内容";
  static constexpr double kHeatEmptyDuration = 2.0;
  static constexpr double kTimeoutInterval = 20;
  static constexpr double kCacheWindow = 30;
  enum Style : long { kStyleList = 0, kStyleGrid = 1 };
  enum Sort : unsigned long { kSortTime = 0, kSortHot = 1 };

  explicit TopicDetailViewModel(Text topicId);
  explicit TopicDetailViewModel(std::shared_ptr<TopicModel> topicModel);

  // The id's integer value (its leading digits; 0 without any).
  static std::int64_t topicNumber(const Text& topicId);
  // Whether the topic offers the heat order (ids other than 1, 2 and 3).
  static bool offersHeatOrder(const Text& topicId);

  const std::shared_ptr<TopicModel>& topicModel() const { return topicModel_; }
  const Text& topicId() const { return topicId_; }
  long styleType() const { return styleType_; }
  unsigned long sortType() const { return sortType_; }
  const std::shared_ptr<KVHTTPRequest>& request() const { return request_; }

  // One GET of "theme_detail": the sign-in parameters when signed in; "time" and "pull_type"
  // for a pull-down or load-more over rows in time order (not for id 2); "order_type", "page"
  // and "theme". Answers younger than 30 s come from the answer cache.
  void requestData() override;
  // A new order reloads page 1 (an empty answer keeps the rows); the same order does nothing.
  void requestWithSortType(unsigned long sortType);
  // A new style re-lays the rows at once (kind 0), or loads when there are none.
  void changeTopicStyle(long style);

  std::shared_ptr<PictureModel> pictureAt(int index) const;

  int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
  std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                 const ui::IndexPath& indexPath) override;
  std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElementOfKind(
      ui::CollectionView& collectionView, std::string_view kind, const ui::IndexPath& indexPath) override;
  void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
  std::optional<gfx::Size> sizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                  ui::CollectionViewFlowLayout& layout,
                                                  const ui::IndexPath& indexPath) override;
  std::optional<gfx::EdgeInsets> insetForSectionAtIndex(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                        int) override;
  std::optional<double> minimumLineSpacingForSectionAtIndex(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                            int) override;
  std::optional<double> minimumInteritemSpacingForSectionAtIndex(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                                 int) override {
    return 10;
  }
  std::optional<gfx::Size> referenceSizeForHeaderInSection(ui::CollectionView& collectionView,
                                                           ui::CollectionViewFlowLayout& layout, int section) override;

 private:
  void applyAnswer(const std::shared_ptr<TimelineModel>& page);

  std::shared_ptr<TopicModel> topicModel_;
  std::shared_ptr<KVHTTPRequest> request_;
  Text topicId_;
  long styleType_ = kStyleList;
  unsigned long sortType_ = kSortTime;
};

}  // namespace kv
