/*
 * Builds the panels' shared search bar and moves a panel by animating its frame's y between the
 * panel's own height and 0. Both slides capture the panel weakly, so an animation never keeps it
 * alive, and a panel freed mid-animation is skipped. The status bar shows only after the slide in
 * finishes, and hides before the slide out starts.
 */
#include "base/SearchPanel.h"

#include "base/ScreenRouter.h"
#include "platform/ui/core/window.h"

namespace kv {

namespace {

constexpr double kCancelCentreFromRight = 32;
constexpr double kFieldShortening = 75;

// The application's window, whose status bar the panel sets.
void setStatusBar(bool hidden) {
  auto window = ScreenRouter::appWindow();
  if (!window) return;
  // The light style is set before unhiding, so the bar appears light.
  if (!hidden) window->setStatusBarStyle(ui::StatusBarStyle::LightContent);
  window->setStatusBarHidden(hidden);
}

void moveTo(const std::weak_ptr<ui::View>& weak, double y) {
  auto panel = weak.lock();
  if (!panel) return;
  gfx::Rect frame = panel->frame();
  frame.origin.y = y;
  panel->setFrame(frame);
}

}  // namespace

std::shared_ptr<KVSearchBar> makeSearchPanelBar(double width, gfx::Color fieldBackground) {
  using Look = SearchPanelLook;
  auto bar = KVSearchBar::create({0, Look::kSearchBarTop, width, Look::kSearchBarHeight});
  auto field = bar->textField();
  field->setBackgroundColor(fieldBackground);
  field->layer().setBorderColor(Look::kFieldBorderColor.withAlpha(0.5));
  field->setTextColor(Look::kTextColor);
  gfx::Rect fieldFrame = field->frame();
  // Example: width 320 gives a field 245 wide; the cancel button is centred at x 288.
  fieldFrame.size.width = width - kFieldShortening;
  field->setFrame(fieldFrame);
  bar->setShowCancelButton(true);
  auto cancel = bar->cancelButton();
  cancel->setTitleColor(Look::kTextColor, ui::ControlStates::Normal);
  gfx::Point cancelCentre = cancel->center();
  cancelCentre.x = width - kCancelCentreFromRight;
  cancel->setCenter(cancelCentre);
  return bar;
}

void slideSearchPanelIn(const std::shared_ptr<ui::View>& panel) {
  // The panel is added only when it has no superview; with no window it stays unattached and still
  // animates.
  if (!panel->superview()) {
    if (auto window = ScreenRouter::appWindow()) window->addSubview(panel);
  }
  // The panel starts at y equal to its own height, just below the screen when it is as tall as the
  // screen.
  moveTo(panel, panel->frame().height());
  std::weak_ptr<ui::View> weak = panel;
  ui::View::animate(
      SearchPanelLook::kShowDuration, [weak] { moveTo(weak, 0); }, [](bool) { setStatusBar(false); });
}

void slideSearchPanelOut(const std::shared_ptr<ui::View>& panel) {
  setStatusBar(true);
  std::weak_ptr<ui::View> weak = panel;
  const double height = panel->frame().height();
  ui::View::animate(SearchPanelLook::kHideDuration, [weak, height] { moveTo(weak, height); });
}

}  // namespace kv
