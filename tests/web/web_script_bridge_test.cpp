/*
 * Drives WebScriptBridge against the basic engine's scripted page. The fixture puts a bridge on a
 * web view, with a journal as the delegate it passes calls to, a default handler that records data
 * and replies "default got it", and an error handler that records codes. Messages cross between
 * page and native only while the main run loop runs, so each test calls, runs the loop until idle,
 * then checks handlers, replies, the page's received messages and its console log.
 */
#include "platform/web/web_script_bridge.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/web/basic_web_engine.h"
#include "platform/web/web_bridge_message.h"
#include "tests/support/test_env.h"
#include "tests/web/web_test_support.h"

namespace {

using fnd::Value;
using Lines = std::vector<std::string>;

class WebScriptBridgeTest : public kvtest::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    webView = std::make_shared<ui::WebView>(gfx::Rect(0, 0, 320, 480));
    journal = std::make_shared<kvtest::WebJournal>();
    bridge = ui::WebScriptBridge::bridgeForWebView(webView, journal, [this](const Value& data, const auto& reply) {
      defaultSaw.push_back(data);
      reply("default got it");
    });
    bridge->setErrorHandler([this](const fnd::Error& e) {
      // Every bridge error must carry the bridge's domain; only codes are kept, so cases compare
      // plain numbers.
      EXPECT_EQ(e.domain, ui::kWebBridgeErrorDomain);
      errors.push_back(e.code);
    });
    // Each test starts on this loaded page, so page is already set.
    showPage("<title>Quiz</title><p>Question 1</p>");
  }

  void showPage(const std::string& html) {
    webView->loadHTMLString(html);
    // Loading finishes on the run loop, so page() is read only after it idles, and then is the
    // object for the page just loaded.
    loop.runUntilIdle();
    page = ui::BasicWebEngine::from(webView->engine())->page();
  }

  std::shared_ptr<ui::WebView> webView;
  std::shared_ptr<kvtest::WebJournal> journal;
  std::shared_ptr<ui::WebScriptBridge> bridge;
  std::shared_ptr<ui::WebPageScripts> page;
  std::vector<Value> defaultSaw;
  std::vector<long> errors;
  fnd::RunLoop& loop = fnd::RunLoop::main();
};

TEST_F(WebScriptBridgeTest, TheBridgeIsTheDelegateAndPassesItsCallsOn) {
  EXPECT_EQ(webView->delegate(), bridge);
  // These are the three lines the fixture's load left in the journal.
  EXPECT_EQ(journal->lines, (Lines{"should other about:blank", "start", "finish about:blank"}));
  journal->refuse = [](const ui::WebRequest&) { return true; };
  webView->loadHTMLString("<p>refused</p>");
  loop.runUntilIdle();
  // The journal refuses every request, so the load never happens and the title stays Quiz, showing
  // that the bridge asks the journal about navigation.
  EXPECT_EQ(webView->title(), "Quiz");
}

TEST_F(WebScriptBridgeTest, PageCallsNativeHandlersWithDataAndGetsTheirReply) {
  std::vector<Value> saw;
  bridge->registerHandler("submitAnswers", [&](const Value& data, const auto& reply) {
    saw.push_back(data);
    reply(Value{{"received", data["score"]}});
    // Only the first reply reaches the page.
    reply("a second reply is dropped");
  });
  bridge->registerHandler("showSkipButton", [&](const Value& data, const auto& reply) {
    saw.push_back(data);
    reply("nobody asked");  // the page wants no reply: nothing is sent
  });

  std::vector<Value> replies;
  page->callHandler("submitAnswers", Value{{"score", 80}, {"questions", {1, 2}}, {"options", {"a", "b"}}},
                    [&](const Value& r) { replies.push_back(r); });
  page->callHandler("showSkipButton");
  EXPECT_TRUE(saw.empty());  // messages cross over later, on the run loop
  loop.runUntilIdle();

  ASSERT_EQ(saw.size(), 2u);
  EXPECT_EQ(saw[0]["score"], 80);
  EXPECT_EQ(saw[0]["options"], (Value{"a", "b"}));
  // showSkipButton was called with no data, so its handler sees null.
  EXPECT_TRUE(saw[1].is_null());
  EXPECT_EQ(replies, (std::vector<Value>{Value{{"received", 80}}}));
  // Only the submitAnswers reply crossed; showSkipButton gave no callback, so its reply is not
  // sent.
  EXPECT_EQ(page->receivedMessages().size(), 1u);
  EXPECT_TRUE(errors.empty());
}

TEST_F(WebScriptBridgeTest, NativeCallsPageHandlersAndGetsTheirReply) {
  std::vector<Value> pageSaw;
  page->registerHandler("questionCtrl", [&](const Value& data, const auto& reply) {
    pageSaw.push_back(data);
    reply(Value{{"question", 1}});
  });
  std::vector<Value> replies;
  bridge->callHandler("questionCtrl", "back", [&](const Value& r) { replies.push_back(r); });
  bridge->callHandler("questionCtrl", "back");  // no reply wanted
  // No page handler has this name, so no reply comes and the bridge reports no error; the page
  // logs it instead.
  bridge->callHandler("noSuchPageHandler", 1, [&](const Value& r) { replies.push_back(r); });
  loop.runUntilIdle();

  EXPECT_EQ(pageSaw, (std::vector<Value>{"back", "back"}));
  EXPECT_EQ(replies, (std::vector<Value>{Value{{"question", 1}}}));
  // All three calls reach the page as messages, though only the first gets a reply.
  ASSERT_EQ(page->receivedMessages().size(), 3u);
  EXPECT_EQ(Value::parse(page->receivedMessages()[0])["handlerName"], "questionCtrl");
  EXPECT_EQ(page->consoleLog(), Lines{"no page handler named \"noSuchPageHandler\""});
}

TEST_F(WebScriptBridgeTest, MessagesWithoutAHandlerNameGoToTheDefaultHandler) {
  std::vector<Value> replies;
  page->send(Value{{"log", "clicked"}}, [&](const Value& r) { replies.push_back(r); });
  loop.runUntilIdle();
  EXPECT_EQ(defaultSaw, (std::vector<Value>{Value{{"log", "clicked"}}}));
  EXPECT_EQ(replies, std::vector<Value>{"default got it"});
}

TEST_F(WebScriptBridgeTest, BadMessagesFromThePageAreReportedAndReachNoHandler) {
  int called = 0;
  bridge->registerHandler("submitAnswers", [&](const Value&, const auto&) { ++called; });
  struct Case {
    const char* name;
    std::string message;
    long code;
  };
  // Each case yields exactly one code: malformed shapes, including 5000 nested arrays, give
  // kMalformedMessage, an unregistered name gives kUnknownHandler, and a responseId matching no
  // pending native call gives kUnknownResponse.
  const std::vector<Case> cases = {
      {"not JSON", "submitAnswers(", ui::webbridgeerror::kMalformedMessage},
      {"not an object", "[\"submitAnswers\", 1]", ui::webbridgeerror::kMalformedMessage},
      {"name not a text", R"({"handlerName": 5, "data": {}})", ui::webbridgeerror::kMalformedMessage},
      {"callback id not a text", R"({"handlerName": "submitAnswers", "callbackId": {}})",
       ui::webbridgeerror::kMalformedMessage},
      {"nested too deep", std::string(5000, '[') + std::string(5000, ']'), ui::webbridgeerror::kMalformedMessage},
      {"unknown handler", R"({"handlerName": "deleteEverything", "data": 1})", ui::webbridgeerror::kUnknownHandler},
      {"reply to no call", R"({"responseId": "native_cb_42", "responseData": 1})",
       ui::webbridgeerror::kUnknownResponse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared per case, so a case raising two errors or none fails.
    errors.clear();
    page->postRawMessage(c.message);
    loop.runUntilIdle();
    EXPECT_EQ(errors, std::vector<long>{c.code});
  }
  // No bad message reached the registered or the default handler.
  EXPECT_EQ(called, 0);
  EXPECT_TRUE(defaultSaw.empty());

  // Still working afterwards.
  page->callHandler("submitAnswers", Value{{"score", 1}});
  loop.runUntilIdle();
  EXPECT_EQ(called, 1);
}

TEST_F(WebScriptBridgeTest, WithoutADefaultHandlerNamelessMessagesAreReported) {
  auto plain = std::make_shared<ui::WebView>();
  // Here there is no journal and no default handler, so a nameless message has nowhere to go and
  // is reported as kUnknownHandler.
  auto bare = ui::WebScriptBridge::bridgeForWebView(plain, {});
  std::vector<long> seen;
  bare->setErrorHandler([&](const fnd::Error& e) { seen.push_back(e.code); });
  plain->loadHTMLString("<p>page</p>");
  loop.runUntilIdle();
  ui::BasicWebEngine::from(plain->engine())->page()->send("hello");
  loop.runUntilIdle();
  EXPECT_EQ(seen, std::vector<long>{ui::webbridgeerror::kUnknownHandler});
}

TEST_F(WebScriptBridgeTest, ALeftPageNeitherAnswersNorCalls) {
  ui::WebPageScripts::Reply heldReply;
  // The handler keeps the reply without answering, so the call stays open across navigation.
  page->registerHandler("slow", [&](const Value&, const auto& reply) { heldReply = reply; });
  int answered = 0;
  bridge->callHandler("slow", nullptr, [&](const Value&) { ++answered; });
  loop.runUntilIdle();
  ASSERT_TRUE(heldReply);

  auto oldPage = page;
  // Loading a new page replaces page; the old object stays alive through oldPage.
  showPage("<title>Next</title>");
  EXPECT_FALSE(oldPage->isCurrent());
  EXPECT_TRUE(page->isCurrent());
  heldReply("too late");
  oldPage->callHandler("submitAnswers", 1);
  loop.runUntilIdle();
  // Neither the late reply nor the old page's call reaches native code, and neither raises a
  // bridge error; the old page's console gets two lines instead.
  EXPECT_EQ(answered, 0);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(oldPage->consoleLog().size(), 2u);

  // The bridge outliving its web view does nothing.
  webView.reset();
  // With its web view gone the bridge sends nothing, so this callback never runs.
  bridge->callHandler("questionCtrl", "back", [&](const Value&) { ++answered; });
  loop.runUntilIdle();
  EXPECT_EQ(answered, 0);
}

}  // namespace
