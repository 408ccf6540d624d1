#include "profile/FavoriteContentView.h"

#include "profile/FavoriteTableViewCell.h"

namespace kv {

std::vector<ListCellClass> FavoriteContentView::registerClasses() {
  return {ListCellClass::of<FavoriteTableViewCell>(FavoriteTableViewCell::kCellIdentifier)};
}

FavoriteContentView::FavoriteContentView(const gfx::Rect& frame) {
  auto model = std::make_shared<FavoriteViewModel>();
  initTableViewWithFrame<FavoriteContentView>(frame, model);
  setUpTable(model, kTopInset, FavoriteTableViewCell::kRowHeight);

  // The callbacks reach the view through its token: they are set before any owner holds it.
  std::weak_ptr<bool> alive = token_;
  auto changeRows = [this, alive](const IndexPathList& indexPaths, bool insert) {
    if (alive.expired()) return;
    auto table = tableView();
    table->beginUpdates();
    if (insert) (void)table->insertRowsAtIndexPaths(indexPaths, ui::TableViewRowAnimation::Fade);
    else (void)table->deleteRowsAtIndexPaths(indexPaths, ui::TableViewRowAnimation::Fade);
    (void)table->endUpdates();
  };
  model->setDeleteItemsAction(
      [changeRows](const IndexPathList& indexPaths, const SectionSet&) { changeRows(indexPaths, false); });
  model->setRestoreItemsAction([changeRows](const IndexPathList& indexPaths) { changeRows(indexPaths, true); });

  showRequsetLoadingAnimating();
  showEmptyTextPlaceholder(kEmptyText);
  addRefreshWithType(2, true);
}

std::shared_ptr<FavoriteViewModel> FavoriteContentView::favoriteViewModel() const {
  return std::static_pointer_cast<FavoriteViewModel>(viewModel());
}

}  // namespace kv
