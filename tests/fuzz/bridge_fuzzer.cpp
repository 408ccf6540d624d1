// libFuzzer entry: arbitrary bytes as a message the page in a web view posts to the native side
// through the script bridge: first the wire format alone, which must parse or fail with the
// bridge's malformed-message error and, when it parses, write out and read back the same;
// then posted from the first launch's quiz page to the app's intro, whose handlers act on it.
#include <string>

#include "onboarding/AppIntroGameView.h"
#include "onboarding/GameWebView.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/core/window.h"
#include "platform/web/basic_web_engine.h"
#include "platform/web/web_bridge_message.h"
#include "tests/fuzz/fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kvfuzz::world();
  const std::string text(kvfuzz::text(data, size));

  auto message = ui::WebBridgeMessage::parse(text);
  if (!message.ok()) {
    if (message.error().domain != ui::kWebBridgeErrorDomain ||
        message.error().code != ui::webbridgeerror::kMalformedMessage)
      kvfuzz::fail("a message refused with another error: " + message.error().message);
  } else {
    const std::string written = message->serialize();
    auto again = ui::WebBridgeMessage::parse(written);
    if (!again.ok() || again->serialize() != written)
      kvfuzz::fail("a message does not read back as written: " + written);
  }

  // The intro, made once: making it (its page, pictures and login page) for each input would
  // cost most of the time. Its handlers only show and hide buttons and move to the login page.
  static const auto page = [] {
    auto window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
    auto intro = kv::AppIntroGameView::init();
    intro->gameWebView()->setLogHandler([](const std::string&) {});
    window->addSubview(intro);
    fnd::RunLoop::main().runUntilIdle();
    auto scripts = ui::BasicWebEngine::from(intro->gameWebView()->webView()->engine())->page();
    kvfuzz::check(scripts != nullptr, "the quiz page did not load");
    static auto keep = std::make_pair(window, intro);
    return scripts;
  }();
  page->postRawMessage(text);
  fnd::RunLoop::main().runUntilIdle();
  // What a handler set going (the login page sliding in) runs to its end.
  if (message.ok()) fnd::RunLoop::main().runFor(1.0);
  return 0;
}
