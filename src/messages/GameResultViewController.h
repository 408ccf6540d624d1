#pragma once
// The game-result screen of a game message: the bundled quiz page at "#/profile/<picture id>"
// in the app's web screen, titled "游戏结果", without tool bar. The page asks for the result
// through the script bridge ("gameResult"); the screen reads that player's play of the
// picture's game from the server ("game_result", signed in) and answers with
// {"result": data} or {"error": text}. Only the bundled page is answered. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "network/KVHTTPRequest.h"
#include "platform/web/web_script_bridge.h"
#include "web/KVWebViewController.h"

namespace kv {

class GameResultViewController : public KVWebViewController {
 public:
  static constexpr char kTitle[] = "游戏结果";
  static constexpr char kEndpoint[] = "game_result";
  static constexpr char kHandlerName[] = "gameResult";
  // What the page shows when the result cannot be had (no connection, a timeout).
  static constexpr char kLoadFailedText[] = "游戏结果加载失败，请稍后再试";

  // The page for `picid`'s game as played by `player` (a user id; empty: the latest play).
  GameResultViewController(std::string picid, std::string player);
  std::string className() const override { return "GameResultViewController"; }

  // The bundled page's address for `picid`: "index.html#/profile/<picid percent-encoded>"
  // resolved against the bundle folder; none without an id or the bundled page.
  static std::optional<fnd::URL> pageURL(const std::string& picid);

  const std::string& picid() const { return picid_; }
  const std::string& player() const { return player_; }
  const std::shared_ptr<ui::WebScriptBridge>& bridge() const { return bridge_; }

  void viewDidLoad() override;

 private:
  void loadResult(const ui::WebScriptBridge::Reply& reply);
  bool showsBundledPage();

  std::string picid_;
  std::string player_;
  std::shared_ptr<ui::WebScriptBridge> bridge_;
  std::shared_ptr<KVHTTPRequest> request_;
};

}  // namespace kv
