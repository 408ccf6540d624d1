/*
 * Loads one points chart page by page and serves it to the table. requestData sends the sign-in,
 * paging and type parameters through one kept KVHTTPRequest. It passes the rows and the answer's
 * has_more to applyPage, or the error to applyFailure. The data source reads dataSource() and
 * numbers rows from 1, and a tap opens that user's profile through GlobalManager.
 */
#include "profile/ScoreChartsViewModel.h"

#include "Managers/AccountManager.h"
#include "Managers/GlobalManager.h"
#include "models/ListModels.h"
#include "network/KVHTTPRequest.h"
#include "profile/ScoreChartsViewCell.h"

namespace kv {

ScoreChartsViewModel::ScoreChartsViewModel(long chartsType) : chartsType_(chartsType) {}

void ScoreChartsViewModel::requestData() {
  // Starts from an empty object, so the parameters are an object even when signInParameters adds
  // nothing.
  fnd::Value parameters = fnd::Value::object();
  auto account = AccountManager::sharedManager();
  parameters.update(account->signInParameters());
  parameters.update(pagingParameters(false));
  parameters["type"] = chartsType_;

  if (!request_) {
    request_ = std::make_shared<KVHTTPRequest>(ModelClassTable{{kEndpoint, &DiscoverDataModel::classInfo()}});
    request_->setTimeoutInterval(kRequestTimeout);
    request_->setTimeinFromCache(kCacheWindow);
  }
  // The paging in force now travels with the reply, so applyPage works from the request that was
  // sent.
  const PageRequest asked = pageRequest();
  std::weak_ptr<ScoreChartsViewModel> weak = weak_from_this();
  request_->getRequest<DiscoverDataModel>(
      kEndpoint, parameters,
      [weak, asked](const std::shared_ptr<DiscoverDataModel>& page) {
        // Unlike the follow list, whether more may follow comes from the answer's has_more, not
        // from the page length.
        if (auto self = weak.lock())
          self->applyPage(asked, RowList(page->data.begin(), page->data.end()), page->has_more);
      },
      [weak](const fnd::Error& error) {
        if (auto self = weak.lock()) self->applyFailure(error);
      });
}

int ScoreChartsViewModel::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(dataSource().size()); }

std::shared_ptr<ui::TableViewCell> ScoreChartsViewModel::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                               const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<ScoreChartsViewCell>(
      tableView.dequeueReusableCellWithIdentifier(ScoreChartsViewCell::kCellIdentifier, indexPath));
  if (!cell || indexPath.row < 0 || indexPath.row >= static_cast<int>(dataSource().size())) return cell;
  // The place is row + 1: row 0 shows the first medal, row 3 the number 4.
  cell->setOrder(indexPath.row + 1);
  cell->setUserModel(std::dynamic_pointer_cast<UserModel>(dataSource()[indexPath.row]));
  return cell;
}

void ScoreChartsViewModel::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  // Deselection comes before the range check, so an out-of-range tap is still deselected but opens
  // nothing.
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(dataSource().size())) return;
  GlobalManager::sharedManager()->pushProfileViewWithUserModel(
      std::dynamic_pointer_cast<UserModel>(dataSource()[indexPath.row]));
}

}  // namespace kv
