#include "picture/PictureDetailViewController.h"

namespace kv {

namespace {
constexpr char kTitle[] = "图片详情";
constexpr char kNote[] = "图片详情正在建设中";
}  // namespace

PictureDetailViewController::PictureDetailViewController(Text pictureId)
    : PlaceholderViewController(kTitle, kNote, idLine("图片", pictureId)), pictureId_(std::move(pictureId)) {}

PictureDetailViewController::PictureDetailViewController(std::shared_ptr<PictureModel> pictureModel)
    : PlaceholderViewController(kTitle, kNote, idLine("图片", pictureModel ? pictureModel->picid : Text())),
      pictureId_(pictureModel ? pictureModel->picid : Text()),
      pictureModel_(std::move(pictureModel)) {}

}  // namespace kv
