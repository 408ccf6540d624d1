#pragma once
// Finding a view in a tree that need not be in a window (automation::findViews looks at a
// window as a person does).
#include <memory>
#include <string>

#include "platform/ui/core/view.h"

namespace kvtest {

// The first view of `root`'s tree, depth first, whose accessibility identifier is `identifier`;
// null when none is.
inline ui::ViewPtr findView(const ui::ViewPtr& root, const std::string& identifier) {
  if (!root) return nullptr;
  if (root->accessibilityIdentifier() == identifier) return root;
  for (const auto& child : root->subviews())
    if (auto found = findView(child, identifier)) return found;
  return nullptr;
}

// The first view of class V in `root`'s tree (depth first), or null.
template <class V>
std::shared_ptr<V> findViewOfClass(const ui::ViewPtr& root) {
  if (!root) return nullptr;
  if (auto found = std::dynamic_pointer_cast<V>(root)) return found;
  for (const auto& child : root->subviews())
    if (auto found = findViewOfClass<V>(child)) return found;
  return nullptr;
}

}  // namespace kvtest
