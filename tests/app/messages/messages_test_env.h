#pragma once
// What the messages tests share: a recording loopback server holding an inbox of messages the
// test writes (newest first), answering "user_event_list" by page or by "time" and "pull_type"
// as the product's server does, and "add_user_event" and "check_pin" with the status the test
// chooses; the app's own tab bar in a window with the messages tab selected; and message records
// made in a line.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "Managers/AppConstants.h"
#include "app/AppDelegate.h"
#include "app/KVTabBarController.h"
#include "messages/MessageViewController.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/core/application.h"
#include "services/analytics/stand_in_analytics_reporter.h"
#include "services/refresh/refresh_footer.h"
#include "services/refresh/refresh_header.h"
#include "tests/app/account/account_test_env.h"

namespace kvtest {

// A sender, as messages carry one.
inline fnd::Value sender(const std::string& id, const std::string& name) {
  return {{"didudozed", id}, {"username", name}, {"icon", ""}};
}

// A message of `kind` at `time` ("2026-12-11 23:00:00"), from ab (20030) to 林小满, with
// `extra` fields over those.
inline fnd::Value messageJSON(long kind, const std::string& time, fnd::Value extra = fnd::Value::object()) {
  fnd::Value out = {{"event_type", kind},
                    {"create_time", time},
                    {"user", sender("20030", "ab")},
                    {"to_user", sender("10086", "林小满")},
                    {"pic", {{"picid", "10401"}, {"src", "http://127.0.0.1:9/p.jpg"}}}};
  out.update(extra);
  return out;
}

inline std::shared_ptr<kv::MessageModel> messageModel(const fnd::Value& json) {
  auto mapped = kv::MessageModel::fromJSON(json);
  EXPECT_TRUE(mapped.ok());
  return mapped.ok() ? *mapped : std::make_shared<kv::MessageModel>();
}

// "2026-12-11 hh:mm:ss" for the n-th minute before midnight: a larger n is older.
inline std::string minutesBeforeMidnight(int n) {
  char text[32];
  std::snprintf(text, sizeof text, "2026-12-11 %02d:%02d:00", 23 - n / 60, 59 - n % 60);
  return text;
}

class MessagesTestEnvironment : public AccountTestEnvironment {
 protected:
  using Value = fnd::Value;
  using Params = std::map<std::string, std::string>;

  void SetUp() override {
    AccountTestEnvironment::SetUp();
    server.on("/api/user_event_list", [this](const RecordingServer::Request& r) { return inboxPage(r); });
    server.on(
        "/api/friend_event_list",
        RecordingServer::json({{"status", true}, {"data", {{"event_list", Value::array()}, {"has_more", false}}}}));
    server.on("/api/add_user_event", [this](const RecordingServer::Request&) { return postReply(); });
    // The picture's comments a reply is judged against (none yet).
    server.on("/api/comment_list",
              RecordingServer::json({{"status", true}, {"data", {{"comment_list", Value::array()}}}}));
    server.on("/api/check_pin", [this](const RecordingServer::Request&) { return postReply(); });
  }

  // --- The inbox ---

  // `count` comments, minute `first` before midnight and older, ids "m<minute>".
  void fillInbox(int count, int first = 0) {
    std::lock_guard lock(mutex);
    for (int n = first; n < first + count; ++n)
      inbox.push_back(messageJSON(2, minutesBeforeMidnight(n), {{"content", "m" + std::to_string(n)}}));
  }
  // Puts `message` on top of the inbox.
  void arrive(const Value& message) {
    std::lock_guard lock(mutex);
    inbox.insert(inbox.begin(), message);
  }

  // A held answer is made first and held afterwards, as a slow network would hold it.
  RecordingServer::Reply inboxPage(const RecordingServer::Request& r) {
    const bool hold = holdNext.exchange(false);
    RecordingServer::Reply reply = inboxAnswer(r);
    if (hold) server.hold();
    return reply;
  }
  RecordingServer::Reply inboxAnswer(const RecordingServer::Request& r) {
    if (failNext.exchange(false)) return RecordingServer::json({{"status", false}, {"message", "服务器忙"}});
    std::lock_guard lock(mutex);
    auto param = [&](const char* name) { return r.params.count(name) ? r.params.at(name) : std::string(); };
    const std::string time = param("time"), pull = param("pull_type");
    std::vector<Value> rows;
    bool more = false;
    if (!time.empty() && pull == "0") {
      for (const auto& m : inbox)
        if (m["create_time"].get<std::string>() > time || (echoListed && m["create_time"] == time)) rows.push_back(m);
      more = true;
    } else {
      size_t begin = 0;
      if (!time.empty() && pull == "1")
        while (begin < inbox.size() && inbox[begin]["create_time"].get<std::string>() >= time) ++begin;
      else begin = (std::stoul(param("page").empty() ? "1" : param("page")) - 1) * 20;
      for (size_t i = begin; i < inbox.size() && rows.size() < 20; ++i) rows.push_back(inbox[i]);
      more = begin + rows.size() < inbox.size();
    }
    return RecordingServer::json({{"status", true}, {"data", {{"data", rows}, {"has_more", more}}}});
  }
  RecordingServer::Reply postReply() {
    std::lock_guard lock(mutex);
    return postAnswer;
  }

  // What reached the server for `path`, without the signing the client adds.
  std::vector<Params> sent(const std::string& path) {
    std::vector<Params> out;
    for (auto r : server.requests(path)) {
      for (const char* key : {"appid", "version", "sign"}) r.params.erase(key);
      out.push_back(r.params);
    }
    return out;
  }
  Params signedIn(Params more) {
    if (const auto& data = manager()->userData())
      for (const auto& [key, value] : data->items()) more[key] = value.get<std::string>();
    return more;
  }

  // --- The screen ---

  // The app's tab bar in the window with the messages tab selected (the intro done before).
  std::shared_ptr<kv::MessageViewController> showMessages() {
    fnd::UserDefaults::standard()->setBool(kv::UDKeyNameShowAppIntroGame, true);
    delegate = std::make_shared<kv::AppDelegate>();
    ui::Application::shared()->setDelegate(delegate);
    window->setRootViewController(delegate->tabBarController());
    delegate->tabBarController()->setSelectedIndex(3);
    settle();
    navigation = std::dynamic_pointer_cast<ui::NavigationController>(
        delegate->tabBarController()->viewControllers().at(3));
    return std::dynamic_pointer_cast<kv::MessageViewController>(navigation->viewControllers().front());
  }
  void settle() {
    loop.runUntilIdle();
    window->layoutIfNeeded();
    loop.runFor(1.5);  // a pull-down's answer is applied 1.0 s after it arrives
    window->layoutIfNeeded();
  }
  // The screen on top of the messages stack after pushes settled; pops back to the root.
  ui::ViewControllerPtr takePushed() {
    loop.runFor(1);
    auto top = navigation->topViewController();
    if (navigation->viewControllers().size() < 2) return nullptr;
    navigation->popToRootViewController(false);
    loop.runFor(1);
    return top;
  }

  static std::vector<std::string> times(const kv::MessageViewModel& model) {
    std::vector<std::string> out;
    for (const auto& row : model.dataSource())
      if (auto m = std::dynamic_pointer_cast<kv::MessageModel>(row)) out.push_back(m->create_time.value_or("?"));
    return out;
  }
  // Scrolls `table` to its end (again while estimated rows turn into measured ones) until the
  // footer loads.
  void scrollToEnd(ui::TableView& table) {
    auto footer = svc::refreshFooter(table);
    for (int i = 0; i < 20 && !footer->isRefreshing(); ++i) {
      table.layoutIfNeeded();
      table.setContentOffset(
          {0, table.contentSize().height + table.contentInset().bottom - table.bounds().height() + 10}, false);
    }
  }
  void loadMore(ui::TableView& table) {
    scrollToEnd(table);
    settle();
  }
  void pullDown(ui::TableView& table) {
    svc::refreshHeader(table)->beginRefreshing();
    settle();
  }

  // The analytics calls ("event <name>", "beginLogPageView <name>", ...) since the last call.
  std::vector<std::string> newAnalytics() {
    auto reporter = std::dynamic_pointer_cast<svc::StandInAnalyticsReporter>(svc::AnalyticsReporter::shared());
    const auto calls = reporter ? reporter->calls() : std::vector<std::string>();
    std::vector<std::string> out(calls.begin() + static_cast<long>(std::min(seenAnalytics, calls.size())), calls.end());
    seenAnalytics = calls.size();
    return out;
  }

  std::mutex mutex;
  size_t seenAnalytics = 0;
  std::vector<Value> inbox;  // newest first
  // A newer-than answer also holds the message at exactly that time (one already listed).
  bool echoListed = false;
  RecordingServer::Reply postAnswer = RecordingServer::json({{"status", true}, {"message", "ok"}});
  std::atomic<bool> holdNext = false;
  std::atomic<bool> failNext = false;
  std::shared_ptr<kv::AppDelegate> delegate;
  std::shared_ptr<ui::NavigationController> navigation;
};

}  // namespace kvtest
