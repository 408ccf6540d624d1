#pragma once
// The square picture tile of two-column grid lists: the thumbnail, up to two lines of the
// description under it, and the owner's name (left) and the picture's age (right) on one bottom
// line. Hosts size it w x (w + 65) with w = (W - 30) / 2 for a screen W points wide and handle
// its taps through their collection view's selection; the tile has no actions. Main thread only.
#include <memory>
#include <string>

#include "models/CoreModels.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/lists/collection_view_cell.h"

namespace kv {

class TimelineGridCell : public ui::CollectionViewCell {
 public:
  // The tile's height beyond its square thumbnail.
  static constexpr double kTextHeight = 65;

  // The tile's size on the main screen: w x (w + 65), w = (W - 30) / 2.
  static gfx::Size itemSize();
  // The side in points the thumbnail is asked for at (twice this in pixels): (W - 30) / 2 taken
  // in single precision, rounded up (173 on a 375-point screen).
  static int thumbnailSide();

  // The tile for the frame's width: white, shadowed, the thumbnail square on the grey of a
  // picture still loading.
  explicit TimelineGridCell(const gfx::Rect& frame = {});
  std::string className() const override { return "TimelineGridCell"; }

  const std::shared_ptr<PictureModel>& pictureModel() const { return pictureModel_; }
  // Keeps the picture and fills the tile: the thumbnail (no placeholder), the description (the
  // fallback "<name>分享了照片" keeps the name as it is, spaces and all), name and age.
  void setPictureModel(std::shared_ptr<PictureModel> pictureModel);

  void layoutSubviews() override;

  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<ui::Label>& descLabel() const { return descLabel_; }
  const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }

 private:
  std::shared_ptr<PictureModel> pictureModel_;
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::Label> descLabel_;
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::Label> timeLabel_;
};

}  // namespace kv
