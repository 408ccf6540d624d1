#pragma once
// The publish form (stands in until publishing is built): the pin step pushes it with the photo,
// the watermark's text, the search words, the pin point, the goods kind and the chosen goods
// item, which it keeps. Titled "发布话题" when the photo creates a topic, else "分享"; its detail
// line names the chosen goods item.
#include <memory>

#include "app/PlaceholderViewController.h"
#include "models/CoreModels.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"

namespace kv {

class SendPhotoViewController : public PlaceholderViewController {
 public:
  // `pinPosition` is in the photo's points (the photo is as wide as the screen); `goodsModel`
  // is null when no goods item was chosen.
  SendPhotoViewController(gfx::ImagePtr image, Text photoTitle, Text pinText, gfx::Point pinPosition, long goodsType,
                          std::shared_ptr<GoodsModel> goodsModel);
  std::string className() const override { return "SendPhotoViewController"; }

  const gfx::ImagePtr& image() const { return image_; }
  const Text& photoTitle() const { return photoTitle_; }
  const Text& pinText() const { return pinText_; }
  gfx::Point pinPosition() const { return pinPosition_; }
  long goodsType() const { return goodsType_; }
  const std::shared_ptr<GoodsModel>& goodsModel() const { return goodsModel_; }

 private:
  gfx::ImagePtr image_;
  Text photoTitle_;
  Text pinText_;
  gfx::Point pinPosition_;
  long goodsType_;
  std::shared_ptr<GoodsModel> goodsModel_;
};

}  // namespace kv
