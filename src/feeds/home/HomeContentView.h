#pragma once
// The home screen's pager: its pages side by side, one screen wide each, paged horizontally
// with no bounce and no horizontal indicator, locked to one direction per drag, and never
// scrolled to the top by a status-bar tap. Main thread only.
#include "platform/ui/lists/scroll_view.h"

namespace kv {

class HomeContentView : public ui::ScrollView {
 public:
  explicit HomeContentView(const gfx::Rect& frame);
  std::string className() const override { return "HomeContentView"; }
};

}  // namespace kv
