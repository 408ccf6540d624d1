#pragma once
// One row of the goods search: a round picture (only for an item marked effective), the title
// over a smaller description, and a tick while the row is selected, on a clear background.
// Main thread only.
#include <memory>
#include <string>

#include "base/Style.h"
#include "models/CoreModels.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/lists/table_view_cell.h"

namespace kv {

class GoodsSearchViewCell : public ui::TableViewCell {
 public:
  static constexpr gfx::Color kDescriptionColor = style::kSecondaryText;
  static constexpr double kPictureSide = 35;
  static constexpr char kPlaceholderImage[] = "image_placeholder70";
  static constexpr char kSelectedFlagImage[] = "timeline_button_followed";

  // `style` is ignored: the row is always built in the subtitle style.
  explicit GoodsSearchViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Subtitle,
                               std::string reuseIdentifier = "");
  std::string className() const override { return "GoodsSearchViewCell"; }

  const std::shared_ptr<GoodsModel>& goodsModel() const { return goodsModel_; }
  // Keeps the item and shows it: its picture (loaded, with the placeholder meanwhile) when it is
  // effective, else none; its title and description trimmed. A null item shows an empty row.
  void setGoodsModel(std::shared_ptr<GoodsModel> goods);

  // The tick, shown exactly while the row is selected.
  const std::shared_ptr<ui::ImageView>& selectedFlagView() const { return selectedFlagView_; }
  void setSelected(bool selected, bool animated) override;
  using TableViewCell::setSelected;

  // The picture at (10, 10) or none, the tick 30 points from the right edge and centred, the
  // two lines from 10 points after the picture (or from x 10) up to 10 points before the tick
  // (or the edge).
  void layoutSubviews() override;

 private:
  bool showsPicture() const { return goodsModel_ && goodsModel_->effective; }

  std::shared_ptr<GoodsModel> goodsModel_;
  std::shared_ptr<ui::ImageView> selectedFlagView_;
};

}  // namespace kv
