#pragma once
// A filter of the camera's filter menu: its thumbnail with rounded corners under a frame, grey,
// or red while the filter is chosen, and its title centred under it. Main thread only.
#include <memory>

#include "base/Style.h"
#include "platform/foundation/value.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/lists/collection_view_cell.h"

namespace kv {

class FilterContainerViewCell : public ui::CollectionViewCell {
 public:
  static constexpr double kCornerRadius = 5;
  static constexpr double kFrameCap = 10;
  static constexpr double kTitleFontSize = style::kBodyTextSize;
  static gfx::Color backgroundColour() { return style::kDarkBackground; }
  static gfx::Color titleColour() { return style::kBorder; }

  explicit FilterContainerViewCell(const gfx::Rect& frame = {});
  std::string className() const override { return "FilterContainerViewCell"; }

  // The side of the thumbnail: 71 points on a 480-point-tall screen, else 100.
  static double thumbnailSide();

  // The menu entry shown: {"image": thumbnail resource name, "text": title}.
  const fnd::Value& filterAttributes() const { return filterAttributes_; }
  // Shows `entry`: the bundle's <image>.jpg read from disk, and the title.
  void setFilterAttributes(const fnd::Value& entry);

  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<ui::ImageView>& borderImageView() const { return borderImageView_; }
  const std::shared_ptr<ui::Label>& textLabel() const { return textLabel_; }

  // The red frame when selected, the grey one otherwise.
  void setSelected(bool selected) override;
  // The title sized to its text, centred under the thumbnail.
  void layoutSubviews() override;

 private:
  fnd::Value filterAttributes_ = fnd::Value::object();
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::ImageView> borderImageView_;
  std::shared_ptr<ui::Label> textLabel_;
};

}  // namespace kv
