#pragma once
// Table rows: a cell is a view the table places at a row's rect. It holds a content view (where
// the app puts its subviews), the style's labels and image view (made on first use), an
// accessory at the right edge, backgrounds for the normal and the selected look, and the row's
// separator line, which the table configures. Tables reuse cells: a cell that scrolled out of
// view is handed out again for another row after prepareForReuse.
// Created with std::make_shared (subclasses too); main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/core/view.h"
#include "platform/ui/lists/index_path.h"

namespace ui {

class TableView;

// Where the style puts its labels:
//   Default:  image, then the text label filling the rest; no detail label.
//   Value1:   text label on the left, grey detail label right-aligned on the right.
//   Value2:   small blue text label right-aligned in a narrow column, detail label after it.
//   Subtitle: text label over a smaller detail label.
enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
// How a selected or highlighted cell looks: no change (None), or the selected background
// shown (Blue, Gray and Default all show the grey one unless the app gives its own).
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
// Standard accessories drawn at the right edge.
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark, DetailButton };
enum class TableViewCellEditingStyle { None, Delete, Insert };

class TableViewCell : public View {
 public:
  // The default cell colours.
  static constexpr gfx::Color kSelectedBackgroundColor = gfx::Color::rgb(217, 217, 217);
  static constexpr gfx::Color kDeleteButtonColor = gfx::Color::rgb(255, 59, 48);

  // A cell of `style`, white, 320 x 44 until a table places it. `reuseIdentifier` names the
  // kind of cell for reuse ("" for none).
  explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, std::string reuseIdentifier = "");

  std::string className() const override { return "TableViewCell"; }

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  TableViewCellStyle style() const { return style_; }

  // Where the app adds its subviews: the cell's bounds less the accessory and the separator.
  const ViewPtr& contentView() const { return contentView_; }
  // The style's text label, made on first use in the content view.
  const std::shared_ptr<Label>& textLabel();
  // The detail label of the Value1, Value2 and Subtitle styles, made on first use; null for the
  // Default style.
  std::shared_ptr<Label> detailTextLabel();
  // The image at the left, made on first use; laid out only while it has an image.
  const std::shared_ptr<ImageView>& imageView();

  // --- Accessory ---

  TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
  void setAccessoryType(TableViewCellAccessoryType type);
  // A view of the app's shown instead of the standard accessory (null: the standard one).
  const ViewPtr& accessoryView() const { return accessoryView_; }
  void setAccessoryView(ViewPtr view);

  // --- Selection ---

  TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(TableViewCellSelectionStyle style);
  bool isSelected() const { return selected_; }
  void setSelected(bool selected) { setSelected(selected, false); }
  // Shows or hides the selected look (the selected background, highlighted labels); animated,
  // the selected background fades over 0.3 s. Subclasses override to restyle their own views
  // and call the base.
  virtual void setSelected(bool selected, bool animated);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted) { setHighlighted(highlighted, false); }
  virtual void setHighlighted(bool highlighted, bool animated);

  // --- Backgrounds: behind the content view, at the cell's bounds ---

  // Null by default (the cell's own background colour shows).
  const ViewPtr& backgroundView() const { return backgroundView_; }
  void setBackgroundView(ViewPtr view);
  // Shown while selected or highlighted unless the selection style is None; a grey view by
  // default.
  const ViewPtr& selectedBackgroundView() const { return selectedBackgroundView_; }
  void setSelectedBackgroundView(ViewPtr view);

  // --- Separator and margins ---

  // How far the separator line stays from the left and right edges; the table's separator
  // inset until the cell sets its own. Takes effect at once.
  gfx::EdgeInsets separatorInset() const;
  void setSeparatorInset(const gfx::EdgeInsets& insets);
  // Where the style's labels keep from the edges of the content view ((8, 15, 8, 15) by
  // default).
  const gfx::EdgeInsets& layoutMargins() const { return layoutMargins_; }
  void setLayoutMargins(const gfx::EdgeInsets& margins);
  // Kept for the app (no view of this layer lends its margins to its subviews).
  bool preservesSuperviewLayoutMargins() const { return preservesSuperviewMargins_; }
  void setPreservesSuperviewLayoutMargins(bool on) { preservesSuperviewMargins_ = on; }

  // The row this cell shows while a table shows it (for the app's convenience and the dump).
  const std::optional<IndexPath>& indexPath() const { return indexPath_; }

  // Whether the swiped-in delete button is showing.
  bool isShowingDeleteConfirmation() const { return deleteButton_ != nullptr; }

  // Called when the table hands the cell out again: clears the selected and highlighted looks
  // and a swiped-in delete button. Subclasses reset their own state and call the base.
  virtual void prepareForReuse();

  // Lays out the backgrounds, the content view, the accessory and the style's labels.
  // Subclasses call the base first.
  void layoutSubviews() override;
  // "reuseIdentifier", "selected", "highlighted", and "indexPath": [section, row] in a table.
  void addDumpFields(nlohmann::json& node) const override;

 private:
  friend class TableView;

  // Set by the table for each row it shows.
  struct SeparatorLook {
    bool bottom = true;            // a line along the bottom edge
    bool bottomFullWidth = false;  // ... from edge to edge instead of inset
    bool top = false;              // a full-width line along the top edge
    gfx::Color color = gfx::Color::rgb(200, 199, 204);
  };
  void setSeparatorLook(const SeparatorLook& look);
  void setDefaultSeparatorInset(const gfx::EdgeInsets& insets);
  void setIndexPath(std::optional<IndexPath> path) { indexPath_ = path; }
  // The delete button swiped in from the right edge, with `title`; pressing it calls `onPress`.
  void showDeleteConfirmation(const std::string& title, std::function<void()> onPress, bool animated);
  void hideDeleteConfirmation(bool animated);

  void placeSeparators();
  void updateSelectedLook(bool animated);
  // The standard accessory drawn for the type, made when the type changes.
  void rebuildStandardAccessory();
  ViewPtr currentAccessory() const { return accessoryView_ ? accessoryView_ : standardAccessory_; }
  double separatorThickness() const;
  void layoutLabels(const gfx::Rect& content);

  TableViewCellStyle style_;
  std::string reuseIdentifier_;
  ViewPtr contentView_;
  std::shared_ptr<Label> textLabel_;
  std::shared_ptr<Label> detailTextLabel_;
  std::shared_ptr<ImageView> imageView_;

  TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
  ViewPtr accessoryView_;
  ViewPtr standardAccessory_;

  TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
  bool selected_ = false;
  bool highlighted_ = false;
  ViewPtr backgroundView_;
  ViewPtr selectedBackgroundView_;

  std::optional<gfx::EdgeInsets> separatorInset_;
  gfx::EdgeInsets defaultSeparatorInset_{0, 15, 0, 0};
  gfx::EdgeInsets layoutMargins_{8, 15, 8, 15};
  bool preservesSuperviewMargins_ = false;
  SeparatorLook separatorLook_;
  LayerPtr topLine_, bottomLine_;

  std::optional<IndexPath> indexPath_;
  std::shared_ptr<Button> deleteButton_;
};

}  // namespace ui
