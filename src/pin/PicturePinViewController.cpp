#include "pin/PicturePinViewController.h"

namespace kv {

PicturePinViewController::PicturePinViewController(std::shared_ptr<PictureModel> pictureModel)
    : PlaceholderViewController("猜猜好物", "猜好物正在建设中", idLine("图片", pictureModel ? pictureModel->picid : Text())),
      pictureModel_(std::move(pictureModel)) {}

}  // namespace kv
