/*
 * Wires the discover screen. The constructor subscribes to the upload and tab double-tap
 * notifications and keeps the tokens in observers_. viewDidLoad builds the search bar and content
 * view, makes the content view the bar's delegate and installs the row-tap actions. Those actions
 * find the tapped record by class and push its page. photoUploadNotification hands the upload to
 * PhotoUploadFollowing, which places a banner on the topic list and later runs the success
 * callback; the controller keeps only a weak link to that banner.
 */
#include "discover/DiscoverViewController.h"

#include "Managers/AppConstants.h"
#include "Managers/GlobalManager.h"
#include "feeds/topic/TopicDetailViewController.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/navigation_item.h"
#include "profile/ProfileViewController.h"
#include "publish/PhotoUploadFollowing.h"
#include "services/analytics/analytics_reporter.h"
#include "services/banner/notification_banner.h"

namespace kv {

namespace {

// The record at the tapped row as `M`; null outside the rows or for another class.
template <class M>
std::shared_ptr<M> recordAt(const ui::IndexPath& indexPath, const RowList& rows) {
  // Negative items and items at or past the end give null before indexing, and a row of another
  // class casts to null, so callers need one check.
  if (indexPath.item() < 0 || static_cast<size_t>(indexPath.item()) >= rows.size()) return nullptr;
  return std::dynamic_pointer_cast<M>(rows[indexPath.item()]);
}

}  // namespace

DiscoverViewController::DiscoverViewController() {
  // The tokens go with this screen, so no observer outlives it.
  auto center = fnd::NotificationCenter::defaultCenter();
  observers_.push_back(
      center->addObserver(notificationPhotoUpload, [this](const fnd::Notification& n) { photoUploadNotification(n); }));
  observers_.push_back(center->addObserver(NotificationTabBarItemDoubleTap,
                                           [this](const fnd::Notification& n) { tabBarItemDoubleTapNotification(n); }));
}

DiscoverViewController::~DiscoverViewController() = default;

void DiscoverViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  searchBar_ = DiscoverSearchBar::create();
  navigationItem()->setTitleView(searchBar_);
  contentView_ = DiscoverContentView::create(view()->bounds());
  view()->addSubview(contentView_);
  // Search input goes to the content view, not to this controller.
  searchBar_->setDelegate(contentView_);

  // Dragging the results puts the keyboard away; the cancel button stays for leaving search.
  std::weak_ptr<DiscoverSearchBar> weakBar = searchBar_;
  // The closure holds the bar weakly and does nothing once the bar is gone; the token is kept in
  // searchScrollObserver_.
  searchScrollObserver_ = contentView_->addSearchReusltViewScrollObserver([weakBar](bool dragging) {
    auto bar = weakBar.lock();
    if (dragging && bar && bar->textField()->isFirstResponder()) bar->resignFirstResponderWithShowCancelButton(true);
  });
  // Both need contentView_, since they reach its topic and user lists.
  handleTopicViewCellSelectAction();
  handleUserViewCellSelectAction();
}

void DiscoverViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Opened here and closed in viewWillDisappear under the same kPageName, so the two must stay
  // paired.
  svc::AnalyticsReporter::shared()->beginLogPageView(kPageName);
}

void DiscoverViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  svc::AnalyticsReporter::shared()->endLogPageView(kPageName);
}

void DiscoverViewController::handleTopicViewCellSelectAction() {
  // Weak, because the action is stored by a list this controller owns through contentView_; a
  // strong capture would form a cycle.
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  contentView_->topicListView()->setDidSelectCellAction([weak](const ui::IndexPath& indexPath, const RowList& rows) {
    auto self = weak.lock();
    auto topic = recordAt<TopicModel>(indexPath, rows);
    auto navigation = self ? self->navigationController() : nullptr;
    // A tap outside the rows, a row of another type, a controller already gone or one outside a
    // navigation stack ends here without pushing.
    if (!topic || !navigation) return;
    auto page = std::make_shared<TopicDetailViewController>(topic);
    page->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(page, true);
  });
}

void DiscoverViewController::handleUserViewCellSelectAction() {
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  contentView_->userListView()->setDidSelectCellAction([weak](const ui::IndexPath& indexPath, const RowList& rows) {
    auto self = weak.lock();
    auto user = recordAt<UserModel>(indexPath, rows);
    auto navigation = self ? self->navigationController() : nullptr;
    if (!user || !navigation) return;
    auto profile = std::make_shared<ProfileViewController>(user);
    profile->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(profile, true);
  });
}

// --- Notifications -------------------------------------------------------------------------

void DiscoverViewController::tabBarItemDoubleTapNotification(const fnd::Notification&) {
  auto tabs = GlobalManager::appTabBarController();
  // Acts only while tab index 1 is selected and the view has loaded; the scroll goes to whichever
  // list the content view has selected.
  if (!tabs || tabs->selectedIndex() != 1 || !contentView_) return;
  if (auto list = contentView_->selectedListView()) list->scrollsToTop();
}

// Returns PhotoUploadFollowing::progressUnit() unchanged.
double DiscoverViewController::uploadProgressUnit() { return PhotoUploadFollowing::progressUnit(); }

std::shared_ptr<PhotoUploadProgressView> DiscoverViewController::uploadBanner() const {
  auto banner = uploadBanner_.lock();
  // The weak banner counts only while it is still a direct subview of the topic list; one removed
  // or moved elsewhere gives null.
  return banner && contentView_ && banner->superview() == contentView_->topicListView().get() ? banner : nullptr;
}

void DiscoverViewController::photoUploadNotification(const fnd::Notification& notification) {
  // Only while the discover root is what the person sees; a publish elsewhere is home's.
  auto tabs = tabBarController();
  auto navigation = navigationController();
  // Also returns when anything is pushed over the root (two or more controllers in the stack) or
  // before the view has loaded.
  if (!contentView_ || !tabs || tabs->selectedIndex() != 1 || (navigation && navigation->viewControllers().size() >= 2))
    return;
  // The banner goes on the topic list at kBannerTop. follow receives the photo from the
  // notification and the current banner, or null once it has left the list, and the banner it
  // returns is kept weakly.
  auto topicList = contentView_->topicListView();

  // The lists are not reloaded: the topic shows once it has been reviewed.
  uploadBanner_ = PhotoUploadFollowing::follow(
      topicList, kBannerTop, PhotoUploadFollowing::photoOf(notification), uploadBanner(), [] {
        // Shown only through the success callback passed to follow, as a success-type banner.
        svc::NotificationBanners::shared()->showNotificationWithTitle(kCreatedTitle, std::string(kCreatedSubtitle),
                                                                      svc::NotificationBannerType::Success);
      });
}

}  // namespace kv
