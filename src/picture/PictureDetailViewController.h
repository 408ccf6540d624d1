#pragma once
// The detail screen of one picture (stands in until the picture pages are built): known only by
// its id, or already loaded as a model. Its page has a 49-point tool bar at the bottom.
#include <memory>

#include "app/PlaceholderViewController.h"
#include "models/CoreModels.h"

namespace kv {

class PictureDetailViewController : public PlaceholderViewController {
 public:
  explicit PictureDetailViewController(Text pictureId);
  explicit PictureDetailViewController(std::shared_ptr<PictureModel> pictureModel);
  std::string className() const override { return "PictureDetailViewController"; }

  // The id it was made with, or the model's `picid`.
  const Text& pictureId() const { return pictureId_; }
  // The model it was made with; none when made with an id.
  const std::shared_ptr<PictureModel>& pictureModel() const { return pictureModel_; }

 private:
  Text pictureId_;
  std::shared_ptr<PictureModel> pictureModel_;
};

}  // namespace kv
