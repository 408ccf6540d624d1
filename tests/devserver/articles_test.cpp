// The feature articles of the sample: an interview with one user whose three pictures carry
// editor texts of none to four lines, and a ranking of twelve users, eight pictures and five
// goods whose links are pages of the server's own site (one has none); their times written
// with and without "T" and "Z"; an unknown article refused.
#include <algorithm>
#include <regex>

#include "tests/devserver/devserver_fixture.h"

namespace {

using fnd::Value;
using kvtest::DevServerTest;

Value article(const Value& envelope) { return envelope["data"]["article"]; }

TEST_F(DevServerTest, TheInterviewAndTheRankingCarryWhatTheArticleScreenShows) {
  start();
  const Value interview = article(api("article_detail", {{"article", "704"}}));
  EXPECT_EQ(interview["type"], 1);
  ASSERT_EQ(interview["users"].size(), 1u);
  EXPECT_EQ(interview["users"][0]["username"], "老王杂货铺");
  ASSERT_EQ(interview["pictures"].size(), 3u);
  std::vector<size_t> lines;
  for (const Value& p : interview["pictures"]) {
    const std::string text = p.value("editor_desc", std::string());
    lines.push_back(text.empty() ? 0 : 1 + size_t(std::count(text.begin(), text.end(), '\n')));
    EXPECT_EQ(p.contains("editor_title"), !text.empty());
    EXPECT_FALSE(p["goods_list"].empty()) << "pinned goods: the row's pin card";
  }
  EXPECT_EQ(lines, (std::vector<size_t>{0, 1, 4}));
  EXPECT_FALSE(interview["goods_list"].empty());
  EXPECT_TRUE(
      std::regex_match(interview["create_time"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));

  const Value ranking = article(api("article_detail", {{"article", "702"}}));
  EXPECT_EQ(ranking["type"], 2);
  EXPECT_EQ(ranking["users"].size(), 12u);
  EXPECT_EQ(ranking["pictures"].size(), 8u);
  ASSERT_EQ(ranking["goods_list"].size(), 5u);
  EXPECT_TRUE(
      std::regex_match(ranking["create_time"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
  int empty = 0;
  for (const Value& g : ranking["goods_list"]) {
    const std::string buy = g["buy_src"];
    if (buy.empty()) {
      ++empty;
      continue;
    }
    // A page the server serves itself.
    const std::string origin = "http://127.0.0.1:" + std::to_string(server_->port());
    ASSERT_TRUE(buy.starts_with(origin + "/shop/item?id=")) << buy;
    auto page = get(buy.substr(origin.size()));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find(g["id"].get<std::string>()), std::string::npos);
  }
  EXPECT_EQ(empty, 1);
}

TEST_F(DevServerTest, AnArticleIsSeenAsTheSignerSeesItAndAnUnknownOneIsRefused) {
  start();
  // 林小满 follows 老王杂货铺 and has liked none of the interview's pictures.
  const Value signedIn = article(api("article_detail", signedInAs("10086", {{"article", "704"}})));
  const Value nobody = article(api("article_detail", {{"article", "704"}}));
  EXPECT_EQ(signedIn["users"][0]["followed"], true);
  EXPECT_EQ(nobody["users"][0]["followed"], false);

  for (const Value& parameters : {Value{{"article", "999"}}, Value{{"article", ""}}, Value::object()}) {
    const Value refused = api("article_detail", parameters);
    EXPECT_EQ(refused["status"], false) << parameters.dump();
    EXPECT_FALSE(refused.contains("data"));
  }
}

}  // namespace
