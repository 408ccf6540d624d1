#pragma once
// The home tab's root screen (stands in until the feeds are built). Until the intro has been
// finished once ("UDKeyNameShowAppIntroGame" NO), it lays the intro over the whole tab-bar
// screen as it appears, at most once per screen; the intro removes itself when it ends, and
// the screen keeps it for the rest of the run.
#include <memory>

#include "app/PlaceholderViewController.h"

namespace kv {

class AppIntroGameView;

class HomeViewController : public PlaceholderViewController {
 public:
  HomeViewController() : PlaceholderViewController("首页", "首页的图片流正在建设中") {}
  std::string className() const override { return "HomeViewController"; }

  void viewWillAppear(bool animated) override;

  // The intro this screen laid over the tab bar; none before it did.
  const std::shared_ptr<AppIntroGameView>& appIntroView() const { return appIntroView_; }

 private:
  std::shared_ptr<AppIntroGameView> appIntroView_;
};

}  // namespace kv
