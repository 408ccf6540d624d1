#pragma once
// The navigation bar: the 44-point bar at the top of a navigation controller. It shows the top
// item of its stack of navigation items: the item's title (or title view) in the middle, its
// left and right bar-button items, and, while there is an item below it, a back button (an
// arrow and the title of the item below) unless the top item hides it or has a left item.
// Its look comes from its own settings, else from the app-wide appearance defaults, else the
// phone's defaults: a light, translucent bar with a hairline under it and system-blue buttons.
// Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "platform/ui/controls/bar_parts.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/navigation_item.h"
#include "platform/ui/core/view.h"

namespace ui {

// How a bar draws its title: font, colour and a copy of the text under it (the shadow) in
// another colour, moved by an offset. Unset ones keep the bar's default (bold system font 17,
// black, no shadow).
struct BarTitleTextAttributes {
  std::optional<gfx::Font> font;
  std::optional<gfx::Color> foregroundColor;
  std::optional<gfx::Color> shadowColor;
  std::optional<gfx::Size> shadowOffset;  // (0, -1) when a shadow colour is set without one
  friend bool operator==(const BarTitleTextAttributes&, const BarTitleTextAttributes&) = default;
};

// The app-wide defaults of navigation bars: what a bar uses for each setting it was not given
// itself. Bars read them when they lay out (a bar lays out when it joins a view and whenever
// what it shows changes). A new environment starts from none.
struct NavigationBarAppearance {
  std::optional<gfx::Color> barTintColor;
  std::optional<gfx::Color> tintColor;
  std::optional<BarTitleTextAttributes> titleTextAttributes;
  gfx::ImagePtr backgroundImage;
  gfx::ImagePtr shadowImage;
  gfx::ImagePtr backIndicatorImage;
};

class NavigationBar : public View {
 public:
  static constexpr double kHeight = 44;
  // The back button's title when the item below has none.
  static constexpr const char* kDefaultBackTitle = "返回";

  // The defaults of every navigation bar of the app. Main thread.
  static NavigationBarAppearance& appearance();

  explicit NavigationBar(const gfx::Rect& frame = {});
  std::string className() const override { return "NavigationBar"; }

  // --- The items, bottom to top; the last is shown, the one below it names the back button ---

  const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
  // Replaces the stack (null items are left out) and lays out again. The bar follows later
  // changes of the top two items and of their bar-button items.
  void setItems(std::vector<std::shared_ptr<NavigationItem>> items);
  std::shared_ptr<NavigationItem> topItem() const;
  std::shared_ptr<NavigationItem> backItem() const;

  // What a tap on the back button does (the navigation controller pops its top screen).
  void setBackButtonAction(std::function<void()> action) { backAction_ = std::move(action); }

  // --- Look. Getters give what the bar uses (own setting, else appearance, else default). ---

  // The bar's colour; none: the light default.
  std::optional<gfx::Color> barTintColor() const;
  void setBarTintColor(std::optional<gfx::Color> color);
  // The colour of the back button and of the title and image items the bar draws.
  gfx::Color tintColor() const;
  void setTintColor(std::optional<gfx::Color> color);
  // A translucent bar is slightly see-through and screens extend under it; an opaque one is
  // solid and screens start below it (unless they extend under opaque bars). True by default.
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool translucent);
  BarTitleTextAttributes titleTextAttributes() const;
  void setTitleTextAttributes(std::optional<BarTitleTextAttributes> attributes);
  // Stretched over the bar (and the status bar area above it) instead of the colour.
  gfx::ImagePtr backgroundImage() const;
  void setBackgroundImage(gfx::ImagePtr image);
  // Stretched along the bar's bottom edge (at its own height) instead of the hairline.
  gfx::ImagePtr shadowImage() const;
  void setShadowImage(gfx::ImagePtr image);
  // The back button's arrow; null: the drawn arrow in the tint colour.
  gfx::ImagePtr backIndicatorImage() const;
  void setBackIndicatorImage(gfx::ImagePtr image);

  // How far the background reaches up above the bar (the status bar's height when the bar sits
  // right under it). Set by the navigation controller.
  double backgroundTopExtension() const { return topExtension_; }
  void setBackgroundTopExtension(double points);

  // --- The views shown now (after a layout pass) ---

  // The label showing the top item's title (not in the bar while a title view is shown).
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  // The back button while it is shown, else null.
  std::shared_ptr<Button> backButton() const;
  // The views standing for the top item's left / right item while shown, else null.
  ViewPtr leftItemView() const { return left_.view; }
  ViewPtr rightItemView() const { return right_.view; }

  // The bar's width and 44 points.
  gfx::Size sizeThatFits(gfx::Size size) const override;
  void layoutSubviews() override;

 private:
  // The view of one bar-button item, kept between layouts while the item and the tint stay.
  struct ItemSlot {
    BarButtonItemPtr item;
    ViewPtr view;
    gfx::Color tint;
  };
  void watch(const std::shared_ptr<NavigationItem>& item);
  void itemsChanged();
  ViewPtr slotView(ItemSlot& slot, const BarButtonItemPtr& item, gfx::Color tint);
  void show(const ViewPtr& view, ViewPtr& shown);
  void updateBackButton(gfx::Color tint);
  void styleTitle();

  std::vector<std::shared_ptr<NavigationItem>> items_;
  std::function<void()> backAction_;
  bool stale_ = true;  // an item changed: rebuild the item views

  std::optional<gfx::Color> barTint_, tint_;
  bool translucent_ = true;
  std::optional<BarTitleTextAttributes> titleAttributes_;
  gfx::ImagePtr backgroundImage_, shadowImage_, backIndicatorImage_;
  double topExtension_ = 0;

  std::shared_ptr<detail::BarBackgroundView> background_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Button> backButton_;
  ItemSlot left_, right_;
  // What the bar shows now in its three places (added by it, removed when replaced).
  ViewPtr shownLeft_, shownRight_, shownCenter_;
};

}  // namespace ui
