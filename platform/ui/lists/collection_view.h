#pragma once
// Collection views: a scroll view showing items in sections, placed by a flow layout
// (collection_view_flow_layout.h), with section headers and footers as supplementary views.
// A data source tells what there is and makes the views; a delegate hears selections and gives
// the flow layout's per-section and per-item answers. Only the items and supplementary views
// that overlap the visible bounds exist as subviews; the others go back into per-identifier
// reuse queues and come out again through dequeue, so a long list makes only about a screenful
// of cells. Main thread only, like every view.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/ui/lists/collection_view_cell.h"
#include "platform/ui/lists/collection_view_flow_layout.h"
#include "platform/ui/lists/index_path.h"
#include "platform/ui/lists/scroll_view.h"

namespace ui {

class CollectionView;

// What the collection view shows. Held weakly by the view.
class CollectionViewDataSource {
 public:
  virtual ~CollectionViewDataSource() = default;

  // 1 by default.
  virtual int numberOfSectionsInCollectionView(CollectionView& collectionView) { return 1; }
  virtual int numberOfItemsInSection(CollectionView& collectionView, int section) = 0;
  // The cell for an item, dequeued from the collection view (dequeueReusableCellWithReuseIdentifier) and filled.
  // A null cell leaves the item without a view.
  virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& collectionView,
                                                                     const IndexPath& indexPath) = 0;
  // The header or footer (by `kind`) of section indexPath.section, dequeued with
  // dequeueReusableSupplementaryViewOfKind; asked only where the layout gives it a size. Null (the
  // default) shows none.
  virtual std::shared_ptr<CollectionReusableView> viewForSupplementaryElementOfKind(CollectionView& collectionView,
                                                                                    std::string_view kind,
                                                                                    const IndexPath& indexPath) {
    return nullptr;
  }
};

// What the collection view tells and asks. Every method has a default, so a delegate overrides
// only what it uses. It is the scroll view's delegate too. Held weakly by the view.
class CollectionViewDelegate : public ScrollViewDelegate {
 public:
  // A tap selected the item (also when it was selected already).
  virtual void didSelectItemAtIndexPath(CollectionView& collectionView, const IndexPath& indexPath) {}
  // A tap on another item took the selection from this one.
  virtual void didDeselectItemAtIndexPath(CollectionView& collectionView, const IndexPath& indexPath) {}
  // The cell is about to be shown for the item (it has its frame and selection state).
  virtual void willDisplayCell(CollectionView& collectionView, CollectionViewCell& cell, const IndexPath& indexPath) {}

  // --- The flow layout's questions. Empty (the default) means the layout's own value. ---

  virtual std::optional<gfx::Size> sizeForItemAtIndexPath(CollectionView& collectionView,
                                                          CollectionViewFlowLayout& layout,
                                                          const IndexPath& indexPath) {
    return std::nullopt;
  }
  virtual std::optional<gfx::EdgeInsets> insetForSectionAtIndex(CollectionView& collectionView,
                                                                CollectionViewFlowLayout& layout, int section) {
    return std::nullopt;
  }
  virtual std::optional<double> minimumLineSpacingForSectionAtIndex(CollectionView& collectionView,
                                                                    CollectionViewFlowLayout& layout, int section) {
    return std::nullopt;
  }
  virtual std::optional<double> minimumInteritemSpacingForSectionAtIndex(CollectionView& collectionView,
                                                                         CollectionViewFlowLayout& layout,
                                                                         int section) {
    return std::nullopt;
  }
  virtual std::optional<gfx::Size> referenceSizeForHeaderInSection(CollectionView& collectionView,
                                                                   CollectionViewFlowLayout& layout, int section) {
    return std::nullopt;
  }
  virtual std::optional<gfx::Size> referenceSizeForFooterInSection(CollectionView& collectionView,
                                                                   CollectionViewFlowLayout& layout, int section) {
    return std::nullopt;
  }
};

// Where scrollToItem / selectItem bring the item inside the visible area (the bounds less the
// content inset).
enum class CollectionViewScrollPosition {
  None,  // no scrolling
  Top,
  CenteredVertically,
  Bottom,
  Left,
  CenteredHorizontally,
  Right,
};

class CollectionView : public ScrollView, private FlowLayoutContent {
 public:
  // How long the animation of an update (insert, delete, reload, batch) takes, in seconds.
  static constexpr double kUpdateDuration = 0.3;

  using CellFactory = std::function<std::shared_ptr<CollectionViewCell>(const gfx::Rect& frame)>;
  using SupplementaryViewFactory = std::function<std::shared_ptr<CollectionReusableView>(const gfx::Rect& frame)>;

  // A collection view laid out by `layout` (a new flow layout when null). A layout serves one
  // collection view at a time.
  explicit CollectionView(const gfx::Rect& frame = {}, std::shared_ptr<CollectionViewFlowLayout> layout = nullptr);
  ~CollectionView() override;

  std::string className() const override { return "CollectionView"; }

  const std::shared_ptr<CollectionViewFlowLayout>& collectionViewLayout() const { return layout_; }

  // --- Data source and delegate (held weakly). Setting the data source reloads the data;
  // setting the delegate lays the items out again. Set the delegate here rather than through
  // ScrollView::setDelegate, so the list hears it too. ---

  std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
  std::shared_ptr<CollectionViewDelegate> collectionDelegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);

  // A view behind all items that fills the visible bounds and does not scroll (a loading or
  // empty-list background). Null removes it.
  const ViewPtr& backgroundView() const { return backgroundView_; }
  void setBackgroundView(ViewPtr view);

  // --- Registration and reuse ---

  // Makes cells dequeued under `identifier` with `make` (given the item's frame); replaces an
  // earlier registration of the identifier.
  void registerCellFactory(const std::string& identifier, CellFactory make);
  template <class Cell>
  void registerClass(const std::string& identifier) {
    registerCellFactory(identifier, [](const gfx::Rect& frame) { return std::make_shared<Cell>(frame); });
  }
  // The same for the supplementary views of one kind.
  void registerSupplementaryViewFactory(std::string_view kind, const std::string& identifier,
                                        SupplementaryViewFactory make);
  template <class ReusableView>
  void registerSupplementaryViewClass(std::string_view kind, const std::string& identifier) {
    registerSupplementaryViewFactory(kind, identifier,
                                     [](const gfx::Rect& frame) { return std::make_shared<ReusableView>(frame); });
  }

  // A cell for the item at `indexPath`: one from the reuse queue of `identifier` (after its
  // prepareForReuse), else a new one made by the registered class with the item's frame. Null
  // when no class is registered under `identifier`. For use inside cellForItemAtIndexPath.
  std::shared_ptr<CollectionViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                             const IndexPath& indexPath);
  // As above, as the registered class; null also when the cell is not a `Cell`.
  template <class Cell>
  std::shared_ptr<Cell> dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                               const IndexPath& indexPath) {
    return std::dynamic_pointer_cast<Cell>(dequeueReusableCellWithReuseIdentifier(identifier, indexPath));
  }
  // The same for a supplementary view of `kind`.
  std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryViewOfKind(std::string_view kind,
                                                                                 const std::string& identifier,
                                                                                 const IndexPath& indexPath);
  template <class ReusableView>
  std::shared_ptr<ReusableView> dequeueReusableSupplementaryViewOfKind(std::string_view kind,
                                                                       const std::string& identifier,
                                                                       const IndexPath& indexPath) {
    return std::dynamic_pointer_cast<ReusableView>(dequeueReusableSupplementaryViewOfKind(kind, identifier, indexPath));
  }

  // --- Reloading and updating ---

  // Drops every shown view into the reuse queues and asks the data source for everything again
  // at the next layout pass (or the next query below). Not animated. Clears the selection.
  void reloadData();
  // Recomputes the layout (the delegate's answers may have changed) at the next layout pass.
  void invalidateLayout();

  // Changes told after the data source changed. Inside performBatchUpdates they join the
  // batch; outside, each is a batch of its own. Deleted and reloaded index paths and sections
  // count before the change, inserted ones after it (deletes apply first). Items keep their
  // views and their selection as they move; the views of deleted and reloaded items fade out,
  // new ones fade in, and moved ones slide to their new frames over kUpdateDuration (the
  // frames are final at once). An error, with everything reloaded instead, when an index is
  // out of range or the data source's counts do not match the change.
  fnd::Status insertItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
  fnd::Status deleteItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
  fnd::Status reloadItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
  fnd::Status insertSections(const std::set<int>& sections);
  fnd::Status deleteSections(const std::set<int>& sections);
  fnd::Status reloadSections(const std::set<int>& sections);
  // Runs `updates` (which changes the data source and calls the methods above), then applies
  // all its changes as one. `completion` runs on the run loop once the update's animation is
  // over (finished = false when it was cut off), never inside the call. The status as above;
  // a nested call joins the outer batch and returns success.
  fnd::Status performBatchUpdates(const std::function<void()>& updates,
                                  std::function<void(bool finished)> completion = {});

  // --- What is there (these lay the view out first when it waits for it) ---

  // As the data source said at the last reload or update.
  int numberOfSections();
  int numberOfItemsInSection(int section);
  // The cells shown now, in index path order.
  std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();
  std::vector<IndexPath> indexPathsForVisibleItems();
  // The cell shown for the item; null when it is not visible.
  std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& indexPath);
  // The header or footer shown for the section; null when it is not visible.
  std::shared_ptr<CollectionReusableView> supplementaryViewForElementKind(std::string_view kind,
                                                                          const IndexPath& indexPath);
  // Where the layout puts the item / supplementary view; nothing outside the counts.
  std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath& indexPath);
  std::optional<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryElementOfKind(
      std::string_view kind, const IndexPath& indexPath);
  // The item under `point` (in this view's bounds space, i.e. content coordinates); nothing
  // over a gap or a supplementary view.
  std::optional<IndexPath> indexPathForItemAtPoint(gfx::Point point);

  // --- Selection (one item at most) ---

  std::vector<IndexPath> indexPathsForSelectedItems() const;
  // Selects the item (taking the selection from any other; none deselects all) and scrolls it
  // to `position`. The delegate is not told. Nothing for an index path outside the counts.
  void selectItemAtIndexPath(std::optional<IndexPath> indexPath, bool animated, CollectionViewScrollPosition position);
  // Deselects the item; nothing when it is not selected. The delegate is not told.
  void deselectItemAtIndexPath(const IndexPath& indexPath, bool animated);

  // Scrolls so the item lies at `position` of the visible area (as far as the content allows).
  // Nothing for an index path outside the counts or for None.
  void scrollToItemAtIndexPath(const IndexPath& indexPath, CollectionViewScrollPosition position, bool animated);

  // --- View overrides ---

  // Places the items for the current bounds.
  void layoutSubviews() override;
  // A finger down on an item highlights its cell; lifted on the same item it selects it (the
  // delegate hears didDeselect for the item that had the selection, then didSelect). A drag
  // of the content cancels the touch, and with it the selection.
  void touchesBegan(const TouchSet& touches, const Event* event) override;
  void touchesMoved(const TouchSet& touches, const Event* event) override;
  void touchesEnded(const TouchSet& touches, const Event* event) override;
  void touchesCancelled(const TouchSet& touches, const Event* event) override;

 protected:
  void contentOffsetDidChange(gfx::Point oldOffset) override;

 private:
  // A shown view: a cell (empty kind) or a supplementary view of a kind.
  struct Key {
    std::string kind;
    IndexPath indexPath;
    friend auto operator<=>(const Key&, const Key&) = default;
  };
  struct Batch {
    std::set<int> insertedSections, deletedSections, reloadedSections;
    std::set<IndexPath> insertedItems, deletedItems, reloadedItems;
    bool reloadAll = false;
    std::vector<std::function<void(bool)>> completions;
  };
  // What an animated placement changes.
  struct Transition {
    std::vector<std::pair<std::shared_ptr<CollectionReusableView>, gfx::Rect>> moved;
    std::vector<std::shared_ptr<CollectionReusableView>> appeared;
    std::vector<std::pair<std::shared_ptr<CollectionReusableView>, std::string>> leaving;  // with their kinds
  };

  // FlowLayoutContent: the data source's counts and the delegate's answers.
  gfx::Size flowViewportSize() const override;
  int flowNumberOfSections() const override;
  int flowNumberOfItems(int section) const override;
  std::optional<gfx::Size> flowSizeForItem(const IndexPath& indexPath) const override;
  std::optional<gfx::EdgeInsets> flowInsetForSection(int section) const override;
  std::optional<double> flowMinimumLineSpacing(int section) const override;
  std::optional<double> flowMinimumInteritemSpacing(int section) const override;
  std::optional<gfx::Size> flowReferenceSizeForHeader(int section) const override;
  std::optional<gfx::Size> flowReferenceSizeForFooter(int section) const override;
  CollectionView& self() const { return const_cast<CollectionView&>(*this); }

  // Lays out (reloading first when asked) and places the views for the current bounds; with a
  // transition, the changes are collected there instead of shown at once.
  void update(Transition* transition = nullptr);
  void placeViews(Transition* transition);
  std::shared_ptr<CollectionReusableView> makeView(const CollectionViewLayoutAttributes& attributes);
  void enqueue(const std::shared_ptr<CollectionReusableView>& view, const std::string& kind);
  void insertElementView(const std::shared_ptr<CollectionReusableView>& view);
  bool validIndexPath(const IndexPath& indexPath);
  void layoutBackgroundView();
  // Cells of the items just beyond the view in the direction it scrolls, made and laid out
  // ahead (their pictures resampled, their texts measured) so the frame that shows them does
  // less. They are not visible cells; shown, the same cell is used without asking again.
  void prepareAhead();
  void dropPrepared();
  // Draws the prepared cells' content into what the renderer keeps, once the run loop is idle.

  fnd::Status queue(const std::function<void(Batch&)>& change);
  fnd::Status apply(Batch batch);
  void animateTransition(Transition transition, std::vector<std::function<void(bool)>> completions);
  void setCellSelected(const IndexPath& indexPath, bool selected);
  std::optional<gfx::Point> offsetForItem(const IndexPath& indexPath, CollectionViewScrollPosition position);

  std::shared_ptr<CollectionViewFlowLayout> layout_;
  std::weak_ptr<CollectionViewDataSource> dataSource_;
  std::weak_ptr<CollectionViewDelegate> delegate_;
  ViewPtr backgroundView_;

  std::unordered_map<std::string, CellFactory> cellClasses_;
  std::map<std::pair<std::string, std::string>, SupplementaryViewFactory> supplementaryClasses_;  // (kind, id)
  // Reuse queues by (kind, identifier); cells under an empty kind.
  std::map<std::pair<std::string, std::string>, std::vector<std::shared_ptr<CollectionReusableView>>> reuseQueues_;

  std::map<Key, std::shared_ptr<CollectionReusableView>> visible_;
  std::map<IndexPath, std::shared_ptr<CollectionViewCell>> prepared_;
  gfx::Point preparedFrom_;     // the offset of the last pass, for the direction of scrolling
  gfx::Point preparedTowards_;  // the direction last scrolled (a unit step on one axis), if any
  std::set<IndexPath> selected_;
  bool needsReload_ = true;
  bool updating_ = false;     // inside update()
  bool updateAgain_ = false;  // asked for again while updating
  std::optional<Batch> batch_;

  // The touch that may select an item, and the item it came down on.
  std::weak_ptr<Touch> touch_;
  std::optional<IndexPath> touchedItem_;
};

}  // namespace ui
