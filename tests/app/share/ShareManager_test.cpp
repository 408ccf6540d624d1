// The share dispatcher in the launched app against the development server: the sheets behind
// the login gate, what reaches Weibo, WeChat and QZone, the reward events and banners per kind
// and platform, the WeChat completion, report, collect, save and delete, and opened URLs.
// Pictures of the sheets, the Weibo card and WeChat's screen are kept in $KV_SNAPSHOT_DIR when
// set.
#include <gtest/gtest.h>

#include "Managers/AppConstants.h"
#include "account/LoginPopView.h"
#include "picture/PictureDetailViewController.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/controls/action_sheet.h"
#include "platform/ui/controls/alert_view.h"
#include "platform/ui/core/keyboard.h"
#include "profile/ProfileViewController.h"
#include "services/installed_apps/installed_apps.h"
#include "services/photo_library/stand_in_photo_library.h"
#include "tests/app/share/share_test_env.h"
#include "tests/ui/control_test_support.h"
#include "web/KVWebViewController.h"

namespace {

using kv::ShareManager;
using svc::PhotoAuthorizationStatus;
using svc::StandInPhotoLibrary;

// Runs the launched app's share manager against the development server. Each test opens a sheet
// with a showShareSheetWith… call, runs the loop so the sheet appears and picks an item with
// choose. It then answers any platform page or WeChat message and checks what was posted, which
// share events the server recorded and which banner or overlay showed. Shares within one test run
// one after another on the same manager, so settle lets one share's banner and overlays pass
// before the next begins. The helpers here build server addresses, save window snapshots and
// decode written images.
class ShareManagerTest : public kvtest::ShareTestEnvironment {
 protected:
  std::string site(const std::string& path) { return server->origin() + path; }
  void snapshot(const std::string& name) { kvtest::snapshot(*window, scratch("snapshots"), name); }
  // Lets the banner and overlays of one share go before the next.
  void settle() { loop.runFor(4); }
  // Records a failure and returns nullptr when the file cannot be read, so callers follow it with
  // ASSERT_NE before reading pixels.
  static gfx::ImagePtr decode(const std::string& file) {
    auto image = gfx::Image::fromFile(file, 1);
    EXPECT_TRUE(image.ok()) << file;
    return image.ok() ? *image : nullptr;
  }
};

TEST_F(ShareManagerTest, SheetsAskForALoginAndOfferDeleteOnlyForOnesOwnPicture) {
  auto others = picture("10404");
  // Signed out, the login card shows instead of a sheet; it is hidden before signing in so it does
  // not cover the sheets that follow.
  manager()->showShareSheetWithPicture(others);
  loop.runFor(1);
  EXPECT_EQ(sheet(), nullptr) << "signed out: no sheet";
  auto card = kvtest::findViewOfClass<kv::LoginPopView>(window);
  ASSERT_NE(card, nullptr);
  card->hidden();
  signIn();

  // Returns a one-item sentinel when no sheet is up, so a missing sheet fails the comparison
  // instead of dereferencing null.
  auto extras = [&] {
    auto shown = sheet();
    return shown ? shown->otherItemTitles() : std::vector<std::string>{"no sheet"};
  };
  manager()->showShareSheetWithPicture(others);
  loop.runFor(1);
  // Someone else's picture: download, collect and report.
  EXPECT_EQ(extras(), (std::vector<std::string>{"下载", "收藏", "举报"}));
  snapshot("share_sheet_picture.png");
  // The manager keeps the subject only once an item is chosen, not when the sheet shows.
  EXPECT_EQ(manager()->sharePicture(), nullptr) << "stored only when an item is chosen";
  sheet()->cancelSheet();
  loop.runFor(1);

  // 10401 is the signed-in user's own picture here, so delete takes report's place.
  manager()->showShareSheetWithPicture(picture("10401"));
  loop.runFor(1);
  EXPECT_EQ(extras(), (std::vector<std::string>{"下载", "收藏", "删除"}));
  sheet()->cancelSheet();
  loop.runFor(1);

  // With QQ not installed the QZone item is left off, and a topic sheet has no extra items.
  svc::setAppInstalledOnDevice("qq", false);
  manager()->showShareSheetWithTopic(topic("杯子"));
  loop.runFor(1);
  ASSERT_NE(sheet(), nullptr);
  EXPECT_TRUE(extras().empty());
  EXPECT_EQ(kvtest::findView(sheet(), kv::ShareActionSheet::itemIdentifier(kv::ShareItemTypeQzone)), nullptr);
  snapshot("share_sheet_topic.png");
}

TEST_F(ShareManagerTest, APictureGoesToWeiboThroughTheCardCutToLengthWithItsPhoto) {
  signIn();
  auto shared = picture("10404");
  // Caching the photo under its screen-sized address is what lets the Weibo post carry it.
  const gfx::ImagePtr photo = cacheImage(screenSized(shared->src));
  manager()->showShareSheetWithPicture(shared);
  loop.runFor(1);
  // A picture opens the editable card first, with the keyboard up; nothing is posted until
  // sendWeibo.
  choose(kv::ShareItemTypeWeibo);

  auto card = kvtest::findViewOfClass<kv::ShareWeiboPopView>(window);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->textView()->text(), "@" + *shared->owner->username + "：攒了一排玻璃瓶，阳光照进来很好看。");
  EXPECT_TRUE(ui::Keyboard::main().isVisible());
  snapshot("share_weibo_card.png");
  EXPECT_TRUE(social()->posts().empty()) << "nothing goes before send";

  // 141 one-unit characters exceed 140, so the post carries 130 of them, "...", a space and the
  // link.
  std::string long141, cut130;
  for (int i = 0; i < 141; ++i) long141 += "好";
  for (int i = 0; i < 130; ++i) cut130 += "好";
  sendWeibo(long141);
  const auto posts = social()->posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].platforms, std::vector<std::string>{"sina"});
  EXPECT_EQ(posts[0].content, cut130 + "... " + site("/web/detail?picid=10404"));
  auto posted = decode(posts[0].imageFile);
  ASSERT_NE(posted, nullptr);
  // The posted image is the cached photo, matched by width.
  EXPECT_EQ(posted->pixelWidth(), photo->pixelWidth());

  // One event records the share, naming the picture and, as its target, the picture's owner.
  const auto events = shareEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["kind"], "share");
  EXPECT_EQ(events[0]["picture"], "10404");
  EXPECT_EQ(events[0]["target"], "20004") << "to_user: the picture's owner";
  EXPECT_EQ(banner(), ShareManager::kRecommendPoints);
  // After the choice the manager holds the kind and the very model object it was given.
  EXPECT_EQ(manager()->sheetType(), kv::ShareSheetTypePicture);
  EXPECT_EQ(manager()->sharePicture(), shared);
}

TEST_F(ShareManagerTest, ProfilesAndTheAppGoToWeiboAtOnceAndAPhotoNotCachedGoesAsText) {
  signIn();
  // Profiles go to Weibo without the card; the avatar was not cached, so the post carries no
  // image.
  manager()->showShareSheetWithUserModel(user("20001"));
  loop.runFor(1);
  choose(kv::ShareItemTypeWeibo);
  EXPECT_EQ(kvtest::findViewOfClass<kv::ShareWeiboPopView>(window), nullptr);
  auto posts = social()->posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].content,
            "我在@Zadareduvu 上看到了@Mika 分享的好物清单，分享给大家(ง •̀_•́)ง " + site("/web/profile?kavelinid=20001"));
  EXPECT_EQ(posts[0].imageFile, "") << "the avatar is not in the cache";
  // An overlay confirms the post; settle lets it clear before the app's share.
  EXPECT_EQ(overlay(), ShareManager::kWeiboShared);
  settle();

  // The app's share also goes at once, with its link under /app and the bundle's launch image.
  manager()->showShareSheetWithZadaredUvu();
  loop.runFor(1);
  choose(kv::ShareItemTypeWeibo);
  posts = social()->posts();
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[1].content, "所有生活的美学旨在抵抗一个字——忙 " + site("/app"));
  auto launchImage = decode(posts[1].imageFile);
  ASSERT_NE(launchImage, nullptr);
  EXPECT_EQ(launchImage->pixelHeight(), 960) << "the bundle's launch image";
  // Neither the profile share nor the app share earns an event or a banner.
  EXPECT_TRUE(shareEvents().empty());
  EXPECT_EQ(banner(), "");
}

TEST_F(ShareManagerTest, RewardEventsAndBannersFollowTheKindAndThePlatform) {
  signIn();
  // QZone shares need a bound QQ account.
  bindQQ();
  auto shared = picture("10404");
  auto cups = topic("杯子");
  auto mika = user("20001");
  // The avatar is cached so user shares have an image.
  cacheImage(*mika->icon);
  // Goods reuse picture id 10404, yet the table expects them to record nothing.
  auto goods = std::make_shared<kv::GoodsModel>();
  goods->picid = "10404";
  goods->title = "玻璃瓶";
  goods->desc = "攒了一排";
  auto article = std::make_shared<kv::ArticleModel>();
  article->articleId = "7";
  article->title = "厨房好物";
  article->desc = "十件让做饭变轻松的小东西";

  struct Case {
    const char* name;
    std::function<void()> open;
    std::int64_t item;
    const char* event;  // the kind of the event the server records, "" for none
    std::string banner;
    // The platform says no: its grant is gone and the person cancels its page.
    bool refused = false;
  };
  // Pictures record "share" and show kRecommendPoints, or kSharePoints on QZone; topics record
  // "topic-share" with no banner; goods, users, the app and articles record nothing.
  const std::vector<Case> cases = {
      {"picture to Weibo", [&] { manager()->showShareSheetWithPicture(shared); }, kv::ShareItemTypeWeibo, "share",
       ShareManager::kRecommendPoints},
      {"picture to WeChat", [&] { manager()->showShareSheetWithPicture(shared); }, kv::ShareItemTypeWechatSession,
       "share", ShareManager::kRecommendPoints},
      {"picture to QZone", [&] { manager()->showShareSheetWithPicture(shared); }, kv::ShareItemTypeQzone, "share",
       ShareManager::kSharePoints},
      {"topic to Weibo", [&] { manager()->showShareSheetWithTopic(cups); }, kv::ShareItemTypeWeibo, "topic-share", ""},
      {"topic to moments", [&] { manager()->showShareSheetWithTopic(cups); }, kv::ShareItemTypeWechatTimeline,
       "topic-share", ""},
      {"topic to QZone", [&] { manager()->showShareSheetWithTopic(cups); }, kv::ShareItemTypeQzone, "topic-share", ""},
      {"goods to Weibo", [&] { manager()->showShareSheetWithGoodsModel(goods); }, kv::ShareItemTypeWeibo, "", ""},
      {"goods to WeChat", [&] { manager()->showShareSheetWithGoodsModel(goods); }, kv::ShareItemTypeWechatSession, "",
       ""},
      {"user to QZone", [&] { manager()->showShareSheetWithUserModel(mika); }, kv::ShareItemTypeQzone, "", ""},
      {"user to WeChat", [&] { manager()->showShareSheetWithUserModel(mika); }, kv::ShareItemTypeWechatSession, "", ""},
      {"app to WeChat", [&] { manager()->showShareSheetWithZadaredUvu(); }, kv::ShareItemTypeWechatTimeline, "", ""},
      {"article to Weibo", [&] { manager()->showShareSheetWithArticle(article); }, kv::ShareItemTypeWeibo, "", ""},
      {"article to QZone", [&] { manager()->showShareSheetWithArticle(article); }, kv::ShareItemTypeQzone, "", ""},
      // Refusals last: they take the platforms' grants away.
      {"picture to Weibo, refused", [&] { manager()->showShareSheetWithPicture(shared); }, kv::ShareItemTypeWeibo, "",
       "", true},
      {"topic to QZone, refused", [&] { manager()->showShareSheetWithTopic(cups); }, kv::ShareItemTypeQzone, "", "",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Counts taken before the case, so each case checks only what it adds.
    const size_t events = shareEvents().size(), posts = social()->posts().size(),
                 messages = wechat()->messages().size();
    if (c.refused) {
      // Revoking the grant makes the platform open its page again: sina for Weibo, qq for QZone.
      social()->revokeAuthorization(c.item == kv::ShareItemTypeWeibo ? "sina" : "qq", nullptr);
      loop.runFor(0.1);
    }
    c.open();
    loop.runFor(1);
    choose(c.item);
    // The card is sent only when it appeared.
    if (c.item == kv::ShareItemTypeWeibo && kvtest::findViewOfClass<kv::ShareWeiboPopView>(window)) sendWeibo();
    if (c.refused) {
      // The person cancels the platform page; the checks below expect no post, no event and no
      // banner.
      ASSERT_TRUE(social()->cancelOpenPage());
      loop.runFor(1);
      // Drains the remaining work so that a late post or event would still be counted.
      loop.runUntilIdle();
      ASSERT_EQ(social()->posts().size(), posts);
    } else if (c.item == kv::ShareItemTypeWechatSession || c.item == kv::ShareItemTypeWechatTimeline) {
      ASSERT_EQ(wechat()->messages().size(), messages + 1);
      // WeChat answers success, which is what earns WeChat shares their event and banner.
      answerWechat(true);
    } else {
      ASSERT_EQ(social()->posts().size(), posts + 1) << "the platform took the post";
    }
    const auto after = shareEvents();
    // The new event is read at index 0; topic events also name the topic's id.
    ASSERT_EQ(after.size(), events + (*c.event ? 1 : 0));
    if (*c.event) {
      EXPECT_EQ(after[0]["kind"], c.event);
      if (std::string(c.event) == "topic-share") {
        EXPECT_EQ(after[0]["topic"], *cups->tid);
      }
    }
    EXPECT_EQ(banner(), c.banner);
    settle();
  }
}

TEST_F(ShareManagerTest, WechatGetsAWebPageExceptOnesOwnPictureFromTheProfileScreen) {
  signIn();
  auto own = picture("10401");
  // The photo is cached so both the thumbnail and the card can be made from it.
  cacheImage(screenSized(own->src));

  // Outside the profile screen, one's own picture goes to a chat, scene 0, as a web page with a
  // 100-pixel thumbnail.
  manager()->showShareSheetWithPicture(own);
  loop.runFor(1);
  choose(kv::ShareItemTypeWechatSession);
  auto message = wechat()->messages().back();
  EXPECT_EQ(message.scene, 0);
  EXPECT_EQ(message.title, "搪瓷杯");
  EXPECT_EQ(message.description, "楼下杂货铺淘来的老搪瓷杯，喝茶刚好。");
  EXPECT_EQ(message.webpageUrl, site("/web/detail?picid=10401"));
  auto thumbnail = decode(message.thumbnailFile);
  ASSERT_NE(thumbnail, nullptr);
  EXPECT_EQ(thumbnail->pixelWidth(), 100);
  EXPECT_EQ(thumbnail->pixelHeight(), 100);
  // A cancelled WeChat answer earns no event and no banner.
  answerWechat(false);
  EXPECT_TRUE(shareEvents().empty()) << "cancelled: no event";
  EXPECT_EQ(banner(), "");

  // On the profile screen the same picture goes to moments, scene 1, as the share card alone: no
  // page address, the photo's own address as imageUrl and a 640-pixel card taller than wide.
  showScreen(std::make_shared<kv::ProfileViewController>());
  manager()->showShareSheetWithPicture(own);
  loop.runFor(1);
  choose(kv::ShareItemTypeWechatTimeline);
  snapshot("wechat_share_card.png");
  message = wechat()->messages().back();
  EXPECT_EQ(message.scene, 1);
  EXPECT_EQ(message.webpageUrl, "") << "the card goes alone";
  EXPECT_EQ(message.imageUrl, *own->src);
  auto shared = decode(message.imageFile);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->pixelWidth(), 640) << "the share card, 320 points at 2x";
  EXPECT_GT(shared->pixelHeight(), shared->pixelWidth());
  // Accepted this time: one event and the recommend banner.
  answerWechat(true);
  EXPECT_EQ(shareEvents().size(), 1u);
  EXPECT_EQ(banner(), ShareManager::kRecommendPoints);
  settle();

  // A profile shared from the profile screen keeps its link.
  manager()->showShareSheetWithUserModel(user(kMe));
  loop.runFor(1);
  choose(kv::ShareItemTypeWechatSession);
  message = wechat()->messages().back();
  EXPECT_EQ(message.title, "我在@Kavelin分享了很多身边好物，在这里每天都有新的发现。");
  // The signed-in user's own profile gets the first-person title and the profile link.
  EXPECT_EQ(message.webpageUrl, site("/web/profile?kavelinid=10086"));
}

TEST_F(ShareManagerTest, ADirectWechatShareHearsItsAnswerOnceAndEarnsNothing) {
  signIn();
  std::vector<bool> answers;
  const gfx::ImagePtr image = gfx::Image::named("LaunchImage-700");
  // A direct share of kind Other, whose completion hears WeChat's answer.
  manager()->setSheetType(kv::ShareSheetTypeOther);
  manager()->shareImageToWeixinWithScene(0, std::string("我在@Zadareduvu 上分享了我的私家好物，小伙伴来看看吧"),
                                         std::nullopt, image, std::nullopt, site("/invite/10086"),
                                         [&](bool ok) { answers.push_back(ok); });
  loop.runFor(1);
  answerWechat(true);
  EXPECT_EQ(answers, std::vector<bool>{true});
  // A direct share records nothing and shows no banner.
  EXPECT_TRUE(shareEvents().empty());
  EXPECT_EQ(banner(), "");

  // A picture shared next answers with its own event and banner only.
  manager()->showShareSheetWithPicture(picture("10404"));
  loop.runFor(1);
  choose(kv::ShareItemTypeWechatSession);
  answerWechat(true);
  // The completion is let go once used, so the picture's answer reaches only the picture.
  EXPECT_EQ(answers, std::vector<bool>{true}) << "the invitation's completion does not run again";
  EXPECT_EQ(shareEvents().size(), 1u);
  EXPECT_EQ(banner(), ShareManager::kRecommendPoints);
  settle();

  // Without WeChat: the alert, nothing sent, no answer.
  svc::setAppInstalledOnDevice("wechat", false);
  // Messages counted first, so anything sent while WeChat is missing would show.
  const size_t sent = wechat()->messages().size();
  manager()->shareImageToWeixinWithScene(1, std::string("x"), std::nullopt, image, std::nullopt, site("/invite/10086"),
                                         [&](bool ok) { answers.push_back(ok); });
  auto alert = kvtest::findViewOfClass<ui::AlertView>(window);
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title(), "提示");
  EXPECT_EQ(alert->message(), "没有安装手机微信客户端");
  EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex()), "确定");
  loop.runFor(1);
  EXPECT_EQ(wechat()->messages().size(), sent);
  // answers still holds only the first call: with the alert shown, the completion never ran.
  EXPECT_EQ(answers.size(), 1u);
}

TEST_F(ShareManagerTest, QzoneGetsTheLinkTitleAndTheShareCardThroughJpeg) {
  signIn();
  bindQQ();
  auto cups = topic("杯子");
  // The cover is cached under its screen-sized address so a card can be drawn from it.
  cacheImage(screenSized(cups->theme_pic_src));
  manager()->showShareSheetWithTopic(cups);
  loop.runFor(1);
  choose(kv::ShareItemTypeQzone);
  const auto posts = social()->posts();
  ASSERT_EQ(posts.size(), 1u);
  // QZone gets the description as content, the topic link and the name as title; its image is the
  // 640-pixel card, taller than wide.
  EXPECT_EQ(posts[0].platforms, std::vector<std::string>{"qzone"});
  EXPECT_EQ(posts[0].content, *cups->desc);
  EXPECT_EQ(posts[0].link, site("/topic/" + *cups->tid));
  EXPECT_EQ(posts[0].title, *cups->theme_name);
  auto card = decode(posts[0].imageFile);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->pixelWidth(), 640);
  EXPECT_GT(card->pixelHeight(), 640) << "the topic's share card";
}

TEST_F(ShareManagerTest, TheReportPageNamesThePictureAndTheReporterWithEncodedValues) {
  signIn();
  auto reported = picture("10404");
  reported->picid = "10404&x=1 2";  // a picture id that would break the address unencoded
  manager()->showShareSheetWithPicture(reported);
  loop.runFor(1);
  choose(kv::ShareItemTypeReport);
  loop.runFor(1);
  auto web = std::dynamic_pointer_cast<kv::KVWebViewController>(homeStack()->topViewController());
  ASSERT_NE(web, nullptr);
  EXPECT_EQ(web->title(), "举报");
  ASSERT_TRUE(web->URL());
  const std::string address = web->URL()->absoluteString();
  // &, = and space become %26, %3D and %20; the owner's id follows the picture's.
  const std::string head = site("/web/report?picid=10404%26x%3D1%202&kavelinid=20004");
  ASSERT_EQ(address.substr(0, head.size()), head);
  // The reporter and the Weibo id may come in either order, so both orders are accepted.
  const std::string tail = address.substr(head.size());
  EXPECT_TRUE(tail == "&reporter=10086&sina_id=2810375501" || tail == "&sina_id=2810375501&reporter=10086") << tail;
}

TEST_F(ShareManagerTest, CollectSaysWhatTheServerAnswered) {
  signIn();
  auto shared = picture("10407");
  ASSERT_FALSE(shared->has_collected);
  // Returns the overlay text shown half a second after choosing collect, then lets it clear.
  auto collect = [&](const std::shared_ptr<kv::PictureModel>& p) {
    manager()->showShareSheetWithPicture(p);
    loop.runFor(1);
    choose(kv::ShareItemTypeCollect);
    loop.runFor(0.5);
    const std::string said = overlay();
    settle();
    return said;
  };
  // The first collect succeeds; a fresh fetch shows the server's flag while the old model still
  // says false.
  EXPECT_EQ(collect(shared), ShareManager::kCollected);
  EXPECT_TRUE(picture("10407")->has_collected) << "the server keeps it";
  EXPECT_FALSE(shared->has_collected) << "the model is left as it was";

  // A picture known to be collected asks nothing: a refusal would have said so.
  server->faults().add("collect/picture", {.kind = devserver::Fault::Kind::Refuse, .times = -1});
  // A freshly fetched model is already collected, so the server is not asked and the refusal is
  // never met.
  EXPECT_EQ(collect(picture("10407")), ShareManager::kAlreadyCollected);
  EXPECT_EQ(collect(shared), ShareManager::kCollectFailed) << "a refusal is no success";
  server->faults().clear();
  // Every time: the transfer layer sends a request again when a kept-alive connection dies
  // unanswered, so a single drop may not reach the app.
  server->faults().add("collect/picture", {.kind = devserver::Fault::Kind::Drop, .times = -1});
  // Drops on every try end in the same failure.
  EXPECT_EQ(collect(shared), ShareManager::kCollectFailed);
}

TEST_F(ShareManagerTest, SaveWritesTheShareImageToTheAlbumOnlyWhenItCan) {
  signIn();
  StandInPhotoLibrary::setAuthorizationStatus(PhotoAuthorizationStatus::Authorized);
  // Returns the overlay text shown after choosing save, then lets it clear.
  auto save = [&](const std::shared_ptr<kv::PictureModel>& p) {
    manager()->showShareSheetWithPicture(p);
    loop.runFor(1);
    choose(kv::ShareItemTypeSave);
    loop.runFor(0.5);
    const std::string said = overlay();
    settle();
    return said;
  };
  auto others = picture("10404");
  // Another's picture saves the cached photo itself.
  const gfx::ImagePtr photo = cacheImage(screenSized(others->src));
  EXPECT_EQ(save(others), ShareManager::kSaved);
  auto saved = StandInPhotoLibrary::savedPhotos();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(decode(saved[0].string())->pixelWidth(), photo->pixelWidth());

  // One's own picture from the profile screen: the share card.
  auto own = picture("10401");
  cacheImage(screenSized(own->src));
  showScreen(std::make_shared<kv::ProfileViewController>());
  // One's own picture on the profile screen saves the share card, taller than it is wide.
  EXPECT_EQ(save(own), ShareManager::kSaved);
  saved = StandInPhotoLibrary::savedPhotos();
  ASSERT_EQ(saved.size(), 2u);
  auto card = decode(saved[1].string());
  EXPECT_GT(card->pixelHeight(), card->pixelWidth());

  // Refused by the album, or nothing to save: said so, nothing written.
  StandInPhotoLibrary::setAuthorizationStatus(PhotoAuthorizationStatus::Denied);
  // Denied album access fails the save.
  EXPECT_EQ(save(others), ShareManager::kSaveFailed);
  StandInPhotoLibrary::setAuthorizationStatus(PhotoAuthorizationStatus::Authorized);
  EXPECT_EQ(save(picture("10407")), ShareManager::kSaveFailed) << "its photo is not in the cache";
  // Neither failure wrote a file.
  EXPECT_EQ(StandInPhotoLibrary::savedPhotos().size(), 2u);
}

TEST_F(ShareManagerTest, DeleteTakesThePictureAwayOnlyOnceTheServerHasHiddenIt) {
  signIn();
  std::vector<std::shared_ptr<kv::PictureModel>> deleted;
  // Gathers each announced deletion so the test can see it arrives only after the server hides the
  // picture.
  auto token = fnd::NotificationCenter::defaultCenter()->addObserver(
      kv::NotificationDeletePicture,
      [&](const fnd::Notification& n) { deleted.push_back(n.objectAs<kv::PictureModel>()); });
  // Chooses delete, checks the confirmation's title and buttons, presses the destructive one and
  // lets the request finish.
  auto confirmDelete = [&](const std::shared_ptr<kv::PictureModel>& p) {
    manager()->showShareSheetWithPicture(p);
    loop.runFor(1);
    choose(kv::ShareItemTypeDelete);
    auto confirm = kvtest::findViewOfClass<ui::ActionSheet>(window);
    EXPECT_NE(confirm, nullptr);
    if (!confirm) return;
    EXPECT_EQ(confirm->title(), "确定要删除此照片?");
    EXPECT_EQ(confirm->buttonTitleAtIndex(confirm->destructiveButtonIndex()), "删除照片");
    EXPECT_EQ(confirm->buttonTitleAtIndex(confirm->cancelButtonIndex()), "取消");
    confirm->clickButtonAtIndex(confirm->destructiveButtonIndex());
    loop.runFor(1);
    loop.runUntilIdle();
  };
  auto own = picture("10401");
  auto detail = std::make_shared<kv::PictureDetailViewController>(own);
  // The picture's own screen is on top, so a success should pop it.
  showScreen(detail);

  // Refused, or no answer at all: it stays everywhere.
  for (const auto kind : {devserver::Fault::Kind::Refuse, devserver::Fault::Kind::Drop}) {
    SCOPED_TRACE(static_cast<int>(kind));
    // The fault holds for every request until cleared.
    server->faults().add("hide_picture", {.kind = kind, .times = -1});
    confirmDelete(own);
    server->faults().clear();
    EXPECT_EQ(overlay(), ShareManager::kDeleteFailed);
    EXPECT_TRUE(deleted.empty());
    EXPECT_EQ(homeStack()->topViewController(), detail);
    // comment_list still answers true for the picture, so the server has not hidden it.
    EXPECT_EQ(api("comment_list", {{"picid", "10401"}})["status"], true);
    settle();
  }

  // Hidden by the server: announced, and the picture's screen goes.
  confirmDelete(own);
  // One notification carrying the same model object; then the detail screen is gone and
  // comment_list answers false.
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(deleted[0], own);
  EXPECT_NE(homeStack()->topViewController(), detail);
  EXPECT_EQ(api("comment_list", {{"picid", "10401"}})["status"], false);

  // From a list screen: announced, nothing popped.
  ASSERT_EQ(homeStack()->viewControllers().size(), 1u);
  // Another picture from the list: announced, but the stack keeps its single controller.
  confirmDelete(picture("10422"));
  EXPECT_EQ(deleted.size(), 2u);
  EXPECT_EQ(homeStack()->viewControllers().size(), 1u);
}

// The login service as it runs here, answering yes to every URL and keeping what it was given.
class AnsweringService : public svc::StandInSocialService {
 public:
  // Every URL handed to the service, in order.
  std::vector<std::string> offered;
  // Answers yes to every URL.
  bool handleOpenURL(std::string_view url) override {
    offered.emplace_back(url);
    return true;
  }
};

TEST_F(ShareManagerTest, OpenedURLsGoToWechatOrTheLinksAndTheServiceAnswers) {
  signIn();
  // A link of the app opens its screen; the service, not the link, answers.
  EXPECT_FALSE(app->handleOpenURL("kavelin://picid/10404"));
  // The picture link pushes its detail screen for id 10404.
  loop.runFor(1);
  auto opened = std::dynamic_pointer_cast<kv::PictureDetailViewController>(homeStack()->topViewController());
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->pictureId(), "10404");

  // A WeChat URL answering no share of WeChat's does nothing.
  EXPECT_FALSE(app->handleOpenURL("wxa7465044c083efdb://sendmessage?id=0123&errCode=0"));
  loop.runFor(1);
  // No share of WeChat's is waiting, so nothing is recorded.
  EXPECT_TRUE(shareEvents().empty());
  EXPECT_EQ(banner(), "");

  // WeChat's real answer reaches the share, and the service too.
  auto answering = std::make_shared<AnsweringService>();
  // Replaces the shared service so the URL it receives can be checked.
  svc::SocialService::setShared(answering);
  manager()->showShareSheetWithPicture(picture("10404"));
  loop.runFor(1);
  choose(kv::ShareItemTypeWechatSession);
  // The message id ties WeChat's answer to this share.
  const std::string id = wechat()->messages().back().id;
  answerWechat(true);
  EXPECT_EQ(shareEvents().size(), 1u);
  // The service got WeChat's URL as it came, id and errCode included.
  ASSERT_EQ(answering->offered.size(), 1u);
  EXPECT_EQ(answering->offered[0], "wxa7465044c083efdb://sendmessage?id=" + id + "&errCode=0");
  // The same id without errCode: the manager returns the service's yes, and the share is not
  // answered again.
  EXPECT_TRUE(manager()->handleOpenURL(fnd::URL::parse("wxa7465044c083efdb://sendmessage?id=" + id).value()))
      << "the service's answer, not WeChat's";
  EXPECT_EQ(shareEvents().size(), 1u) << "delivered once";
}

}  // namespace
