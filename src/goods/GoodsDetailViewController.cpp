#include "goods/GoodsDetailViewController.h"

namespace kv {

namespace {

// The picture the goods page belongs to, and the goods item when one was given.
std::string openedWith(const Text& pictureId, const std::shared_ptr<GoodsModel>& goods) {
  std::string lines = PlaceholderViewController::idLine("图片", pictureId);
  const std::string goodsLine = PlaceholderViewController::idLine("商品", goods ? goods->gid : Text());
  if (!goodsLine.empty()) lines += (lines.empty() ? "" : "\n") + goodsLine;
  return lines;
}

}  // namespace

GoodsDetailViewController::GoodsDetailViewController(Text pictureId, std::shared_ptr<GoodsModel> goodsModel)
    : PlaceholderViewController(goodsModel && goodsModel->title ? *goodsModel->title : "", "商品详情正在建设中",
                                openedWith(pictureId, goodsModel)),
      pictureId_(std::move(pictureId)),
      goodsModel_(std::move(goodsModel)) {}

}  // namespace kv
