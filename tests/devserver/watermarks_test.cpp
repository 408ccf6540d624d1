// The watermark library on the development server: the packs listed for nobody and for a
// signed-in user, paging, the purchased list, obtaining packs with points (every answer), and
// the packs folder served under /packs/ (and failed by name). Over loopback HTTP with the app's signing.
#include <filesystem>
#include <fstream>

#include "tests/devserver/devserver_fixture.h"

namespace {

namespace fs = std::filesystem;
using fnd::Value;
using kvtest::DevServerTest;
using kvtest::idsOf;
using kvtest::kLinXiaoman;

// 林小满 (10086) has 120 points and obtained pack 102 in the sample; 20001 (Mika) none.

class WatermarksTest : public DevServerTest {
 protected:
  Value list(const Value& parameters, const char* user = nullptr) {
    return api("watermark_list", user ? signedInAs(user, parameters) : parameters);
  }
  Value obtain(const std::string& mark, const char* user = kLinXiaoman, const std::string& type = "0") {
    return api("mark_event", signedInAs(user, {{"type", type}, {"mark", mark}}), true);
  }
  std::int64_t points(const std::string& user) { return api("user_data", signedInAs(user))["data"]["point"]; }
  std::string origin() const { return server_->origin(); }
};

TEST_F(WatermarksTest, ThePacksAreListedNewestFirstAsTheSignerSeesThem) {
  start();
  const Value nobody = list({{"page", 1}, {"type", 0}});
  ASSERT_EQ(nobody["status"], true) << nobody.dump();
  EXPECT_EQ(idsOf(nobody.value("data", Value::array())), (std::vector<std::string>{"104", "102", "101", "103"}));
  EXPECT_EQ(nobody["count"], 0);

  const Value mine = list({{"page", 1}, {"type", 0}}, kLinXiaoman);
  EXPECT_EQ(mine["count"], 1);
  const Value& poems = mine["data"][1];
  EXPECT_EQ(poems["id"], 102) << "a number, as the product sends it";
  EXPECT_EQ(poems["title"], "竖排诗笺");
  EXPECT_EQ(poems["author"], "Kavelin 设计组");
  EXPECT_EQ(poems["price"], 50);
  EXPECT_EQ(poems["buy"], true);
  EXPECT_EQ(poems["icon"], origin() + "/packs/102_icon.png");
  EXPECT_EQ(poems["pics"], (Value{origin() + "/packs/102_preview1.jpg", origin() + "/packs/102_preview2.jpg",
                                  origin() + "/packs/102_preview3.jpg"}));
  EXPECT_EQ(poems["download"], origin() + "/packs/102.zip");
  EXPECT_TRUE(poems["desc"].is_string() && poems["create_time"].is_string());
  // A pack not obtained tells no archive address.
  EXPECT_EQ(mine["data"][0]["buy"], false);
  EXPECT_FALSE(mine["data"][0].contains("download"));

  // The purchased list: the signer's packs only, the count beside them; nobody has none.
  const Value bought = list({{"page", 1}, {"type", 1}}, kLinXiaoman);
  EXPECT_EQ(idsOf(bought.value("data", Value::array())), (std::vector<std::string>{"102"}));
  EXPECT_EQ(bought["count"], 1);
  EXPECT_EQ(idsOf(list({{"page", 1}, {"type", 1}}).value("data", Value::array())), std::vector<std::string>{});

  // A type or page that is not one is refused.
  for (const Value& bad : {Value{{"page", 1}, {"type", 2}}, Value{{"page", 1}, {"type", "all"}},
                           Value{{"page", 0}, {"type", 0}}, Value{{"page", "x"}, {"type", 0}}}) {
    SCOPED_TRACE(bad.dump());
    EXPECT_EQ(list(bad, kLinXiaoman)["status"], false);
  }
}

TEST_F(WatermarksTest, TwentyPacksAPage) {
  // The sample community with 21 packs in place of its own.
  const fs::path data = scratch("data");
  fs::copy(shippedData() / "store", data / "store", fs::copy_options::recursive);
  Value packs = Value::array();
  for (int i = 1; i <= 21; ++i)
    packs.push_back({{"id", std::to_string(500 + i)},
                     {"title", "包" + std::to_string(i)},
                     {"price", i},
                     {"added", std::to_string(i) + "d"}});
  std::ofstream(data / "store/packs.json", std::ios::trunc) << packs.dump();
  start(data);
  const Value first = list({{"page", 1}, {"type", 0}});
  ASSERT_EQ(first["data"].size(), 20u);
  EXPECT_EQ(first["data"][0]["id"], 501);
  const Value second = list({{"page", 2}, {"type", 0}});
  EXPECT_EQ(idsOf(second.value("data", Value::array())), (std::vector<std::string>{"521"}));
  EXPECT_EQ(list({{"page", 3}, {"type", 0}})["data"].size(), 0u);
}

TEST_F(WatermarksTest, ObtainingAPackCostsItsPointsOnceAndEveryOtherAnswer) {
  const auto state = scratch("state") / "store.json";
  auto o = options();
  o.stateFile = state;
  start(o);
  const std::int64_t before = points(kLinXiaoman);
  ASSERT_EQ(before, 120);

  struct Case {
    const char* what;
    std::string mark;
    std::string type;
    bool status;
    std::int64_t code;
    std::int64_t cost;
  };
  const Case cases[] = {
      {"affordable", "101", "0", true, 1, 30},
      {"obtained just now: no second charge", "101", "0", true, 1, 0},
      {"obtained in the sample", "102", "0", true, 1, 0},
      {"no longer on sale", "103", "0", false, 0, 0},
      {"too few points", "104", "0", true, 2, 0},
      {"no such pack", "999", "0", false, 0, 0},
      {"another type", "101", "1", false, 0, 0},
  };
  std::int64_t expected = before;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Value answer = obtain(c.mark, kLinXiaoman, c.type);
    EXPECT_EQ(answer["status"], c.status) << answer.dump();
    if (c.status) {
      EXPECT_EQ(answer["code"], c.code);
    }
    if (c.code == 1) {
      EXPECT_EQ(answer["data"], origin() + "/packs/" + c.mark + ".zip");
    }
    expected -= c.cost;
    EXPECT_EQ(points(kLinXiaoman), expected);
  }

  // The pack stays bought: later lists say so and list it as purchased.
  const Value mine = list({{"page", 1}, {"type", 1}}, kLinXiaoman);
  EXPECT_EQ(idsOf(mine.value("data", Value::array())), (std::vector<std::string>{"102", "101"}));
  EXPECT_EQ(mine["count"], 2);
  EXPECT_EQ(mine["data"][1]["download"], origin() + "/packs/101.zip");

  // Nobody signed in is refused; a restart keeps the purchase and the points.
  EXPECT_EQ(api("mark_event", {{"type", "0"}, {"mark", "101"}}, true)["message"], "请先登录");
  server_->stop();
  start(o);
  EXPECT_EQ(list({{"page", 1}, {"type", 1}}, kLinXiaoman)["count"], 2);
  EXPECT_EQ(points(kLinXiaoman), expected);
}

TEST_F(WatermarksTest, ThePacksFolderIsServedInsideItsFolderOnly) {
  start();
  auto archive = get("/packs/101.zip");
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->status, 200);
  EXPECT_EQ(archive->get_header_value("Content-Type"), "application/zip");
  EXPECT_EQ(archive->body, fileBytes(kvtest::devServerPacks() / "101.zip"));
  auto icon = get("/packs/101_icon.png");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->get_header_value("Content-Type"), "image/png");

  auto missing = get("/packs/no-such.zip");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  for (const char* target :
       {"/packs/../devserver-images/photo-01.jpg", "/packs/%2e%2e/packs.json", "/packs//101.zip"}) {
    SCOPED_TRACE(target);
    auto res = get(target);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 403);
  }
}

// A fault named after a file of the packs folder fails that file only, as often as it says; one
// for every endpoint ("*") leaves the files alone.
TEST_F(WatermarksTest, AFaultNamedAfterAPackFileFailsThatFileOnly) {
  start();
  server_->faults().add("packs/101.zip", {.kind = devserver::Fault::Kind::Error, .times = 2});
  server_->faults().add("*", {.kind = devserver::Fault::Kind::Error, .times = -1});
  auto icon = get("/packs/101_icon.png");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->status, 200);
  for (int i = 0; i < 2; ++i) {
    auto failed = get("/packs/101.zip");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->status, 500);
  }
  auto archive = get("/packs/101.zip");
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->status, 200);
  EXPECT_EQ(archive->body, fileBytes(kvtest::devServerPacks() / "101.zip"));
}

}  // namespace
