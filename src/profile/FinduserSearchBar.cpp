/*
 * Makes the find-users search bar and keeps it filling the view that holds it. It does this by
 * overriding setFrame and by applying the frame again once the bar gets a superview.
 */
#include "profile/FinduserSearchBar.h"

#include "platform/ui/core/screen.h"

namespace kv {

std::shared_ptr<FinduserSearchBar> FinduserSearchBar::create() {
  std::shared_ptr<FinduserSearchBar> bar(new FinduserSearchBar({0, 0, ui::Screen::main().bounds().size.width, 44}));
  bar->attach();
  return bar;
}

FinduserSearchBar::FinduserSearchBar(const gfx::Rect& frame) : KVSearchBar(frame) {
  textField()->setBackgroundColor(kFieldColor);
  setPlaceholder(kPlaceholder);
}

void FinduserSearchBar::setFrame(const gfx::Rect& frame) {
  const ui::View* parent = superview();
  // Whatever frame is asked for, the parent's bounds win; in a 320 x 44 title area the bar becomes
  // {0, 0, 320, 44}.
  KVSearchBar::setFrame(parent ? gfx::Rect{0, 0, parent->bounds().width(), parent->bounds().height()} : frame);
}

void FinduserSearchBar::didMoveToSuperview() {
  KVSearchBar::didMoveToSuperview();
  // Sends the current frame back through setFrame, which swaps it for the new superview's bounds.
  setFrame(frame());
}

}  // namespace kv
