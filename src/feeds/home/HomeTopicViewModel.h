#pragma once
// The home screen's topic groups and their loading from "topic_list": featured topics (section
// 0), the user's followed topics (section 1, extended page by page from its footer) and
// recommended topics (section 2), each under its heading. The followed group is the signed-in
// account's: it goes when the account's session ends, and an answer asked for in an ended
// session is dropped. It serves the grid's collection view as data source and layout delegate.
// Main thread only.
#include <array>
#include <memory>
#include <string>

#include "base/BaseViewModel.h"
#include "models/CoreModels.h"
#include "network/KVHTTPRequest.h"
#include "platform/ui/lists/collection_view.h"

namespace kv {

class HomeTopicViewModel : public BaseViewModel,
                           public ui::CollectionViewDataSource,
                           public ui::CollectionViewDelegate,
                           public std::enable_shared_from_this<HomeTopicViewModel> {
 public:
  static constexpr double kTimeoutInterval = 20;
  // The "type" of a request: all three groups, or one of them.
  enum TopicType : long { kAllGroups = 0, kFeatured = 1, kFollowed = 2, kRecommended = 3 };

  HomeTopicViewModel();

  // One GET of "topic_list" with the sign-in parameters when signed in, "page" and "type"; a
  // request that does not load more asks for all groups from page 1. Each answer is handled by
  // the type and paging it was asked with: all groups replace the three (reload); one group's
  // answer appends its topics after the last one shown (when loading more; items inserted and
  // the section reloaded) or replaces that group (reload); an empty group changes nothing
  // (nothing new); a failure changes nothing. An answer or failure of a load sent in an ended
  // account session is dropped.
  void requestData() override;
  // The footer's button: the next page of the followed group.
  void loadMoreButtonPressed();
  // The followed group goes, with its footer; the paging starts again with all groups. The
  // featured and recommended topics are everybody's and stay.
  bool dropAccountData() override;

  const std::shared_ptr<KVHTTPRequest>& request() const { return request_; }
  const std::array<std::string, 3>& sectionTitles() const { return sectionTitles_; }
  ModelList<TopicModel>& featuredSource() { return featuredSource_; }
  ModelList<TopicModel>& followedSource() { return followedSource_; }
  ModelList<TopicModel>& recommendSource() { return recommendSource_; }
  // Section 0, 1 or 2's topics (an empty list for any other section).
  const ModelList<TopicModel>& topicsInSection(int section) const;
  // The groups are the rows: the grid is empty when all three are.
  bool isListEmpty() const override;
  long topicType() const { return topicType_; }
  void setTopicType(long type) { topicType_ = type; }
  bool hasMorefeatured() const { return hasMorefeatured_; }
  bool hasMorefollowed() const { return hasMorefollowed_; }
  bool hasMoreRecommend() const { return hasMoreRecommend_; }

  int numberOfSectionsInCollectionView(ui::CollectionView&) override { return 3; }
  int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
  std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                 const ui::IndexPath& indexPath) override;
  std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElementOfKind(
      ui::CollectionView& collectionView, std::string_view kind, const ui::IndexPath& indexPath) override;
  // Clears the tapped topic's unread mark (its tile shows the plain card at once), then tells
  // didSelectItemAtIndexPathAction the index path and the section's topics.
  void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
  std::optional<gfx::Size> sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                  const ui::IndexPath&) override;
  std::optional<gfx::EdgeInsets> insetForSectionAtIndex(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                        int) override {
    return gfx::EdgeInsets{0, 10, 10, 10};
  }
  std::optional<double> minimumLineSpacingForSectionAtIndex(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                            int) override {
    return 10;
  }
  std::optional<double> minimumInteritemSpacingForSectionAtIndex(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                                 int) override {
    return 10;
  }
  // (W, 35) over a section with topics; none otherwise.
  std::optional<gfx::Size> referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                           int section) override;
  // (W, 40) under the followed group while it has topics and more to come; none otherwise.
  std::optional<gfx::Size> referenceSizeForFooterInSection(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                           int section) override;

 private:
  ModelList<TopicModel>& groupOfType(long type);
  bool& hasMoreOfType(long type);

  std::shared_ptr<KVHTTPRequest> request_;
  std::array<std::string, 3> sectionTitles_;
  ModelList<TopicModel> featuredSource_;
  ModelList<TopicModel> followedSource_;
  ModelList<TopicModel> recommendSource_;
  long topicType_ = kAllGroups;
  bool hasMorefeatured_ = false;
  bool hasMorefollowed_ = false;
  bool hasMoreRecommend_ = false;
};

}  // namespace kv
