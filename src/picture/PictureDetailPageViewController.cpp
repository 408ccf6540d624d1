#include "picture/PictureDetailPageViewController.h"

namespace kv {

namespace {

// The picture the pager starts at and where it is in the list: "图片 ID：…" over
// "第 i 张，共 n 张" (the count alone for an index outside the list).
std::string startingPage(const ModelList<PictureModel>& pictures, std::int64_t index) {
  const auto count = static_cast<std::int64_t>(pictures.size());
  if (index < 0 || index >= count) return "共 " + std::to_string(count) + " 张";
  const auto& picture = pictures[static_cast<size_t>(index)];
  std::string id = PlaceholderViewController::idLine("图片", picture ? picture->picid : Text());
  return (id.empty() ? "" : id + "\n") + "第 " + std::to_string(index + 1) + " 张，共 " + std::to_string(count) + " 张";
}

}  // namespace

PictureDetailPageViewController::PictureDetailPageViewController(ModelList<PictureModel> dataSource,
                                                                 std::int64_t index, Text topicId)
    : PlaceholderViewController("图片详情", "图片详情正在建设中", startingPage(dataSource, index)),
      dataSource_(std::move(dataSource)),
      index_(index),
      topicId_(std::move(topicId)) {}

}  // namespace kv
