#pragma once
// What the navigation bar, the tool bar and the tab bar share: their default colours, the way
// they draw images in their tint, their background (colour or image, translucent or not, with a
// hairline or shadow image along one edge) and the views standing for bar-button items.
// Main thread only.
#include <optional>

#include "platform/graphics/color.h"
#include "platform/graphics/image.h"
#include "platform/ui/controls/navigation_item.h"
#include "platform/ui/core/view.h"

namespace ui {

// The bars' default tint: the phone's system blue.
inline constexpr gfx::Color kDefaultBarTintColor = gfx::Color::rgb(0, 122, 255);

namespace detail {

// `image` as a bar draws it in `tint`: its shape filled with the tint when its rendering mode is
// AlwaysTemplate, or Automatic and `automaticIsTemplate`; else the image itself. Null for null.
gfx::ImagePtr barImage(const gfx::ImagePtr& image, gfx::Color tint, bool automaticIsTemplate);

// A bar's background. It covers the bar's area (grown upwards under the status bar when the bar
// sits below it) plus, outside that area, a hairline (or the shadow image) along the bar's
// bottom or top edge. It takes no touches.
class BarBackgroundView : public View {
 public:
  struct Look {
    std::optional<gfx::Color> barTintColor;  // none: the light default
    bool translucent = true;                 // drawn slightly see-through
    gfx::ImagePtr image;                     // stretched over the area, instead of the colour
    gfx::ImagePtr shadowImage;               // stretched along the edge, instead of the hairline
    bool shadowAtTop = false;                // tab and tool bars: top edge; navigation bar: bottom
    friend bool operator==(const Look&, const Look&) = default;
  };

  BarBackgroundView();
  std::string className() const override { return "BarBackground"; }

  const Look& look() const { return look_; }
  void setLook(Look look);
  // Places the view over `area` (in the superview's space) and the shadow along its edge.
  void place(const gfx::Rect& area);

  void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;

 private:
  double shadowHeight() const;
  Look look_;
};

// The view a bar shows for `item`: the item's custom view as it is, else a button showing its
// image (in `tint`, by the image's rendering mode, Automatic counting as template) or its title
// (system font 17 in `tint`, bold when `bold`), sized to fit, dimmed while the item is disabled,
// sending the item's action on touch-up-inside. Null for a null item.
ViewPtr barButtonItemView(const BarButtonItemPtr& item, gfx::Color tint, bool bold = false);

}  // namespace detail
}  // namespace ui
