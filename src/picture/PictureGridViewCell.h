#pragma once
// The square thumbnail of a picture grid (the profile screens' grid registers it): it asks the
// server for the picture at the grid's tile size and fades a picture in when it came over the
// network; one from the image cache shows at once. Main thread only.
#include <memory>

#include "models/CoreModels.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/lists/collection_view_cell.h"

namespace kv {

class PictureGridViewCell : public ui::CollectionViewCell {
 public:
  static constexpr double kFadeInDuration = 0.3;

  // The image view fills the cell, on the grey of a picture still loading.
  explicit PictureGridViewCell(const gfx::Rect& frame = {});
  std::string className() const override { return "PictureGridViewCell"; }

  // The side in pixels a tile asks for: twice a third of the screen width less 10, in whole
  // points (242 on a 375-point screen).
  static int tileSide();

  const std::shared_ptr<PictureModel>& pictureModel() const { return pictureModel_; }
  // Keeps the picture and loads its thumbnail, without a placeholder, into the image view.
  void setPictureModel(std::shared_ptr<PictureModel> pictureModel);
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }

 private:
  std::shared_ptr<PictureModel> pictureModel_;
  std::shared_ptr<ui::ImageView> imageView_;
};

}  // namespace kv
