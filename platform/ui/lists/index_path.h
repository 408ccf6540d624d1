#pragma once
// The place of a row (tables) or an item (collection views): a section and a position in it.
// Plain value, ordered by section then position; any thread.
#include <compare>
#include <cstddef>
#include <functional>

namespace ui {

struct IndexPath {
  int section = 0;
  int row = 0;

  static IndexPath forRow(int row, int section) { return {section, row}; }
  static IndexPath forItem(int item, int section) { return {section, item}; }
  // The same position, named as collection views name it.
  int item() const { return row; }

  friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

}  // namespace ui

template <>
struct std::hash<ui::IndexPath> {
  size_t operator()(const ui::IndexPath& p) const noexcept {
    return std::hash<long long>()((static_cast<long long>(p.section) << 32) ^ static_cast<unsigned>(p.row));
  }
};
