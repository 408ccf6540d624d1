#pragma once
// An index path: an item (or a table row) within a section of a list. Plain value; ordered by
// section, then item.
#include <compare>
#include <cstddef>
#include <functional>

namespace ui {

struct IndexPath {
  int section = 0;
  int item = 0;

  // Tables call the item a row.
  int row() const { return item; }

  static IndexPath forItem(int item, int section) { return {section, item}; }
  static IndexPath forRow(int row, int section) { return {section, row}; }

  friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

}  // namespace ui

template <>
struct std::hash<ui::IndexPath> {
  size_t operator()(const ui::IndexPath& p) const noexcept {
    return std::hash<long long>()((static_cast<long long>(p.section) << 32) ^ static_cast<unsigned>(p.item));
  }
};
