/*
 * Loads the following timeline and serves it as cards. requestData merges paging and sign-in
 * parameters and sends a GET through one request object, made on first use. The answer goes to
 * applyPage or applyFailure. Both callbacks hold only a weak pointer and the session number taken
 * at send time. So an answer is dropped when the model is gone or answerFitsSession rejects that
 * number. Cells and sizes read rows through pictureAt, which gives null for an index out of range
 * or a row that is not a PictureModel.
 */
#include "feeds/home/HomeFollowViewModel.h"

#include "Managers/AccountManager.h"
#include "base/AccountSession.h"
#include "feeds/cells/TimelineViewCell.h"
#include "models/ListModels.h"
#include "platform/ui/core/screen.h"

namespace kv {

namespace {

constexpr char kTimelineEndpoint[] = "timeline";

}  // namespace

void HomeFollowViewModel::requestData() {
  fnd::Value parameters = pagingParameters(true);
  auto account = AccountManager::sharedManager();
  // Sign-in values are merged over the paging ones, so a key present in both takes the sign-in
  // value.
  parameters.update(account->signInParameters());

  if (!request_) {
    // Made once and reused for every later page, so the timeout is set only here.
    request_ = std::make_shared<KVHTTPRequest>(ModelClassTable{{kTimelineEndpoint, &TimelineModel::classInfo()}});
    request_->setTimeoutInterval(kTimeoutInterval);
  }
  // Captured before sending, so the callbacks can compare it with the session current when the
  // answer arrives.
  const std::uint64_t session = AccountSession::current();
  std::weak_ptr<HomeFollowViewModel> weak = weak_from_this();
  request_->getRequest<TimelineModel>(
      kTimelineEndpoint, parameters,
      [weak, session](const std::shared_ptr<TimelineModel>& page) {
        auto self = weak.lock();
        if (!self || !self->answerFitsSession(session)) return;
        // The page's pictures are copied, in order, into the base model's row list type.
        self->applyPage(RowList(page->pictures.begin(), page->pictures.end()), page->has_more, true);
      },
      [weak, session](const fnd::Error& error) {
        if (auto self = weak.lock(); self && self->answerFitsSession(session)) self->applyFailure(error);
      });
}

std::shared_ptr<PictureModel> HomeFollowViewModel::pictureAt(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= dataSource().size()) return nullptr;
  return std::dynamic_pointer_cast<PictureModel>(dataSource()[index]);
}

ModelList<PictureModel> HomeFollowViewModel::pictures() const {
  ModelList<PictureModel> out;
  for (const auto& row : dataSource())
    if (auto picture = std::dynamic_pointer_cast<PictureModel>(row)) out.push_back(picture);
  return out;
}

int HomeFollowViewModel::numberOfItemsInSection(ui::CollectionView&, int) {
  return static_cast<int>(dataSource().size());
}

std::shared_ptr<ui::CollectionViewCell> HomeFollowViewModel::cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                                    const ui::IndexPath& indexPath) {
  auto cell = collectionView.dequeueReusableCellWithReuseIdentifier<TimelineViewCell>(kCellIdentifier, indexPath);
  // A null picture (a non-picture row) is passed on as is; a null cell is returned without being
  // touched.
  if (cell) cell->setPicture(pictureAt(indexPath.item()));
  return cell;
}

void HomeFollowViewModel::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
  if (auto action = didSelectItemAtIndexPathAction()) action(indexPath, dataSource());
}

std::optional<gfx::Size> HomeFollowViewModel::sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                                     const ui::IndexPath& indexPath) {
  auto picture = pictureAt(indexPath.item());
  // Width is the screen less 20, so a 375-point screen gives 355. A non-picture row is measured as
  // a default PictureModel, so a size is always returned.
  return gfx::Size{ui::Screen::main().bounds().width() - 20,
                   TimelineViewCell::heighForCelltWithPictureModel(picture ? *picture : PictureModel())};
}

}  // namespace kv
