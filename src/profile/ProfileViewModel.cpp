/*
 * Builds the requests for a profile page from whose profile it is, loads the user record and the
 * two paged lists, and serves the profile's collection view. requestData picks the list that the
 * view type shows, cancels the other list's task and goes through requestPage. Its callbacks hold
 * a weak reference and the session they were asked in, and they drop answers once either is gone.
 * applyPage updates the answered list's rows, next page and more-pages flag. It then reports a
 * reload, inserted rows or nothing new, depending on whether that list is shown. The layout
 * callbacks switch on viewType_ to size tiles, cards and pin rows.
 */
#include "profile/ProfileViewModel.h"

#include "Managers/AccountManager.h"
#include "Managers/GlobalManager.h"
#include "base/AccountSession.h"
#include "base/ScreenSize.h"
#include "feeds/cells/TimelineViewCell.h"
#include "models/ListModels.h"
#include "network/KVHTTPSessionManager.h"
#include "picture/PictureGridViewCell.h"
#include "platform/net/url_error.h"
#include "platform/ui/core/screen.h"
#include "profile/ProfileCollectionPinCell.h"

namespace kv {

namespace {

// Also the keys under which the response serializer maps each answer to its model class.
constexpr char kUserEndpoint[] = "user_data";
constexpr char kPicturesEndpoint[] = "user_timeline";
constexpr char kPinsEndpoint[] = "user_pin_list";

template <class M>
M* rowAt(const std::vector<std::shared_ptr<M>>& rows, const ui::IndexPath& indexPath) {
  // Null for a negative or too-large item, so callers need no bounds check of their own.
  const int row = indexPath.item();
  return row >= 0 && static_cast<size_t>(row) < rows.size() ? rows[static_cast<size_t>(row)].get() : nullptr;
}

// Serves the picture and pin requests only; the user request is built separately.
std::shared_ptr<KVHTTPRequest> makeRequest(const char* endpoint, const ModelClass& answer, double cacheWindow) {
  auto request = std::make_shared<KVHTTPRequest>();
  request->setupResponseSerializer({{endpoint, &answer}});
  request->setTimeoutInterval(ProfileViewModel::kTimeoutInterval);
  request->setTimeinFromCache(cacheWindow);
  return request;
}

}  // namespace

// --- Whose profile -----------------------------------------------------------------------------

bool ProfileViewModel::isOtherUsersProfile() const {
  // The tab root, a missing user and a user without an id all count as the own profile, so no id
  // is sent.
  if (isTabRoot_ || !userModel_ || !hasText(userModel_->didudozed)) return false;
  const auto account = AccountManager::sharedManager();
  const auto& me = account->userModel();
  // When nobody is signed in or there is no own record, any profile with an id is someone else's.
  if (!account->isAlreadyLogged() || !me) return true;
  return me->didudozed != userModel_->didudozed;
}

fnd::Value ProfileViewModel::parameters() const {
  fnd::Value parameters = fnd::Value::object();
  const auto account = AccountManager::sharedManager();
  parameters.update(account->signInParameters());
  // didudozed was just checked with hasText by isOtherUsersProfile.
  if (isOtherUsersProfile()) parameters["get_didudozed"] = *userModel_->didudozed;
  return parameters;
}

// --- State -------------------------------------------------------------------------------------

void ProfileViewModel::setUserModel(std::shared_ptr<UserModel> userModel) {
  userModel_ = std::move(userModel);
  // Also publishes to the observable property, so observers hear every replacement, null included.
  userModelProperty_.set(userModel_);
}

void ProfileViewModel::setViewType(long viewType) {
  // Setting the same type again does not tell the footer anything.
  if (viewType == viewType_) return;
  viewType_ = viewType;
  // The footer follows the newly shown list's own flag: switching to pins while pictures have more
  // and pins have none turns load-more off.
  if (auto action = loadMoreEnabledAction()) action(shows(List::Pins) ? isPinLoadMore_ : isPictureLoadMore_);
}

ModelList<PictureModel> ProfileViewModel::pictures() const {
  ModelList<PictureModel> out;
  // Rows that are not PictureModel are skipped, so indices here can differ from dataSource
  // indices.
  for (const auto& row : dataSource())
    if (auto picture = std::dynamic_pointer_cast<PictureModel>(row)) out.push_back(picture);
  return out;
}

void ProfileViewModel::clearLists() {
  dataSource().clear();
  pinsDataSource_.clear();
  setPageNum(1);
  pinPageNum_ = 1;
  isPictureLoadMore_ = isPinLoadMore_ = false;
  pictureFailure_.reset();
  pinFailure_.reset();
}

bool ProfileViewModel::dropAccountData() {
  // When the base returns false, nothing here is cleared and false is passed on.
  if (!BaseViewModel::dropAccountData()) return false;
  clearLists();
  userFailure_.reset();
  recordAnswered_ = false;
  // The record goes last, through setUserModel, so its observers hear it go.
  setUserModel(nullptr);
  return true;
}

bool ProfileViewModel::isListEmpty() const {
  // A failure of the record makes the page empty whatever rows the lists still hold.
  return userFailure_ || (shows(List::Pins) ? pinsDataSource_.empty() : dataSource().empty());
}

std::optional<fnd::Error> ProfileViewModel::loadFailure() const {
  // A failure of the record outranks the failure of the shown list.
  if (userFailure_) return userFailure_;
  return shows(List::Pins) ? pinFailure_ : pictureFailure_;
}

// --- Loading -----------------------------------------------------------------------------------

void ProfileViewModel::requestUserData() {
  fnd::Value parameters = this->parameters();
  if (parameters.contains("get_didudozed")) parameters["type"] = "1";
  // Made on first use and reused for every later record request.
  if (!userRequest_) {
    userRequest_ = std::make_shared<KVHTTPRequest>(ModelClassTable{{kUserEndpoint, &UserModel::classInfo()}});
    userRequest_->setTimeoutInterval(kTimeoutInterval);
    userRequest_->setTimeinFromCache(kUserCacheWindow);
  }
  // Captured so that only failures of a record asked for by id are kept.
  const bool named = parameters.contains("get_didudozed");
  const std::uint64_t session = AccountSession::current();
  std::weak_ptr<ProfileViewModel> weak = weak_from_this();
  userRequest_->getRequest(
      kUserEndpoint, parameters,
      [weak, session](const AnswerObject& answer) {
        auto self = weak.lock();
        // An answer that is not a UserModel changes nothing.
        if (!self || !self->answerFitsSession(session)) return;
        if (auto user = answer.as<UserModel>()) {
          self->userFailure_.reset();
          // Marks that a record came, so later failures with no server answer leave the page as it
          // is.
          self->recordAnswered_ = true;
          self->setUserModel(user);
        }
      },
      [weak, named](const fnd::Error& error) {
        auto self = weak.lock();
        // Failures of the own profile's record are ignored.
        if (!self || !named) return;
        // A request that got no answer says nothing of a user the server has shown: the page
        // keeps the record it has. Before one came, it has nothing of the user to show.
        if (error.domain != kServerErrorDomain && self->recordAnswered_) return;
        // A server refusal always ends up here; a failure with no answer ends up here only before
        // any record came.
        self->userFailure_ = error;
        self->dataSource().clear();
        self->pinsDataSource_.clear();
        // The action runs after both lists are emptied.
        if (auto action = self->userFailedAction_) action();
      });
}

void ProfileViewModel::requestData() {
  if (shows(List::Pins)) requestPins();
  else requestPictures();
}

void ProfileViewModel::requestPictures() {
  // Only one list loads at a time; the cancelled pin task's failure is not stored as the pins'
  // failure.
  if (pinDataTask_) pinDataTask_->cancel();
  // Restarts at page 1 unless this is a load-more on a list that has more; a load-more after the
  // last page also starts again at 1.
  if (!isLoadMore() || !isPictureLoadMore_) setPageNum(1);
  if (!request_) request_ = makeRequest(kPicturesEndpoint, TimelineModel::classInfo(), kPicturesCacheWindow);
  pictureDataTask_ = requestPage<TimelineModel>(
      List::Pictures, *request_, kPicturesEndpoint, pageNum(), [](const TimelineModel& page) {
        return std::pair{RowList(page.pictures.begin(), page.pictures.end()), page.has_more};
      });
}

void ProfileViewModel::requestPins() {
  if (pictureDataTask_) pictureDataTask_->cancel();
  if (!isLoadMore() || !isPinLoadMore_) pinPageNum_ = 1;
  if (!pinRequest_) pinRequest_ = makeRequest(kPinsEndpoint, ProfilePinDataModel::classInfo(), kPinsCacheWindow);
  pinDataTask_ = requestPage<ProfilePinDataModel>(
      List::Pins, *pinRequest_, kPinsEndpoint, pinPageNum_, [](const ProfilePinDataModel& page) {
        return std::pair{RowList(page.pins.begin(), page.pins.end()), page.has_more};
      });
}

template <class Page>
std::shared_ptr<net::DataTask> ProfileViewModel::requestPage(List list, KVHTTPRequest& request, const char* endpoint,
                                                             long page, RowsOf<Page> rowsOf) {
  // Page 1 starts the list again; any other continues it.
  const bool continuing = page > 1;
  // Parameters are built when the request is made, so whose profile it is is decided again for
  // each page.
  fnd::Value parameters = this->parameters();
  parameters["page"] = page;
  const std::uint64_t session = AccountSession::current();
  std::weak_ptr<ProfileViewModel> weak = weak_from_this();
  return request.getRequest<Page>(
      endpoint, parameters,
      [weak, list, continuing, page, rowsOf, session](const std::shared_ptr<Page>& answer) {
        auto self = weak.lock();
        if (!self || !self->answerFitsSession(session)) return;
        // rowsOf turns the typed page into plain rows plus its "has_more" flag.
        auto [rows, hasMore] = rowsOf(*answer);
        self->applyPage(list, std::move(rows), hasMore, continuing, page);
      },
      [weak, list, session](const fnd::Error& error) {
        auto self = weak.lock();
        if (!self || !self->answerFitsSession(session)) return;
        // A task cancelled for the other list failed for no fault of the server.
        if (error.domain != net::kURLErrorDomain || error.code != net::urlerror::kCancelled)
          self->failureOf(list) = error;
        self->applyFailure(error);
      });
}

void ProfileViewModel::applyPage(List list, RowList rows, bool hasMore, bool continuing, long page) {
  // Any answered page, even an empty one, clears that list's failure.
  failureOf(list).reset();
  // An empty page changes neither the list nor its paging.
  if (rows.empty()) {
    // An empty page 1 therefore keeps the old rows, the page number and the load-more flag.
    report(kListNothingNew);
    return;
  }
  const bool shown = shows(list);
  // The count before appending gives the first new index: with 20 rows and 10 new, the inserted
  // paths are 20 to 29.
  const size_t old = list == List::Pins ? pinsDataSource_.size() : dataSource().size();
  if (list == List::Pins) {
    if (!continuing) pinsDataSource_.clear();
    for (const auto& row : rows) pinsDataSource_.push_back(std::static_pointer_cast<ProfilePinModel>(row));
    isPinLoadMore_ = hasMore;
    // The next page to ask for: an answered page 3 with more gives 4, and without more it stays 3.
    pinPageNum_ = hasMore ? page + 1 : page;
  } else {
    auto& pictures = dataSource();
    if (!continuing) pictures.clear();
    pictures.insert(pictures.end(), rows.begin(), rows.end());
    isPictureLoadMore_ = hasMore;
    setPageNum(hasMore ? page + 1 : page);
  }
  // The other list is on screen: its items stay as they are until this list is shown again.
  if (!shown) {
    report(kListNothingNew);
    return;
  }
  // A continuing page inserts only its new rows; page 1 reloads the whole list.
  if (continuing) {
    IndexPathList paths;
    for (size_t i = 0; i < rows.size(); ++i) paths.push_back(ui::IndexPath::forItem(static_cast<int>(old + i), 0));
    report(kListInsertRows, paths);
  } else {
    report(kListReload);
  }
  // The footer follows only the shown list; setViewType applies a hidden list's flag when that
  // list is shown.
  setIsLoadMore(hasMore);
  if (auto action = loadMoreEnabledAction()) action(hasMore);
}

// --- The collection view -----------------------------------------------------------------------

int ProfileViewModel::numberOfItemsInSection(ui::CollectionView&, int) {
  // A page answered after its user failed waits for the record: rows without their user's page
  // would stand under the reason it cannot be shown.
  if (userFailure_) return 0;
  return static_cast<int>(shows(List::Pins) ? pinsDataSource_.size() : dataSource().size());
}

std::shared_ptr<ui::CollectionViewCell> ProfileViewModel::cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                                 const ui::IndexPath& indexPath) {
  // A pin cell gets a model only for a row that is in range.
  if (viewType_ == kProfileViewPins) {
    auto cell = collectionView.dequeueReusableCellWithReuseIdentifier<ProfileCollectionPinCell>(kPinCellIdentifier,
                                                                                                indexPath);
    if (cell && rowAt(pinsDataSource_, indexPath))
      cell->setPinModel(pinsDataSource_[static_cast<size_t>(indexPath.item())]);
    return cell;
  }
  // An out-of-range row or a row that is not a picture gives null, and the cell is handed null.
  auto picture = indexPath.item() >= 0 && static_cast<size_t>(indexPath.item()) < dataSource().size()
                     ? std::dynamic_pointer_cast<PictureModel>(dataSource()[static_cast<size_t>(indexPath.item())])
                     : nullptr;
  if (viewType_ == kProfileViewGrid) {
    auto cell = collectionView.dequeueReusableCellWithReuseIdentifier<PictureGridViewCell>(kGridCellIdentifier,
                                                                                           indexPath);
    if (cell) cell->setPictureModel(picture);
    return cell;
  }
  auto cell = collectionView.dequeueReusableCellWithReuseIdentifier<TimelineViewCell>(kListCellIdentifier, indexPath);
  if (cell) cell->setPicture(picture);
  return cell;
}

std::shared_ptr<ui::CollectionReusableView> ProfileViewModel::viewForSupplementaryElementOfKind(
    ui::CollectionView& collectionView, std::string_view kind, const ui::IndexPath& indexPath) {
  // Only section headers are supplied; every other kind gets null.
  if (kind != ui::CollectionElementKindSectionHeader) return nullptr;
  return collectionView.dequeueReusableSupplementaryViewOfKind(kind, kHeaderIdentifier, indexPath);
}

std::optional<gfx::Size> ProfileViewModel::referenceSizeForHeaderInSection(ui::CollectionView&,
                                                                           ui::CollectionViewFlowLayout&, int) {
  // The header spans the screen at the height the host set, which is 0 until then.
  return gfx::Size{screenWidth(), headerHeight_};
}

std::optional<gfx::Size> ProfileViewModel::sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                                  const ui::IndexPath& indexPath) {
  const double W = screenWidth();
  switch (viewType_) {
    // Three tiles to a row: on a screen 375 wide each tile is (375-8)/3, about 122.3, where the 8
    // covers the two 2-point side insets and the two 2-point gaps.
    case kProfileViewGrid: return gfx::Size{(W - 8) / 3, (W - 8) / 3};
    case kProfileViewPins: return gfx::Size{W, kPinRowHeight};
    default: {
      auto* picture = dynamic_cast<PictureModel*>(rowAt(dataSource(), indexPath));
      // Cards are 20 narrower than the screen; a missing row is measured as an empty PictureModel.
      return gfx::Size{W - 20, TimelineViewCell::heighForCelltWithPictureModel(picture ? *picture : PictureModel())};
    }
  }
}

std::optional<gfx::EdgeInsets> ProfileViewModel::insetForSectionAtIndex(ui::CollectionView&,
                                                                        ui::CollectionViewFlowLayout&, int) {
  switch (viewType_) {
    case kProfileViewGrid: return gfx::EdgeInsets{2, 2, 10, 2};
    case kProfileViewPins: return gfx::EdgeInsets{0, 0, 0, 0};
    default: return gfx::EdgeInsets{10, 0, 10, 0};
  }
}

std::optional<double> ProfileViewModel::minimumLineSpacingForSectionAtIndex(ui::CollectionView&,
                                                                            ui::CollectionViewFlowLayout&, int) {
  switch (viewType_) {
    case kProfileViewGrid: return 2;
    case kProfileViewPins: return 0;
    default: return 20;
  }
}

std::optional<double> ProfileViewModel::minimumInteritemSpacingForSectionAtIndex(ui::CollectionView&,
                                                                                 ui::CollectionViewFlowLayout&, int) {
  switch (viewType_) {
    case kProfileViewGrid: return 2;
    case kProfileViewPins: return 0;
    default: return 10;
  }
}

void ProfileViewModel::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
  if (viewType_ != kProfileViewPins) {
    // Cards and tiles pass the tapped item as the index into pictures(), which drops rows that are
    // not pictures.
    GlobalManager::sharedManager()->pushPictureDetailViewWithDataSource(pictures(), indexPath.item());
    return;
  }
  // The pins' pictures in list order; a pin without one is left out, and tapping it opens nothing.
  auto* tapped = rowAt(pinsDataSource_, indexPath);
  if (!tapped || !tapped->picture) return;
  ModelList<PictureModel> pictures;
  // This is an index into the filtered pictures, not the row: tapping row 3 when row 1 has no
  // picture gives index 2.
  std::int64_t index = 0;
  for (const auto& pin : pinsDataSource_) {
    if (!pin || !pin->picture) continue;
    if (pin.get() == tapped) index = static_cast<std::int64_t>(pictures.size());
    pictures.push_back(pin->picture);
  }
  GlobalManager::sharedManager()->pushPictureDetailViewWithDataSource(pictures, index);
}

}  // namespace kv
