// The community the server holds: what is written shows on the next reads, who may write,
// paging, concurrent writers, and the sample itself.
#include <algorithm>
#include <set>
#include <thread>

#include "tests/devserver/devserver_fixture.h"
#include "tools/devserver/store.h"

namespace {

using fnd::Value;
namespace fs = std::filesystem;
using kvtest::DevServerTest;
using kvtest::idsOf;
using kvtest::kLinXiaoman;
using kvtest::kLinXiaomansPicture;
using kvtest::kMika;

// 20001 (Mika) does not own picture 10401; 10086 (林小满) does.

Value pictureIn(const Value& pictures, const std::string& picid) {
  for (const auto& p : pictures)
    if (p["picid"] == picid) return p;
  return nullptr;
}

TEST_F(DevServerTest, ALikeAndACommentShowInTheNextReadsAndTheOwnersCounts) {
  start();
  // The picture is read as Mika, so has_liked and later like_user_list describe her view. The
  // counts and points are kept for comparison after the two writes.
  Value before = api("comment_list", signedInAs(kMika, {{"picid", kLinXiaomansPicture}}))["data"]["pic_data"];
  ASSERT_EQ(before["has_liked"], false);
  Value ownerCounts = api("user_msg_notify", signedInAs(kLinXiaoman))["data"];
  std::int64_t points = api("user_data", signedInAs(kMika))["data"]["point"];

  // Type "0" is a like and type "2" a comment. Writes pass true as api's third argument, as every
  // write in these tests does.
  Value liked = api("add_user_event",
                    signedInAs(kMika, {{"type", "0"}, {"picid", kLinXiaomansPicture}, {"to_user", kLinXiaoman}}), true);
  EXPECT_EQ(liked["status"], true);
  // The content has spaces on both sides. The check at the comment list below expects them trimmed
  // away.
  Value commented = api(
      "add_user_event",
      signedInAs(kMika,
                 {{"type", "2"}, {"picid", kLinXiaomansPicture}, {"to_user", kLinXiaoman}, {"content", "  真好看！ "}}),
      true);
  EXPECT_EQ(commented["status"], true);

  // The picture's page, as the liker sees it.
  Value detail = api("comment_list", signedInAs(kMika, {{"picid", kLinXiaomansPicture}, {"like_count", "11"}}))["data"];
  Value after = detail["pic_data"];
  EXPECT_EQ(after["has_liked"], true);
  EXPECT_EQ(after["like"], before["like"].get<int>() + 1);
  EXPECT_EQ(after["comment"], before["comment"].get<int>() + 1);
  // didudozed is the user id in these answers. The liker who just wrote comes before all older
  // likers.
  EXPECT_EQ(after["like_user_list"][0]["didudozed"], kMika) << "newest liker first";
  EXPECT_EQ(after["like_user_list"].size(), 11u);
  EXPECT_EQ(detail["comment_list"][0]["content"], "真好看！") << "newest comment first, trimmed";
  EXPECT_EQ(detail["comment_list"][0]["user"]["didudozed"], kMika);
  EXPECT_EQ(detail["comment_list"][0]["to_user"]["didudozed"], kLinXiaoman) << "a plain comment, to the owner as sent";

  // The feeds: the same picture anywhere it shows, liked for the liker and not for others.
  Value inTimeline = pictureIn(api("timeline", Value::object())["data"]["pictures"], kLinXiaomansPicture);
  EXPECT_EQ(inTimeline["like"], after["like"]);
  EXPECT_EQ(inTimeline["has_liked"], false) << "as seen by nobody";
  // The page lists comments newest first, but the timeline's preview runs oldest to newest. That
  // is why the new comment is its last entry.
  EXPECT_EQ(inTimeline["comment_list"].back()["content"], "真好看！") << "the preview ends with the newest";
  Value ownTimeline = pictureIn(api("timeline", signedInAs(kLinXiaoman))["data"]["pictures"], kLinXiaomansPicture);
  EXPECT_EQ(ownTimeline["comment"], after["comment"]);

  // The owner's message counts and the liker's points.
  Value counts = api("user_msg_notify", signedInAs(kLinXiaoman))["data"];
  // msg_count grows by the sum of the two: one like plus one comment gives +2.
  EXPECT_EQ(counts["like"], ownerCounts["like"].get<int>() + 1);
  EXPECT_EQ(counts["comment"], ownerCounts["comment"].get<int>() + 1);
  EXPECT_EQ(counts["msg_count"], ownerCounts["msg_count"].get<int>() + 2);
  // A like earns 1 point and a comment 2, so Mika gains 3 in all.
  EXPECT_EQ(api("user_data", signedInAs(kMika))["data"]["point"], points + 1 + 2);

  // A second like is refused and counts nothing.
  EXPECT_EQ(api("add_user_event", signedInAs(kMika, {{"type", "0"}, {"picid", kLinXiaomansPicture}}), true)["status"],
            false);
  // The unsigned read proves the refused like left the count where it stood after the first.
  EXPECT_EQ(api("comment_list", {{"picid", kLinXiaomansPicture}})["data"]["pic_data"]["like"], after["like"]);
}

TEST_F(DevServerTest, RepliesFollowsAndTopicFollowsAreSeenByTheirReaders) {
  start();
  // A reply names its addressee and reaches their messages.
  Value before = api("user_msg_notify", signedInAs("20002"))["data"];
  ASSERT_EQ(
      api("add_user_event",
          signedInAs(kMika,
                     {{"type", "2"}, {"picid", kLinXiaomansPicture}, {"to_user", "20002"}, {"content", "@阿澈 同感"}}),
          true)["status"],
      true);
  // Newest comment first, so index 0 is the reply just written.
  Value reply = api("comment_list", {{"picid", kLinXiaomansPicture}})["data"]["comment_list"][0];
  EXPECT_EQ(reply["to_user"]["didudozed"], "20002");
  EXPECT_EQ(api("user_msg_notify", signedInAs("20002"))["data"]["comment"], before["comment"].get<int>() + 1);

  // Follow, seen on the profile and in the counts; unfollow undoes it.
  auto profile = [&] {
    // get_didudozed with type "1" reads user 20035's profile as Mika sees it, including whether
    // she follows them.
    return api("user_data", signedInAs(kMika, {{"get_didudozed", "20035"}, {"type", "1"}}))["data"];
  };
  ASSERT_EQ(profile()["followed"], false);
  // followers comes back as text, so the expected value is rebuilt through stoi: "12" becomes
  // "13".
  const std::string followers = profile()["followers"];
  // rs_action type "1" follows and type "0" unfollows. A follow of oneself, tried last, is
  // refused.
  EXPECT_EQ(api("rs_action", signedInAs(kMika, {{"type", "1"}, {"to_user", "20035"}}), true)["status"], true);
  EXPECT_EQ(profile()["followed"], true);
  EXPECT_EQ(profile()["followers"], std::to_string(std::stoi(followers) + 1));
  EXPECT_EQ(api("rs_action", signedInAs(kMika, {{"type", "0"}, {"to_user", "20035"}}), true)["status"], true);
  EXPECT_EQ(profile()["followed"], false);
  EXPECT_EQ(api("rs_action", signedInAs(kMika, {{"type", "1"}, {"to_user", kMika}}), true)["status"], false);

  // A topic followed shows followed on the pictures posted in it.
  Value pictures = api("timeline", signedInAs(kMika))["data"]["pictures"];
  // Picks the first picture whose topic Mika does not follow yet, so the follow below is a real
  // change.
  auto withTopic = std::find_if(pictures.begin(), pictures.end(),
                                [](const Value& p) { return p.contains("theme") && p["theme"]["followed"] == false; });
  ASSERT_NE(withTopic, pictures.end());
  const std::string topic = (*withTopic)["theme"]["id"], picid = (*withTopic)["picid"];
  EXPECT_EQ(api("theme_action", signedInAs(kMika, {{"type", "1"}, {"theme", topic}}), true)["status"], true);
  // The picture is looked up again by id in a fresh read, since the order of the list may differ.
  EXPECT_EQ(pictureIn(api("timeline", signedInAs(kMika))["data"]["pictures"], picid)["theme"]["followed"], true);
}

TEST_F(DevServerTest, WritesWithoutValidSignInAreRefusedAndChangeNothing) {
  start();
  const Value like = {{"type", "0"}, {"picid", kLinXiaomansPicture}};
  struct Case {
    const char* name;
    Value signIn;
  };
  // Each sign-in is merged into the write's parameters. The cases run from no sign-in keys at all
  // to a well-formed token that belongs to nobody.
  const Case cases[] = {
      {"nobody", Value::object()},
      {"no token", {{"didudozed", kMika}}},
      {"wrong token", {{"didudozed", kMika}, {"token", "sample-token-2000"}}},
      {"another user's token", {{"didudozed", kMika}, {"token", "sample-token-20002"}}},
      {"unknown user", {{"didudozed", "99999"}, {"token", "sample-token-99999"}}},
  };
  // The picture as nobody sees it; only its view count moves with each read.
  auto seen = [&](const Value& parameters) {
    // Every read raises the view count, so it is dropped. Without that, no two reads would compare
    // equal.
    Value p = api("comment_list", parameters)["data"]["pic_data"];
    p.erase("view");
    return p;
  };
  const Value before = seen({{"picid", kLinXiaomansPicture}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // account_status is a read, sent without the write flag, yet it too must answer with the
    // sign-in refusal.
    for (const auto& [endpoint, params] : {std::pair<std::string, Value>{"add_user_event", like},
                                           {"rs_action", {{"type", "1"}, {"to_user", "20035"}}},
                                           {"theme_action", {{"type", "1"}, {"theme", "301"}}},
                                           {"collect/picture", {{"type", "1"}, {"picid", kLinXiaomansPicture}}},
                                           {"hide_picture", {{"picid", kLinXiaomansPicture}}},
                                           {"account_status", Value::object()}}) {
      Value p = params;
      // update overlays the sign-in keys on the parameters. The "nobody" case adds none.
      p.update(c.signIn);
      Value envelope = api(endpoint, p, endpoint != "account_status");
      EXPECT_EQ(envelope["status"], false) << endpoint;
      // Every refusal carries the same message, whichever endpoint and whichever way the sign-in
      // failed.
      EXPECT_EQ(envelope["message"], "请先登录") << endpoint;
    }
    // Reads answer as seen by nobody.
    Value read = {{"picid", kLinXiaomansPicture}};
    // A read with a bad sign-in is not refused. It answers exactly as an anonymous one.
    read.update(c.signIn);
    EXPECT_EQ(seen(read), before);
  }
  // Checked once more after all cases, so no refused write changed the picture.
  EXPECT_EQ(seen({{"picid", kLinXiaomansPicture}}), before);
}

TEST_F(DevServerTest, LoginsMakeSessionsAndLogoutEndsThem) {
  start();
  // The Weibo account of a sample user signs in as that user; its token is now a session.
  Value login = api("user_data",
                    {{"sina_id", "2810375501"},
                     {"token", "weibo-access-1"},
                     {"username", "微博测试用户"},
                     {"device", "iPhone"},
                     {"device_token", ""}},
                    true);
  ASSERT_EQ(login["status"], true);
  EXPECT_EQ(login["data"]["didudozed"], kLinXiaoman);
  EXPECT_EQ(login["data"]["username"], "林小满") << "the account's own name, not the platform's";
  EXPECT_EQ(login["data"]["sina_id"], "2810375501") << "one's own record carries the social ids";
  // The access token given at login now serves as the session token for this user id.
  const Value session = {{"didudozed", kLinXiaoman}, {"token", "weibo-access-1"}};
  // The first linked account is the social one used to log in, marked as main and bound.
  EXPECT_EQ(api("account_status", session)["data"]["accounts"][0],
            (Value{{"account_id", "2810375501"}, {"account_type", 0}, {"is_main", true}, {"has_binded", true}}));
  EXPECT_FALSE(api("user_data", signedInAs(kMika, {{"get_didudozed", kLinXiaoman}}))["data"].contains("sina_id"))
      << "another user's social ids are private";

  // An account nobody has yet becomes a new user.
  Value fresh = api("user_data",
                    {{"qq_id", "ABCDEF0123456789"}, {"token", "qq-access-1"}, {"username", "新朋友"}, {"gender", "m"}},
                    true);
  // An unknown qq_id makes a new user with the name sent and no posts yet.
  ASSERT_EQ(fresh["status"], true);
  const std::string newId = fresh["data"]["didudozed"];
  EXPECT_EQ(fresh["data"]["username"], "新朋友");
  EXPECT_EQ(fresh["data"]["post"], "0");
  // The token from that login works at once for a write as the new user.
  EXPECT_EQ(api("rs_action", {{"didudozed", newId}, {"token", "qq-access-1"}, {"type", "1"}, {"to_user", kLinXiaoman}},
                true)["status"],
            true);
  // A second login with another token finds the user by qq_id, not by token.
  EXPECT_EQ(api("user_data", {{"qq_id", "ABCDEF0123456789"}, {"token", "qq-access-2"}}, true)["data"]["didudozed"],
            newId)
      << "the same account signs in as the same user";

  // Refused logins: no token; a phone account whose token the server never issued.
  EXPECT_EQ(api("user_data", {{"sina_id", "2810375501"}, {"token", ""}}, true)["status"], false);
  // Giving didudozed with a username is a login attempt. A token the server never issued is
  // refused.
  EXPECT_EQ(api("user_data", {{"didudozed", kLinXiaoman}, {"token", "made-up"}, {"username", "x"}}, true)["status"],
            false);

  // Logout ends that session only.
  Value logout = session;
  // The same session plus accountAction "logout" ends that session.
  logout["accountAction"] = "logout";
  EXPECT_EQ(api("user_data", logout, true)["status"], true);
  EXPECT_EQ(api("account_status", session)["status"], false);
  // Only the logged-out token died; the fixture's own session for the same user still works.
  EXPECT_EQ(api("account_status", signedInAs(kLinXiaoman))["status"], true);
  EXPECT_EQ(api("user_data", logout, true)["status"], true) << "ending an unknown session signs out all the same";
}

TEST_F(DevServerTest, TheTimelinePagesByPageAndByTime) {
  start();
  // Nobody sees the whole community, newest first, twenty at a time.
  const Value sample = server_->storeDocument()["pictures"];
  // A picture without a hidden key counts as visible. value() supplies false when the key is
  // absent.
  const size_t count = std::count_if(sample.begin(), sample.end(),
                                     [](const Value& p) { return p.value("hidden", false) != true; });
  // Ceiling division: 65 visible pictures give (65+19)/20 = 4 pages, the last holding 5.
  const size_t pages = (count + 19) / 20;
  ASSERT_GE(pages, 3u);
  std::vector<std::string> all;
  // Runs one page past the end, which must come back empty with has_more false.
  for (size_t page = 1; page <= pages + 1; ++page) {
    SCOPED_TRACE(page);
    Value data = api("timeline", {{"page", page}})["data"];
    auto ids = idsOf(data["pictures"], "picid");
    EXPECT_EQ(ids.size(), page < pages ? 20u : page == pages ? count - 20 * (pages - 1) : 0u);
    EXPECT_EQ(data["has_more"], page < pages);
    all.insert(all.end(), ids.begin(), ids.end());
  }
  // Every page had its expected size and the ids are all distinct, so each visible picture
  // appeared exactly once.
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), count) << "no picture twice";

  Value first = api("timeline", {{"page", 1}})["data"]["pictures"];
  // Load-more: older than the last row, whatever the page says.
  Value older = api("timeline", {{"page", 2}, {"time", first[19]["create_time"]}, {"pull_type", "1"}})["data"];
  EXPECT_EQ(idsOf(older["pictures"], "picid"), std::vector<std::string>(all.begin() + 20, all.begin() + 40));
  EXPECT_EQ(older["has_more"], true);
  // Pull-down: newer than the first row; nothing yet, then what was just posted.
  Value newer = api("timeline", {{"page", 1}, {"time", first[0]["create_time"]}, {"pull_type", "0"}})["data"];
  EXPECT_TRUE(newer["pictures"].empty());
  // A bad time falls back to plain paging.
  EXPECT_EQ(
      idsOf(api("timeline", {{"page", 2}, {"time", "yesterday"}, {"pull_type", "1"}})["data"]["pictures"], "picid"),
      std::vector<std::string>(all.begin() + 20, all.begin() + 40));

  // A signed-in user sees the people they follow and themselves.
  Value followed = api("timeline", signedInAs(kLinXiaoman))["data"]["pictures"];
  // Each picture in the signed-in timeline belongs either to the signer or to someone they follow.
  ASSERT_FALSE(followed.empty());
  for (const auto& p : followed) {
    const std::string owner = p["owner"]["didudozed"];
    EXPECT_TRUE(owner == kLinXiaoman || p["owner"]["followed"] == true) << owner;
  }
}

TEST_F(DevServerTest, CommentsPageNewestFirstOnAPicturesPage) {
  start();
  // The sample's busiest picture has more than two pages of comments.
  std::vector<std::string> times;
  // Reads pages until has_more turns false. The assertion stops the loop after ten pages if it
  // never does.
  for (int page = 1;; ++page) {
    Value data = api("comment_list", {{"picid", kLinXiaomansPicture}, {"page", page}})["data"];
    for (const auto& c : data["comment_list"]) times.push_back(c["create_time"]);
    if (data["has_more"] == false) break;
    ASSERT_LT(page, 10);
  }
  EXPECT_GT(times.size(), 40u);
  // Ascending in reverse means the collected times run newest first across all pages. They are
  // compared as strings.
  EXPECT_TRUE(std::is_sorted(times.rbegin(), times.rend()));
  // An id that names no picture is refused.
  EXPECT_EQ(api("comment_list", {{"picid", "nope"}})["status"], false);
}

TEST_F(DevServerTest, TwoWritersAtOnceLoseNothing) {
  start();
  const int each = 25;
  auto writer = [&](const std::string& user, std::atomic<int>& ok) {
    // Each thread has its own client on the fixture server's port, so the two writers' requests
    // overlap.
    httplib::Client client("127.0.0.1", server_->port());
    for (int i = 0; i < each; ++i) {
      auto res = client.Post(
          "/api/add_user_event",
          signedQuery(signedInAs(
              user, {{"type", "2"}, {"picid", kLinXiaomansPicture}, {"content", user + " " + std::to_string(i)}})),
          "application/x-www-form-urlencoded");
      // A write counts only when an answer came back whose status is true.
      if (res && Value::parse(res->body, nullptr, false)["status"] == true) ++ok;
    }
  };
  const int before = api("comment_list", {{"picid", kLinXiaomansPicture}})["data"]["pic_data"]["comment"];
  // Atomic counters, one per thread, so the increments can be summed after both threads join.
  std::atomic<int> okA = 0, okB = 0;
  std::thread a(writer, "20002", std::ref(okA)), b(writer, "20003", std::ref(okB));
  a.join();
  b.join();
  // All 50 writes (2 × 25) must be accepted, and the count must grow by the same 50.
  EXPECT_EQ(okA + okB, 2 * each);
  EXPECT_EQ(api("comment_list", {{"picid", kLinXiaomansPicture}})["data"]["pic_data"]["comment"], before + 2 * each);
  std::set<std::string> ids;
  const Value document = server_->storeDocument();
  for (const auto& p : document["pictures"])
    for (const auto& c : p["comments"]) EXPECT_TRUE(ids.insert(c["id"].get<std::string>()).second) << c["id"];
}

TEST_F(DevServerTest, TheSampleCommunityIsWholeAndEveryImageItNamesExists) {
  start();
  const Value doc = server_->storeDocument();
  EXPECT_GE(doc["users"].size(), 30u);
  EXPECT_GE(doc["pictures"].size(), 60u);
  EXPECT_GE(doc["topics"].size(), 25u);
  std::set<std::string> photos, kinds, files;
  bool longList = false, emptyText = false;
  for (const auto& u : doc["users"])
    for (const char* key : {"avatar", "cover"}) files.insert(u[key]);
  for (const auto& p : doc["pictures"]) {
    photos.insert(p["photo"]);
    files.insert(p["photo"]);
    // At least one picture must have more than 20 likes and more than 20 comments, so the long
    // lists page.
    longList |= p["likes"].size() > 20 && p["comments"].size() > 20;
    emptyText |= p["text"].is_null() || p["text"] == "";
  }
  for (const auto& t : doc["topics"]) {
    EXPECT_FALSE(t["cover"].get<std::string>().empty()) << t["id"];
    files.insert(t["cover"]);
  }
  for (const auto& g : doc["goods"]) {
    kinds.insert(g["kind"]);
    files.insert(g["photo"]);
  }
  for (const auto& a : doc["articles"]) files.insert(a["cover"]);
  EXPECT_GE(photos.size(), 16u);
  EXPECT_GE(kinds.size(), 3u);
  EXPECT_TRUE(longList && emptyText);
  // Blank file names are dropped before fetching, so only named images are requested.
  files.erase("");
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    // Each named file must be served under /images/ with status 200.
    auto res = get("/images/" + file);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
  }
  // The tag catalogue counts what the community gave.
  Value catalogue = api("tag_list", Value::object())["data"];
  ASSERT_FALSE(catalogue["picture_tags"].empty());
  ASSERT_FALSE(catalogue["user_tags"].empty());
  // User tags carry tag_type 1.
  EXPECT_EQ(catalogue["user_tags"][0]["tags"][0]["tag_type"], 1);
  // Ids are texts the app passes back as they are: one of them is no number, and it counts too.
  Value cozy;
  // Looks for the tag whose id is the text "cozy". Ids are not numbers, and this one is counted
  // like any other.
  for (const auto& group : catalogue["picture_tags"])
    for (const auto& tag : group["tags"])
      if (tag["id"] == "cozy") cozy = tag;
  EXPECT_EQ(cozy["tag_name"], "治愈");
  EXPECT_EQ(cozy["count"], 1);
}

TEST(DevServerStore, BrokenSamplesAreRefusedNamingTheRecord) {
  const Value base = {{"users", {{{"id", "1"}, {"name", "a"}, {"joined", "1d"}}}},
                      {"pictures", Value::array()},
                      {"topics", Value::array()},
                      {"goods", Value::array()},
                      {"articles", Value::array()},
                      {"events", Value::array()},
                      {"tags", {{"picture", Value::array()}, {"user", Value::array()}}}};
  struct Case {
    const char* name;
    Value change;
    const char* mentions;
  };
  // Each case breaks one top-level key of an otherwise valid sample. The refusal message must
  // contain the case's text naming the record or the problem.
  const Case cases[] = {
      {"a user twice",
       {{"users", {{{"id", "1"}, {"name", "a"}, {"joined", "1d"}}, {{"id", "1"}, {"name", "b"}, {"joined", "1d"}}}}},
       "used twice"},
      {"an age that is no age", {{"users", {{{"id", "1"}, {"name", "a"}, {"joined", "soon"}}}}}, "users.json record 1"},
      {"a picture of nobody",
       {{"pictures", {{{"id", "9"}, {"owner", "2"}, {"photo", "p.jpg"}, {"posted", "1h"}}}}},
       "unknown user 2"},
      {"a pin off the photo",
       {{"goods", {{{"id", "g"}, {"title", "t"}, {"added", "1d"}}}},
        {"pictures",
         {{{"id", "9"},
           {"owner", "1"},
           {"photo", "p.jpg"},
           {"posted", "1h"},
           {"pins", {{{"goods", "g"}, {"x", 1.5}, {"y", 0.5}}}}}}}},
       "outside the photo"},
      {"an unknown event", {{"events", {{{"kind", "dance"}, {"at", "1h"}}}}}, "dance"},
      {"a follow of oneself",
       {{"users", {{{"id", "1"}, {"name", "a"}, {"joined", "1d"}, {"follows", {{{"user", "1"}, {"at", "1d"}}}}}}}},
       "follows 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value doc = base;
    // update replaces whole top-level keys, so a case's users or pictures array stands in for the
    // base one.
    doc.update(c.change);
    // Ages such as "1d" are read against the time passed here.
    auto store = devserver::Store::fromDocument(doc, 1'800'000'000);
    ASSERT_FALSE(store.ok());
    EXPECT_NE(store.error().message.find(c.mentions), std::string::npos) << store.error().message;
  }
  auto fine = devserver::Store::fromDocument(base, 1'800'000'000);
  ASSERT_TRUE(fine.ok()) << fine.error().message;
  // "1d" is one day, 86400 seconds, before the given time: 1,800,000,000 − 86,400 = 1,799,913,600.
  EXPECT_EQ(fine->user("1")->joined, 1'800'000'000 - 86400);
}

}  // namespace
