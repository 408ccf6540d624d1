#include "feeds/home/HomeViewController.h"

#include "Managers/GlobalManager/AppConstants.h"
#include "onboarding/AppIntroGameView.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/tab_bar_controller.h"

namespace kv {

void HomeViewController::viewWillAppear(bool animated) {
  PlaceholderViewController::viewWillAppear(animated);
  if (appIntroView_ || fnd::UserDefaults::standard()->boolForKey(UDKeyNameShowAppIntroGame)) return;
  auto tabs = tabBarController();
  if (!tabs) return;
  appIntroView_ = AppIntroGameView::init();
  appIntroView_->setFrame(tabs->view()->bounds());
  tabs->view()->addSubview(appIntroView_);
}

}  // namespace kv
