// A picture's likers and a goods item's page over loopback: pages of twenty (45 likers as 20,
// 20 and 5; exactly 20 with an empty second page), the latest like first, the signer's view of
// each liker; the goods item of the picture's first pin with the pictures pinning it, and the
// refusals for a picture that is not there or pins nothing.
#include "tests/devserver/devserver_fixture.h"

namespace {

using fnd::Value;
using kvtest::DevServerTest;
using kvtest::idsOf;

TEST_F(DevServerTest, LikersComeTwentyAPageLatestFirst) {
  start();
  struct Case {
    std::string picid;
    long page;
    size_t count;
    bool hasMore;
  };
  for (const Case& c : std::vector<Case>{{"10700", 1, 20, true},
                                         {"10700", 2, 20, true},
                                         {"10700", 3, 5, false},
                                         {"10701", 1, 20, false},
                                         {"10701", 2, 0, false}}) {
    const Value envelope = api("like_user_list", {{"picid", c.picid}, {"page", c.page}});
    SCOPED_TRACE(c.picid + " page " + std::to_string(c.page));
    ASSERT_EQ(envelope["status"], true) << envelope.dump();
    EXPECT_EQ(envelope["data"]["like_user_list"].size(), c.count);
    EXPECT_EQ(envelope["data"]["has_more"], c.hasMore);
  }
  // The three pages hold every liker once, the latest like first.
  std::vector<std::string> all;
  for (long page = 1; page <= 3; ++page) {
    auto ids = idsOf(api("like_user_list", {{"picid", "10700"}, {"page", page}})["data"]["like_user_list"],
                     "didudozed");
    all.insert(all.end(), ids.begin(), ids.end());
  }
  EXPECT_EQ(all.size(), 45u);
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 45u);
  EXPECT_EQ(all.front(), "20045") << "the last like of the sample";
  EXPECT_EQ(all.back(), "10086");

  // Signed in, a liker the signer follows says so; an unknown picture is refused.
  const Value seenBy10086 = api("like_user_list", signedInAs("10086", {{"picid", "10700"}}))["data"]["like_user_list"];
  bool followsSomeone = false;
  for (const Value& u : seenBy10086) followsSomeone |= u.value("followed", false);
  EXPECT_TRUE(followsSomeone);
  const Value seenByNobody = api("like_user_list", {{"picid", "10700"}})["data"]["like_user_list"];
  ASSERT_EQ(seenByNobody.size(), 20u);
  for (const Value& u : seenByNobody) EXPECT_FALSE(u.value("followed", false)) << "nobody follows no one";
  EXPECT_EQ(api("like_user_list", {{"picid", "nope"}})["status"], false);
}

TEST_F(DevServerTest, AGoodsPageIsThePicturesFirstPinAndThePicturesPinningIt) {
  start();
  const std::string origin = "http://127.0.0.1:" + std::to_string(server_->port());
  // 10703 pins g122 only; 10700 pins g123 first, then g122.
  const Value first = api("goods_detail", {{"picid", "10703"}, {"page", 1}})["data"];
  EXPECT_EQ(first["goods"]["id"], "g122");
  EXPECT_EQ(first["goods"]["buy_src"], origin + "/shop/item?id=g122");
  EXPECT_FALSE(first["goods"]["desc"].get<std::string>().empty());
  ASSERT_EQ(first["pictures"].size(), 20u);
  EXPECT_EQ(first["has_more"], true);
  EXPECT_EQ(first["pictures"][0]["picid"], "10700") << "newest first";
  const Value second = api("goods_detail", {{"picid", "10703"}, {"page", 2}})["data"];
  EXPECT_EQ(second["pictures"].size(), 5u);
  EXPECT_EQ(second["has_more"], false);

  const Value other = api("goods_detail", {{"picid", "10700"}})["data"];
  EXPECT_EQ(other["goods"]["id"], "g123");
  EXPECT_EQ(other["goods"]["desc"], "");
  EXPECT_EQ(other["goods"]["buy_src"], origin + "/shop/item?id=g123#invalid_goods");
  EXPECT_EQ(idsOf(other["pictures"], "picid"), (std::vector<std::string>{"10700", "10701", "10702"}));

  // The signer's view: 10086 liked 10700.
  EXPECT_EQ(api("goods_detail", signedInAs("10086", {{"picid", "10700"}}))["data"]["pictures"][0]["has_liked"], true);
  EXPECT_EQ(other["pictures"][0]["has_liked"], false);

  EXPECT_EQ(api("goods_detail", {{"picid", "nope"}})["status"], false);
  EXPECT_EQ(api("goods_detail", {{"picid", "10621"}})["status"], false) << "a picture without goods";
}

// The sample's shop links stay on this machine: each is a page of the server's own site (sent
// with its origin) that answers, so following one in a test or a run never leaves the machine.
TEST_F(DevServerTest, EveryGoodsLinkOfTheSampleIsAPageOfTheServersOwnSite) {
  start();
  int links = 0;
  const Value sample = server_->storeDocument();
  for (const Value& goods : sample["goods"]) {
    const std::string buy = goods["buy"];
    SCOPED_TRACE(goods["id"].get<std::string>() + " " + buy);
    if (buy.empty()) continue;
    ++links;
    ASSERT_TRUE(buy.starts_with("/"));
    auto page = get(buy.substr(0, buy.find('#')));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
  }
  EXPECT_GT(links, 0);
}

}  // namespace
