/*
 * Builds the favourites list over a new FavoriteViewModel. The table is made and set up first. The
 * model's delete and restore actions are then tied to fading rows out and in. Only after that do
 * the loading background, the empty text and the refresh controls start.
 */
#include "profile/FavoriteContentView.h"

#include "platform/foundation/weak_bind.h"
#include "profile/FavoriteTableViewCell.h"

namespace kv {

std::vector<ListCellClass> FavoriteContentView::registerClasses() {
  return {ListCellClass::of<FavoriteTableViewCell>(FavoriteTableViewCell::kCellIdentifier)};
}

FavoriteContentView::FavoriteContentView(const gfx::Rect& frame) {
  auto model = std::make_shared<FavoriteViewModel>();
  initTableViewWithFrame<FavoriteContentView>(frame, model);
  setUpTable(model, kTopInset, FavoriteTableViewCell::kRowHeight);

  // The callbacks reach the view through its anchor: they are set before any owner holds it.
  auto changeRows = [](FavoriteContentView& view, const IndexPathList& indexPaths, bool insert) {
    auto table = view.tableView();
    // The row change sits inside one begin/end update. The view model has already changed its data
    // source when either action runs, so the table's row count must follow it.
    table->beginUpdates();
    if (insert) (void)table->insertRowsAtIndexPaths(indexPaths, ui::TableViewRowAnimation::Fade);
    else (void)table->deleteRowsAtIndexPaths(indexPaths, ui::TableViewRowAnimation::Fade);
    (void)table->endUpdates();
  };
  model->setDeleteItemsAction(
      fnd::weakBind(anchor_, this, [changeRows](FavoriteContentView& view, const IndexPathList& indexPaths) {
        changeRows(view, indexPaths, false);
      }));
  model->setRestoreItemsAction(
      fnd::weakBind(anchor_, this, [changeRows](FavoriteContentView& view, const IndexPathList& indexPaths) {
        changeRows(view, indexPaths, true);
      }));

  showRequsetLoadingAnimating();
  showEmptyTextPlaceholder(kEmptyText);
  addRefreshWithType(2, true);
}

// Unchecked cast: it relies on the view model being the FavoriteViewModel handed to
// initTableViewWithFrame in the constructor.
std::shared_ptr<FavoriteViewModel> FavoriteContentView::favoriteViewModel() const {
  return std::static_pointer_cast<FavoriteViewModel>(viewModel());
}

}  // namespace kv
