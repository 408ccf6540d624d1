// The upload pipeline against the development server: a run's requests in order and what each
// carries; every failure road of the fault plan with its retry; topic photos and their codes; a
// newer publish taking over; the avatar step leaving a run's retry alone; the posts' texts and
// the share card.
#include "Managers/UploadManager.h"

#include <gtest/gtest.h>

#include "Managers/AppConstants.h"
#include "Managers/GlobalManager.h"
#include "Managers/ShareCard.h"
#include "platform/foundation/date.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/text_input.h"
#include "services/banner/notification_banner.h"
#include "tests/app/publish/publish_test_env.h"

namespace {

using devserver::Fault;
using devserver::ObservedRequest;
using fnd::Value;
using kvtest::kGoodsAgain;
using kvtest::kRecordAgain;
using kvtest::kWholeRun;

// Looks up a sent parameter by name and gives nullopt when the request lacked it, so a test can
// tell a left-out parameter from an empty one.
std::optional<std::string> param(const ObservedRequest& r, const std::string& name) {
  auto it = r.parameters.find(name);
  return it == r.parameters.end() ? std::nullopt : std::optional(it->second);
}

// Every completion report is appended to results in arrival order, so a failed run and its retry
// read as {false, true}, and a run that reports nothing adds nothing.
class UploadManagerTest : public kvtest::PublishTestEnvironment {
 protected:
  void SetUp() override {
    PublishTestEnvironment::SetUp();
    // Each call of the handler appends one entry, so the size of results also counts how many
    // reports the runs produced.
    uploads()->setUploadCompeletedHandler([this](bool ok) { results.push_back(ok); });
  }

  // A run of a new photo with a goods item, posting to Weibo; returns its picid.
  std::string publish(int type = 0) {
    // Bumping runs gives each call a distinct picid ("pub1", "pub2", …), so two publishes in one
    // test never share a stored file key.
    const std::string picid = "pub" + std::to_string(++runs);
    // The picture is stored and recorded first and its goods second; the only platform is "sina",
    // so one post follows a successful record.
    uploads()->uploadSendPhotoFile(writePhoto(picid), photoData(picid, type), goods(picid), {"sina"});
    return picid;
  }
  static Value goods(const std::string& picid) {
    // The null id and source should be left out of the sent request, and the didudozed here
    // differs from the sign-in value, which lets a test see which one is sent.
    return {{"id", nullptr},  {"title", "燕麦拿铁"}, {"type", "2"},       {"source", nullptr}, {"didudozed", "99999"},
            {"picid", picid}, {"category", 2},       {"position_x", 0.5}, {"position_y", 0.25}};
  }
  // The store's newest picture of 林小满.
  Value newestOfMine() {
    // Page 1 of the user's timeline, first entry: checks what the store actually holds rather than
    // what the manager reports.
    return serverAnswer("user_timeline",
                        {{"didudozed", "10086"}, {"token", "sample-token-10086"}, {"page", 1}})["data"]["pictures"][0];
  }
  // Reduces requests to "METHOD path" so a run can be compared with kWholeRun, kGoodsAgain or
  // kRecordAgain.
  std::vector<std::string> lines(const std::vector<ObservedRequest>& requests) {
    std::vector<std::string> out;
    for (const auto& r : requests) out.push_back(r.method + " " + r.path);
    return out;
  }

  std::vector<bool> results;
  int runs = 0;
};

TEST_F(UploadManagerTest, ARunAsksForATokenPutsTheFileSubmitsThePictureThenItsGoods) {
  std::vector<float> progress;
  uploads()->setUploadProgressHandler([&](float p) { progress.push_back(p); });
  EXPECT_EQ(uploads()->pictureModel(), nullptr) << "no run yet";
  const std::string picid = "pub" + std::to_string(++runs);
  const auto file = writePhoto(picid);
  const std::string photo = fnd::files::read(file).value();
  uploads()->uploadSendPhotoFile(file, photoData(picid), goods(picid), {"sina"});
  // The call returns before any request goes out; the pipeline advances only while the loop runs.
  EXPECT_TRUE(results.empty()) << "it returns at once";
  EXPECT_FALSE(std::filesystem::exists(file)) << "the form's file goes once the pipeline holds its copy";
  // The kept copy's path is read now because a published run deletes that copy, as checked further
  // down.
  const auto kept = *uploads()->filePath();
  EXPECT_EQ(fnd::files::read(kept).value(), photo);
  loop.runUntilIdle();

  ASSERT_EQ(results, std::vector<bool>{true});
  const auto requests = seen();
  // A run sends four requests in order: the upload token, the storage put, the picture record,
  // then its goods.
  ASSERT_EQ(lines(requests), kWholeRun);
  const auto& signIn = *kv::AccountManager::sharedManager()->userData();
  const auto& token = requests[0];
  EXPECT_EQ(param(token, "bucket_name"), "kavelin");
  EXPECT_EQ(param(token, "key"), picid + ".jpg");
  const auto& put = requests[1];
  EXPECT_EQ(put.host, "127.0.0.1:" + std::to_string(server->port()));
  EXPECT_EQ(param(put, "key"), picid + ".jpg");
  EXPECT_TRUE(param(put, "token").has_value());
  EXPECT_EQ(put.fileSize, static_cast<long long>(photo.size()));
  const auto& record = requests[2];
  // Every sign-in item must reach both the token request and the record; the goods request is
  // checked apart because it also carries its own didudozed.
  for (const auto& [name, value] : signIn.items()) {
    EXPECT_EQ(param(token, name), value.get<std::string>()) << name;
    EXPECT_EQ(param(record, name), value.get<std::string>()) << name;
  }
  EXPECT_EQ(param(record, "picid"), picid);
  EXPECT_EQ(param(record, "desc"), "窗边的一杯拿铁");
  EXPECT_EQ(param(record, "type"), "0");
  const auto& goodsItem = requests[3];
  // The goods value was "99999", and the request carries the sign-in's "10086" instead.
  EXPECT_EQ(param(goodsItem, "didudozed"), "10086") << "the sign-in parameters win";
  EXPECT_FALSE(param(goodsItem, "id")) << "nulls are left out";
  EXPECT_FALSE(param(goodsItem, "source"));
  EXPECT_EQ(param(goodsItem, "picid"), picid);
  EXPECT_EQ(param(goodsItem, "position_y"), "0.25");

  // At least a start, a middle step and an end. Keeping the next-to-last value at or under 0.9
  // leaves the record and goods as the last share after the storage put.
  ASSERT_GE(progress.size(), 3u);
  EXPECT_EQ(progress.front(), 0.0f);
  EXPECT_EQ(progress.back(), 1.0f);
  EXPECT_LE(progress[progress.size() - 2], 0.9f) << "the stored file is not yet the whole run";
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

  // The picture as the feeds insert it, its photo served where its record says.
  auto picture = uploads()->pictureModel();
  ASSERT_NE(picture, nullptr);
  // Two reads give different objects, so a caller that changes one record does not change what the
  // next read returns.
  EXPECT_NE(picture, uploads()->pictureModel()) << "a new record on each read";
  EXPECT_EQ(picture->src, server->bucketURL("kavelin") + "/" + picid + ".jpg");
  EXPECT_EQ(picture->theme, nullptr);
  ASSERT_NE(picture->owner, nullptr);
  EXPECT_EQ(picture->owner->username, "林小满");
  // 19 is the character count of the yyyy-MM-dd HH:mm:ss form.
  EXPECT_EQ(picture->create_time->size(), 19u) << "yyyy-MM-dd HH:mm:ss";
  EXPECT_EQ(storedFile(picid + ".jpg"), photo);
  EXPECT_FALSE(std::filesystem::exists(kept)) << "published: no copy is left";
  const Value listed = newestOfMine();
  EXPECT_EQ(listed["picid"], picid);
  EXPECT_EQ(listed["src"], *picture->src);
  EXPECT_EQ(listed["goods_list"][0]["title"], "燕麦拿铁");

  // One post to Weibo, after the record, linking to the picture's page.
  const auto posts = social()->posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].platforms, std::vector<std::string>{"sina"});
  // The description, then the @ tag that is used when no topic is set, then the picture's web
  // detail link built from the base URL.
  EXPECT_EQ(posts[0].content, "窗边的一杯拿铁 @Zadareduvu " + kv::GlobalManager::sharedManager()->baseURLString() +
                                  "/web/detail?picid=" + picid);
  EXPECT_FALSE(posts[0].imageFile.empty());

  // Resuming after a success sends no request and adds no second report.
  uploads()->resumeUpload();
  loop.runUntilIdle();
  EXPECT_TRUE(seen().empty()) << "nothing failed, nothing to repeat";
  EXPECT_EQ(results.size(), 1u);
}

TEST_F(UploadManagerTest, EachFailureEndsTheRunWithNoKeepsThePhotoAndTheRetryRepeatsWhatFailed) {
  struct Case {
    const char* name;
    std::string endpoint;
    Fault fault;
    bool storageFailure;
    std::vector<std::string> failed;      // what the failed run sent
    std::vector<std::string> retry = {};  // what its retry sends; none: the run or the record again
  };
  // A local copy of kWholeRun so the table entries below can take it as a value.
  const std::vector<std::string> wholeRun = kWholeRun;
  // storageFailure is true when the token or the put failed, and false once the put succeeded. A
  // retry list is given only where the record was already accepted.
  const Case cases[] = {
      {"token request refused", "upload_token", {.kind = Fault::Kind::Refuse}, true, {"GET /api/upload_token"}},
      {"token request 500", "upload_token", {.kind = Fault::Kind::Error}, true, {"GET /api/upload_token"}},
      {"an empty token",
       "upload_token",
       {.kind = Fault::Kind::Answer, .envelope = {{"status", true}, {"data", {{"token", ""}}}}},
       true,
       {"GET /api/upload_token"}},
      {"a token that is not text",
       "upload_token",
       {.kind = Fault::Kind::Answer, .envelope = {{"status", true}, {"data", {{"token", {1, 2}}}}}},
       true,
       {"GET /api/upload_token"}},
      {"a token that is a number",
       "upload_token",
       {.kind = Fault::Kind::Answer, .envelope = {{"status", true}, {"data", {{"token", 5}}}}},
       true,
       {"GET /api/upload_token"}},
      {"storage 500",
       devserver::kStorageUploadFault,
       {.kind = Fault::Kind::Error},
       true,
       {"GET /api/upload_token", "POST /storage/upload"}},
      {"storage refuses the token",
       devserver::kStorageUploadFault,
       {.kind = Fault::Kind::Refuse},
       true,
       {"GET /api/upload_token", "POST /storage/upload"}},
      {"storage drops the connection",
       devserver::kStorageUploadFault,
       {.kind = Fault::Kind::Drop, .times = 2},
       true,
       {"GET /api/upload_token", "POST /storage/upload"}},
      {"upload_pic dropped",
       "upload_pic",
       {.kind = Fault::Kind::Drop, .times = 2},
       false,
       {"GET /api/upload_token", "POST /storage/upload", "POST /api/upload_pic"}},
      {"upload_pic status false",
       "upload_pic",
       {.kind = Fault::Kind::Refuse},
       false,
       {"GET /api/upload_token", "POST /storage/upload", "POST /api/upload_pic"}},
      {"upload_pic answers no envelope",
       "upload_pic",
       {.kind = Fault::Kind::Answer, .envelope = {1, 2}},
       false,
       {"GET /api/upload_token", "POST /storage/upload", "POST /api/upload_pic"}},
      // The picture is the server's already: only its goods are sent again, never a second one.
      {"add_goods 500", "add_goods", {.kind = Fault::Kind::Error}, false, wholeRun, kGoodsAgain},
      {"add_goods refused", "add_goods", {.kind = Fault::Kind::Refuse}, false, wholeRun, kGoodsAgain},
      {"add_goods answers no envelope",
       "add_goods",
       {.kind = Fault::Kind::Answer, .envelope = "ok"},
       false,
       wholeRun,
       kGoodsAgain},
      {"add_goods carried out, its answer lost",
       "add_goods",
       {.kind = Fault::Kind::AnswerLost},
       false,
       wholeRun,
       kGoodsAgain},
  };
  // A drop comes twice: libcurl sends a request again once when the kept-alive connection it
  // went on closes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    results.clear();
    // Posts pile up across cases in one fixture, so each case counts from where the last one left
    // off.
    const size_t posts = social()->posts().size();
    // The fault is set before the run so it hits this run's request. It is cleared after the loop
    // so the retry meets a working server.
    server->faults().add(c.endpoint, c.fault);
    const std::string picid = publish();
    // Read before the loop: a run that ends in a success removes this copy.
    const auto file = *uploads()->filePath();
    loop.runUntilIdle();
    server->faults().clear();
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_EQ(uploads()->uploadStorageFailure(), c.storageFailure);
    // Only the add_goods cases have a retry list, and in those the record went through during the
    // failed run.
    const bool recorded = !c.retry.empty();
    // seen and seenLines return the requests made since their last call, so this holds only the
    // failed run.
    EXPECT_EQ(seenLines(), c.failed) << "no goods for a record that is not there";
    // A post goes out as soon as the record is accepted, even when the goods later fail.
    EXPECT_EQ(social()->posts().size(), posts + (recorded ? 1 : 0)) << "posted once the record is accepted";
    EXPECT_TRUE(std::filesystem::exists(file)) << "the photo waits for the retry";

    uploads()->resumeUpload();
    loop.runUntilIdle();
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
    const auto again = seen();
    // The expected retry is chosen in this order: goods only if the record was accepted, the whole
    // run after a storage failure, otherwise the record and goods again with no second put. For
    // example, "upload_pic dropped" has storageFailure false and no retry list, so it expects
    // kRecordAgain.
    EXPECT_EQ(lines(again), recorded ? c.retry : c.storageFailure ? kWholeRun : kRecordAgain);
    for (const auto& r : again) {
      // Any request that carries a picid must name this run's picture and not a new one.
      if (auto sent = param(r, "picid")) {
        EXPECT_EQ(*sent, picid) << "the same picture";
      }
    }
    EXPECT_EQ(newestOfMine()["picid"], picid);
    const auto stored = published(picid);
    // Exactly one picture and one pin, even for the lost-answer case where the server had already
    // added the goods before the retry.
    EXPECT_EQ(stored.pictures, 1);
    EXPECT_EQ(stored.pins, 1u) << "its goods pinned once";
    EXPECT_EQ(stored.guessing, "closed");
    EXPECT_FALSE(std::filesystem::exists(file)) << "published: the kept photo went";
    // One post in all: the recorded cases posted during the failed run, the rest during the retry.
    ASSERT_EQ(social()->posts().size(), posts + 1) << "posted once, after the accepted record";
    EXPECT_NE(social()->posts().back().content.find(picid), std::string::npos);
  }
}

TEST_F(UploadManagerTest, ATopicPhotoIsAcceptedOnlyWithCodeEight) {
  struct Case {
    const char* name;
    std::optional<Value> answer;  // none: the server's own, which creates the topic
    std::optional<std::string> subtitle;
  };
  const Case cases[] = {
      {"too few points", Value{{"status", false}, {"code", 2}, {"message", "积分不足"}}, "积分不足"},
      {"too often", Value{{"status", false}, {"code", 16}, {"message", "创建话题过于频繁"}}, "创建话题过于频繁"},
      {"another code", Value{{"status", false}, {"code", 5}, {"message", "x"}}, std::nullopt},
      {"no code", Value{{"status", false}, {"message", "x"}}, std::nullopt},
      {"accepted without the code", Value{{"status", true}, {"code", 0}, {"message", "ok"}}, std::nullopt},
  };
  // The banner service is shared, so each case checks its banner and lets it run out before the
  // next case starts.
  auto banners = svc::NotificationBanners::shared();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    results.clear();
    // An Answer fault replaces the server's reply to upload_pic; publish(1) makes the run a topic
    // photo.
    server->faults().add("upload_pic", {.kind = Fault::Kind::Answer, .envelope = *c.answer});
    publish(1);
    loop.runUntilIdle();
    EXPECT_EQ(results, std::vector<bool>{false});
    // The run stops at the record, so no goods request follows.
    EXPECT_EQ(seenLines().back(), "POST /api/upload_pic") << "no goods for a refused topic photo";
    ASSERT_NE(banners->activeBanner(), nullptr);
    EXPECT_EQ(banners->activeBanner()->title(), "创建话题失败");
    // Only codes 2 and 16 show the server's message as the subtitle; any other answer shows none.
    EXPECT_EQ(banners->activeBanner()->subtitle(), c.subtitle);
    EXPECT_EQ(banners->activeBanner()->duration(), 1.5);
    // Three seconds of loop time outlasts the 1.5 second banner, so it is gone before the next
    // case.
    loop.runFor(3);
    EXPECT_FALSE(banners->isNotificationActive());
  }
  // The last refusal retried: the server creates the topic (code 8), and the goods follow.
  uploads()->resumeUpload();
  loop.runUntilIdle();
  EXPECT_EQ(results, (std::vector<bool>{false, true}));
  // The storage put had succeeded, so the retry sends the record and goods again without a new
  // token or put.
  EXPECT_EQ(seenLines(), kRecordAgain);
  EXPECT_FALSE(banners->isNotificationActive());
  EXPECT_EQ(newestOfMine()["theme"]["theme_name"], "窗边咖啡");
}

TEST_F(UploadManagerTest, ANewerPublishTakesOverAndTheAvatarStepLeavesTheRetryAlone) {
  // Two publishes under way: both are stored and posted, only the newer reports.
  const std::string older = publish();
  // Both runs start before the loop turns, so the second one begins while the first is still under
  // way.
  const std::string newer = publish();
  loop.runUntilIdle();
  // Only one report comes back, from the newer run, yet both runs go through.
  EXPECT_EQ(results, std::vector<bool>{true});
  // Eight requests: two full runs of four.
  EXPECT_EQ(seen().size(), 8u);
  EXPECT_EQ(uploads()->pictureModel()->picid, newer);
  EXPECT_EQ(social()->posts().size(), 2u);
  EXPECT_TRUE(storedFile(older + ".jpg"));

  // A failed put, then an avatar stored: the retry still starts the run over.
  server->faults().add(devserver::kStorageUploadFault, {.kind = Fault::Kind::Error});
  publish();
  loop.runUntilIdle();
  ASSERT_TRUE(uploads()->uploadStorageFailure());
  // The failed run's requests are dropped so that the next seen() starts with the avatar's token
  // request.
  seen();
  std::vector<bool> avatar;
  // The avatar goes to its own bucket and reports through its own callback, not through results.
  uploads()->uploadPhotoFile(writePhoto("me-avatar"), std::string("kavelin-ic"),
                             [&](bool ok) { avatar.push_back(ok); });
  loop.runUntilIdle();
  EXPECT_EQ(avatar, std::vector<bool>{true});
  EXPECT_EQ(param(seen().front(), "bucket_name"), "kavelin-ic");
  // The avatar's success leaves the publish run's storage-failure flag set, so resuming still
  // starts from the token.
  EXPECT_TRUE(uploads()->uploadStorageFailure());
  uploads()->resumeUpload();
  loop.runUntilIdle();
  EXPECT_EQ(seenLines(), kWholeRun);
  // First run ok, third run failed, its retry ok; the avatar added nothing here.
  EXPECT_EQ(results, (std::vector<bool>{true, false, true}));
}

TEST_F(UploadManagerTest, PostTextsFitBesideTheirTagInOneHundredThirtyUnitsCutBetweenCharacters) {
  const std::string link = "http://x/web/detail?picid=p";
  // Counts UTF-16 code units, the measure the 130-unit limit is checked in.
  const auto units = [](const std::string& s) { return ui::utf16Length(s); };
  std::string of200, of126, of119;
  // Alternating 'a' (one byte) and 好 (three bytes), one unit each: 200 units, and every a/好 pair
  // is four bytes.
  for (int i = 0; i < 200; ++i) of200 += i % 2 ? "好" : "a";
  for (int i = 0; i < 126; ++i) of126 += "好";
  for (int i = 0; i < 119; ++i) of119 += "a";
  // An emoji of two units over units 123 and 124: cut before it.
  const std::string emojiAtCut = std::string(122, 'a') + "😀" + std::string(20, 'a');
  // An emoji with a skin tone (four units) from unit 121: cut before all of it.
  const std::string toneAtCut = std::string(120, 'a') + "👍🏽" + std::string(20, 'a');
  struct Case {
    const char* name;
    std::string desc;
    std::optional<std::string> topic;
    std::string text;  // what goes before the tag
  };
  // Each limit is 130 units minus the tag. "#早餐#" is 4 units, which leaves 126. A longer text is
  // cut to 123 units plus the three-unit "...". For the first case that is 62 'a' and 61 好, 61*4+1
  // = 245 bytes. The 11-unit @ tag leaves 119, so the cut is at 116 units, or 58 pairs.
  const Case cases[] = {
      {"200 units, a two-unit topic", of200, "早餐", of200.substr(0, 123 / 2 * 4 + 1) + "..."},
      {"exactly 126 units stay", of126, "早餐", of126},
      {"127 units are cut", of126 + "a", "早餐", of126.substr(0, 123 * 3) + "..."},
      {"no topic: the app's tag", of200, std::nullopt, of200.substr(0, 116 / 2 * 4) + "..."},
      {"no topic, 119 units stay", of119, std::nullopt, of119},
      {"an emoji at the cut", emojiAtCut, "早餐", std::string(122, 'a') + "..."},
      {"a toned emoji at the cut", toneAtCut, "早餐", std::string(120, 'a') + "..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string tag = c.topic ? "#" + *c.topic + "#" : "@Zadareduvu";
    const std::string content = kv::UploadManager::postContent(c.desc, c.topic, link);
    EXPECT_EQ(content, c.text + " " + tag + " " + link);
    // The "..." is part of the text, so a cut text with its tag still fits the 130 units.
    EXPECT_LE(units(c.text) + units(tag), 130u);
  }

  // A run takes the topic the camera was opened for.
  fnd::UserDefaults::standard()->setObject(kv::UDKeyNameTopicData, Value{{"id", "301"}, {"name", "早餐"}});
  const std::string picid = publish();
  loop.runUntilIdle();
  ASSERT_EQ(social()->posts().size(), 1u);
  // Only the start is compared, because the link depends on the base URL and the picid.
  EXPECT_EQ(social()->posts()[0].content.substr(0, std::string("窗边的一杯拿铁 #早餐# http").size()),
            "窗边的一杯拿铁 #早餐# http");
}

TEST_F(UploadManagerTest, TheShareCardIsDrawnOncePerRunWithOrWithoutItsDescription) {
  EXPECT_EQ(uploads()->shareImage(), nullptr);
  const std::string date = kv::shareCardDateText(fnd::Date::now());
  const gfx::Size logo = gfx::Image::named("share_card_logo")->size();
  struct Case {
    const char* name;
    std::string desc;
    std::string text;  // as the card shows it
  };
  // The card trims the whitespace around the description and wraps it in 「」; a description of only
  // whitespace shows no text at all.
  for (const Case& c : {Case{"described", "  窗边的一杯拿铁，配一块肉桂卷\n", "「窗边的一杯拿铁，配一块肉桂卷」"},
                        Case{"blank", " \n ", ""}}) {
    SCOPED_TRACE(c.name);
    const std::string picid = "card" + std::to_string(++runs);
    // The run has no goods and no platforms, so it sends no goods request and makes no post.
    uploads()->uploadSendPhotoFile(writePhoto(picid), photoData(picid, 0, c.desc), std::nullopt, {});
    // The card exists as soon as the call returns, before the loop has run.
    auto card = uploads()->shareImage();
    ASSERT_NE(card, nullptr);
    // Unlike pictureModel, a second read returns the same card object.
    EXPECT_EQ(uploads()->shareImage(), card) << "kept for the run";
    const auto layout = kv::shareCardLayout(c.text, date, logo, kv::ShareCardLayout::kPublishedTextSize);
    EXPECT_EQ(card->size(), layout.size);
    if (c.text.empty()) {
      // With no text, the date sits 25 points below the photo.
      EXPECT_EQ(layout.date.minY(), layout.photo.maxY() + 25);
    }
    snapshotImage(card, std::string("share-card-") + c.name + ".png");
    // Finishes this run before the next case starts another.
    loop.runUntilIdle();
  }
  // An empty platform list means no post is made.
  EXPECT_TRUE(social()->posts().empty()) << "no platform, no post";
}

}  // namespace
