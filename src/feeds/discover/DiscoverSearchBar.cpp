#include "feeds/discover/DiscoverSearchBar.h"

#include "platform/ui/core/screen.h"

namespace kv {

std::shared_ptr<DiscoverSearchBar> DiscoverSearchBar::create() {
  std::shared_ptr<DiscoverSearchBar> bar(
      new DiscoverSearchBar(gfx::Rect{0, 0, ui::Screen::main().bounds().width(), 44}));
  bar->attach();
  bar->textField()->setBackgroundColor(kFieldColor);
  bar->setPlaceholder(kPlaceholder);
  return bar;
}

void DiscoverSearchBar::setFrame(const gfx::Rect& frame) {
  const ui::View* parent = superview();
  // Before it has a place the bar keeps the frame it was made with.
  KVSearchBar::setFrame(parent ? gfx::Rect{0, 0, parent->frame().width(), parent->frame().height()} : frame);
}

void DiscoverSearchBar::didMoveToSuperview() {
  KVSearchBar::didMoveToSuperview();
  setFrame(frame());
}

}  // namespace kv
