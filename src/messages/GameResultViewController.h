#pragma once
// The game-result screen of a game message: the bundled quiz page at "#/profile/<picture id>"
// in the app's web screen, titled "游戏结果", without tool bar. The page asks for the result
// through the script bridge ("gameResult"); the screen reads that player's play of the
// picture's game from the server ("game_result", signed in) and answers with
// {"result": data} or {"error": text}. A result that cannot be had is said as on the app's
// other one-record screens: the failure's text (loadFailureText) in the middle of where the page
// would show it. Only the bundled page is answered. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "base/LoadingBackgroundView.h"
#include "network/KVHTTPRequest.h"
#include "platform/web/web_script_bridge.h"
#include "web/KVWebViewController.h"

namespace kv {

class GameResultViewController : public KVWebViewController {
 public:
  static constexpr char kTitle[] = "游戏结果";
  static constexpr char kEndpoint[] = "game_result";
  static constexpr char kHandlerName[] = "gameResult";

  // The page for `picid`'s game as played by `player` (a user id; empty: the latest play).
  GameResultViewController(std::string picid, std::string player);
  std::string className() const override { return "GameResultViewController"; }

  // The bundled page's address for `picid`: "index.html#/profile/<picid percent-encoded>"
  // resolved against the bundle folder; none without an id or the bundled page.
  static std::optional<fnd::URL> pageURL(const std::string& picid);

  const std::string& picid() const { return picid_; }
  const std::string& player() const { return player_; }
  const std::shared_ptr<ui::WebScriptBridge>& bridge() const { return bridge_; }
  // Over the page: says why the result could not be had, and nothing while it could.
  const std::shared_ptr<LoadingBackgroundView>& failureView() const { return failureView_; }

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

 private:
  void loadResult(const ui::WebScriptBridge::Reply& reply);
  bool showsBundledPage();

  std::string picid_;
  std::string player_;
  std::shared_ptr<ui::WebScriptBridge> bridge_;
  std::shared_ptr<KVHTTPRequest> request_;
  std::shared_ptr<LoadingBackgroundView> failureView_;
};

}  // namespace kv
