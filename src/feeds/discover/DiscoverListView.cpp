/*
 * Sets up one discover list: it registers the card and both header kinds, makes a
 * DiscoverViewModel of the given kind that is both the collection's data source and its delegate,
 * and starts the first load. reloadFirstPage asks that same model again from the first page.
 */
#include "feeds/discover/DiscoverListView.h"

#include "feeds/discover/DiscoverCreateTopicHeaderView.h"
#include "feeds/discover/DiscoverFeatureHeaderView.h"
#include "feeds/discover/DiscoverListViewCell.h"
#include "platform/ui/lists/collection_view_flow_layout.h"

namespace kv {

std::vector<ListCellClass> DiscoverListView::registerClasses() {
  // Both header views are registered under the section-header kind and told apart by reuse
  // identifier.
  const std::string header(ui::CollectionElementKindSectionHeader);
  return {ListCellClass::of<DiscoverListViewCell>(DiscoverListViewCell::kReuseIdentifier),
          ListCellClass::of<DiscoverCreateTopicHeaderView>(DiscoverCreateTopicHeaderView::kReuseIdentifier, header),
          ListCellClass::of<DiscoverFeatureHeaderView>(DiscoverFeatureHeaderView::kReuseIdentifier, header)};
}

DiscoverListView::DiscoverListView(const gfx::Rect& frame, long viewType) {
  auto model = std::make_shared<DiscoverViewModel>(viewType);
  // The model is made first because the same object becomes the data source and the delegate just
  // after.
  initCollectionViewWithFrame<DiscoverListView>(frame, model);
  collectionView()->setDataSource(model);
  collectionView()->setDelegate(model);
  collectionView()->setContentInset(kContentInset);
  collectionView()->setScrollIndicatorInsets(kContentInset);
  showRequsetLoadingAnimating();
  showEmptyTextPlaceholder(DiscoverViewModel::emptyText(viewType));
  addRefreshWithType(2, true);
}

void DiscoverListView::reloadFirstPage() {
  auto model = viewModel();
  // Clearing load-more first makes the request count as a first page, not as a next page.
  model->setIsLoadMore(false);
  model->requestData();
}

}  // namespace kv
