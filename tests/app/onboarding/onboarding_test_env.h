#pragma once
// What the intro's tests share: a signed-out world whose site root is a recording loopback
// server (which keeps the quiz's answers and serves the avatar), a window with a plain root
// screen, and the quiz page's own side of the bridge, played by hand on the text-only engine.
#include <memory>
#include <string>

#include "onboarding/AppIntroGameView.h"
#include "platform/web/basic_web_engine.h"
#include "tests/app/account/account_test_env.h"

namespace kvtest {

class IntroTestEnvironment : public AccountTestEnvironment {
 protected:
  void SetUp() override {
    AccountTestEnvironment::SetUp();
    root->view()->setBackgroundColor(gfx::Color::rgb(226, 224, 220));
    answerAnswers(fnd::Value{{"status", true}, {"code", 1003}, {"data", {{"post_hash", "hash-1"}}}});
    serveUserData(sampleUser());
  }

  // "/game/answer" answers `envelope`.
  void answerAnswers(const fnd::Value& envelope) { server.on("/game/answer", RecordingServer::json(envelope)); }
  // "user_data" logs in as `user` (the sample user with an avatar on this server by default).
  void serveUserData(fnd::Value user) {
    user["icon"] = server.origin() + "/images/avatar.png";
    server.on("/api/user_data", [user](const RecordingServer::Request& r) {
      if (r.params.count("accountAction")) return RecordingServer::json({{"status", true}});
      return RecordingServer::json({{"status", true}, {"data", user}});
    });
    auto png = gfx::Image::withColor(gfx::Color::rgb(147, 186, 100), {20, 20}, 2)->pngData();
    server.on("/images/avatar.png", RecordingServer::Reply{200, std::string(png->begin(), png->end()), "image/png"});
  }

  // A new intro on the window, its page loaded.
  std::shared_ptr<kv::AppIntroGameView> showIntro() {
    auto intro = kv::AppIntroGameView::init();
    window->addSubview(intro);
    loop.runUntilIdle();
    return intro;
  }
  // The scripts of the page a web view shows.
  static std::shared_ptr<ui::WebPageScripts> page(const std::shared_ptr<ui::WebView>& webView) {
    auto engine = ui::BasicWebEngine::from(webView->engine());
    return engine ? engine->page() : nullptr;
  }
  static std::shared_ptr<ui::WebPageScripts> page(const kv::AppIntroGameView& intro) {
    return page(intro.gameWebView()->webView());
  }
  // The page calls the native handler `name` and the app handles it.
  void call(const kv::AppIntroGameView& intro, const std::string& name, fnd::Value data = nullptr) {
    page(intro)->callHandler(name, std::move(data));
    loop.runUntilIdle();
  }
  // A social login through the service's page, answered as the user does (true: authorised,
  // false: cancelled).
  void answerLoginPage(bool authorise) {
    loop.runFor(0.5);
    ASSERT_TRUE(service()->openPagePlatform().has_value());
    ASSERT_TRUE(authorise ? service()->authorizeOpenPage(0) : service()->cancelOpenPage());
    loop.runFor(0.5);
    loop.runUntilIdle();
  }
};

}  // namespace kvtest
