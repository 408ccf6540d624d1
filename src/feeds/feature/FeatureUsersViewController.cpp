/*
 * Builds a screen that lists a fixed set of users. viewDidLoad makes one table over the root view
 * and registers the row class. The table's row count and cells come from dataSource_, which is set
 * in the constructor and never changed. A tap uses the same row index to open that user's profile
 * through GlobalManager.
 */
#include "feeds/feature/FeatureUsersViewController.h"

#include "Managers/GlobalManager.h"
#include "feeds/feature/FeatureListTable.h"
#include "search/SearchResultViewCell.h"

namespace kv {

FeatureUsersViewController::FeatureUsersViewController(ModelList<UserModel> users) : dataSource_(std::move(users)) {}

void FeatureUsersViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  setLeftBackItem();
  // shared_from_this only works once a shared_ptr owns the controller, so the controller must be
  // created that way before its view loads.
  auto self = std::static_pointer_cast<FeatureUsersViewController>(shared_from_this());
  tableView_ = makeFeatureListTable(view()->bounds(), self);
  tableView_->setRowHeight(kRowHeight);
  tableView_->registerClass<SearchResultViewCell>(kCellIdentifier);
  view()->addSubview(tableView_);
}

int FeatureUsersViewController::numberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(dataSource_.size());
}

std::shared_ptr<ui::TableViewCell> FeatureUsersViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                     const ui::IndexPath& indexPath) {
  auto cell = std::static_pointer_cast<SearchResultViewCell>(
      tableView.dequeueReusableCellWithIdentifier(kCellIdentifier, indexPath));
  // at() throws std::out_of_range for a row past the list rather than reading beyond it.
  cell->setUserModel(dataSource_.at(static_cast<size_t>(indexPath.row)));
  cell->setSearchType(1);
  return cell;
}

void FeatureUsersViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  // The row is deselected first, so the highlight clears before the profile screen is pushed.
  GlobalManager::sharedManager()->pushProfileViewWithUserModel(dataSource_.at(static_cast<size_t>(indexPath.row)));
}

}  // namespace kv
