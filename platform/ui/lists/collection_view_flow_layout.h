#pragma once
// The flow layout of a collection view: items flow one after another into lines (rows when the
// view scrolls vertically, columns when it scrolls horizontally), sections follow each other
// along the scroll axis, each with an optional header before it and footer after it. The layout
// is a pure computation over what a `FlowLayoutContent` answers; its result is cached until it
// is invalidated or the viewport size changes. Main thread only, like the views.
//
// The rules, as the phone's flow layout places things (vertical scrolling; a horizontal layout
// is the same with the axes swapped):
// - A section is: its header (when its reference height is above 0: the viewport's width by that
//   height), the inset's top, the lines separated by the minimum line spacing, the inset's
//   bottom, its footer (as the header). An empty section still takes its insets.
// - The width lines fill is the viewport's width less the section inset's left and right. A line
//   takes items while they fit with the minimum inter-item spacing between them (an item that
//   overshoots by 1e-9 points or less still fits, so widths made by dividing do not wrap); the
//   first item of a line always goes in, even when it is wider than the line (it is then put at
//   the inset's left).
// - A line is as tall as its tallest item; each item is centred vertically in its line.
// - Justification: the space a line leaves over is spread evenly between its items, so they
//   reach from the left inset to the right one. A line holding a single item centres it. The
//   last line of a section is justified as if it were filled up with more items of its last
//   item's size, so an unfinished last line of a grid keeps to the grid's columns (and a lone
//   item there sits at the left, unless no second such item would fit, when it is centred).
// - The content size is the viewport's width by the sum of the sections' heights.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/geometry.h"
#include "platform/ui/lists/index_path.h"

namespace ui {

class CollectionView;

// The kinds of supplementary views a flow layout places.
inline constexpr std::string_view CollectionElementKindSectionHeader = "UICollectionElementKindSectionHeader";
inline constexpr std::string_view CollectionElementKindSectionFooter = "UICollectionElementKindSectionFooter";

enum class CollectionViewScrollDirection { Vertical, Horizontal };

// Where one element of a collection view goes.
struct CollectionViewLayoutAttributes {
  enum class Category { Cell, SupplementaryView };

  Category category = Category::Cell;
  // The supplementary view's kind; empty for cells.
  std::string kind;
  // The item's index path; (section, 0) for a section's header or footer.
  IndexPath indexPath;
  // In the collection view's content coordinates.
  gfx::Rect frame;

  bool isCell() const { return category == Category::Cell; }
  friend bool operator==(const CollectionViewLayoutAttributes&, const CollectionViewLayoutAttributes&) = default;
};

// What a flow layout lays out. The counts and the viewport are required; each per-section or
// per-item answer may be left empty (the default), and the layout's own value is used.
class FlowLayoutContent {
 public:
  virtual ~FlowLayoutContent() = default;

  // The size lines fill: the collection view's bounds size less its content inset.
  virtual gfx::Size flowViewportSize() const = 0;
  // Negative counts count as 0.
  virtual int flowNumberOfSections() const = 0;
  virtual int flowNumberOfItems(int section) const = 0;

  virtual std::optional<gfx::Size> flowSizeForItem(const IndexPath&) const { return std::nullopt; }
  virtual std::optional<gfx::EdgeInsets> flowInsetForSection(int) const { return std::nullopt; }
  virtual std::optional<double> flowMinimumLineSpacing(int) const { return std::nullopt; }
  virtual std::optional<double> flowMinimumInteritemSpacing(int) const { return std::nullopt; }
  virtual std::optional<gfx::Size> flowReferenceSizeForHeader(int) const { return std::nullopt; }
  virtual std::optional<gfx::Size> flowReferenceSizeForFooter(int) const { return std::nullopt; }
};

class CollectionViewFlowLayout {
 public:
  // --- Values used where the content gives no answer of its own. Setting a different value
  // invalidates the layout. Sizes and spacings that are not finite count as 0, negative sizes
  // as 0. ---

  // 50 x 50 by default.
  gfx::Size itemSize() const { return itemSize_; }
  void setItemSize(gfx::Size size);
  // Between lines; 10 by default.
  double minimumLineSpacing() const { return lineSpacing_; }
  void setMinimumLineSpacing(double spacing);
  // Between items of a line, at least; 10 by default.
  double minimumInteritemSpacing() const { return interitemSpacing_; }
  void setMinimumInteritemSpacing(double spacing);
  // Zero by default.
  gfx::EdgeInsets sectionInset() const { return sectionInset_; }
  void setSectionInset(gfx::EdgeInsets inset);
  // Only the extent along the scroll axis counts (height when vertical, width when
  // horizontal); the other one is the viewport's. Zero (no header / footer) by default.
  gfx::Size headerReferenceSize() const { return headerSize_; }
  void setHeaderReferenceSize(gfx::Size size);
  gfx::Size footerReferenceSize() const { return footerSize_; }
  void setFooterReferenceSize(gfx::Size size);
  // Vertical by default.
  CollectionViewScrollDirection scrollDirection() const { return direction_; }
  void setScrollDirection(CollectionViewScrollDirection direction);

  // --- Computing ---

  // Drops the cached result; the next prepare computes it again from the content. The
  // collection view using the layout is asked to lay out again.
  void invalidateLayout();
  // The collection view the layout serves (it sets and clears this); null for none.
  CollectionView* collectionView() const { return collectionView_; }
  // Whether a cached result is there and was computed for a viewport of `size`.
  bool isValidFor(gfx::Size viewport) const { return valid_ && viewport == viewport_; }
  // Computes the layout of `content` unless the cached one is still valid for its viewport.
  void prepare(const FlowLayoutContent& content);

  // --- The result of the last prepare (empty before the first) ---

  gfx::Size contentSize() const { return contentSize_; }
  // The section and item counts the result was computed with.
  int numberOfSections() const { return int(sections_.size()); }
  int numberOfItems(int section) const;
  // Every element whose frame overlaps `rect` (an element with no area overlaps nothing):
  // section by section, the header, the items in order, then the footer.
  std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const gfx::Rect& rect) const;
  // Nothing for an index path outside the counts.
  std::optional<CollectionViewLayoutAttributes> layoutAttributesForItem(const IndexPath& indexPath) const;
  // Nothing for another kind, a section outside the count, or a header / footer of no extent.
  std::optional<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryView(std::string_view kind,
                                                                                     const IndexPath& indexPath) const;
  // The frame of a whole section, header to footer, across the viewport; empty outside the
  // count.
  gfx::Rect frameOfSection(int section) const;

 private:
  struct Line {
    double start = 0, extent = 0;  // along the scroll axis
    int first = 0, count = 0;
  };
  struct Section {
    gfx::Rect frame;
    std::optional<gfx::Rect> header, footer;
    std::vector<Line> lines;
    std::vector<gfx::Rect> items;
  };

  void layoutSection(const FlowLayoutContent& content, int index, double& position, Section& out);
  // A rect from extents along the cross axis and the scroll axis.
  gfx::Rect make(double cross, double main, double crossLength, double mainLength) const;
  double mainStart(const gfx::Rect& r) const;
  double mainEnd(const gfx::Rect& r) const;

  gfx::Size itemSize_{50, 50};
  double lineSpacing_ = 10;
  double interitemSpacing_ = 10;
  gfx::EdgeInsets sectionInset_;
  gfx::Size headerSize_;
  gfx::Size footerSize_;
  CollectionViewScrollDirection direction_ = CollectionViewScrollDirection::Vertical;

  friend class CollectionView;
  CollectionView* collectionView_ = nullptr;

  bool valid_ = false;
  gfx::Size viewport_;
  gfx::Size contentSize_;
  std::vector<Section> sections_;
  bool ordered_ = true;  // section and line ends never go back along the scroll axis
};

}  // namespace ui
