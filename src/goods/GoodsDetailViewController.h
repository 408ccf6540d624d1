#pragma once
// The goods page of a picture: a goods item and every picture it is pinned in (GoodsDetailView).
// The record it is opened with gives the title and the buy button, which opens the item's shop
// page inside the app; opened by the picture alone (a "brand" link) it has neither. A picture
// tap opens the picture pager over the page's pictures. Main thread only.
#include <memory>

#include "base/BaseViewController.h"
#include "goods/GoodsDetailView.h"
#include "models/CoreModels.h"

namespace kv {

class GoodsDetailViewController : public BaseViewController {
 public:
  // The analytics page view while the page is on screen.
  static constexpr char kPageView[] = "戳我view";
  // A shop address ending so marks goods that cannot be bought: no buy button.
  static constexpr char kInvalidGoodsSuffix[] = "#invalid_goods";

  GoodsDetailViewController(Text pictureId, std::shared_ptr<GoodsModel> goodsModel)
      : pictureid_(std::move(pictureId)), goodsModel_(std::move(goodsModel)) {}
  std::string className() const override { return "GoodsDetailViewController"; }

  const Text& pictureId() const { return pictureid_; }
  // None when the page was opened by the picture only.
  const std::shared_ptr<GoodsModel>& goodsModel() const { return goodsModel_; }
  // Made when the view loads.
  const std::shared_ptr<GoodsDetailView>& goodsDetailView() const { return goodsDetailView_; }
  // The buy button; null when there is none.
  const std::shared_ptr<ui::Button>& buyButton() const { return buyButton_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Opens the shop page inside the app when the address is http or https; any other address,
  // or none, does nothing (the address comes from users' goods).
  void rightBuyButtonPressed();

 private:
  Text pictureid_;
  std::shared_ptr<GoodsModel> goodsModel_;
  std::shared_ptr<GoodsDetailView> goodsDetailView_;
  std::shared_ptr<ui::Button> buyButton_;
};

}  // namespace kv
