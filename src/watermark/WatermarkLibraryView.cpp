/*
 * Sets up the library list over a WatermarkLibraryViewModel made for the given type. It wires the
 * model's two actions back to the view: the header's purchased-packs tap and the fading out of
 * removed rows. The list starts its loading animation and refresh as soon as it is made.
 */
#include "watermark/WatermarkLibraryView.h"

#include "platform/foundation/weak_bind.h"
#include "watermark/WatermarkLibraryViewCell.h"

namespace kv {

std::vector<ListCellClass> WatermarkLibraryView::registerClasses() {
  return {ListCellClass::of<WatermarkLibraryViewCell>(WatermarkLibraryViewCell::kCellIdentifier)};
}

WatermarkLibraryView::WatermarkLibraryView(const gfx::Rect& frame, long libraryType) {
  auto model = std::make_shared<WatermarkLibraryViewModel>(libraryType);
  initTableViewWithFrame<WatermarkLibraryView>(frame, model);
  setUpTable(model, kTopInset, kRowHeight);

  // The callbacks reach the view through its anchor: they are set before any owner holds it.
  model->setLookForPurchasedWatermarkAction(fnd::weakBind(anchor_, this, [](WatermarkLibraryView& view) {
    // The block is copied before it is called. Nothing happens while it is unset.
    if (auto block = view.lookForPurchased_) block();
  }));
  model->setDeleteItemsAction(
      fnd::weakBind(anchor_, this, [](WatermarkLibraryView& view, const IndexPathList& indexPaths) {
        auto table = view.tableView();
        // The view model has already erased the rows from its data, so the row counts agree when
        // the table deletes them between begin and end updates.
        table->beginUpdates();
        (void)table->deleteRowsAtIndexPaths(indexPaths, ui::TableViewRowAnimation::Fade);
        (void)table->endUpdates();
      }));

  showRequsetLoadingAnimating();
  addRefreshWithType(2, true);
}

std::shared_ptr<WatermarkLibraryViewModel> WatermarkLibraryView::libraryViewModel() const {
  return std::static_pointer_cast<WatermarkLibraryViewModel>(viewModel());
}

}  // namespace kv
