#pragma once
// The goods of a feature article: the screen "专题好物" holding their list (FeaturesGoodsView).
// Main thread only.
#include <memory>

#include "base/BaseViewController.h"
#include "feeds/feature/FeaturesGoodsView.h"
#include "models/CoreModels.h"

namespace kv {

class FeaturesGoodsViewController : public BaseViewController {
 public:
  static constexpr char kTitle[] = "专题好物";

  explicit FeaturesGoodsViewController(ModelList<GoodsModel> goodsData) : goodsData_(std::move(goodsData)) {}
  std::string className() const override { return "FeaturesGoodsViewController"; }

  const ModelList<GoodsModel>& goodsData() const { return goodsData_; }
  // The list, once the view has loaded.
  const std::shared_ptr<FeaturesGoodsView>& goodsView() const { return goodsView_; }

  void viewDidLoad() override;

 private:
  ModelList<GoodsModel> goodsData_;
  std::shared_ptr<FeaturesGoodsView> goodsView_;
};

}  // namespace kv
