/*
 * Runs the find-users screen. viewDidLoad puts the search bar in the navigation bar, adds the
 * content view and routes the overlay's drag reports to observeValueForKeyPath. The cancel
 * button's title holds the mode: "返回" pops the screen, "取消" closes the overlay. Editing sets it to
 * "取消" and cancelling sets it back. Page views are logged between appearing and disappearing.
 */
#include "profile/FinduserViewController.h"

#include "platform/foundation/weak_bind.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "profile/FinduserSearchBar.h"
#include "services/analytics/analytics_reporter.h"

namespace kv {

namespace {

constexpr char kDraggingKeyPath[] = "isWillBeginDragging";

}  // namespace

FinduserViewController::~FinduserViewController() {
  // Stops the overlay's drag reports before the screen goes.
  if (contentView_) contentView_->removeSearchReusltViewScrollObserver();
}

void FinduserViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const double width = view()->bounds().width();
  navigationItem()->setHidesBackButton(true);

  searchBar_ = FinduserSearchBar::create();
  searchBar_->setDelegate(fnd::weakFrom(this));
  searchBar_->setShowCancelButton(true);
  // Searching layout from the start: the cancel button, titled "返回", is the way back.
  auto field = searchBar_->textField();
  gfx::Rect fieldFrame = field->frame();
  // Leaves 75 points on the right for the cancel button; on a 375-point view the field is 300
  // wide.
  fieldFrame.size.width = width - 75;
  field->setFrame(fieldFrame);
  auto cancel = searchBar_->cancelButton();
  cancel->setTitle(kBackTitle, ui::ControlStates::Normal);
  gfx::Rect cancelFrame = cancel->frame();
  // Centres the button 32 points from the right edge: origin x is width − 32 − half its width.
  cancelFrame.origin.x = width - 32 - cancelFrame.width() / 2;
  cancel->setFrame(cancelFrame);
  navigationItem()->setTitleView(searchBar_);

  contentView_ = std::make_shared<FinduserContentView>(view()->bounds());
  view()->addSubview(contentView_);
  contentView_->addSearchReusltViewScrollObserver(
      fnd::weakBind(this, [](FinduserViewController& screen, bool dragging) {
        // The key path passed here is the one observeValueForKeyPath checks.
        screen.observeValueForKeyPath(kDraggingKeyPath, dragging);
      }));
}

void FinduserViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  svc::AnalyticsReporter::shared()->beginLogPageView(kPageName);
}

void FinduserViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  svc::AnalyticsReporter::shared()->endLogPageView(kPageName);
}

void FinduserViewController::searchBarTextDidBeginEditing(KVSearchBar& searchBar) {
  contentView_->showSearchReusltView(true);
  searchBar.cancelButton()->setTitle(kCancelTitle, ui::ControlStates::Normal);
}

void FinduserViewController::searchBarSearchButtonClicked(KVSearchBar& searchBar) {
  // An empty search acts as the button: it closes the overlay under "取消" and leaves the screen
  // under "返回".
  if (searchBar.text().empty()) {
    searchBarCancelButtonClicked(searchBar);
    return;
  }
  // The keyboard goes but the cancel button stays, still "取消", so the results can be closed.
  searchBar.resignFirstResponderWithShowCancelButton(true);
  contentView_->setSearchKeywords(searchBar.text());
}

void FinduserViewController::searchBarCancelButtonClicked(KVSearchBar& searchBar) {
  // "返回" means no search is open, so the button leaves the screen.
  if (searchBar.cancelButton()->titleForState(ui::ControlStates::Normal) == kBackTitle) {
    if (auto navigation = navigationController()) (void)navigation->popViewController(true);
    return;
  }
  searchBar.resignFirstResponderWithShowCancelButton(true);
  contentView_->showSearchReusltView(false);
  searchBar.cancelButton()->setTitle(kBackTitle, ui::ControlStates::Normal);
}

void FinduserViewController::observeValueForKeyPath(const std::string& keyPath, bool newValue) {
  // Acts only when a drag begins, and only after viewDidLoad has made the bar.
  if (keyPath != kDraggingKeyPath || !newValue || !searchBar_) return;
  // Drops the keyboard only while editing; the overlay and its results stay.
  if (searchBar_->textField()->isEditing()) searchBar_->resignFirstResponderWithShowCancelButton(true);
}

}  // namespace kv
