/*
 * Sets the pager's scroll behaviour once at construction; it adds no pages and sets no content
 * size itself.
 */
#include "feeds/home/HomeContentView.h"

namespace kv {

HomeContentView::HomeContentView(const gfx::Rect& frame) : ui::ScrollView(frame) {
  setPagingEnabled(true);
  setShowsHorizontalScrollIndicator(false);
  setBounces(false);
  setScrollsToTop(false);
  setDirectionalLockEnabled(true);
}

}  // namespace kv
