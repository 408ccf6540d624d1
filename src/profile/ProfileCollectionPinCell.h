#pragma once
// The row of a profile's pinned goods: the picture's thumbnail, who collected the goods ("<user>
// 收录了一个好物", or "<user>和<to_user>一起收录了一个好物" when another user's picture holds it),
// the goods' title and the picture's age, with an accessory arrow. Hosts give it the screen's
// width and 70 points and handle its taps. Main thread only.
#include <memory>
#include <string>

#include "models/RecordModels.h"
#include "platform/graphics/attributed_string.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/lists/collection_view_cell.h"

namespace kv {

// Who collected the pin's goods, in system font 11 grey with the names in the accent colour: the
// first form when the pin has no `to_user` or both are the same user, else the second. A missing
// name is empty.
gfx::AttributedString ProfilePinTitleAttributedText(const ProfilePinModel& pin);

class ProfileCollectionPinCell : public ui::CollectionViewCell {
 public:
  static constexpr double kThumbnailSide = 50;

  explicit ProfileCollectionPinCell(const gfx::Rect& frame = {});
  std::string className() const override { return "ProfileCollectionPinCell"; }

  const std::shared_ptr<ProfilePinModel>& pinModel() const { return pinModel_; }
  // Keeps the pin and fills the row from it: the thumbnail at 100 x 100 pixels, the title, the
  // goods' title and the picture's age.
  void setPinModel(std::shared_ptr<ProfilePinModel> pinModel);

  void layoutSubviews() override;

  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Label>& textLabel() const { return textLabel_; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<ui::ImageView>& accessoryIndicator() const { return accessoryIndicator_; }
  const ui::ViewPtr& separatorLineView() const { return separatorLineView_; }

 private:
  std::shared_ptr<ProfilePinModel> pinModel_;
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Label> textLabel_;
  std::shared_ptr<ui::Label> timeLabel_;
  std::shared_ptr<ui::ImageView> accessoryIndicator_;
  ui::ViewPtr separatorLineView_;
};

}  // namespace kv
