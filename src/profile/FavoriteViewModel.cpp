/*
 * Loads the signed-in user's favourites page by page and deletes rows on swipe. Answers are
 * dropped once the model is gone or the account session has changed. A delete removes the row at
 * once, clears each shown page from the cache and posts the removal. On failure it puts the
 * picture back, unless a first page or dropAccountData has bumped generation_ in between.
 */
#include "profile/FavoriteViewModel.h"

#include <algorithm>

#include "Managers/AccountManager.h"
#include "Managers/GlobalManager.h"
#include "base/AccountSession.h"
#include "network/KVHTTPRequest.h"
#include "network/KVResponse.h"
#include "profile/FavoriteTableViewCell.h"

namespace kv {

void FavoriteViewModel::ensureRequest() {
  // Made on first use, then shared by loading and deleting.
  if (request_) return;
  request_ = std::make_shared<KVHTTPRequest>(ModelClassTable{{"/collect/*", &FavoriteModel::classInfo()}});
  request_->setTimeoutInterval(kRequestTimeout);
  request_->setTimeinFromCache(kCacheWindow);
}

void FavoriteViewModel::requestData() {
  fnd::Value parameters = AccountManager::sharedManager()->signInParameters();
  parameters.update(pagingParameters(false));
  ensureRequest();
  // Mode, page and session are captured now because later calls can change them before the answer
  // arrives.
  const bool loadMore = isLoadMore();
  const long page = pageNum();
  const std::uint64_t session = AccountSession::current();
  std::weak_ptr<FavoriteViewModel> weak = weak_from_this();
  request_->getRequest<FavoriteModel>(
      kEndpoint, parameters,
      [weak, loadMore, page, parameters, session](const std::shared_ptr<FavoriteModel>& answer) {
        if (auto self = weak.lock(); self && self->answerFitsSession(session))
          self->applyAnswer(*answer, loadMore, page, parameters);
      },
      [weak, session](const fnd::Error& error) {
        if (auto self = weak.lock(); self && self->answerFitsSession(session)) self->applyFailure(error);
      });
}

bool FavoriteViewModel::dropAccountData() {
  BaseViewModel::dropAccountData();
  // Bumping the generation makes any pending delete failure restore nothing into the emptied list.
  ++generation_;
  shownPages_.clear();
  return true;
}

void FavoriteViewModel::applyAnswer(const FavoriteModel& answer, bool loadMore, long page,
                                    const fnd::Value& parameters) {
  // An empty page only reports nothing new: the list, page number and shown pages stay as they
  // were.
  if (answer.pictures.empty()) {
    report(kListNothingNew);
    return;
  }
  // A pull-down may have started since this page was asked for: the answer is still the page
  // it was asked as.
  setIsLoadMore(loadMore);
  setPageNum(page);
  // A first page replaces the list, so it starts a new generation and forgets older pages.
  if (!loadMore) {
    ++generation_;
    shownPages_.clear();
  }
  // The exact parameters are kept so a later delete can remove this page from the cache.
  shownPages_.push_back(parameters);
  applyPage(RowList(answer.pictures.begin(), answer.pictures.end()), answer.has_more, false, false);
}

std::shared_ptr<PictureModel> FavoriteViewModel::pictureAt(int row) const {
  // Null for a row outside the data source or one that is not a PictureModel.
  if (row < 0 || row >= static_cast<int>(dataSource().size())) return nullptr;
  return std::dynamic_pointer_cast<PictureModel>(dataSource()[row]);
}

int FavoriteViewModel::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(dataSource().size()); }

std::shared_ptr<ui::TableViewCell> FavoriteViewModel::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                            const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<FavoriteTableViewCell>(
      tableView.dequeueReusableCellWithIdentifier(FavoriteTableViewCell::kCellIdentifier, indexPath));
  if (cell) cell->setPictureModel(pictureAt(indexPath.row));
  return cell;
}

void FavoriteViewModel::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  ModelList<PictureModel> pictures;
  for (const auto& row : dataSource())
    if (auto picture = std::dynamic_pointer_cast<PictureModel>(row)) pictures.push_back(picture);
  GlobalManager::sharedManager()->pushPictureDetailViewWithDataSource(pictures, indexPath.row);
}

bool FavoriteViewModel::canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return true; }

ui::TableViewCellEditingStyle FavoriteViewModel::editingStyleForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return ui::TableViewCellEditingStyle::Delete;
}

std::optional<std::string> FavoriteViewModel::titleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView&,
                                                                                                const ui::IndexPath&) {
  return std::string(kDeleteTitle);
}

void FavoriteViewModel::commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style,
                                           const ui::IndexPath& indexPath) {
  auto picture = pictureAt(indexPath.row);
  if (style != ui::TableViewCellEditingStyle::Delete || indexPath.section != 0 || !picture) return;
  fnd::Value parameters = AccountManager::sharedManager()->signInParameters();
  // A missing picid is sent as an empty string.
  parameters["picid"] = picture->picid.value_or("");
  parameters["type"] = "0";

  // The row goes before the server answers. The data source must shrink before the table deletes
  // the row.
  dataSource().erase(dataSource().begin() + indexPath.row);
  if (auto action = deleteItemsAction()) action({indexPath}, std::nullopt);
  // Every page shown may hold the picture or have moved up by one: none of them may come back
  // from the cache as it was.
  ensureRequest();
  for (const auto& page : shownPages_) request_->removeCacheWithRequest(kEndpoint, page);

  std::weak_ptr<FavoriteViewModel> weak = weak_from_this();
  // The row and current generation are captured so restorePicture can refuse a stale restore. The
  // failure text shows even when the model is gone.
  auto failed = [weak, picture, row = indexPath.row, generation = generation_] {
    if (auto self = weak.lock()) self->restorePicture(picture, row, generation);
    GlobalManager::sharedManager()->showHUDWithText(kRemoveFailedText, kRemoveFailedDuration);
  };
  request_->postRequest(
      kEndpoint, parameters,
      [failed](const AnswerObject& answer) {
        auto response = answer.as<KVResponse>();
        // A missing or non-KVResponse answer counts as failure, as does a false status.
        if (!response || !response->status) failed();
      },
      [failed](const fnd::Error&) { failed(); });
}

void FavoriteViewModel::restorePicture(const std::shared_ptr<PictureModel>& picture, int row, unsigned generation) {
  if (generation != generation_) return;
  // The row is clamped to the current length. Delete row 5 of 6, then row 4: restoring the first
  // goes to min(5, 4) = 4, the end.
  const int at = std::min(row, static_cast<int>(dataSource().size()));
  dataSource().insert(dataSource().begin() + at, picture);
  if (auto action = restoreItems_) action({ui::IndexPath::forRow(at, 0)});
}

}  // namespace kv
