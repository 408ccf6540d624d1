#pragma once
// The in-app web page screen: the platform's web screen with the app's back item, its tool bar
// shown or not as the creator chooses, and, for a goods purchase page, an analytics page view
// for each time it is on screen. Creators set the page (`setURL`) and may set the title
// (`setTitle`) afterwards; a screen given none shows the page's own. Main thread only.
#include <memory>

#include "models/CoreModels.h"
#include "platform/ui/controls/control.h"
#include "platform/web/web_view_controller.h"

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

// Whether `address` is a web page the app may open: an absolute http or https URL.
bool isWebPageAddress(const Text& address);

// The goods item's shop page as a goods link (tool bar shown, titled with the goods title), or
// null when its "buy_src" is no web page: addresses of users' goods of another kind (file,
// javascript, an app's own) are never handed to the web view.
std::shared_ptr<KVWebViewController> makeGoodsShopPage(const GoodsModel& goods);

}  // namespace kv
