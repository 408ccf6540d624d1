#include "platform/render/view_tree_dump.h"

#include <cmath>

namespace render {

namespace {

// Thousandths are enough for points and keep float noise out of the text; whole numbers are
// written without a fraction.
fnd::Value tidy(double v) {
  if (!std::isfinite(v)) return nullptr;
  const double r = std::round(v * 1000) / 1000;
  if (r == std::trunc(r) && std::abs(r) < 1e15) return int64_t(r);
  return r;
}

fnd::Value dumpNode(const ui::View& view) {
  const gfx::Rect f = view.convertRect(view.bounds(), nullptr);
  fnd::Value node = fnd::Value::object();
  // The view's own fields first, so none of them can replace a common one.
  view.addDumpFields(node);
  node["class"] = view.className();
  node["frame"] = {tidy(f.x()), tidy(f.y()), tidy(f.width()), tidy(f.height())};
  node["hidden"] = view.isHidden();
  node["alpha"] = tidy(view.alpha());
  node["tag"] = view.tag();
  node["accessibilityIdentifier"] = view.accessibilityIdentifier();
  fnd::Value children = fnd::Value::array();
  for (const auto& sub : view.subviews()) children.push_back(dumpNode(*sub));
  node["children"] = std::move(children);
  return node;
}

}  // namespace

fnd::Value dumpViewTree(ui::View& view) {
  view.layoutIfNeeded();
  return dumpNode(view);
}

}  // namespace render
