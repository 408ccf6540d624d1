#include "messages/GameResultViewController.h"

#include "Managers/AccountManager.h"
#include "base/LoadFailure.h"
#include "onboarding/GameWebView.h"
#include "platform/foundation/url.h"

namespace kv {

GameResultViewController::GameResultViewController(std::string picid, std::string player)
    : KVWebViewController(false), picid_(std::move(picid)), player_(std::move(player)) {
  setTitle(kTitle);
  setURL(pageURL(picid_));
  setHidesBottomBarWhenPushed(true);
}

std::optional<fnd::URL> GameResultViewController::pageURL(const std::string& picid) {
  if (picid.empty()) return std::nullopt;
  auto page = GameWebPage::bundled();
  if (!page) return std::nullopt;
  const std::string address = page->indexURL.absoluteString() + "#/profile/" +
                              fnd::percentEncode(picid, fnd::URLCharacterSet::queryValueAllowed());
  auto url = fnd::URL::resolve(page->folderURL, address);
  if (!url.ok()) return std::nullopt;
  return *url;
}

void GameResultViewController::viewDidLoad() {
  KVWebViewController::viewDidLoad();
  auto self = std::static_pointer_cast<GameResultViewController>(shared_from_this());
  std::weak_ptr<GameResultViewController> weak = self;
  bridge_ = ui::WebScriptBridge::bridgeForWebView(webView(), std::weak_ptr<ui::WebViewDelegate>(self));
  bridge_->registerHandler(kHandlerName, [weak](const fnd::Value&, const ui::WebScriptBridge::Reply& reply) {
    auto self = weak.lock();
    // The signed-in user's reads go to the bundled page only.
    if (self && self->showsBundledPage()) self->loadResult(reply);
  });
}

bool GameResultViewController::showsBundledPage() {
  auto page = GameWebPage::bundled();
  auto url = webView()->currentURL();
  return page && url && page->contains(*url);
}

void GameResultViewController::loadResult(const ui::WebScriptBridge::Reply& reply) {
  if (!request_) request_ = std::make_shared<KVHTTPRequest>(ModelClassTable{});
  fnd::Value parameters = AccountManager::sharedManager()->signInParameters();
  parameters["picid"] = picid_;
  if (!player_.empty()) parameters["player"] = player_;
  request_->getRequest(
      kEndpoint, parameters,
      [reply](const AnswerObject& answer) {
        const fnd::Value* data = answer.json();
        if (data && data->is_object()) return reply({{"result", *data}});
        reply({{"error", kLoadFailedText}});
      },
      [reply](const fnd::Error& error) {
        // The server's refusal says why; a failed request says only that it failed.
        reply({{"error", loadFailureText(error, kLoadFailedText)}});
      });
}

}  // namespace kv
