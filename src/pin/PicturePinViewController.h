#pragma once
// The guess-the-goods screen of a picture open for guesses (stands in until the guess flow is
// built): it holds the picture and names it.
#include <memory>

#include "app/PlaceholderViewController.h"
#include "models/CoreModels.h"

namespace kv {

class PicturePinViewController : public PlaceholderViewController {
 public:
  explicit PicturePinViewController(std::shared_ptr<PictureModel> pictureModel);
  std::string className() const override { return "PicturePinViewController"; }

  const std::shared_ptr<PictureModel>& pictureModel() const { return pictureModel_; }

 private:
  std::shared_ptr<PictureModel> pictureModel_;
};

}  // namespace kv
