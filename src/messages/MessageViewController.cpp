#include "messages/MessageViewController.h"

#include "Managers/APNSPushManager.h"
#include "Managers/AppConstants.h"
#include "Managers/GlobalManager.h"
#include "base/ScreenRouter.h"
#include "base/Style.h"
#include "feeds/cells/HomeActivityViewCell.h"
#include "feeds/topic/TopicDetailViewController.h"
#include "permission/PrivateHelperViewController.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/image.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/image_view.h"
#include "services/analytics/analytics_reporter.h"

namespace kv {

namespace {

constexpr int kMessagesTab = 3;

void reportActivityPage() { svc::AnalyticsReporter::shared()->event(MessageViewController::kActivityEvent); }

}  // namespace

MessageViewController::MessageViewController() {
  // The tokens go with this screen, so no observer outlives it.
  auto center = fnd::NotificationCenter::defaultCenter();
  observers_.push_back(center->addObserver(NotificationTabBarItemDoubleTap,
                                           [this](const fnd::Notification& n) { tabBarItemDoubleTapNotification(n); }));
  observers_.push_back(center->addObserver(
      NotificationRegisterForRemotePush, [this](const fnd::Notification& n) { registerForRemotePushNotification(n); }));
  observers_.push_back(center->addObserver(notificationLoginSuccess, [this](const fnd::Notification&) {
    if (activityView_) activityView_->requestData();
  }));
}

void MessageViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const gfx::Rect area = view()->bounds();

  titleView_ = std::make_shared<HomeNavigationTitleView>(std::vector<std::string>{kMessageTitle, kActivityTitle});
  titleView_->setFrame({0, 0, area.width(), 44});
  titleView_->addAction(this, ui::ControlEvent::ValueChanged,
                        fnd::weakBind(this, [](MessageViewController& self, ui::Control& sender) {
                          self.titleViewSegmentChange(static_cast<svc::SegmentedControl&>(sender));
                        }));
  navigationItem()->setTitleView(titleView_);
  titleView_->setSelectedSegmentIndex(0);

  scrollView_ = std::make_shared<ui::ScrollView>(area);
  scrollView_->setPagingEnabled(true);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setBounces(false);
  scrollView_->setScrollsToTop(false);
  scrollView_->setDelegate(std::static_pointer_cast<MessageViewController>(shared_from_this()));
  const double w = area.width(), h = area.height();
  scrollView_->setContentSize({2 * w, h});
  view()->addSubview(scrollView_);

  messageView_ = std::make_shared<MessageContentView>(gfx::Rect{0, 0, w, h});
  activityView_ = std::make_shared<HomeActivityView>(gfx::Rect{w, 0, w, h});
  scrollView_->addSubview(messageView_);
  scrollView_->addSubview(activityView_);

  activityView_->requestData();
  handleActivityViewCellSelectAction();
}

void MessageViewController::handleActivityViewCellSelectAction() {
  auto weak = fnd::weakFrom(this);
  activityView_->setDidSelectCellAction([weak](const ui::IndexPath& indexPath, const RowList& rows) {
    auto self = weak.lock();
    if (!self || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= rows.size()) return;
    auto activity = std::dynamic_pointer_cast<ActivityModel>(rows[indexPath.row]);
    if (!activity) return;
    auto global = GlobalManager::sharedManager();
    switch (activity->event_type) {
      case kActivityTopicFollowed:
      case kActivityTopicCreated:
        if (auto navigation = self->navigationController(); activity->theme && navigation) {
          auto page = std::make_shared<TopicDetailViewController>(activity->theme);
          page->setHidesBottomBarWhenPushed(true);
          navigation->pushViewController(page, true);
        }
        break;
      case kActivityTagGiven:
      case kActivityTopicJoined:
      case kActivityGoodsRecorded:
        if (!activity->pictures.empty()) global->pushPictureDetailViewWithPictureModel(activity->pictures.front());
        break;
      case kActivityUserTagsAdded: global->pushProfileViewWithUserModel(activity->user); break;
      default: break;
    }
  });
}

void MessageViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  svc::AnalyticsReporter::shared()->beginLogPageView(kPageName);
  auto table = messageView_ ? messageView_->tableView() : nullptr;
  if (table && !APNSPushManager::sharedManager()->systemNotificationsEnabled() && !table->tableHeaderView())
    table->setTableHeaderView(headerButton());
}

void MessageViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  if (auto router = ScreenRouter::shared()) router->unbadgeMessagesTab();
  svc::AnalyticsReporter::shared()->endLogPageView(kPageName);
}

// --- Page switching ------------------------------------------------------------------------

void MessageViewController::titleViewSegmentChange(svc::SegmentedControl& sender) {
  const int index = sender.selectedSegmentIndex();
  isDraggingSwitchView_ = false;
  if (index == 1) reportActivityPage();
  scrollView_->setContentOffset({index * scrollView_->frame().width(), 0}, true);
}

void MessageViewController::scrollViewWillBeginDragging(ui::ScrollView&) { isDraggingSwitchView_ = true; }

void MessageViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  if (!titleView_ || scrollView.frame().width() <= 0) return;
  const double page = scrollView.contentOffset().x / scrollView.frame().width();
  if (page != 0 && page != 1) return;
  if (isDraggingSwitchView_) titleView_->setSelectedSegmentIndex(static_cast<int>(page), true);
  if (page == 1) reportActivityPage();
}

// --- Notifications -------------------------------------------------------------------------

void MessageViewController::tabBarItemDoubleTapNotification(const fnd::Notification&) {
  auto tabs = GlobalManager::appTabBarController();
  if (!tabs || tabs->selectedIndex() != kMessagesTab || !messageView_) return;
  messageView_->scrollsToTop();
}

void MessageViewController::registerForRemotePushNotification(const fnd::Notification&) {
  auto table = messageView_ ? messageView_->tableView() : nullptr;
  if (table && APNSPushManager::sharedManager()->systemNotificationsEnabled() && table->tableHeaderView())
    table->setTableHeaderView(nullptr);
}

// --- The push-help row ---------------------------------------------------------------------

const std::shared_ptr<ui::Button>& MessageViewController::headerButton() {
  if (headerButton_) return headerButton_;
  const double width = messageView_ ? messageView_->frame().width() : view()->bounds().width();
  headerButton_ = std::make_shared<ui::Button>(gfx::Rect{0, 0, width, kPushHelpHeight});
  headerButton_->setBackgroundColor(gfx::Color::rgb(198, 196, 191));
  headerButton_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
  headerButton_->setImage(gfx::Image::named("push_tip_icon"), ui::ControlStates::Normal);
  headerButton_->setImageEdgeInsets({0, 10, 0, 0});
  headerButton_->titleLabel()->setFont(gfx::Font::systemFont(style::kBodyTextSize));
  headerButton_->setTitleColor(gfx::Color::whiteColor(), ui::ControlStates::Normal);
  headerButton_->setTitle(kPushHelpTitle, ui::ControlStates::Normal);
  headerButton_->setTitleEdgeInsets({0, 15, 0, 0});

  auto indicator = std::make_shared<ui::ImageView>(gfx::Image::named("cell_accessory_indicator_white"));
  const gfx::Size size = indicator->frame().size;
  indicator->setFrame({width - 10 - size.width, (kPushHelpHeight - size.height) / 2, size.width, size.height});
  headerButton_->addSubview(indicator);

  headerButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                           fnd::weakBind(this, &MessageViewController::headerButtonPressed));
  return headerButton_;
}

void MessageViewController::headerButtonPressed() {
  auto navigation = navigationController();
  if (!navigation) return;
  auto help = std::make_shared<PrivateHelperViewController>(PrivateTypeNotifications);
  help->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(help, true);
}

}  // namespace kv
