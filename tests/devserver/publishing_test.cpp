// Publishing over loopback: upload tokens bound to bucket, key and expiry; the object store's
// upload address taking only the file its token names (and no larger than the limit) and
// serving it under "<bucket>.localhost"; a new picture with its goods item in the profile and
// topic lists; a photo that creates a topic, its cost and its refusals.
#include "tests/devserver/devserver_fixture.h"
#include "tools/devserver/store.h"

namespace {

using fnd::Value;
using kvtest::DevServerTest;
using kvtest::kLinXiaoman;

class PublishingTest : public DevServerTest {
 protected:
  // A token for `key` of `bucket`, or "" when refused.
  std::string token(const std::string& bucket, const std::string& key) {
    // Every token in these tests is requested as the one fixed signed-in user, so it belongs to
    // that user.
    const Value envelope = api("upload_token", signedInAs(kLinXiaoman, {{"bucket_name", bucket}, {"key", key}}));
    // Any status other than true becomes "", so callers test refusal with empty() alone. An
    // envelope with status true and an empty token therefore looks the same as a refusal, and the
    // last fault check relies on that.
    return envelope["status"] == true ? envelope["data"]["token"].get<std::string>() : "";
  }
  // The status of a multipart put to the upload address.
  int put(const std::string& token, const std::string& key, const std::string& bytes) {
    // The token and key go as plain fields and the bytes as a file part named after the key, so
    // the server can set the key the token was issued for against the key sent.
    httplib::MultipartFormDataItems form = {
        {"token", token, "", ""}, {"key", key, "", ""}, {"file", bytes, key, "application/octet-stream"}};
    auto res = client_->Post(devserver::kStorageUploadPath, form);
    // A null result means no answer came back. Returning 0 lets status assertions fail instead of
    // dereferencing null.
    return res ? res->status : 0;
  }
  // A file of a bucket as its public address serves it: status and body.
  std::pair<int, std::string> fetch(const std::string& bucket, const std::string& key) {
    // Only the Host header picks the bucket. The request goes to the same loopback server, with
    // the bucket as a subdomain of localhost plus the server's own port.
    auto res = client_->Get(("/" + key).c_str(), {{"Host", bucket + ".localhost:" + std::to_string(server_->port())}});
    // Same convention as put: status 0 and an empty body when the request got no answer.
    return res ? std::pair(res->status, res->body) : std::pair(0, std::string());
  }
  // Publishes as the signed-in user with fixed defaults (empty title, category 2, type 0). Entries
  // of `more` are laid over them, which is how tests pass a topic, coordinates or type 1.
  Value picture(const std::string& picid, const Value& more = Value::object()) {
    Value parameters = signedInAs(kLinXiaoman, {{"picid", picid},
                                                {"title", ""},
                                                {"desc", "窗边的一杯拿铁"},
                                                {"location", "杭州"},
                                                {"category", 2},
                                                {"type", 0}});
    // Assignment by name replaces a default rather than adding to it, so {"type", 1} turns type 0
    // into 1.
    for (const auto& [name, value] : more.items()) parameters[name] = value;
    return api("upload_pic", parameters, true);
  }

  // Starts at the shared test epoch. Tests that install `[this] { return now; }` as the clock move
  // server time by changing this member.
  double now = kvtest::kTestEpoch;
};

TEST_F(PublishingTest, TokensBindBucketKeyAndTimeAndTheStoreKeepsOnlyWhatTheyAllow) {
  auto o = options();
  // Capturing this instead of the value lets later changes to now reach the server.
  o.clock = [this] { return now; };
  // With a limit of 1000, the 1001-byte upload below is exactly one byte over.
  o.storageLimit = 1000;
  start(std::move(o));

  struct Refused {
    const char* what;
    Value parameters;
  };
  // Each case must already be refused when the token is requested: an unknown bucket, a key with a
  // slash, a key with a parent step, no key, or no signature.
  for (const Refused& r : std::vector<Refused>{
           {"an unknown bucket", signedInAs(kLinXiaoman, {{"bucket_name", "other"}, {"key", "a.jpg"}})},
           {"a key with a folder", signedInAs(kLinXiaoman, {{"bucket_name", "kavelin"}, {"key", "x/a.jpg"}})},
           {"a key leaving the bucket", signedInAs(kLinXiaoman, {{"bucket_name", "kavelin"}, {"key", "../a.jpg"}})},
           {"no key", signedInAs(kLinXiaoman, {{"bucket_name", "kavelin"}})},
           {"signed out", {{"bucket_name", "kavelin"}, {"key", "a.jpg"}}}}) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(api("upload_token", r.parameters)["status"], false);
  }

  const std::string good = token("kavelin", "a.jpg");
  ASSERT_FALSE(good.empty());
  std::string tampered = good;
  // Flips the last character between '0' and '1', and any other last character becomes '0'. The
  // token then differs in one place and must fail its check.
  tampered.back() = tampered.back() == '0' ? '1' : '0';
  // The good token was issued for a.jpg, so presenting it with b.jpg must give 401.
  EXPECT_EQ(put(good, "b.jpg", "photo"), 401) << "the token names another file";
  EXPECT_EQ(put(tampered, "a.jpg", "photo"), 401);
  EXPECT_EQ(put("not a token", "a.jpg", "photo"), 401);
  httplib::MultipartFormDataItems tokenless = {{"key", "a.jpg", "", ""}, {"file", "photo", "a.jpg", "image/jpeg"}};
  // Posts directly because put always sends a token field; this checks that leaving the field out
  // entirely also gives 401.
  EXPECT_EQ(client_->Post(devserver::kStorageUploadPath, tokenless)->status, 401);
  // The token and key are right here, so only the size check can refuse. 1001 bytes against a
  // limit of 1000 gives 413.
  EXPECT_EQ(put(good, "a.jpg", std::string(1001, 'x')), 413);
  // After every refusal above, a.jpg still does not exist, so not even part of the oversized body
  // was kept.
  EXPECT_EQ(fetch("kavelin", "a.jpg").first, 404) << "nothing refused was kept";

  // The explicit length 5 keeps the embedded NUL in the string. The round trip then shows the
  // store keeps the bytes as given rather than cutting at the NUL.
  EXPECT_EQ(put(good, "a.jpg", std::string("ph\0to", 5)), 200);
  // Comparing the whole pair checks the status and all five bytes at once.
  EXPECT_EQ(fetch("kavelin", "a.jpg"), std::pair(200, std::string("ph\0to", 5)));
  EXPECT_EQ(fetch("kavelin-ic", "a.jpg").first, 404) << "each bucket has its own files";
  // The bucket address only serves reads: a POST there gets 405 instead of being treated as an
  // upload.
  EXPECT_EQ(client_->Post("/a.jpg", {{"Host", "kavelin.localhost"}}, "x", "text/plain")->status, 405);

  const std::string avatar = token("kavelin-ic", "me.png");
  // The token was taken at the old clock value. 3601 seconds is one second past an hour, so the
  // upload must now be refused.
  now += 3601;
  EXPECT_EQ(put(avatar, "me.png", "old"), 401) << "an hour later the token is spent";

  // The fault plan stands for a store that takes nothing, and for a token that is empty.
  server_->faults().add(devserver::kStorageUploadFault, {.kind = devserver::Fault::Kind::Refuse});
  // The token here is freshly issued and valid, so the 401 comes from the refusing fault on the
  // upload path.
  EXPECT_EQ(put(token("kavelin", "c.jpg"), "c.jpg", "photo"), 401);
  // An Answer fault replaces the endpoint's reply with this envelope. Its status is true but its
  // token empty, so token() returns "" just as for a refusal.
  server_->faults().add("upload_token", {.kind = devserver::Fault::Kind::Answer,
                                         .envelope = {{"status", true}, {"data", {{"token", ""}}}}});
  EXPECT_EQ(token("kavelin", "c.jpg"), "");
}

TEST_F(PublishingTest, ANewPictureAndItsGoodsShowInTheProfileAndTheTopic) {
  start();
  // The topic and both coordinates are sent as strings.
  const Value answer = picture("p1", {{"theme", "301"}, {"latitude", "30.25"}, {"longitude", "120.16"}});
  ASSERT_EQ(answer["status"], true) << answer.dump();
  // Code 8 marks the topic-creating case (type 1 in the last test); with the default type 0 it
  // must not appear.
  EXPECT_FALSE(answer.contains("code") && answer["code"] == 8);
  // The address is built the way fetch reaches a bucket: bucket host, server port, then the picid
  // with a .jpg suffix.
  const std::string src = "http://kavelin.localhost:" + std::to_string(server_->port()) + "/p1.jpg";
  EXPECT_EQ(answer["data"]["src"], src);
  // 2 here before any goods; once the goods are added the timeline shows 0.
  EXPECT_EQ(answer["data"]["can_pin"], 2) << "open for guesses until the goods come";

  // The title has a space on each side, and the timeline later expects it without them.
  const Value goods = signedInAs(kLinXiaoman, {{"picid", "p1"},
                                               {"title", " 燕麦拿铁 "},
                                               {"category", 2},
                                               {"source", "街角咖啡"},
                                               {"position_x", 0.5},
                                               {"position_y", 0.25}});
  ASSERT_EQ(api("add_goods", goods, true)["status"], true);
  Value moved = goods;
  moved["position_x"] = 0.75;
  // The same picid sent with position_x 0.75 must update the one existing item. The timeline below
  // shows exactly one item, at 0.75.
  ASSERT_EQ(api("add_goods", moved, true)["status"], true) << "sent again, the pin moves";

  // The first picture on page 1 of the user's own timeline is the one just published.
  const Value mine = api("user_timeline", signedInAs(kLinXiaoman, {{"page", 1}}))["data"]["pictures"][0];
  EXPECT_EQ(mine["picid"], "p1");
  EXPECT_EQ(mine["desc"], "窗边的一杯拿铁");
  // The latitude sent as "30.25" comes back as a string with six decimals.
  EXPECT_EQ(mine["latitude"], "30.250000");
  EXPECT_EQ(mine["can_pin"], 0);
  ASSERT_EQ(mine["goods_list"].size(), 1u);
  EXPECT_EQ(mine["goods_list"][0]["title"], "燕麦拿铁");
  EXPECT_EQ(mine["goods_list"][0]["position_x"], 0.75);
  // Asked without a signature, topic 301 lists the new picture first.
  EXPECT_EQ(api("theme_detail", {{"theme", "301"}, {"page", 1}})["data"]["pictures"][0]["picid"], "p1");

  // The same record again (its answer was lost) is answered as before, adding nothing.
  const size_t count = api("user_timeline", signedInAs(kLinXiaoman, {{"page", 1}}))["data"]["pictures"].size();
  // Only the picid is passed, and the other defaults are the same as before; the answer still
  // names p1.
  EXPECT_EQ(picture("p1")["data"]["picid"], "p1");
  EXPECT_EQ(api("user_timeline", signedInAs(kLinXiaoman, {{"page", 1}}))["data"]["pictures"].size(), count);

  struct Refused {
    const char* what;
    std::string endpoint;
    Value parameters;
  };
  // Refusals: a picid with a parent step; user 20001 reusing p1, which is already taken; an
  // unknown topic 999; 20001 adding goods to p1, now closed (can_pin 0); position_x 1.5, outside
  // the photo; and a title that is only a space.
  for (const Refused& r : std::vector<Refused>{
           {"a picid that is a path", "upload_pic", signedInAs(kLinXiaoman, {{"picid", "../p2"}})},
           {"a picid taken by another", "upload_pic", signedInAs("20001", {{"picid", "p1"}})},
           {"a closed or unknown topic", "upload_pic", signedInAs(kLinXiaoman, {{"picid", "p3"}, {"theme", "999"}})},
           {"goods on another's closed picture", "add_goods",
            signedInAs("20001", {{"picid", "p1"}, {"title", "x"}, {"position_x", 0.1}, {"position_y", 0.1}})},
           {"goods off the photo", "add_goods",
            signedInAs(kLinXiaoman, {{"picid", "p1"}, {"title", "x"}, {"position_x", 1.5}, {"position_y", 0.1}})},
           {"goods without a title", "add_goods",
            signedInAs(kLinXiaoman, {{"picid", "p1"}, {"title", " "}, {"position_x", 0.1}, {"position_y", 0.1}})}}) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(api(r.endpoint, r.parameters, true)["status"], false);
  }
}

TEST_F(PublishingTest, AGuessOnAnOpenPictureWaitsForItsOwnerAndClosesItToOthers) {
  start();
  // 10482 belongs to 20016 and is open for guesses.
  const Value guess = signedInAs(
      kLinXiaoman,
      {{"picid", "10482"}, {"title", "帆布包"}, {"category", 2}, {"position_x", 0.27}, {"position_y", 0.32}});
  // Reads a user's point balance from user_data, signed in as that user.
  auto points = [&](const std::string& user) -> std::int64_t {
    return api("user_data", signedInAs(user))["data"]["point"];
  };
  // Balances of the guesser, a bystander and the owner are taken before the guess so each can be
  // compared after it.
  const std::int64_t guesser = points(kLinXiaoman), other = points("20001"), owner = points("20016");
  const Value taken = api("add_goods", guess, true);
  ASSERT_EQ(taken["status"], true) << taken.dump();
  EXPECT_EQ(points(kLinXiaoman), guesser + 3) << "a guess taken earns its guesser";
  EXPECT_EQ(points("20016"), owner);
  EXPECT_EQ(taken["data"]["title"], "帆布包");
  // changeStore hands the test the store itself, here to read state the API does not show. An
  // ASSERT inside the lambda returns only from the lambda.
  server_->changeStore([](devserver::Store& store) {
    const devserver::Picture* p = store.picture("10482");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->guessing, "review");
    ASSERT_FALSE(p->guesses.empty());
    const devserver::Guess& g = p->guesses.back();
    EXPECT_EQ(g.user, kLinXiaoman);
    EXPECT_EQ(g.verdict, "waiting");
    EXPECT_DOUBLE_EQ(g.x, 0.27);
    EXPECT_DOUBLE_EQ(g.y, 0.32);
    EXPECT_TRUE(p->pins.empty()) << "a guess is no pin of the owner's";
  });

  // The same parameters signed by 20001 instead: the picture is now under review, so this second
  // guess is refused.
  const Value again = api("add_goods", signedInAs("20001", guess), true);
  EXPECT_EQ(again["status"], false) << "under review, the picture takes no other guess";
  EXPECT_EQ(points("20001"), other) << "a guess refused earns nothing";
  Value unknown = guess;
  // The picid 99999 is absent from the sample; the refusal must carry a non-empty message.
  unknown["picid"] = "99999";
  const Value missing = api("add_goods", unknown, true);
  EXPECT_EQ(missing["status"], false);
  EXPECT_FALSE(missing["message"].get<std::string>().empty());
}

TEST_F(PublishingTest, APhotoThatCreatesATopicCostsPointsAndComesOnceInTenMinutes) {
  auto o = options();
  o.clock = [this] { return now; };
  start(std::move(o));
  // Type 1 with a title creates a topic named after that title, and the answer carries code 8.
  const Value created = picture("t1", {{"type", 1}, {"title", "窗边咖啡"}});
  ASSERT_EQ(created["status"], true) << created.dump();
  EXPECT_EQ(created["code"], 8);
  EXPECT_EQ(created["data"]["theme"]["theme_name"], "窗边咖啡");
  // The balance after creating the topic is 70.
  EXPECT_EQ(api("user_data", signedInAs(kLinXiaoman))["data"]["point"], 70);

  // A second topic at the same clock value is refused with code 16.
  const Value again = picture("t2", {{"type", 1}, {"title", "午后甜点"}});
  EXPECT_EQ(again["status"], false);
  EXPECT_EQ(again["code"], 16);
  // 601 seconds is just past ten minutes, so the time limit no longer refuses.
  now += 601;
  // Setting the balance to 49 directly makes the next refusal come from points; its code is 2.
  server_->changeStore([](devserver::Store& store) { store.user(kLinXiaoman)->points = 49; });
  const Value poor = picture("t3", {{"type", 1}, {"title", "午后甜点"}});
  EXPECT_EQ(poor["status"], false);
  EXPECT_EQ(poor["code"], 2);
  // Neither refused attempt left a picture behind: t1 is still first on the timeline.
  EXPECT_EQ(api("user_timeline", signedInAs(kLinXiaoman, {{"page", 1}}))["data"]["pictures"][0]["picid"], "t1");
}

}  // namespace
