#pragma once
// The table every feature-article screen lists in: over the screen, on the list background,
// its content and scroll indicators starting under the navigation bar (64 points), with the
// screen as data source and delegate. Main thread only.
#include <memory>

#include "base/BaseViewController.h"
#include "platform/ui/lists/table_view.h"

namespace kv {

template <class Owner>
std::shared_ptr<ui::TableView> makeFeatureListTable(const gfx::Rect& frame, const std::shared_ptr<Owner>& owner) {
  auto table = std::make_shared<ui::TableView>(frame);
  table->setBackgroundColor(kBaseBackgroundColor);
  const gfx::EdgeInsets insets{64, 0, 0, 0};
  table->setContentInset(insets);
  table->setScrollIndicatorInsets(insets);
  table->setDataSource(owner);
  table->setDelegate(owner);
  return table;
}

}  // namespace kv
