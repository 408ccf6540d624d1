#pragma once
// One goods item of a feature article as a row: its picture (35 points) on the left, its title
// over its description, each one line cut at the tail, on the list's grey. Main thread only.
#include <memory>

#include "models/CoreModels.h"
#include "platform/ui/lists/table_view_cell.h"

namespace kv {

class FeaturesGoodsCell : public ui::TableViewCell {
 public:
  static constexpr double kImageSide = 35;

  // Always the subtitle style, whatever style is asked for.
  explicit FeaturesGoodsCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Subtitle,
                             std::string reuseIdentifier = "");
  std::string className() const override { return "FeaturesGoodsCell"; }

  const std::shared_ptr<GoodsModel>& goodsModel() const { return goodsModel_; }
  // Loads "picture_src" (the placeholder until then) and shows "title" and "desc" without the
  // white space and line breaks around them.
  void setGoodsModel(std::shared_ptr<GoodsModel> goods);

  // The image at (10, 10); the two lines from x = 55, no wider than the row less 65, the title
  // at y = 11 (at least 13 high), the description 3 points under it.
  void layoutSubviews() override;

 private:
  std::shared_ptr<GoodsModel> goodsModel_;
};

}  // namespace kv
