#include "picture/PictureDetailPageViewController.h"

namespace kv {

PictureDetailPageViewController::PictureDetailPageViewController(ModelList<PictureModel> dataSource,
                                                                 std::int64_t index, Text topicId)
    : PlaceholderViewController("图片详情", "图片详情正在建设中"),
      dataSource_(std::move(dataSource)),
      index_(index),
      topicId_(std::move(topicId)) {}

}  // namespace kv
