/*
 * Pages through a picture's likers from "like_user_list" and shows each one as a search-result
 * user row; a tap opens that user's profile. A single request object is made on the first load and
 * reused for every later load.
 */
#include "picture/PictureLikeUsersViewModel.h"

#include "Managers/AccountManager.h"
#include "Managers/GlobalManager.h"
#include "models/ListModels.h"
#include "search/SearchResultViewCell.h"

namespace kv {

namespace {

constexpr char kEndpoint[] = "like_user_list";
// The result row's kind that shows a user.
constexpr long kUserRow = 1;

}  // namespace

void PictureLikeUsersViewModel::requestData() {
  // A fresh load restarts at page 1, while a load-more keeps the current page number.
  if (!isLoadMore()) setPageNum(1);
  fnd::Value parameters = fnd::Value::object();
  parameters.update(AccountManager::sharedManager()->signInParameters());
  parameters["page"] = pageNum();
  parameters["picid"] = pictureId_.value_or("");
  if (!request_) {
    request_ = std::make_shared<KVHTTPRequest>(ModelClassTable{{kEndpoint, &LikeUsersDataModel::classInfo()}});
    request_->setTimeoutInterval(kTimeoutInterval);
    request_->setTimeinFromCache(kCacheWindow);
  }
  // The request is captured when it is sent, so applyPage gets the load the answer belongs to even
  // if another load started meanwhile.
  const PageRequest sent = pageRequest();
  std::weak_ptr<PictureLikeUsersViewModel> weak = weak_from_this();
  request_->getRequest<LikeUsersDataModel>(
      kEndpoint, parameters,
      [weak, sent](const std::shared_ptr<LikeUsersDataModel>& answer) {
        auto self = weak.lock();
        if (!self) return;
        const auto& users = answer->data;
        // The last argument is true when the page holds at least kFullPage users, and false for a
        // shorter page.
        self->applyPage(sent, RowList(users.begin(), users.end()), users.size() >= kFullPage);
      },
      [weak](const fnd::Error& error) {
        if (auto self = weak.lock()) self->applyFailure(error);
      });
}

std::shared_ptr<UserModel> PictureLikeUsersViewModel::userAt(int row) const {
  // Gives null for an out-of-range row, and the dynamic cast also gives null for a row that is not
  // a UserModel.
  if (row < 0 || static_cast<size_t>(row) >= dataSource().size()) return nullptr;
  return std::dynamic_pointer_cast<UserModel>(dataSource()[static_cast<size_t>(row)]);
}

int PictureLikeUsersViewModel::numberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(dataSource().size());
}

std::shared_ptr<ui::TableViewCell> PictureLikeUsersViewModel::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                    const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<SearchResultViewCell>(
      tableView.dequeueReusableCellWithIdentifier(kCellIdentifier, indexPath));
  // A dequeued cell of any other class comes back as null and is returned as is.
  if (!cell) return cell;
  cell->setUserModel(userAt(indexPath.row));
  cell->setSearchType(kUserRow);
  return cell;
}

void PictureLikeUsersViewModel::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  GlobalManager::sharedManager()->pushProfileViewWithUserModel(userAt(indexPath.row));
}

}  // namespace kv
