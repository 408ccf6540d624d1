#include "goods/GoodsDetailViewController.h"

namespace kv {

GoodsDetailViewController::GoodsDetailViewController(Text pictureId, std::shared_ptr<GoodsModel> goodsModel)
    : PlaceholderViewController(goodsModel && goodsModel->title ? *goodsModel->title : "", "商品详情正在建设中"),
      pictureId_(std::move(pictureId)),
      goodsModel_(std::move(goodsModel)) {}

}  // namespace kv
