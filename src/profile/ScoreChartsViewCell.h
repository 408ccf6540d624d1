#pragma once
// A row of a points chart: the place (a medal image for the first three, the number after
// them), the round avatar, the name and, at the right edge, the points icon and the points. The
// name is cut short with "…" before it would reach the points icon. Main thread only.
#include <memory>
#include <string>

#include "base/Style.h"
#include "models/CoreModels.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/lists/table_view_cell.h"

namespace kv {

class ScoreChartsViewCell : public ui::TableViewCell {
 public:
  static constexpr char kCellIdentifier[] = "ScoreChartsViewCellIdentifier";
  static constexpr char kPointsIcon[] = "scorecharts_cell_icon";
  static constexpr char kPlaceholderImage[] = "image_placeholder70";
  static constexpr gfx::Color kBackgroundColor = style::kBackground;
  static constexpr gfx::Color kNameColor = style::kText;
  static constexpr gfx::Color kAccentColor = style::kAccent;
  static constexpr double kAvatarSide = 35;
  // The places shown by image.
  static constexpr long kMedalPlaces = 3;

  // `style` is ignored: the row is always built in the value-1 style.
  explicit ScoreChartsViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Value1,
                               std::string reuseIdentifier = "");
  std::string className() const override { return "ScoreChartsViewCell"; }

  long order() const { return order_; }
  // Up to 3: the image "scorecharts_number<n>" and no title; beyond: the number as title.
  void setOrder(long order);
  const std::shared_ptr<UserModel>& userModel() const { return userModel_; }
  // Avatar (placeholder until loaded, or without an address), name and points; asks for layout.
  void setUserModel(std::shared_ptr<UserModel> user);

  const std::shared_ptr<ui::Button>& orderButton() const { return orderButton_; }
  const std::shared_ptr<ui::ImageView>& chartImageView() const { return chartImageView_; }

  void layoutSubviews() override;

 private:
  long order_ = 0;
  std::shared_ptr<UserModel> userModel_;
  std::shared_ptr<ui::Button> orderButton_;
  std::shared_ptr<ui::ImageView> chartImageView_;
};

}  // namespace kv
