#pragma once
// Tables: a vertical list of rows in sections, in a scroll view. The data source says how many
// sections and rows there are and gives the cell for each row; the delegate gives heights,
// header and footer views, and hears selections. Only the rows in view exist as cells: a cell
// scrolled out is kept for reuse and handed out again by dequeueReusableCell.
//
// Data sources and delegates of lists (tables here, collection views alike) are abstract
// classes with a default for every optional answer, held weakly by the list: the app's view
// model derives from them and is owned by whoever shows the list. An optional answer the app
// does not give is std::nullopt (a height, a title) or null (a view).
//
// Changes: reloadData asks everything again. Row and section changes (insert, delete, reload)
// made between beginUpdates and endUpdates are applied together at endUpdates (each alone
// otherwise), against the data source's counts after the change: deletions and reloads name
// positions before it, insertions positions after it. Cells move to their new rows, new rows
// fade in and removed rows fade out over 0.3 s unless the animation is None; the final layout
// is in place at once. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/ui/gestures/swipe_gesture_recognizer.h"
#include "platform/ui/lists/index_path.h"
#include "platform/ui/lists/scroll_view.h"
#include "platform/ui/lists/table_view_cell.h"

namespace ui {

class TableView;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewSeparatorStyle { None, SingleLine };
// Where scrollToRow puts the row: as little as needed (None), or at the top, middle or bottom
// of the area inside the content insets.
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
// How changed rows come and go. None changes without animation; the others fade.
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  // 1 by default.
  virtual int numberOfSectionsInTableView(TableView& tableView) { return 1; }
  virtual int numberOfRowsInSection(TableView& tableView, int section) = 0;
  // Usually a dequeued cell. A null answer shows an empty cell.
  virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) = 0;
  // Texts for the default section header and footer views; none by default.
  virtual std::optional<std::string> titleForHeaderInSection(TableView& tableView, int section) { return std::nullopt; }
  virtual std::optional<std::string> titleForFooterInSection(TableView& tableView, int section) { return std::nullopt; }
  // Whether a left swipe on the row offers to delete it; false by default.
  virtual bool canEditRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) { return false; }
  // The user confirmed the edit (pressed the delete button). The data source removes the row
  // from its data and tells the table (deleteRows).
  virtual void commitEditingStyle(TableView& tableView, TableViewCellEditingStyle style, const IndexPath& indexPath) {}
};

class TableViewDelegate : public ScrollViewDelegate {
 public:
  // The row's height; the table's rowHeight when none.
  virtual std::optional<double> heightForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
    return std::nullopt;
  }
  // A guess used until the row comes into view, when heightForRowAtIndexPath is asked; the
  // table's estimatedRowHeight when none (and no estimate at all when that is 0).
  virtual std::optional<double> estimatedHeightForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
    return std::nullopt;
  }
  // Section header and footer heights; the table's defaults when none (see sectionHeaderHeight).
  virtual std::optional<double> heightForHeaderInSection(TableView& tableView, int section) { return std::nullopt; }
  virtual std::optional<double> heightForFooterInSection(TableView& tableView, int section) { return std::nullopt; }
  // The app's own header and footer views; null for the default one (shown only with a title).
  virtual ViewPtr viewForHeaderInSection(TableView& tableView, int section) { return nullptr; }
  virtual ViewPtr viewForFooterInSection(TableView& tableView, int section) { return nullptr; }
  // Just before a cell comes into view for the row.
  virtual void willDisplayCell(TableView& tableView, TableViewCell& cell, const IndexPath& indexPath) {}
  // A tap selected the row (after the previous one was deselected).
  virtual void didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {}
  // A tap on another row deselected this one.
  virtual void didDeselectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {}
  // The edit a swipe offers for an editable row: Delete by default; None offers nothing.
  virtual TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
    return TableViewCellEditingStyle::Delete;
  }
  // The delete button's title; "Delete" when none.
  virtual std::optional<std::string> titleForDeleteConfirmationButtonForRowAtIndexPath(TableView& tableView,
                                                                                       const IndexPath& indexPath) {
    return std::nullopt;
  }
};

// The view of a section title (the default header and footer): plain tables show the title
// bold on a light grey band, grouped tables in small grey letters near the group.
class TableViewHeaderFooterView : public View {
 public:
  TableViewHeaderFooterView(TableViewStyle style, std::string title, bool header);
  std::string className() const override { return "TableViewHeaderFooterView"; }
  // The label showing the title.
  const std::shared_ptr<Label>& textLabel() const { return label_; }
  // Places the label 15 points in from the left edge.
  void layoutSubviews() override;

 private:
  TableViewStyle style_;
  bool header_;
  std::shared_ptr<Label> label_;
};

class TableView : public ScrollView {
 public:
  using CellFactory = std::function<std::shared_ptr<TableViewCell>(const std::string& reuseIdentifier)>;

  static constexpr double kDefaultRowHeight = 44;
  // The grey behind a grouped table's sections.
  static constexpr gfx::Color kGroupedBackgroundColor = gfx::Color::rgb(239, 239, 244);
  static constexpr gfx::Color kDefaultSeparatorColor = gfx::Color::rgb(200, 199, 204);

  explicit TableView(const gfx::Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
  ~TableView() override;

  std::string className() const override { return "TableView"; }
  TableViewStyle style() const { return style_; }

  // --- Data source and delegate: held weakly. Setting one reloads at the next layout. ---

  std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
  std::shared_ptr<TableViewDelegate> tableDelegate() const { return tableDelegate_.lock(); }
  // Also the scroll view's delegate.
  void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

  // --- Cells ---

  // Makes cells of `identifier` with `factory` when none waits for reuse. A later registration
  // of the same identifier replaces the earlier one.
  void registerCellFactory(const std::string& identifier, CellFactory factory);
  // Registers a cell class: made as Cell(TableViewCellStyle::Default, identifier).
  template <class Cell>
  void registerClass(const std::string& identifier) {
    registerCellFactory(identifier,
                        [](const std::string& id) { return std::make_shared<Cell>(TableViewCellStyle::Default, id); });
  }
  // A cell of `identifier` waiting for reuse (prepared by prepareForReuse), or a new one from
  // the registered factory; null when there is neither.
  std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
  // The same, for the row about to be shown (its frame is already the row's).
  std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                   const IndexPath& indexPath);

  // --- Geometry ---

  // 44 by default; used for rows the delegate gives no height.
  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double height);
  // 0 (no estimates) by default.
  double estimatedRowHeight() const { return estimatedRowHeight_; }
  void setEstimatedRowHeight(double height);
  // Used for sections the delegate gives no height. Plain tables: 22, for sections that have a
  // title or view (others get 0). Grouped tables: 18 between groups, 20 more with a title.
  double sectionHeaderHeight() const { return sectionHeaderHeight_; }
  void setSectionHeaderHeight(double height);
  double sectionFooterHeight() const { return sectionFooterHeight_; }
  void setSectionFooterHeight(double height);

  // Views above the first section and below the last, as wide as the table, their own height.
  const ViewPtr& tableHeaderView() const { return tableHeaderView_; }
  void setTableHeaderView(ViewPtr view);
  const ViewPtr& tableFooterView() const { return tableFooterView_; }
  void setTableFooterView(ViewPtr view);
  // Fills the visible area behind everything; null by default.
  const ViewPtr& backgroundView() const { return backgroundView_; }
  void setBackgroundView(ViewPtr view);

  TableViewSeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(TableViewSeparatorStyle style);
  gfx::Color separatorColor() const { return separatorColor_; }
  void setSeparatorColor(gfx::Color color);
  // The inset of the separators of cells that set none of their own; (0, 15, 0, 0) by default.
  const gfx::EdgeInsets& separatorInset() const { return separatorInset_; }
  void setSeparatorInset(const gfx::EdgeInsets& insets);

  // --- Reading the table (after a layout pass of pending changes) ---

  int numberOfSections();
  // 0 for a section that does not exist.
  int numberOfRowsInSection(int section);
  // In the table's content coordinates; an empty rect for a row or section that does not exist.
  gfx::Rect rectForSection(int section);
  gfx::Rect rectForRowAtIndexPath(const IndexPath& indexPath);
  gfx::Rect rectForHeaderInSection(int section);
  gfx::Rect rectForFooterInSection(int section);
  // The row at `point` (content coordinates), or none.
  std::optional<IndexPath> indexPathForRowAtPoint(gfx::Point point);
  std::vector<IndexPath> indexPathsForRowsInRect(const gfx::Rect& rect);
  // The cell showing the row, or null when the row is not in view.
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath);
  // The row a visible cell shows, or none.
  std::optional<IndexPath> indexPathForCell(const TableViewCell& cell);
  // The cells in view, in row order, and their rows.
  std::vector<std::shared_ptr<TableViewCell>> visibleCells();
  std::vector<IndexPath> indexPathsForVisibleRows();
  // The header or footer view shown for the section, or null when it is not in view.
  ViewPtr headerViewForSection(int section);
  ViewPtr footerViewForSection(int section);

  // --- Changes ---

  // Asks the data source and delegate everything again; cells in view go back for reuse.
  void reloadData();
  void beginUpdates();
  // Applies the changes since beginUpdates (nested pairs apply at the outermost end). When the
  // data source's counts do not match the changes, the table reloads everything and returns
  // an error saying which section is off.
  fnd::Status endUpdates();
  fnd::Status insertSections(const std::set<int>& sections, TableViewRowAnimation animation);
  fnd::Status deleteSections(const std::set<int>& sections, TableViewRowAnimation animation);
  fnd::Status reloadSections(const std::set<int>& sections, TableViewRowAnimation animation);
  fnd::Status insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
  fnd::Status deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
  fnd::Status reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);

  // --- Selection ---

  // Whether a tap selects a row (true by default).
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool allows);
  // The selected row, or none.
  std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
  // Selects the row (none: deselects), without telling the delegate, and scrolls it to
  // `position` (None: not at all). A row that does not exist is ignored.
  void selectRowAtIndexPath(std::optional<IndexPath> indexPath, bool animated, TableViewScrollPosition position);
  // Deselects the row when it is the selected one (animated: the look fades), without telling
  // the delegate.
  void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);

  // Scrolls so the row shows at `position`, kept inside the content. Nothing for a row that
  // does not exist.
  void scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);

  // The row whose delete button a swipe showed, or none.
  std::optional<IndexPath> indexPathForDeleteConfirmation();

  // Taps select rows: a touch that comes down on a row (its cell's subviews pass their touches
  // on) highlights it, and its end selects it and tells the delegate.
  void touchesBegan(const TouchSet& touches, const Event* event) override;
  void touchesMoved(const TouchSet& touches, const Event* event) override;
  void touchesEnded(const TouchSet& touches, const Event* event) override;
  void touchesCancelled(const TouchSet& touches, const Event* event) override;

  // Loads the data on the first pass, then places the table header and footer and the rows,
  // headers and footers in view.
  void layoutSubviews() override;
  // The swipe recogniser joins the table here (see ScrollView).
  void didMoveToSuperview() override;
  void didMoveToWindow() override;
  // Separators after the last row of a plain table that has no footer view.
  void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;

 protected:
  void contentOffsetDidChange(gfx::Point oldOffset) override;

 private:
  // The measured layout of one section, in content coordinates.
  struct Section {
    double top = 0;  // where the header starts
    double headerHeight = 0, footerHeight = 0;
    std::vector<double> heights;  // per row
    std::vector<char> measured;   // whether the height is the real one (not an estimate)
    std::vector<double> rowTops;  // per row, from the content's top
    double rowsTop = 0, rowsBottom = 0;
    double bottom() const { return rowsBottom + footerHeight; }
    std::optional<std::string> headerTitle, footerTitle;
  };
  // The changes of one update batch.
  struct Batch {
    std::set<int> insertSections, deleteSections, reloadSections;
    std::set<IndexPath> insertRows, deleteRows, reloadRows;
    bool animated = false;
  };
  class SwipeGate;

  void ensureLoaded();
  void reloadNow();
  // Reads counts and heights from the data source and delegate into sections_.
  void rebuildSections();
  double askRowHeight(const IndexPath& path);
  std::optional<double> askEstimate(const IndexPath& path);
  void placeSections();
  // Asks the real heights of the rows coming into view that have only estimates.
  void measureVisibleRows();
  // Puts the cells, headers and footers of the rows in view in place; cells out of view go back
  // for reuse. Animated after an update batch.
  void layoutVisibleContent(bool animated = false);
  void layoutTableHeaderAndFooter();
  void placeHeadersAndFooters();
  std::shared_ptr<TableViewCell> makeCell(const IndexPath& path);
  void configureCell(TableViewCell& cell, const IndexPath& path);
  void enqueue(const std::shared_ptr<TableViewCell>& cell);
  // Cells of the rows just beyond the view in the direction it scrolls, made and laid out
  // ahead (their pictures resampled, their texts measured) so the frame that shows them does
  // less. They are not visible cells; shown, the same cell is used without asking again.
  void prepareAhead();
  void dropPrepared();
  // Draws the prepared cells' content into what the renderer keeps, once the run loop is idle.
  std::pair<int, int> visibleRowRange(const Section& section, const gfx::Rect& area) const;
  // Where the sections start (below the table header view) and end.
  double contentTop() const;
  double sectionsBottom() const;
  bool sectionExists(int s) const { return s >= 0 && s < int(sections_.size()); }
  bool rowExists(const IndexPath& p) const;

  fnd::Status addToBatch(const std::function<void(Batch&)>& add, TableViewRowAnimation animation);
  fnd::Status applyBatch(Batch batch);

  void attachTableGestures();
  bool canSwipeAt(gfx::Point point);
  void handleSwipe(SwipeGestureRecognizer& swipe);
  void endSwipe(bool animated);
  void unhighlightPressed();

  TableViewStyle style_;
  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> tableDelegate_;
  std::unordered_map<std::string, CellFactory> factories_;
  std::unordered_map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reusePool_;

  double rowHeight_ = kDefaultRowHeight;
  double estimatedRowHeight_ = 0;
  double sectionHeaderHeight_;
  double sectionFooterHeight_;
  ViewPtr tableHeaderView_, tableFooterView_, backgroundView_;
  TableViewSeparatorStyle separatorStyle_ = TableViewSeparatorStyle::SingleLine;
  gfx::Color separatorColor_ = kDefaultSeparatorColor;
  gfx::EdgeInsets separatorInset_{0, 15, 0, 0};

  bool needsReload_ = true;
  bool laying_ = false;
  std::vector<Section> sections_;
  std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
  std::map<IndexPath, std::shared_ptr<TableViewCell>> prepared_;
  double preparedFrom_ = 0;           // the offset of the last pass, for the direction of scrolling
  std::optional<bool> preparedDown_;  // the direction last scrolled, if any
  std::map<int, ViewPtr> headers_, footers_;
  std::vector<std::shared_ptr<TableViewCell>> leaving_;  // fading out after an update

  int updateDepth_ = 0;
  Batch batch_;

  bool allowsSelection_ = true;
  std::optional<IndexPath> selected_;
  std::weak_ptr<TableViewCell> pressed_;  // highlighted under a finger
  const Touch* pressTouch_ = nullptr;
  gfx::Point pressStart_;
  bool pressClosedSwipe_ = false;

  std::shared_ptr<SwipeGestureRecognizer> swipe_;
  std::shared_ptr<GestureRecognizerDelegate> swipeGate_;
  std::weak_ptr<TableViewCell> swiped_;
};

}  // namespace ui
