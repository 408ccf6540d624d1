#pragma once
// Pages horizontally through a list of pictures, one picture page each, starting at an index
// (stands in until the picture pages are built). Keeps the topic id for its pages.
#include <cstdint>
#include <memory>

#include "app/PlaceholderViewController.h"
#include "models/CoreModels.h"

namespace kv {

class PictureDetailPageViewController : public PlaceholderViewController {
 public:
  PictureDetailPageViewController(ModelList<PictureModel> dataSource, std::int64_t index, Text topicId);
  std::string className() const override { return "PictureDetailPageViewController"; }

  const ModelList<PictureModel>& dataSource() const { return dataSource_; }
  // The page it starts at, as given.
  std::int64_t index() const { return index_; }
  // None outside a topic.
  const Text& topicId() const { return topicId_; }

 private:
  ModelList<PictureModel> dataSource_;
  std::int64_t index_;
  Text topicId_;
};

}  // namespace kv
