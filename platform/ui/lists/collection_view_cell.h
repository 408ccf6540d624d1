#pragma once
// The views a collection view shows and reuses: supplementary views (section headers and
// footers) are CollectionReusableViews, items are CollectionViewCells. The collection view makes
// them from registered classes, hands them back to the data source when they are needed again
// (prepareForReuse first) and sets their frames. Main thread only.
#include <string>

#include "platform/ui/core/view.h"

namespace ui {

class CollectionReusableView : public View {
 public:
  explicit CollectionReusableView(const gfx::Rect& frame = {}) : View(frame) {}

  std::string className() const override { return "CollectionReusableView"; }

  // The identifier the view was dequeued under; empty for a view made by hand.
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }

  // Called when the view is taken from the reuse queue, before the data source fills it again.
  // Subclasses reset what the previous item left (call the base). The base does nothing.
  virtual void prepareForReuse() {}

 private:
  friend class CollectionView;
  std::string reuseIdentifier_;
};

// A cell: the app's content goes into `contentView`, which fills the cell above the
// background views. The background view (when set) fills the cell behind everything; the
// selected background view (when set) fills it above the background while the cell is selected
// or highlighted. The cell's own background is clear.
class CollectionViewCell : public CollectionReusableView {
 public:
  explicit CollectionViewCell(const gfx::Rect& frame = {});

  std::string className() const override { return "CollectionViewCell"; }

  // The view subclasses add their subviews to; it fills the cell and follows its size.
  const ViewPtr& contentView() const { return contentView_; }

  const ViewPtr& backgroundView() const { return backgroundView_; }
  // Replaces the background view (null removes it).
  void setBackgroundView(ViewPtr view);
  const ViewPtr& selectedBackgroundView() const { return selectedBackgroundView_; }
  // Replaces the selected background view (null removes it).
  void setSelectedBackgroundView(ViewPtr view);

  // Set by the collection view for a selected item; subclasses that show the selection
  // themselves override it and call the base.
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected);
  // Set by the collection view while a finger is down on the cell; overridable the same way.
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted);

  // Clears the selected and highlighted states.
  void prepareForReuse() override;
  // The background views and the content view fill the bounds.
  void layoutSubviews() override;
  // "selected", "highlighted".
  void addDumpFields(nlohmann::json& node) const override;

 private:
  void updateSelectedBackground();

  ViewPtr contentView_;
  ViewPtr backgroundView_;
  ViewPtr selectedBackgroundView_;
  bool selected_ = false;
  bool highlighted_ = false;
};

}  // namespace ui
