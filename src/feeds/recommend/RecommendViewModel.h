#pragma once
// The related content of one RecommendModel (a tag, a topic's group or a keyword) in three
// sections: the recommended topics, the recommended users and a two-column grid of pictures,
// paged by "has_more". Each answer that names topics or users replaces them, and the list is
// told so that it never shows entries this model no longer holds; pictures are replaced by a
// first page and appended by later ones. A failed or malformed answer changes nothing. Taps open
// the topic page, the profile, or the picture pager over the whole grid. Main thread only.
#include <memory>

#include "base/BaseViewModel.h"
#include "models/RecordModels.h"
#include "network/KVHTTPRequest.h"
#include "platform/ui/lists/collection_view.h"

namespace kv {

class RecommendViewModel : public BaseViewModel,
                           public ui::CollectionViewDataSource,
                           public ui::CollectionViewDelegate,
                           public std::enable_shared_from_this<RecommendViewModel> {
 public:
  static constexpr char kEndpoint[] = "related_pics";
  static constexpr char kGridCellIdentifier[] = "RecommendGridCellIdentifier";
  static constexpr char kPictureCount[] = "5";
  // The request object's GET timeout and cache window, in seconds.
  static constexpr double kTimeoutInterval = 20;
  static constexpr double kCacheWindow = 20;
  static constexpr double kHeaderHeight = 40;
  static constexpr double kUserCardHeight = 58;
  enum Section : int { kTopicSection = 0, kUserSection = 1, kPictureSection = 2 };
  static constexpr char kTopicHeading[] = "推荐话题";
  static constexpr char kUserHeading[] = "推荐用户";

  explicit RecommendViewModel(std::shared_ptr<RecommendModel> recommend);

  const std::shared_ptr<RecommendModel>& recommend() const { return recommend_; }
  const ModelList<TopicModel>& topicData() const { return topicData_; }
  const ModelList<UserModel>& userData() const { return userData_; }
  // The topics and users above the pictures count as rows too.
  bool isListEmpty() const override { return dataSource().empty() && topicData_.empty() && userData_.empty(); }
  // Made by the first load, then kept.
  const std::shared_ptr<KVHTTPRequest>& request() const { return request_; }

  // Page 1, or the next page while isLoadMore: the sign-in parameters when signed in, "page",
  // "keyword", "type" (a number), "pic_count" "5" and "tag_type" when the model has one.
  void requestData() override;

  // The section's item size on the main screen: topic cards (W - 20) x 123, 130 or 110 by the
  // screen's height, user cards (W - 20) x 58, tiles s x (s + 65) with s = (W - 30) / 2.
  static gfx::Size itemSize(int section);
  // (W, 40) over a topic or user section with rows, else zero.
  gfx::Size headerSize(int section) const;

  int numberOfSectionsInCollectionView(ui::CollectionView&) override { return 3; }
  int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
  std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                 const ui::IndexPath& indexPath) override;
  std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElementOfKind(
      ui::CollectionView& collectionView, std::string_view kind, const ui::IndexPath& indexPath) override;
  void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
  std::optional<gfx::Size> sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                  const ui::IndexPath& indexPath) override {
    return itemSize(indexPath.section);
  }
  std::optional<gfx::EdgeInsets> insetForSectionAtIndex(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                        int section) override;
  std::optional<double> minimumLineSpacingForSectionAtIndex(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                            int section) override {
    return section == kPictureSection ? 10 : 0;
  }
  std::optional<double> minimumInteritemSpacingForSectionAtIndex(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                                 int section) override {
    return section == kPictureSection ? 10 : 0;
  }
  std::optional<gfx::Size> referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                           int section) override {
    return headerSize(section);
  }

 private:
  void applyAnswer(const PageRequest& asked, const RecommendModel& answer);
  ModelList<PictureModel> pictures() const;

  std::shared_ptr<RecommendModel> recommend_;
  std::shared_ptr<KVHTTPRequest> request_;
  ModelList<TopicModel> topicData_;
  ModelList<UserModel> userData_;
};

}  // namespace kv
