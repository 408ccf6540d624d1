/*
 * Sets up the goods page as its view loads. The title and buy button come from the goods record,
 * and a GoodsDetailView fills the view; its cell taps push a picture pager. The analytics page
 * view under kPageView begins on appear and ends on disappear. rightBuyButtonPressed pushes the
 * item's shop page onto the navigation stack.
 */
#include "goods/GoodsDetailViewController.h"

#include "picture/PictureDetailPageViewController.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/image.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "services/analytics/analytics_reporter.h"
#include "web/KVWebViewController.h"

namespace kv {

void GoodsDetailViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setLeftBackItem();
  if (goodsModel_) {
    setTitle(goodsModel_->title.value_or(""));
    // A record with no shop address, or one not ending in "#invalid_goods", gets the button.
    if (!goodsModel_->buy_src || !goodsModel_->buy_src->ends_with(kInvalidGoodsSuffix)) {
      buyButton_ = setRightItemWithImage(gfx::Image::named("nav_right_buy"),
                                         fnd::weakBind(this, &GoodsDetailViewController::rightBuyButtonPressed));
    }
  }
  goodsDetailView_ = GoodsDetailView::create(view()->bounds(), pictureid_);
  view()->addSubview(goodsDetailView_);
  goodsDetailView_->setDidSelectCellAction(fnd::weakBind(this, [](GoodsDetailViewController& page,
                                                                  const ui::IndexPath& indexPath, const RowList& rows) {
    auto navigation = page.navigationController();
    if (!navigation) return;
    ModelList<PictureModel> pictures;
    // Only rows that are PictureModel go into the pager's list; all other rows are dropped.
    for (const auto& row : rows)
      if (auto picture = std::dynamic_pointer_cast<PictureModel>(row)) pictures.push_back(picture);
    // The pager opens at the tapped item's index.
    auto pager = std::make_shared<PictureDetailPageViewController>(std::move(pictures), indexPath.item(), std::nullopt);
    pager->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(pager, true);
  }));
}

void GoodsDetailViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  svc::AnalyticsReporter::shared()->beginLogPageView(kPageView);
}

void GoodsDetailViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  svc::AnalyticsReporter::shared()->endLogPageView(kPageView);
}

void GoodsDetailViewController::rightBuyButtonPressed() {
  if (!goodsModel_) return;
  auto navigation = navigationController();
  auto web = makeGoodsShopPage(*goodsModel_);
  // Nothing is pushed when makeGoodsShopPage gives no page or the controller has no navigation
  // controller.
  if (!web || !navigation) return;
  web->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(web, true);
}

}  // namespace kv
