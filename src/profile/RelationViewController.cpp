/*
 * Shows one user's follow or fan list over the whole screen. The constructor keeps the user and
 * the type. viewDidLoad builds the RelationContentView from them and wires its row tap to push a
 * ProfileViewController. Appear and disappear bracket one analytics page view.
 */
#include "profile/RelationViewController.h"

#include "platform/ui/controllers/navigation_controller.h"
#include "profile/ProfileViewController.h"
#include "services/analytics/analytics_reporter.h"

namespace kv {

RelationViewController::RelationViewController(Text didudozEd, long relationType)
    : didudozEd_(std::move(didudozEd)), relationType_(relationType) {
  // The title is known before the view loads: the screen below names it in its back item.
  setTitle(relationType_ == kFans ? kFansTitle : kFollowingTitle);
}

void RelationViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setLeftBackItem();
  contentView_ = std::make_shared<RelationContentView>(view()->bounds(), didudozEd_, relationType_);
  contentView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  view()->addSubview(contentView_);
  // The content view keeps the tap action, and this controller owns the content view. The action
  // therefore holds only a weak pointer, so the two do not keep each other alive.
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  contentView_->setDidSelectCellAction([weak](const ui::IndexPath& indexPath, const RowList& rows) {
    auto self = weak.lock();
    auto navigation = self ? self->navigationController() : nullptr;
    // Nothing happens once the controller is gone, when it is not on a navigation stack, or for a
    // row outside the rows passed in.
    if (!navigation || indexPath.row < 0 || indexPath.row >= static_cast<int>(rows.size())) return;
    auto user = std::dynamic_pointer_cast<UserModel>(rows[indexPath.row]);
    // Rows that are not a UserModel open nothing.
    if (!user) return;
    auto profile = std::make_shared<ProfileViewController>(user);
    profile->setHidesBottomBarWhenPushed(true);
    (void)navigation->pushViewController(profile, true);
  });
}

void RelationViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  svc::AnalyticsReporter::shared()->beginLogPageView(kPageName);
}

void RelationViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  svc::AnalyticsReporter::shared()->endLogPageView(kPageName);
}

}  // namespace kv
