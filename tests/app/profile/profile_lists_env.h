#pragma once
// What the tests of the lists a profile leads to share (follows and fans, find users, the points
// ranking): the profile's recording server also answering "user_fdlist", "rank_list",
// "recommend" and "search" with pages of made-up users whose sizes each test sets, and the
// gestures and list controls those screens are driven with.
#include <atomic>
#include <map>
#include <string>

#include "platform/automation/driver.h"
#include "platform/ui/lists/table_view.h"
#include "services/refresh/refresh_footer.h"
#include "services/refresh/refresh_header.h"
#include "tests/app/profile/profile_test_env.h"

namespace kvtest {

class ProfileListsEnvironment : public ProfileTestEnvironment {
 protected:
  void SetUp() override {
    ProfileTestEnvironment::SetUp();
    // Follows or fans of "to_user": twenty a page; "has_more" is sent and must not matter.
    server.on("/api/user_fdlist", [this](const RecordingServer::Request& r) {
      const std::string owner = r.params.count("to_user") ? r.params.at("to_user") : "me";
      const std::string type = r.params.count("type") ? r.params.at("type") : "?";
      return usersPage(r, countOf(relationCounts, owner + "/" + type), "u" + type + "-", false);
    });
    // The charts: each user's points fall with their place.
    server.on("/api/rank_list", [this](const RecordingServer::Request& r) {
      const std::string type = r.params.count("type") ? r.params.at("type") : "?";
      return usersPage(r, countOf(chartCounts, type), "rank" + type + "-", true);
    });
    server.on("/api/recommend", [this](const RecordingServer::Request& r) {
      return usersPage(r, 20, r.params.count("new") ? "new-" : "near-", false);
    });
    server.on("/api/search", [this](const RecordingServer::Request& r) {
      const std::string keyword = r.params.count("keyword") ? r.params.at("keyword") : "";
      return usersPage(r, countOf(searchCounts, keyword), keyword + "-", false);
    });
  }

  // Read on the server's thread: never inserts.
  static int countOf(const std::map<std::string, int>& counts, const std::string& key) {
    auto it = counts.find(key);
    return it == counts.end() ? 0 : it->second;
  }
  // Page "page" of `total` users named `prefix`1 to `prefix`<total>, as "data" with "has_more";
  // a failure while `failNext` is set.
  RecordingServer::Reply usersPage(const RecordingServer::Request& r, int total, const std::string& prefix,
                                   bool points) {
    if (failNext.exchange(false)) return RecordingServer::json({{"status", false}, {"message", "服务器忙"}});
    const int page = r.params.count("page") ? std::stoi(r.params.at("page")) : 1;
    fnd::Value rows = fnd::Value::array();
    for (int n = (page - 1) * 20 + 1; n <= std::min(total, page * 20); ++n) {
      fnd::Value row = {
          {"didudozed", prefix + std::to_string(n)}, {"username", prefix + std::to_string(n)}, {"followed", false}};
      if (points) row["point"] = 1000 - n;
      rows.push_back(row);
    }
    return RecordingServer::json({{"status", true}, {"data", rows}, {"has_more", page * 20 < total}});
  }

  // The ids of a list's rows.
  template <class VM>
  static std::vector<std::string> ids(const VM& model) {
    std::vector<std::string> out;
    for (const auto& row : model.dataSource())
      if (auto u = std::dynamic_pointer_cast<kv::UserModel>(row)) out.push_back(u->didudozed.value_or("?"));
    return out;
  }
  // Scrolls `table` to its end, which asks for the next page when load-more is on.
  void loadMore(ui::TableView& table) {
    table.layoutIfNeeded();
    table.setContentOffset({0, std::max(0.0, table.contentSize().height - table.bounds().height()) + 10}, false);
    settle();
    table.setContentOffset({0, -table.contentInset().top}, false);
    settle();
  }
  void pullDown(ui::TableView& table) {
    svc::refreshHeader(table)->beginRefreshing();
    settle();
  }
  static bool footerEnabled(ui::TableView& table) {
    auto footer = svc::refreshFooter(table);
    return footer && footer->isEnabled();
  }
  automation::Driver driver() { return automation::Driver(window); }

  // Rows each list has, by "<to_user>/<type>" ("me" without "to_user"), chart type, keyword.
  std::map<std::string, int> relationCounts;
  std::map<std::string, int> chartCounts{{"0", 25}, {"1", 5}};
  std::map<std::string, int> searchCounts;
  // The next list request fails with status false.
  std::atomic<bool> failNext = false;
};

}  // namespace kvtest
