/*
 * Loads a follow or fan list page by page and serves it to the table. requestData builds the
 * parameters and sends them through one kept KVHTTPRequest. It hands the rows to applyPage or the
 * error to applyFailure. The data source methods read dataSource() as those calls left it, and a
 * tap goes to the list's select action.
 */
#include "profile/RelationViewModel.h"

#include "Managers/AccountManager.h"
#include "models/ListModels.h"
#include "network/KVHTTPRequest.h"
#include "search/SearchResultViewCell.h"
#include "search/SearchViewModel.h"

namespace kv {

RelationViewModel::RelationViewModel(Text didudozEd, long relationType)
    : didudozEd_(std::move(didudozEd)), relationType_(relationType) {}

void RelationViewModel::requestData() {
  fnd::Value parameters = AccountManager::sharedManager()->signInParameters();
  parameters.update(pagingParameters(false));
  parameters["type"] = relationType_;
  // With no user, or an empty one, "to_user" is left out of the request.
  if (didudozEd_ && !didudozEd_->empty()) parameters["to_user"] = *didudozEd_;

  if (!request_) {
    request_ = std::make_shared<KVHTTPRequest>(ModelClassTable{{kEndpoint, &DiscoverDataModel::classInfo()}});
    request_->setTimeoutInterval(kRequestTimeout);
    request_->setTimeinFromCache(kCacheWindow);
  }
  // The paging in force now is captured and returned with the reply, so applyPage works from the
  // request as it was sent.
  const PageRequest asked = pageRequest();
  std::weak_ptr<RelationViewModel> weak = weak_from_this();
  request_->getRequest<DiscoverDataModel>(
      kEndpoint, parameters,
      [weak, asked](const std::shared_ptr<DiscoverDataModel>& page) {
        auto self = weak.lock();
        if (!self) return;
        // Whether more may follow is judged by length alone: 20 or more rows is full, 19 is not. A
        // last page of exactly 20 therefore still counts as full.
        const bool full = page->data.size() >= kFullPage;
        self->applyPage(asked, RowList(page->data.begin(), page->data.end()), full);
      },
      [weak](const fnd::Error& error) {
        if (auto self = weak.lock()) self->applyFailure(error);
      });
}

int RelationViewModel::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(dataSource().size()); }

std::shared_ptr<ui::TableViewCell> RelationViewModel::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                            const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<SearchResultViewCell>(
      tableView.dequeueReusableCellWithIdentifier(kCellIdentifier, indexPath));
  // A missing cell or an out-of-range row gets the cell back unfilled.
  if (!cell || indexPath.row < 0 || indexPath.row >= static_cast<int>(dataSource().size())) return cell;
  cell->setUserModel(std::dynamic_pointer_cast<UserModel>(dataSource()[indexPath.row]));
  cell->setSearchType(kSearchUsers);
  return cell;
}

void RelationViewModel::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  if (auto action = didSelectItemAtIndexPathAction()) action(indexPath, dataSource());
}

}  // namespace kv
