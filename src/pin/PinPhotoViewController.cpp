/*
 * Runs the owner pin step. viewDidLoad builds the pin content view and lays the kind chooser over
 * the photo. The chooser's answer sets the kind and opens the goods search, and taps on the pin,
 * badge or "修改" open it again. A pick from the search, or a NotifitionSendUpdateGoods
 * notification, stores the goods item and turns the pin into the badge. The search panel is made
 * once and afterwards only shown and hidden. Callbacks hold the controller through weakSelf, so it
 * must already be owned by a shared pointer when viewDidLoad runs.
 */
#include "pin/PinPhotoViewController.h"

#include "Managers/AppConstants.h"
#include "base/ScreenRouter.h"
#include "pin/GoodsKind.h"
#include "platform/foundation/user_defaults.h"
#include "platform/graphics/font.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/core/window.h"
#include "services/analytics/analytics_reporter.h"

namespace kv {

namespace {

// With no key window this does nothing. The light-content style is set only when the bar is being
// shown, before it appears.
void setStatusBarHidden(bool hidden) {
  auto window = ui::Window::keyWindow();
  if (!window) return;
  if (!hidden) window->setStatusBarStyle(ui::StatusBarStyle::LightContent);
  window->setStatusBarHidden(hidden);
}

}  // namespace

PinPhotoViewController::PinPhotoViewController(gfx::ImagePtr image, Text text)
    : image_(std::move(image)), text_(std::move(text)), goodsType_(kGoodsKindOther) {
  // The token goes with this screen, so the observer never outlives it.
  goodsObservation_ = fnd::NotificationCenter::defaultCenter()->addObserver(
      NotifitionSendUpdateGoods, [this](const fnd::Notification& n) { sendUpdateGoodsNotifition(n); });
}

PinPhotoViewController::~PinPhotoViewController() {
  if (!goodsSearchView_) return;
  // The subview list is copied before the loop, because each removal changes the panel's own list
  // while it is being walked.
  const auto subviews = goodsSearchView_->subviews();
  for (const auto& subview : subviews) subview->removeFromSuperview();
  goodsSearchView_->removeFromSuperview();
}

std::weak_ptr<PinPhotoViewController> PinPhotoViewController::weakSelf() {
  // The static cast is correct only because the object behind shared_from_this is this controller.
  return std::static_pointer_cast<PinPhotoViewController>(shared_from_this());
}

void PinPhotoViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(kBackgroundColor);
  setLeftBackItem();
  setTitle("记录消费");

  // Callbacks get a weak pointer because the controller owns the views that hold them; a strong
  // capture would keep the controller alive through its own views.
  auto weak = weakSelf();
  auto next = std::make_shared<ui::Button>();
  next->setTitle("下一步", ui::ControlStates::Normal);
  next->titleLabel()->setFont(gfx::Font::systemFont(style::kTitleTextSize));
  next->setTitleColor(kNextColor, ui::ControlStates::Normal);
  next->sizeToFit();
  next->addAction(this, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto self = weak.lock()) self->rightNextButtonPressed();
  });
  navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(next));

  const gfx::Rect bounds = view()->bounds();
  // The content view starts with the initial kind, so its tip is the one for kind 3 until
  // kindChosen passes the chosen kind.
  contentView_ = std::make_shared<PinPhotoContentView>(bounds, image_, goodsType_);
  view()->addSubview(contentView_);

  // The chooser covers the photo exactly.
  auto chooser = std::make_shared<ProductTypeView>(gfx::Rect{0, 0, bounds.width(), bounds.width()}, image_,
                                                   std::string(kChooserPrompt));
  // The chooser is added after the content view, so it sits above it.
  view()->addSubview(chooser);
  chooser->startShowWithAnimated(true);
  // Only a weak pointer is kept: the chooser takes itself out of its superview after answering,
  // and this pointer then reads null.
  productTypeView_ = chooser;

  // This must follow the creation of contentView_, which it uses.
  handlePinActionEvent();
  chooser->setProductTypeSelectBlock([weak](long kind) {
    if (auto self = weak.lock()) self->kindChosen(kind);
  });
}

void PinPhotoViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The bar is hidden directly here rather than through setStatusBarHidden, so its style is left
  // alone.
  if (auto window = ui::Window::keyWindow()) window->setStatusBarHidden(true);
  svc::AnalyticsReporter::shared()->beginLogPageView(kPageName);
}

void PinPhotoViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  svc::AnalyticsReporter::shared()->endLogPageView(kPageName);
}

void PinPhotoViewController::kindChosen(long kind) {
  // The chooser sends only dining (1) or shopping (2); any other value leaves the kind, the tip
  // and the search untouched. For example, kind 1 sets goodsType_ to 1, gives the content view the
  // dining tip and opens the search.
  if (kind != kGoodsKindDining && kind != kGoodsKindShopping) return;
  goodsType_ = kind;
  contentView_->setGoodsType(kind);
  showGoodsSearchView();
}

void PinPhotoViewController::handlePinActionEvent() {
  auto weak = weakSelf();
  // The tapped point is ignored: a tap on the pin, the badge or "修改" opens the search.
  contentView_->setPinActionEvent([weak](gfx::Point) {
    if (auto self = weak.lock()) self->showGoodsSearchView();
  });
}

void PinPhotoViewController::handleGoodsSelectActionEvent() {
  auto weak = weakSelf();
  goodsSearchView_->setDidSelectCellAction(
      [weak](const std::optional<ui::IndexPath>& indexPath, const std::optional<RowList>& rows) {
        if (auto self = weak.lock()) self->handleGoodsSelect(indexPath, rows);
      });
}

void PinPhotoViewController::showGoodsSearchView() {
  // The search page view starts on each show and ends in handleGoodsSelect.
  svc::AnalyticsReporter::shared()->beginLogPageView(kSearchPageName);
  if (!goodsSearchView_) {
    // The panel keeps the kind it is made with for the life of the screen.
    goodsSearchView_ = GoodsSearchView::create(image_, goodsType_);
    handleGoodsSelectActionEvent();
  }
  goodsSearchView_->setHidden(false);
  // The status bar comes back while the panel is up and is hidden again when the panel closes.
  setStatusBarHidden(false);
}

void PinPhotoViewController::handleGoodsSelect(const std::optional<ui::IndexPath>& indexPath,
                                               const std::optional<RowList>& rows) {
  // Editing ends before the panel hides, so the keyboard goes with it.
  goodsSearchView_->endEditing(true);
  std::shared_ptr<GoodsModel> picked;
  // A pick needs both values and a row inside the list. With 2 rows, row 2 gives no pick; a row
  // that is not a GoodsModel also gives none.
  if (indexPath && rows && indexPath->row >= 0 && indexPath->row < static_cast<int>(rows->size()))
    picked = std::dynamic_pointer_cast<GoodsModel>((*rows)[indexPath->row]);
  // A new pick replaces the earlier one. When there is no pick but an earlier choice exists, the
  // badge and the choice stay as they were.
  if (picked) {
    selectedGoodsModel_ = picked;
    contentView_->handlePinSelectedCompletion(picked->title);
  } else if (!selectedGoodsModel_) {
    // Gave up before any pick: the photo is as it was before the pin was dropped.
    contentView_->resetPinView();
  }
  // Every answer closes the panel and ends the page view, whether or not an item was picked.
  svc::AnalyticsReporter::shared()->endLogPageView(kSearchPageName);
  goodsSearchView_->setHidden(true);
  setStatusBarHidden(true);
}

void PinPhotoViewController::sendUpdateGoodsNotifition(const fnd::Notification& notification) {
  auto goods = notification.objectAs<GoodsModel>();
  if (!goods) return;
  selectedGoodsModel_ = goods;
  // The content view is null if the notification comes before viewDidLoad; the goods item is
  // stored all the same.
  if (contentView_) contentView_->handlePinSelectedCompletion(goods->title);
  if (!goodsSearchView_) return;
  auto table = goodsSearchView_->tableView();
  // The row is deselected without animation, so the panel no longer shows a selection that differs
  // from the new choice.
  if (auto selected = table->indexPathForSelectedRow()) table->deselectRowAtIndexPath(*selected, false);
}

void PinPhotoViewController::rightNextButtonPressed() {
  auto navigation = navigationController();
  auto router = ScreenRouter::shared();
  if (!navigation || !router) return;
  // The search words are the panel's keywords, or none if the search was never opened.
  const Text pinText = goodsSearchView_ ? goodsSearchView_->keywords() : std::nullopt;
  // The pin point is the content view's current one; if the pin was never placed, that is the
  // point it started with.
  auto form = router->publishScreen(image_, text_, pinText, contentView_->pinPosition(), goodsType_,
                                    selectedGoodsModel_);
  navigation->pushViewController(form, true);
}

void PinPhotoViewController::backItemPressed(ui::Control* sender) {
  BaseViewController::backItemPressed(sender);
  // The saved description is removed only after the base class has handled the back action.
  fnd::UserDefaults::standard()->removeObjectForKey(UDKeyNameSendText);
}

}  // namespace kv
