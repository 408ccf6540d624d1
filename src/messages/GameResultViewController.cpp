#include "messages/GameResultViewController.h"

#include "Managers/AccountManager.h"
#include "base/EmptyState.h"
#include "base/LoadFailure.h"
#include "onboarding/GameWebView.h"
#include "platform/foundation/url.h"
#include "platform/foundation/weak_bind.h"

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
  // Laid over the page and let through to it: it only says why, where the result would be.
  failureView_ = std::make_shared<LoadingBackgroundView>(webView()->frame());
  failureView_->stopAnimating();
  failureView_->setUserInteractionEnabled(false);
  failureView_->textLabel()->setHidden(true);
  view()->insertSubviewAbove(failureView_, webView().get());
}

void GameResultViewController::viewDidLayoutSubviews() {
  KVWebViewController::viewDidLayoutSubviews();
  if (failureView_) failureView_->setFrame(webView()->frame());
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
  auto weak = fnd::weakFrom(this);
  // The server's refusal says why; a failed request says only that it failed.
  auto failed = [weak, reply](const fnd::Error& error) {
    if (auto self = weak.lock()) showLoadFailure(*self->failureView_, error);
    reply({{"error", loadFailureText(error)}});
  };
  request_->getRequest(
      kEndpoint, parameters,
      [weak, reply, failed](const AnswerObject& answer) {
        const fnd::Value* data = answer.json();
        // An answer that does not read is as good as none.
        if (!data || !data->is_object()) return failed(fnd::Error{});
        if (auto self = weak.lock()) self->failureView_->textLabel()->setHidden(true);
        reply({{"result", *data}});
      },
      failed);
}

}  // namespace kv
