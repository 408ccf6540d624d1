#pragma once
// A one-row strip of equal buttons: picture thumbnails, whose tap opens the picture pager over
// the strip's pictures at the tapped one, or round user avatars, whose tap opens that user's
// profile. The strip makes itself as wide as its items; its owner places it and gives it its
// height. Main thread only.
#include <memory>

#include "base/Style.h"
#include "models/CoreModels.h"
#include "platform/ui/core/view.h"

namespace kv {

class PictureHorizontalView : public ui::View {
 public:
  // The background of an item while its image loads.
  static constexpr gfx::Color kItemBackgroundColor = style::kPhotoLoading;
  static constexpr gfx::Color kAvatarBorderColor = style::kHairline;

  // An empty strip with a zero frame whose items will be `itemSize`, `itemSpace` apart.
  PictureHorizontalView(gfx::Size itemSize, double itemSpace);
  std::string className() const override { return "PictureHorizontalView"; }

  gfx::Size itemSize() const { return itemSize_; }
  double itemSpace() const { return itemSpace_; }

  // Each replaces the items with one button per entry, at the place of the first entry equal to
  // it (so a repeated entry lies on the first one and taps as it), and makes the strip
  // n x width + (n - 1) x space wide (0 for none), keeping its origin and height. The other
  // kind's list is kept, though no longer shown.
  const ModelList<PictureModel>& pictures() const { return pictures_; }
  // Thumbnails: the picture's address asking for twice the item size.
  void setPictures(ModelList<PictureModel> pictures);
  const ModelList<UserModel>& users() const { return users_; }
  // Round avatars with a thin grey border, from the user's avatar address as it is.
  void setUsers(ModelList<UserModel> users);

 private:
  // Replaces the items with the buttons of `list` and sets the width.
  template <class Model>
  void setItems(const ModelList<Model>& list, bool avatars);
  void pictureButtonPressed(int index);
  void userButtonPressed(int index);

  gfx::Size itemSize_;
  double itemSpace_;
  ModelList<PictureModel> pictures_;
  ModelList<UserModel> users_;
};

}  // namespace kv
