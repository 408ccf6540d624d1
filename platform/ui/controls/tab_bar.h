#pragma once
// The tab bar: a 49-point bar of tab items in equal slots, one selected. Each slot is a control
// (TabBarButton) showing the item's image over its title, and its badge as a red bubble at the
// image's top right; a tap on it calls the bar's tap handler (the tab bar controller). Images
// are drawn by their rendering mode: Automatic and template images take the tint colour when
// selected and the unselected tint otherwise; original images are drawn as they are. Light and
// translucent by default with a hairline along the top edge. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/image.h"
#include "platform/ui/controls/bar_parts.h"
#include "platform/ui/controls/control.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/tab_bar_item.h"

namespace ui {

class TabBar;

// The bubble of a badge: white text on red, at least as wide as it is high.
class TabBarBadgeView : public View {
 public:
  static constexpr gfx::Color kColor = gfx::Color::rgb(255, 59, 48);
  static constexpr double kHeight = 18;

  TabBarBadgeView();
  std::string className() const override { return "TabBarBadge"; }
  const std::string& text() const { return label_->text(); }
  // Sets the text and sizes the bubble to it (keeping its origin).
  void setText(const std::string& text);
  void layoutSubviews() override;

 private:
  std::shared_ptr<Label> label_;
};

// One slot of a tab bar.
class TabBarButton : public Control {
 public:
  // A slot showing `item` for `bar` (held weakly), telling the bar when it is tapped.
  TabBarButton(std::shared_ptr<TabBarItem> item, TabBar& bar);
  std::string className() const override { return "TabBarButton"; }

  const std::shared_ptr<TabBarItem>& item() const { return item_; }
  const std::shared_ptr<ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  // The badge while the item has a badge value, else null.
  std::shared_ptr<TabBarBadgeView> badgeView() const;

  // Where the image goes: its own size (scaled down to fit), centred in the 30-point high area
  // at the top of the slot after that area is moved in by the item's image insets.
  gfx::Rect imageRect() const;
  void layoutSubviews() override;

 protected:
  void stateDidChange() override { setNeedsLayout(); }

 private:
  std::shared_ptr<TabBar> bar() const;

  std::shared_ptr<TabBarItem> item_;
  std::weak_ptr<View> bar_;
  std::shared_ptr<ImageView> imageView_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<TabBarBadgeView> badge_;
};

class TabBar : public View {
 public:
  static constexpr double kHeight = 49;
  static constexpr size_t kNoSelection = size_t(-1);

  explicit TabBar(const gfx::Rect& frame = {});
  std::string className() const override { return "TabBar"; }

  // --- Items ---

  const std::vector<std::shared_ptr<TabBarItem>>& items() const { return items_; }
  // Replaces the items (null ones left out), one slot each; the selection is kept when its
  // index still exists, else none. The bar follows later changes of the items.
  void setItems(std::vector<std::shared_ptr<TabBarItem>> items);
  // The selected slot, or kNoSelection.
  size_t selectedIndex() const { return selected_; }
  // Selects the slot (kNoSelection or an index out of range: none). Calls no handler.
  void setSelectedIndex(size_t index);
  std::shared_ptr<TabBarItem> selectedItem() const;
  // The control of slot `index`, or null.
  std::shared_ptr<TabBarButton> buttonAtIndex(size_t index) const;

  // Told the index of a slot the user tapped (the tab bar controller decides what follows).
  void setTapHandler(std::function<void(size_t index)> handler) { tapHandler_ = std::move(handler); }

  // --- Look ---

  // Selected titles and template images; the system blue by default.
  gfx::Color tintColor() const { return tint_.value_or(kDefaultBarTintColor); }
  void setTintColor(std::optional<gfx::Color> color);
  // Unselected titles and template images; grey by default.
  gfx::Color unselectedItemTintColor() const;
  void setUnselectedItemTintColor(std::optional<gfx::Color> color);
  // The bar's colour; none: the light default.
  const std::optional<gfx::Color>& barTintColor() const { return barTint_; }
  void setBarTintColor(std::optional<gfx::Color> color);
  // True by default: the screens extend under the bar.
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool translucent);
  // Stretched over the bar instead of the colour; the shadow image along the top edge instead
  // of the hairline.
  const gfx::ImagePtr& backgroundImage() const { return backgroundImage_; }
  void setBackgroundImage(gfx::ImagePtr image);
  const gfx::ImagePtr& shadowImage() const { return shadowImage_; }
  void setShadowImage(gfx::ImagePtr image);
  // Drawn behind the selected slot at its own size: centred across the slot, resting on the
  // bar's bottom edge. None by default.
  const gfx::ImagePtr& selectionIndicatorImage() const { return indicatorImage_; }
  void setSelectionIndicatorImage(gfx::ImagePtr image);

  // The bar's width and 49 points.
  gfx::Size sizeThatFits(gfx::Size size) const override;
  void layoutSubviews() override;

 private:
  friend class TabBarButton;
  void itemChanged();
  void tapped(const TabBarButton& button);

  std::vector<std::shared_ptr<TabBarItem>> items_;
  std::vector<std::shared_ptr<TabBarButton>> buttons_;
  size_t selected_ = kNoSelection;
  std::function<void(size_t)> tapHandler_;
  std::optional<gfx::Color> tint_, unselectedTint_, barTint_;
  bool translucent_ = true;
  gfx::ImagePtr backgroundImage_, shadowImage_, indicatorImage_;
  std::shared_ptr<detail::BarBackgroundView> background_;
  std::shared_ptr<ImageView> indicator_;
};

}  // namespace ui
