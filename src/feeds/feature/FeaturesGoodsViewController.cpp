/*
 * Shows the goods screen: viewDidLoad sets the title and back item, then fills the root view with
 * a list built from goodsData_.
 */
#include "feeds/feature/FeaturesGoodsViewController.h"

namespace kv {

void FeaturesGoodsViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  setLeftBackItem();
  goodsView_ = FeaturesGoodsView::create(view()->bounds(), goodsData_);
  view()->addSubview(goodsView_);
}

}  // namespace kv
