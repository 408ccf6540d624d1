#pragma once
// The view model of one discover list, fixed to its kind at creation: the latest topics
// ("theme_list"), the recommended users ("recommend") or the feature articles ("article_list").
// It pages the list (an empty or missing page is "nothing new" and never clears the rows; a
// failure or an answer of the wrong shape is an error with the rows kept) and serves the list's
// collection view as data source and flow-layout delegate. In the feature list the first article
// is the header card: item i shows record i + 1. A tap on an article opens its screen; a tap on a
// topic or user goes to didSelectItemAtIndexPathAction. Main thread only.
#include <memory>
#include <string>

#include "base/BaseViewModel.h"
#include "network/KVHTTPRequest.h"
#include "platform/ui/lists/collection_view.h"

namespace kv {

struct ArticleModel;

enum DiscoverViewType : long {
  kDiscoverTopics = 0,
  kDiscoverUsers = 1,
  kDiscoverFeatures = 2,
};

class DiscoverViewModel : public BaseViewModel,
                          public ui::CollectionViewDataSource,
                          public ui::CollectionViewDelegate,
                          public std::enable_shared_from_this<DiscoverViewModel> {
 public:
  // The request object's GET timeout and cache window, in seconds.
  static constexpr double kTimeoutInterval = 20;
  static constexpr double kCacheWindow = 20;
  static constexpr char kPictureCount[] = "5";

  explicit DiscoverViewModel(long viewType);

  long viewType() const { return viewType_; }
  // The kind's endpoint and empty-list text.
  static std::string endpoint(long viewType);
  static std::string emptyText(long viewType);

  // Page 1, or the next page while isLoadMore: the sign-in parameters when signed in, "page",
  // "pic_count" "5", and for the topics "type" "1".
  void requestData() override;
  // Made by the first load, then kept.
  const std::shared_ptr<KVHTTPRequest>& request() const { return request_; }

  // The card size of this kind on the main screen: (W - 20, strip side + 60, or + 65 for users).
  gfx::Size itemSize() const;
  // The header of this kind while it has rows: (W, W - 20 + 40) for articles, (W, 45) for
  // topics; zero otherwise.
  gfx::Size headerSize() const;
  // Opens the feature article screen of `article` on the current screen's navigation.
  static void openArticle(const std::shared_ptr<ArticleModel>& article);

  int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
  std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                 const ui::IndexPath& indexPath) override;
  std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElementOfKind(
      ui::CollectionView& collectionView, std::string_view kind, const ui::IndexPath& indexPath) override;
  void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
  std::optional<gfx::Size> sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                  const ui::IndexPath&) override {
    return itemSize();
  }
  std::optional<gfx::EdgeInsets> insetForSectionAtIndex(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                        int) override {
    return gfx::EdgeInsets{10, 10, 0, 10};
  }
  std::optional<double> minimumLineSpacingForSectionAtIndex(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                            int) override {
    return 10;
  }
  std::optional<double> minimumInteritemSpacingForSectionAtIndex(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                                 int) override {
    return 10;
  }
  std::optional<gfx::Size> referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                           int) override {
    return headerSize();
  }

 private:
  void applyAnswer(RowList rows, bool hasMore);
  // The record item `item` shows (the feature list skips its header's article); null outside.
  ModelPtr recordForItem(int item) const;

  long viewType_;
  std::shared_ptr<KVHTTPRequest> request_;
};

}  // namespace kv
