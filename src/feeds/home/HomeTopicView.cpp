/*
 * Sets up the topic page. registerClasses declares the tile cell plus the group header and footer
 * kinds. The constructor makes a HomeTopicViewModel the collection view's source and delegate,
 * shows the loading animation and adds refresh. requestData clears the model's load-more flag
 * before asking it to load again.
 */
#include "feeds/home/HomeTopicView.h"

#include "feeds/home/HomeTopicSectionView.h"
#include "feeds/home/HomeTopicViewCell.h"
#include "platform/ui/lists/collection_view_flow_layout.h"

namespace kv {

std::vector<ListCellClass> HomeTopicView::registerClasses() {
  return {ListCellClass::of<HomeTopicViewCell>(HomeTopicViewCell::kReuseIdentifier),
          ListCellClass::of<HomeTopicSectionHeaderView>(HomeTopicSectionHeaderView::kReuseIdentifier,
                                                        std::string(ui::CollectionElementKindSectionHeader)),
          ListCellClass::of<HomeTopicSectionFooterView>(HomeTopicSectionFooterView::kReuseIdentifier,
                                                        std::string(ui::CollectionElementKindSectionFooter))};
}

HomeTopicView::HomeTopicView(const gfx::Rect& frame) {
  auto model = std::make_shared<HomeTopicViewModel>();
  initCollectionViewWithFrame<HomeTopicView>(frame, model);
  collectionView()->setDataSource(model);
  collectionView()->setDelegate(model);
  const gfx::EdgeInsets insets{64, 0, 49, 0};
  collectionView()->setContentInset(insets);
  collectionView()->setScrollIndicatorInsets(insets);
  showRequsetLoadingAnimating();
  addRefreshWithType(0, true);
}

void HomeTopicView::requestData() {
  auto model = viewModel();
  // Cleared first so the model treats this as a fresh load and not as a next page.
  model->setIsLoadMore(false);
  model->requestData();
}

}  // namespace kv
