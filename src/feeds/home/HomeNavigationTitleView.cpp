/*
 * Styles the segmented control once in the constructor, then keeps it sized to its superview.
 * setFrame discards any requested rectangle, and didMoveToSuperview reapplies the sizing whenever
 * the parent changes.
 */
#include "feeds/home/HomeNavigationTitleView.h"

#include "base/Style.h"

namespace kv {

HomeNavigationTitleView::HomeNavigationTitleView(std::vector<std::string> sectionTitles)
    : svc::SegmentedControl(std::move(sectionTitles)) {
  setBackgroundColor(gfx::Color::clear());
  gfx::TextAttributes title;
  title.font = gfx::Font::systemFont(style::kTitleTextSize);
  title.foregroundColor = style::kSecondaryText;
  setTitleTextAttributes(title);
  setSelectionStyle(SelectionStyle::FullWidthStripe);
  setSelectionIndicatorLocation(IndicatorLocation::Down);
  setSelectionIndicatorHeight(4);
  setSelectionIndicatorColor(style::kAccent);
  // Goes through the override, so a control made before it has a parent starts with an empty
  // frame.
  setFrame({});
}

void HomeNavigationTitleView::setFrame(const gfx::Rect&) {
  const ui::View* parent = superview();
  // A 375×44 parent gives (0, 0, 375, 44): only the parent's size is used, never its origin.
  svc::SegmentedControl::setFrame(parent ? gfx::Rect{0, 0, parent->frame().width(), parent->frame().height()}
                                         : gfx::Rect{});
}

void HomeNavigationTitleView::didMoveToSuperview() {
  svc::SegmentedControl::didMoveToSuperview();
  setFrame({});
}

}  // namespace kv
