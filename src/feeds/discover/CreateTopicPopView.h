#pragma once
// The card that starts a new topic: the product's topic rules as a web page, and under it a
// "创建新话题" button. The button closes the card at once and, behind the login gate, checks the
// signed-in user's points against the topic's cost: too few opens the invite-for-points card;
// enough (equal is enough) puts the camera into its new-topic mode (the three user-defaults keys)
// and presents it in a navigation controller of its own. The card changes no points. Made with
// create(); main thread only.
#include <memory>
#include <string>

#include "base/PopView.h"
#include "base/Style.h"
#include "models/Model.h"
#include "platform/ui/controls/button.h"
#include "platform/web/web_view.h"

namespace kv {

class CreateTopicPopView : public PopView, public ui::WebViewDelegate {
 public:
  static constexpr char kButtonTitle[] = "创建新话题";
  static constexpr char kButtonImage[] = "discover_create_topic_icon_white";
  static constexpr gfx::Color kButtonColor = style::kGreen;
  static constexpr char kRulesPath[] = "/theme/rules";
  static constexpr char kRulesQuery[] = "ver=1.5";
  // The wait for the cached copy of the rules after a failed load.
  static constexpr double kCachedRulesTimeout = 3.0;

  // The card with the rules loading; the caller shows it.
  static std::shared_ptr<CreateTopicPopView> create();
  CreateTopicPopView();  // use create
  std::string className() const override { return "CreateTopicPopView"; }

  // The rules page on the production site (whichever server is selected), "?ver=1.5"; with
  // `signedIn` also "&" and the sign-in parameters, each name and value percent-encoded.
  static std::string rulesAddress(bool signedIn);
  // The points a topic costs: the leading whole number of `cost` (0 when none or missing).
  static long long topicCost(const Text& cost);

  void createButtonPressed();
  // The page did not load: the cached copy of the plain rules address, when the web views'
  // cache holds one, else nothing.
  void webViewDidFailLoad(ui::WebView& webView, const fnd::Error& error) override;

  const std::shared_ptr<ui::WebView>& webView() const { return webView_; }
  const std::shared_ptr<ui::Button>& createButton() const { return createButton_; }

 private:
  void commonInit();
  // Takes every part and the card away at once, without animation.
  void closeNow();

  std::shared_ptr<ui::WebView> webView_;
  std::shared_ptr<ui::Button> createButton_;
  bool triedCachedRules_ = false;
};

}  // namespace kv
