#pragma once
// The in-app web page screen: the platform's web screen with the app's back item, its tool bar
// shown or not as the creator chooses, and, for a goods purchase page, an analytics page view
// for each time it is on screen. Creators set the title (`setTitle`) and the page (`setURL`)
// afterwards. Main thread only.
#include "platform/ui/control.h"
#include "platform/ui/web_view_controller.h"

namespace kv {

class KVWebViewController : public ui::WebViewController {
 public:
  // The analytics page of a goods purchase page.
  static constexpr const char kGoodsPageView[] = "购物网页View";

  explicit KVWebViewController(bool showToolbar);
  std::string className() const override { return "KVWebViewController"; }

  // Whether the page is a goods purchase page. NO by default.
  bool isGoodsLink() const { return isGoodsLink_; }
  void setIsGoodsLink(bool goods) { isGoodsLink_ = goods; }

  // Installs the back item.
  void viewDidLoad() override;
  // A goods page begins its page view as it appears and ends it as it goes.
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // The back item: pops the screen, animated.
  void backItemPressed(ui::Control* sender);

 private:
  bool isGoodsLink_ = false;
  bool pageViewOpen_ = false;  // a page view was begun and not yet ended
};

}  // namespace kv
