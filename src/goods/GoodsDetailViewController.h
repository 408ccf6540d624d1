#pragma once
// The goods page of a picture (stands in until the goods page is built). Its title comes from
// the goods model; made without one (a link naming only the picture) it has no title.
#include <memory>

#include "app/PlaceholderViewController.h"
#include "models/CoreModels.h"

namespace kv {

class GoodsDetailViewController : public PlaceholderViewController {
 public:
  GoodsDetailViewController(Text pictureId, std::shared_ptr<GoodsModel> goodsModel);
  std::string className() const override { return "GoodsDetailViewController"; }

  const Text& pictureId() const { return pictureId_; }
  // None when the page was opened by the picture only.
  const std::shared_ptr<GoodsModel>& goodsModel() const { return goodsModel_; }

 private:
  Text pictureId_;
  std::shared_ptr<GoodsModel> goodsModel_;
};

}  // namespace kv
