#include "publish/SendPhotoViewController.h"

#include "Managers/GlobalManager/AppConstants.h"
#include "platform/foundation/user_defaults.h"

namespace kv {

namespace {

std::string formTitle() {
  return fnd::UserDefaults::standard()->boolForKey(UDKeyNameCreateTopic) ? "发布话题" : "分享";
}

std::string goodsLine(const std::shared_ptr<GoodsModel>& goods) {
  if (!goods || !goods->title || goods->title->empty()) return {};
  return "好物：" + *goods->title;
}

}  // namespace

SendPhotoViewController::SendPhotoViewController(gfx::ImagePtr image, Text photoTitle, Text pinText,
                                                 gfx::Point pinPosition, long goodsType,
                                                 std::shared_ptr<GoodsModel> goodsModel)
    : PlaceholderViewController(formTitle(), "发布正在建设中", goodsLine(goodsModel)),
      image_(std::move(image)),
      photoTitle_(std::move(photoTitle)),
      pinText_(std::move(pinText)),
      pinPosition_(pinPosition),
      goodsType_(goodsType),
      goodsModel_(std::move(goodsModel)) {}

}  // namespace kv
