#pragma once
// The tool bar: a 44-point bar of bar-button items, laid out in equal slots across its width
// (each item's view centred in its slot). A navigation controller has one along its bottom
// edge (hidden by default) showing its top screen's tool bar items; the app also uses plain
// tool bars as translucent strips holding controls of its own. Same look as the navigation
// bar: light and translucent by default, a hairline along its top edge. Main thread only.
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/image.h"
#include "platform/ui/controls/bar_parts.h"
#include "platform/ui/controls/navigation_item.h"
#include "platform/ui/core/view.h"

namespace ui {

class Toolbar : public View {
 public:
  static constexpr double kHeight = 44;

  explicit Toolbar(const gfx::Rect& frame = {});
  std::string className() const override { return "Toolbar"; }

  // The items shown, left to right (null items are left out). The bar follows later changes
  // of the items.
  const std::vector<BarButtonItemPtr>& items() const { return items_; }
  void setItems(std::vector<BarButtonItemPtr> items);
  // The view standing for the item at `index` after a layout pass, or null.
  ViewPtr itemView(size_t index) const;

  // The bar's colour; none: the light default.
  const std::optional<gfx::Color>& barTintColor() const { return barTint_; }
  void setBarTintColor(std::optional<gfx::Color> color);
  // The colour of the title and image items the bar draws; the system blue by default.
  gfx::Color tintColor() const { return tint_.value_or(kDefaultBarTintColor); }
  void setTintColor(std::optional<gfx::Color> color);
  // True by default (see NavigationBar::isTranslucent).
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool translucent);
  // Stretched over the bar instead of the colour; the shadow image along its top edge instead
  // of the hairline.
  const gfx::ImagePtr& backgroundImage() const { return backgroundImage_; }
  void setBackgroundImage(gfx::ImagePtr image);
  const gfx::ImagePtr& shadowImage() const { return shadowImage_; }
  void setShadowImage(gfx::ImagePtr image);

  // The bar's width and 44 points.
  gfx::Size sizeThatFits(gfx::Size size) const override;
  void layoutSubviews() override;

 private:
  void itemsChanged();

  std::vector<BarButtonItemPtr> items_;
  std::vector<ViewPtr> views_;  // one per item, as last laid out
  gfx::Color viewsTint_;
  bool stale_ = true;
  std::optional<gfx::Color> barTint_, tint_;
  bool translucent_ = true;
  gfx::ImagePtr backgroundImage_, shadowImage_;
  std::shared_ptr<detail::BarBackgroundView> background_;
};

}  // namespace ui
