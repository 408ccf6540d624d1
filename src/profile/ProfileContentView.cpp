/*
 * Shows a profile as a collection view. The constructor makes a ProfileViewModel for the user and
 * sets it as the collection's data source and delegate. It also adds the stretch cover and
 * ProfileHeaderView, then subscribes, all through weakBind on anchor_, to pull refresh, user
 * failures, the model's user record and the delete-picture and login notifications. loadFirstPages
 * then adds the refresh controls and asks for the user record. Header taps switch the model
 * between list, grid and pins, or go up through itemClickAction_. userModelDidChange and
 * userFailed show or hide the header and cover, and placeHeaderSpace tells the model and layout
 * the header's height.
 */
#include "profile/ProfileContentView.h"

#include "Managers/AccountManager.h"
#include "Managers/AppConstants.h"
#include "Managers/ShareManager.h"
#include "base/EmptyState.h"
#include "base/ImageAddress.h"
#include "feeds/cells/TimelineViewCell.h"
#include "picture/PictureGridViewCell.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/image.h"
#include "profile/ProfileCollectionPinCell.h"
#include "services/analytics/analytics_reporter.h"
#include "services/refresh/refresh_header.h"
#include "services/web_image/web_image_views.h"

namespace kv {

namespace {

constexpr double kCoverButtonInset = 11;
constexpr double kCoverButtonTop = 30;

}  // namespace

// Section headers are plain white.
ProfileCollectionReusableView::ProfileCollectionReusableView(const gfx::Rect& frame)
    : ui::CollectionReusableView(frame) {
  setBackgroundColor(gfx::Color::whiteColor());
}

// One cell kind for each of the model's list, grid and pin views, plus the section header kind.
std::vector<ListCellClass> ProfileContentView::registerClasses() {
  return {ListCellClass::of<TimelineViewCell>(ProfileViewModel::kListCellIdentifier),
          ListCellClass::of<PictureGridViewCell>(ProfileViewModel::kGridCellIdentifier),
          ListCellClass::of<ProfileCollectionPinCell>(ProfileViewModel::kPinCellIdentifier),
          ListCellClass::of<ProfileCollectionReusableView>(ProfileViewModel::kHeaderIdentifier,
                                                           std::string(ui::CollectionElementKindSectionHeader))};
}

ProfileContentView::ProfileContentView(const gfx::Rect& frame, std::shared_ptr<UserModel> userModel, bool isTabRoot)
    : userModel_(userModel), isTabRoot_(isTabRoot) {
  auto model = std::make_shared<ProfileViewModel>();
  model->setIsTabRoot(isTabRoot);
  model->setUserModel(std::move(userModel));
  initCollectionViewWithFrame<ProfileContentView>(frame, model);
  auto collection = collectionView();
  collection->setDataSource(model);
  collection->setDelegate(model);
  // A tab-root profile leaves the tab bar's height free at the bottom, for both content and scroll
  // indicator.
  const gfx::EdgeInsets insets{0, 0, isTabRoot ? kTabBarHeight : 0, 0};
  collection->setContentInset(insets);
  collection->setScrollIndicatorInsets(insets);

  // The cover starts without an image; the model's user background loads into it.
  auto cover = addStretchCoverWithImage(*collection, nullptr);
  svc::setImageWithURL(cover, imageURLWithAddress(model->userModel() ? model->userModel()->background : Text()));
  setupHeaderView();
  showRequsetLoadingAnimating();
  showEmptyTextPlaceholder(kEmptyText);

  // Everything that hears of answers is in place before the first requests go out.
  setPullRefreshAction(fnd::weakBind(anchor_, this, [](ProfileContentView& self, long refreshType) {
    // Only a pull-down refresh acts here, and it asks only for the user record.
    if (refreshType == kRefreshPullDown) self.profileViewModel()->requestUserData();
  }));
  model->setUserFailedAction(fnd::weakBind(anchor_, this, &ProfileContentView::userFailed));
  userModelToken_ = model->userModelProperty().observe(
      fnd::weakBind(anchor_, this, &ProfileContentView::userModelDidChange));
  auto center = fnd::NotificationCenter::defaultCenter();
  // Deleted pictures leave the lists; a new login reloads everything.
  deleteToken_ = center->addObserver(NotificationDeletePicture,
                                     fnd::weakBind(anchor_, this, &ProfileContentView::deletePictureNotification));
  loginToken_ = center->addObserver(notificationLoginSuccess,
                                    fnd::weakBind(anchor_, this, &ProfileContentView::loginSuccessNotification));
}

void ProfileContentView::loadFirstPages() {
  // The refresh header exists only after addRefreshWithType, so its colours are set after this
  // call.
  addRefreshWithType(2, true);
  if (auto header = svc::refreshHeader(*collectionView())) {
    header->setActivityIndicatorViewStyle(ui::ActivityIndicatorStyle::White);
    header->setTextColor(gfx::Color::whiteColor());
    header->setArrowColor(gfx::Color::whiteColor());
  }
  // The first request is the user record.
  profileViewModel()->requestUserData();
}

ProfileContentView::~ProfileContentView() {
  // The cover is taken off the collection as this view goes.
  if (auto collection = collectionView()) removeStretchCoverView(*collection);
}

std::shared_ptr<StretchCoverView> ProfileContentView::coverView() const {
  auto collection = collectionView();
  // Null while there is no collection view.
  return collection ? stretchCoverView(*collection) : nullptr;
}

void ProfileContentView::setupHeaderView() {
  const double W = frame().width();
  auto cover = coverView();
  auto shade = std::make_shared<ui::ImageView>(gfx::Image::named("profile_header_shade_overlay"));
  // The shade is as wide as the view and as tall as its image (0 if the image is missing), and it
  // stretches with the cover.
  shade->setFrame({0, 0, W, shade->image() ? shade->image()->size().height : 0});
  shade->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  cover->addSubview(shade);

  // kHeaderBuildHeight is only the starting height; later heights come through
  // headerHeightProperty.
  headerView_ = std::make_shared<ProfileHeaderView>(gfx::Rect{0, 0, W, kHeaderBuildHeight});
  headerView_->setUserModel(profileViewModel()->userModel());
  collectionView()->addSubview(headerView_);

  // Only a tab-root profile gets the find-users and settings buttons.
  if (isTabRoot_) {
    auto coverButton = [&](const char* image, void (ProfileContentView::*pressed)(), bool right) {
      auto button = std::make_shared<ui::Button>();
      button->setImage(gfx::Image::named(image), ui::ControlStates::Normal);
      button->sizeToFit();
      const gfx::Size size = button->frame().size;
      // The left button sits 11 points from the left, the right one 11 points from the header's
      // right edge, both 30 from the top.
      button->setFrame({right ? headerView_->frame().width() - kCoverButtonInset - size.width : kCoverButtonInset,
                        kCoverButtonTop, size.width, size.height});
      button->addAction(this, ui::ControlEvent::TouchUpInside, fnd::weakBind(anchor_, this, pressed));
      headerView_->addSubview(button);
      return button;
    };
    finduserButton_ = coverButton("profile_header_finduser", &ProfileContentView::finduserButtonPressed, false);
    settingButton_ = coverButton("profile_header_setting", &ProfileContentView::settingButtonPressed, true);
  }
  headerView_->setHeaderItemAction(fnd::weakBind(anchor_, this, &ProfileContentView::handleHeaderItemAction));
  // Height changes move the rows through headerHeightDidChange.
  headerHeightToken_ = headerView_->headerHeightProperty().observe(
      fnd::weakBind(anchor_, this, &ProfileContentView::headerHeightDidChange));
}

// --- Header items --------------------------------------------------------------------------

void ProfileContentView::handleHeaderItemAction(long item, const ModelPtr& object) {
  auto model = profileViewModel();
  switch (item) {
    case kProfileHeaderItemShare:
      ShareManager::sharedManager()->showShareSheetWithUserModel(headerView_->userModel());
      return;
    case kProfileHeaderItemList:
    case kProfileHeaderItemGrid: {
      // The picture list serves both: no request.
      const long type = item == kProfileHeaderItemList ? kProfileViewList : kProfileViewGrid;
      // Tapping the view type already shown does nothing.
      if (model->viewType() == type) return;
      model->setViewType(type);
      // List and grid read the same pictures, so a reload is enough.
      collectionView()->reloadData();
      updateListPlaceholder();
      return;
    }
    case kProfileHeaderItemPins:
      // The event is counted on every tap, repeats included.
      svc::AnalyticsReporter::shared()->event(kPinsEvent);
      if (model->viewType() == kProfileViewPins) return;
      model->setViewType(kProfileViewPins);
      collectionView()->reloadData();
      // The first visit with no pins shows the spinner and requests them; later visits show the
      // existing rows or the placeholder.
      if (model->pinsDataSource().empty()) {
        startLoadingAnimating(*collectionView());
        model->requestData();
      } else {
        updateListPlaceholder();
      }
      return;
    // Other items, find users and settings among them, go up unchanged.
    default: reportItem(item, object);
  }
}

void ProfileContentView::reportItem(long item, const ModelPtr& object) {
  // Does nothing when no action is set.
  if (auto action = itemClickAction_) action(item, object);
}

void ProfileContentView::finduserButtonPressed() { reportItem(kProfileHeaderItemFindUsers, nullptr); }

void ProfileContentView::settingButtonPressed() { reportItem(kProfileHeaderItemSettings, nullptr); }

// --- Requests ------------------------------------------------------------------------------

void ProfileContentView::requestData() {
  auto model = profileViewModel();
  model->requestUserData();
  // Clears load-more before the list request, alongside a fresh user record.
  model->setIsLoadMore(false);
  model->requestData();
}

void ProfileContentView::loginSuccessNotification() {
  auto model = profileViewModel();
  model->requestUserData();
  // The lists are emptied and redrawn before the request, so the previous account's rows never
  // show beside the new ones.
  model->clearLists();
  collectionView()->reloadData();
  model->setIsLoadMore(false);
  model->requestData();
}

void ProfileContentView::deletePictureNotification(const fnd::Notification& notification) {
  auto picture = notification.objectAs<PictureModel>();
  // Notifications without a PictureModel are ignored.
  if (!picture) return;
  auto model = profileViewModel();
  // Only the first picture with that id goes; there is a row only if one was found.
  const auto row = model->removeFirstPictureWithId(picture->picid);
  // While the pins show, the collection holds none of the pictures.
  if (row && model->viewType() != kProfileViewPins)
    (void)collectionView()->deleteItemsAtIndexPaths({ui::IndexPath::forItem(*row, 0)});
}

// --- The record ----------------------------------------------------------------------------

bool ProfileContentView::isOwnProfile() const {
  // A tab root is always the own profile. Otherwise both records must exist, the shown user must
  // have an id, and the ids must match.
  if (isTabRoot_) return true;
  const auto& me = AccountManager::sharedManager()->userModel();
  return userModel_ && me && hasText(userModel_->didudozed) && me->didudozed == userModel_->didudozed;
}

void ProfileContentView::loadCover(const Text& background) {
  auto cover = coverView();
  if (!cover) return;
  std::weak_ptr<StretchCoverView> weak = cover;
  svc::setImageWithURL(cover, imageURLWithAddress(background), nullptr, svc::WebImageOption::None, {},
                       [weak](const gfx::ImagePtr& image, const std::optional<fnd::Error>&, svc::ImageCacheType,
                              const std::optional<fnd::URL>&) {
                         auto shown = weak.lock();
                         // Acts only on a failed load while the cover still exists.
                         if (!shown || image) return;
                         // The default cover goes in only if nothing shows yet, so an earlier
                         // image stays.
                         if (!shown->image()) shown->setImage(gfx::Image::named("profile_default_cover"));
                       });
}

void ProfileContentView::userFailed() {
  // Nothing of a user the server does not know, or has not given, is shown: no cover, no
  // counts, no follow button, no rows; the reason stands where they would be.
  headerView_->setHidden(true);
  if (auto cover = coverView()) cover->setHidden(true);
  // With no header space, the rows and the reason start at the top.
  placeHeaderSpace(0);
  collectionView()->reloadData();
  updateListPlaceholder();
}

void ProfileContentView::userModelDidChange(const std::shared_ptr<UserModel>& record,
                                            const std::shared_ptr<UserModel>& old) {
  // The header comes back only when a record arrives and the model no longer reports a failure.
  if (record && headerView_->isHidden() && !profileViewModel()->userFailure()) {
    headerView_->setHidden(false);
    if (auto cover = coverView()) cover->setHidden(false);
    placeHeaderSpace(headerView_->headerHeight());
    // Rows that came while the user could not be shown show now, under the header.
    collectionView()->reloadData();
    updateListPlaceholder();
  }
  // Only a profile that is not the tab root passes on a non-empty name.
  if (record && hasText(record->username) && !isTabRoot_ && userNameAction_) userNameAction_(*record->username);
  if (isOwnProfile()) {
    if (!record) {
      // The account's session ended: nothing of it shows until the next account's record.
      headerView_->setUserModel(nullptr);
      if (auto cover = coverView()) cover->setImage(gfx::Image::named("profile_default_cover"));
      return;
    }
    // An unchanged record redoes nothing.
    if (old && *old == *record) return;
    // The cover reloads on the first record, when the background is empty, or when it changed.
    if (!old || !hasText(record->background) || record->background != old->background) loadCover(record->background);
    headerView_->setUserModel(record);
    // The shared account record takes the counts, points, tags and theme cost when it is a
    // different object; its other fields stay.
    if (const auto& me = AccountManager::sharedManager()->userModel(); me && me != record) {
      me->followers = record->followers;
      me->following = record->following;
      me->point = record->point;
      me->tags = record->tags;
      me->create_theme_cost = record->create_theme_cost;
    }
    return;
  }
  // On another user's profile, the cover and header always follow the record, null included.
  loadCover(record ? record->background : Text());
  headerView_->setUserModel(record);
}

void ProfileContentView::updateUserData(const fnd::Value& fields) {
  // Anything but a JSON object is ignored.
  if (!fields.is_object()) return;
  auto model = profileViewModel();
  fnd::Value json = model->userModel() ? model->userModel()->toJSON() : fnd::Value::object();
  // Given keys overwrite or add to the current record's JSON (an empty object when there is none).
  // If the result does not parse back, nothing changes.
  for (const auto& [key, value] : fields.items()) json[key] = value;
  auto merged = UserModel::fromJSON(json);
  if (!merged) return;
  model->setUserModel(merged.value());
  // The view model and the account manager both get the merged record.
  AccountManager::sharedManager()->setUserModel(merged.value());
}

void ProfileContentView::headerHeightDidChange(double height) {
  // While the header is hidden, the header space stays 0.
  if (!headerView_->isHidden()) placeHeaderSpace(height);
}

void ProfileContentView::placeHeaderSpace(double height) {
  auto model = profileViewModel();
  model->setHeaderHeight(height);
  auto collection = collectionView();
  // The layout reads the header height from the model, so it is invalidated after the change.
  collection->invalidateLayout();
  if (auto background = loadingBackgroundView(*collection)) {
    // Centres the loading view and text in the space under the header, raised by the tab bar's
    // height. With a 300-point header in a 700-point view: 300 + 200 = 500, less kTabBarHeight.
    const double y = height + (collection->bounds().height() - height) * 0.5 - kTabBarHeight;
    for (const ui::ViewPtr& view :
         {background->loadingView(), std::static_pointer_cast<ui::View>(background->textLabel())})
      view->setCenter({view->center().x, y});
  }
}

}  // namespace kv
