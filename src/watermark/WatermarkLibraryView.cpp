#include "watermark/WatermarkLibraryView.h"

#include "watermark/WatermarkLibraryViewCell.h"

namespace kv {

std::vector<ListCellClass> WatermarkLibraryView::registerClasses() {
  return {ListCellClass::of<WatermarkLibraryViewCell>(WatermarkLibraryViewCell::kCellIdentifier)};
}

WatermarkLibraryView::WatermarkLibraryView(const gfx::Rect& frame, long libraryType) {
  auto model = std::make_shared<WatermarkLibraryViewModel>(libraryType);
  initTableViewWithFrame<WatermarkLibraryView>(frame, model);
  setUpTable(model, kTopInset, kRowHeight);

  // The callbacks reach the view through its token: they are set before any owner holds it.
  std::weak_ptr<bool> alive = token_;
  model->setLookForPurchasedWatermarkAction([this, alive] {
    if (alive.expired()) return;
    if (auto block = lookForPurchased_) block();
  });
  model->setDeleteItemsAction([this, alive](const IndexPathList& indexPaths, const SectionSet&) {
    if (alive.expired()) return;
    auto table = tableView();
    table->beginUpdates();
    (void)table->deleteRowsAtIndexPaths(indexPaths, ui::TableViewRowAnimation::Fade);
    (void)table->endUpdates();
  });

  showRequsetLoadingAnimating();
  addRefreshWithType(2, true);
}

std::shared_ptr<WatermarkLibraryViewModel> WatermarkLibraryView::libraryViewModel() const {
  return std::static_pointer_cast<WatermarkLibraryViewModel>(viewModel());
}

}  // namespace kv
