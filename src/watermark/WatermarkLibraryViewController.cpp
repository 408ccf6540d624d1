/*
 * Runs the library screen. viewDidLoad titles it by its type, adds the back item and the
 * points-explanation item, and fills the screen with a WatermarkLibraryView. That list's
 * purchased-packs block pushes a second controller of the purchased type. The appear and disappear
 * hooks bracket a page-view log under one page name.
 */
#include "watermark/WatermarkLibraryViewController.h"

#include "base/ScoreIntroPopView.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/image.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "services/analytics/analytics_reporter.h"

namespace kv {

void WatermarkLibraryViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // Any type other than all gets the purchased title.
  setTitle(libraryType_ != WatermarkLibraryTypeAll ? kPurchasedTitle : kTitle);
  setLeftBackItem();
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  setRightItemWithImage(gfx::Image::named(kRightItemImage),
                        fnd::weakBind(this, &WatermarkLibraryViewController::rightItemPressed));

  libraryView_ = std::make_shared<WatermarkLibraryView>(view()->bounds(), libraryType_);
  libraryView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  // The block holds the controller weakly, so the list it owns does not keep it alive. Nothing
  // happens when the controller is gone or has no navigation controller.
  libraryView_->setLookForPurchasedWatermarkBlock([weak] {
    auto self = weak.lock();
    auto navigation = self ? self->navigationController() : nullptr;
    if (!navigation) return;
    auto purchased = std::make_shared<WatermarkLibraryViewController>();
    // The type is set before the pushed controller's view loads, because viewDidLoad reads it.
    purchased->setLibraryType(WatermarkLibraryTypePurchased);
    navigation->pushViewController(purchased, true);
  });
  view()->addSubview(libraryView_);
}

void WatermarkLibraryViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  svc::AnalyticsReporter::shared()->beginLogPageView(kPageName);
}

void WatermarkLibraryViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  svc::AnalyticsReporter::shared()->endLogPageView(kPageName);
}

// Each tap makes and shows a new card.
void WatermarkLibraryViewController::rightItemPressed() { std::make_shared<ScoreIntroPopView>()->show(); }

}  // namespace kv
