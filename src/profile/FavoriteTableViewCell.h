#pragma once
// A row of the favourites list: the picture's 50-point thumbnail on the left, its title over up
// to two lines of its description, and a disclosure image on the right, on the app's grey
// background; the separator runs the full width. Main thread only.
#include <memory>
#include <string>

#include "base/Style.h"
#include "models/CoreModels.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/lists/table_view_cell.h"

namespace kv {

class FavoriteTableViewCell : public ui::TableViewCell {
 public:
  static constexpr char kCellIdentifier[] = "FavoriteTableViewCellIdentifier";
  static constexpr char kPlaceholderImage[] = "image_placeholder";
  static constexpr double kRowHeight = 70;
  static constexpr double kImageSide = 50;
  static constexpr gfx::Color kBackgroundColor = style::kBackground;
  static constexpr gfx::Color kTitleColor = style::kText;
  static constexpr gfx::Color kDescriptionColor = style::kSecondaryText;

  // `style` is ignored: the row is always built in the subtitle style.
  explicit FavoriteTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Subtitle,
                                 std::string reuseIdentifier = "");
  std::string className() const override { return "FavoriteTableViewCell"; }

  const std::shared_ptr<PictureModel>& pictureModel() const { return pictureModel_; }
  // Shows the picture (at twice the thumbnail's size, the placeholder until it loads), its
  // title and its description, each without surrounding blanks and line breaks; null blanks
  // the row.
  void setPictureModel(std::shared_ptr<PictureModel> picture);
  const std::shared_ptr<ui::ImageView>& accessoryIndicator() const { return accessoryIndicator_; }

  // The thumbnail at (10, 10); the title at (70, 12) and the description 7 points under it,
  // each as wide as it needs up to 10 points short of the indicator, which sits 10 points from
  // the right edge, vertically centred.
  void layoutSubviews() override;

 private:
  std::shared_ptr<PictureModel> pictureModel_;
  std::shared_ptr<ui::ImageView> accessoryIndicator_;
};

}  // namespace kv
