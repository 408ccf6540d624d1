#pragma once
// What the app's full-screen search panels share: the dark search bar along their top and the
// slide up from below the screen and back down, with the status bar light while they are up.
// Main thread only.
#include "base/KVSearchBar.h"
#include "base/Style.h"
#include "platform/ui/core/view.h"

namespace kv {

struct SearchPanelLook {
  static constexpr double kTopBarBottom = style::kTopBarsHeight;  // the search bar's bottom: status bar 20 + bar 44
  static constexpr double kSearchBarTop = 20;
  static constexpr double kSearchBarHeight = 44;
  static constexpr double kShowDuration = 0.35;
  static constexpr double kHideDuration = 0.3;
  static constexpr gfx::Color kBackgroundColor = style::kDarkBackground;
  static constexpr gfx::Color kTextColor = style::kBorder;
  static constexpr gfx::Color kFieldBorderColor = style::kDarkFieldBorder;
};

// A search bar across the top of a panel `width` wide, its field on `fieldBackground` in the
// panel's text colour and 75 points shorter than the panel, its cancel button in the text colour
// centred 32 points from the right edge and kept on screen when the keyboard goes.
std::shared_ptr<KVSearchBar> makeSearchPanelBar(double width, gfx::Color fieldBackground);

// Shows the panel: it joins the application's window the first time (above everything), moves
// just below the screen and slides up to y 0; then the status bar shows, light.
void slideSearchPanelIn(const std::shared_ptr<ui::View>& panel);
// Hides the status bar at once and slides the panel down below the screen, where it stays in
// the window.
void slideSearchPanelOut(const std::shared_ptr<ui::View>& panel);

}  // namespace kv
