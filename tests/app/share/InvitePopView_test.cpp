// The invite card: its layout for both reasons, and each choice from the key request to the
// platform's answer and the credit; the score card's page and button.
#include "share/InvitePopView.h"

#include <gtest/gtest.h>

#include "Managers/ShareManager.h"
#include "network/KVNetworkConfigManager.h"
#include "onboarding/GameSharePopView.h"
#include "platform/ui/controls/alert_view.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/core/screen.h"
#include "services/installed_apps/installed_apps.h"
#include "services/web_image/image_cache.h"
#include "services/wechat/stand_in_wechat_client.h"
#include "tests/app/account/account_test_env.h"
#include "tests/ui/control_test_support.h"

namespace {

using kv::InvitePopView;
using kvtest::RecordingServer;

// SetUp stores an image under this avatar URL in the image cache, and the Weibo post and the
// WeChat thumbnail carry that cached image.
constexpr const char kAvatar[] = "http://127.0.0.1:9/images/avatar-10086.png";

// Signed in with Weibo as 10086, whose avatar is in the image cache.
class InviteCardTest : public kvtest::AccountTestEnvironment {
 protected:
  // Every credit confirmation answers success, so whether points are added depends only on whether
  // the app asks. The score starts at 5, which the refused-Weibo test expects to be unchanged.
  void SetUp() override {
    AccountTestEnvironment::SetUp();
    // Gives the snapshots a fixed colour behind the card.
    window->rootViewController()->view()->setBackgroundColor(gfx::Color::rgb(226, 224, 220));
    server.on("/api/confirm_action", RecordingServer::json({{"status", true}}));
    signIn("sina");
    wechat()->registerApp("wxa7465044c083efdb");
    manager()->userModel()->icon = kAvatar;
    manager()->userModel()->point = 5;
    // A 40×40 image at scale 2 under kAvatar. The later checks for a non-empty imageFile and
    // thumbnailFile depend on it being in the cache.
    svc::ImageCache::sharedImageCache()->storeImage(gfx::Image::withColor(gfx::Color::rgb(187, 94, 78), {40, 40}, 2),
                                                    kAvatar);
  }
  // Null if the shared client is not of this class, since the cast is dynamic.
  std::shared_ptr<svc::StandInWechatClient> wechat() {
    return std::dynamic_pointer_cast<svc::StandInWechatClient>(svc::WechatClient::shared());
  }
  // Runs the loop for one second so the show has finished before frames are read.
  std::shared_ptr<InvitePopView> shownCard(std::int64_t fromType) {
    auto card = InvitePopView::initWithFromType(fromType);
    card->show();
    loop.runFor(1);
    return card;
  }
  // WeChat answers the request on its screen: the screen goes and the share manager hears it.
  void answerWechat(bool sent) {
    // Cancelling the open request takes WeChat's screen away. onResp then delivers the answer:
    // success earns the credit and user-cancel earns none.
    ASSERT_TRUE(wechat()->hasOpenRequest());
    ASSERT_TRUE(wechat()->cancelOpenRequest());
    loop.runFor(1);
    svc::WechatResponse response;
    response.kind = svc::WechatResponse::Kind::SendMessage;
    response.errCode = sent ? svc::kWechatSuccess : svc::kWechatUserCancel;
    kv::ShareManager::sharedManager()->onResp(response);
    // Runs to idle so any confirm_action request and the point update have finished before the
    // caller checks them.
    loop.runUntilIdle();
  }
};

TEST_F(InviteCardTest, TheCardSaysWhyAndLaysOutTheThreeChoices) {
  struct Case {
    std::int64_t fromType;
    const char* action;
    const char* snapshot;
  };
  // Type 7 is neither named reason, and its message uses the download-watermark wording. It has no
  // snapshot.
  const Case cases[] = {{kv::InviteFromTypeCreateTopic, "创建话题", "invite_card_create_topic.png"},
                        {kv::InviteFromTypeDownloadWatermark, "下载水印", "invite_card_download_watermark.png"},
                        {7, "下载水印", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    auto card = shownCard(c.fromType);
    const auto& content = card->contentView();
    EXPECT_EQ(content->bounds().size, gfx::Size(260, 389));
    std::vector<std::shared_ptr<ui::Label>> labels;
    for (const auto& view : content->subviews())
      if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) labels.push_back(label);
    // The labels are taken in subview order: title, message, footer.
    ASSERT_EQ(labels.size(), 3u);
    const auto &title = labels[0], &message = labels[1], &footer = labels[2];
    // The gaps above the buttons (30, 30, 30, 25) give up one common cut where the texts take
    // more lines than the card has room for, so the buttons keep 10 points above the footer.
    EXPECT_EQ(title->text(), "积分不足");
    // One cut is taken from every gap. For example, a title at y 22 gives cut 8, so the message
    // starts 22 below the title instead of 30.
    const double cut = 30 - title->frame().minY();
    EXPECT_GE(cut, 0);
    EXPECT_LE(cut, 17);
    EXPECT_EQ(message->text(), std::string("积分不足，未能") + c.action + "。推荐朋友加入「Kavelin」可更快获取积分");
    EXPECT_EQ(message->frame().minY(), title->frame().maxY() + 30 - cut);
    EXPECT_LE(message->frame().width(), 230);
    EXPECT_NEAR(message->frame().midX(), 130, 0.5);
    // The first image view in the content is the divider line under the message.
    auto line = kvtest::findViewOfClass<ui::ImageView>(content);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->image()->bundleName(), "scorecharts_intro_line");
    EXPECT_EQ(line->frame().minY(), message->frame().maxY() + 30 - cut);

    struct Look {
      const char* title;
      const char* points;
      gfx::Color background;
      int tag;
    };
    // Each button's tag equals the points it offers: chat 10, moments 30, Weibo 20.
    const Look looks[] = {{"分享到微信好友", "10积分", gfx::Color::rgb(147, 186, 100), 10},
                          {"分享到微信朋友圈", "30积分", gfx::Color::rgb(94, 205, 160), 30},
                          {"分享到新浪微博", "20积分", gfx::Color::rgb(187, 94, 78), 20}};
    const auto& buttons = card->inviteButtons();
    ASSERT_EQ(buttons.size(), 3u);
    // The buttons start 25 − cut below the line, each 35 high with a 10-point gap, hence the 45
    // step.
    double top = line->frame().maxY() + 25 - cut;
    for (size_t i = 0; i < 3; ++i) {
      const auto& b = buttons[i];
      EXPECT_EQ(b->frame(), gfx::Rect(20, top, 220, 35));
      top += 45;
      EXPECT_EQ(b->currentTitle(), looks[i].title);
      EXPECT_EQ(b->backgroundColor(), looks[i].background);
      EXPECT_EQ(b->tag(), looks[i].tag);
      EXPECT_EQ(b->imageRect().minX(), 5) << "image inset 5, content at the left";
      // The title starts after the image plus 10 less 5. An image 20 wide puts the title at x 30.
      EXPECT_EQ(b->titleRect().minX(), 5 + b->imageRect().width() + 10 - 5);
      // The points label sits in the button's last subview, right-aligned 10 inside the 220-wide
      // button and centred on half of its 35-point height.
      auto points = kvtest::findViewOfClass<ui::Label>(b->subviews().back());
      ASSERT_NE(points, nullptr);
      EXPECT_EQ(points->text(), looks[i].points);
      EXPECT_EQ(points->frame().maxX(), 210);
      EXPECT_NEAR(points->frame().midY(), 17.5, 0.5);
    }
    EXPECT_EQ(footer->text(), "若朋友成功下载\n可额外再获得50积分哦");
    EXPECT_EQ(footer->frame().maxY(), 389 - 25);
    // The 1e-9 allows for floating-point error in the computed frames.
    EXPECT_GE(footer->frame().minY() - buttons.back()->frame().maxY(), 10 - 1e-9) << "nothing overlaps";
    // When the texts were squeezed, the layout leaves exactly the 10-point minimum.
    if (cut > 0) {
      EXPECT_DOUBLE_EQ(footer->frame().minY() - buttons.back()->frame().maxY(), 10);
    }
    if (c.snapshot) kvtest::snapshot(*window, scratch("snapshots"), c.snapshot);
    // Taken off so the next case's card is alone in the window and in its snapshot.
    card->removeFromSuperview();
  }
}

TEST_F(InviteCardTest, AChoiceAsksForAKeySharesTheLinkAndCreditsOnlyWhatThePlatformSent) {
  const std::string root = kv::KVNetworkConfigManager::sharedManager()->productionURLString();
  // The key holds "/" and "&", which the link must percent-encode, as a1%2Fb2%26c.
  const auto withKey = RecordingServer::json({{"status", true}, {"data", {{"i_key", "a1/b2&c"}}}});
  const auto withoutKey = RecordingServer::json({{"status", true}, {"message", "ok"}});
  // A failed key request still shares, with a link that has no key.
  const auto refused = RecordingServer::Reply{500, "busy", "text/plain"};
  struct Case {
    const char* name;
    std::int64_t type;
    RecordingServer::Reply keyAnswer;
    bool platformSent;
    std::string link;
    std::int64_t credit;
  };
  // The credit equals the button's points, or 0 when the platform did not send.
  const Case cases[] = {
      {"chat with a key", 0, withKey, true, root + "/invite/10086?i_key=a1%2Fb2%26c", 10},
      {"moments, no key in the answer", 1, withoutKey, true, root + "/invite/10086", 30},
      {"chat, the key request failed, cancelled in WeChat", 0, refused, false, root + "/invite/10086", 0},
      {"Weibo with a key", 2, withKey, true, root + "/invite/10086?i_key=a1%2Fb2%26c", 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The key answer is replaced and the records are cleared for each case, so request counts are
    // per case.
    server.on("/api/invitation_key", c.keyAnswer);
    server.clear();
    // The score and post count before the tap, so only this case's change is compared.
    const std::int64_t before = manager()->userModel()->point;
    const size_t posts = service()->posts().size();
    auto card = shownCard(kv::InviteFromTypeCreateTopic);
    kvtest::tap(kvtest::findView(card, InvitePopView::buttonIdentifier(c.type)));
    // After 0.35 s the card is already off screen. Running to idle then lets the key request and
    // the share complete.
    loop.runFor(0.35);
    EXPECT_EQ(card->superview(), nullptr) << "the card went before the server was asked";
    loop.runUntilIdle();

    const auto keyRequests = server.requests("/api/invitation_key");
    ASSERT_EQ(keyRequests.size(), 1u);
    EXPECT_EQ(keyRequests[0].params.at("type"), std::to_string(c.type));
    EXPECT_EQ(keyRequests[0].params.at("didudozed"), "10086");
    EXPECT_EQ(keyRequests[0].params.at("token"), manager()->userModel()->token.value_or(""));

    // Type 2 posts to Weibo through the share service. Types 0 and 1 go to WeChat with the scene
    // equal to the type.
    if (c.type == 2) {
      ASSERT_EQ(service()->posts().size(), posts + 1);
      const auto post = service()->posts().back();
      EXPECT_EQ(post.platforms, std::vector<std::string>{"sina"});
      // The Weibo text ends with "！" and the link. The WeChat title is the same sentence without
      // either, and the link goes in webpageUrl.
      EXPECT_EQ(post.content, "我在@Zadareduvu 上分享了我的私家好物，小伙伴来看看吧！" + c.link);
      EXPECT_FALSE(post.imageFile.empty()) << "the cached avatar goes with it";
    } else {
      ASSERT_FALSE(wechat()->messages().empty());
      const auto sent = wechat()->messages().back();
      EXPECT_EQ(sent.scene, c.type);
      EXPECT_EQ(sent.title, "我在@Zadareduvu 上分享了我的私家好物，小伙伴来看看吧");
      EXPECT_EQ(sent.description, "");
      EXPECT_EQ(sent.webpageUrl, c.link);
      EXPECT_FALSE(sent.thumbnailFile.empty());
      EXPECT_EQ(kv::ShareManager::sharedManager()->sheetType(), kv::ShareSheetTypeOther);
      answerWechat(c.platformSent);
    }
    // The score changes only through the confirmed credit.
    EXPECT_EQ(manager()->userModel()->point, before + c.credit);
    const auto confirms = server.requests("/api/confirm_action");
    if (c.credit) {
      ASSERT_EQ(confirms.size(), 1u);
      EXPECT_EQ(confirms[0].params.at("type"), std::to_string(c.type));
      EXPECT_EQ(confirms[0].params.at("didudozed"), "10086");
    } else {
      EXPECT_TRUE(confirms.empty());
    }
    // An invite never asks for the share reward endpoint.
    EXPECT_TRUE(server.requests("/api/add_user_event").empty()) << "an invite is no share with a reward";
  }

  // A later WeChat share of something else does not credit the invite again.
  const std::int64_t points = manager()->userModel()->point;
  // The invite's pending credit was spent by its answer, so this unrelated share must not reach
  // confirm_action.
  server.clear();
  kv::ShareManager::sharedManager()->shareImageToWeixinWithScene(1, std::string("别的"), std::nullopt, nullptr,
                                                                 std::nullopt, std::string("https://example.com/x"));
  answerWechat(true);
  EXPECT_EQ(manager()->userModel()->point, points);
  EXPECT_TRUE(server.requests("/api/confirm_action").empty());
}

TEST_F(InviteCardTest, WithoutWechatOrAWeiboGrantNothingIsCredited) {
  server.on("/api/invitation_key", RecordingServer::json({{"status", true}, {"data", {{"i_key", "k"}}}}));
  // WeChat missing: the share manager's alert, nothing sent.
  svc::setAppInstalledOnDevice("wechat", false);
  auto card = shownCard(kv::InviteFromTypeCreateTopic);
  kvtest::tap(kvtest::findView(card, InvitePopView::buttonIdentifier(1)));
  loop.runUntilIdle();
  EXPECT_TRUE(wechat()->messages().empty());
  EXPECT_NE(kvtest::findViewOfClass<ui::AlertView>(window), nullptr);

  // Weibo refused (the grant was revoked): no presenting screen, so no page; nothing credited.
  service()->revokeAuthorization("sina", nullptr);
  loop.runUntilIdle();
  server.clear();
  card = shownCard(kv::InviteFromTypeDownloadWatermark);
  kvtest::tap(kvtest::findView(card, InvitePopView::buttonIdentifier(2)));
  loop.runUntilIdle();
  EXPECT_FALSE(service()->openPagePlatform().has_value());
  EXPECT_EQ(manager()->userModel()->point, 5);
  EXPECT_TRUE(server.requests("/api/confirm_action").empty());
}

TEST_F(InviteCardTest, TheLinkIsOnTheProductionSiteWhicheverServerIsSelected) {
  const std::string production = kv::KVNetworkConfigManager::sharedManager()->productionURLString();
  // The test API changes the base URL, yet the invite link keeps the production root.
  kv::KVNetworkConfigManager::sharedManager()->setTestAPI(true);
  ASSERT_NE(kv::KVNetworkConfigManager::sharedManager()->baseURLString(), production);
  auto card = InvitePopView::initWithFromType(0);
  card->handleShareWithType(0, std::string("k1"));
  loop.runUntilIdle();
  EXPECT_EQ(wechat()->messages().back().webpageUrl, production + "/invite/10086?i_key=k1");
  // With no user id and no key, the link ends at "/invite/" with nothing after it.
  EXPECT_EQ(InvitePopView::inviteLink("https://www.kavelin.com", std::nullopt, std::nullopt),
            "https://www.kavelin.com/invite/");
}

// The score card: the quiz page's score view in a web view above one button.
TEST_F(InviteCardTest, TheScoreCardShowsTheScorePageAndHandsTheShareOn) {
  // The score page is the bundled index.html with the fragment "#/score/<score>".
  const auto url = kv::GameSharePopView::scorePageURL("72");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->absoluteString(),
            fnd::fileURL(kvtest::bundleDir() / "GameWeb.bundle" / "index.html").absoluteString() + "#/score/72");
  // A space becomes %20 and "&" becomes %26 inside the fragment.
  EXPECT_EQ(kv::GameSharePopView::scorePageURL("7 2&x")->fragment(), "/score/7%202%26x")
      << "escaped, never a broken URL";

  auto card = kv::GameSharePopView::initWithScore("72");
  card->show();
  loop.runFor(1);
  const auto& web = card->webView();
  // The web view fills the card above a 65-point strip. The button sits 50 up from the bottom and
  // is 35 high, leaving 15 below it.
  EXPECT_EQ(web->frame(), gfx::Rect(0, 0, 260, 389 - 65));
  EXPECT_FALSE(web->scrollView()->isScrollEnabled());
  ASSERT_TRUE(web->request());
  EXPECT_EQ(web->request()->url, *url);
  // The page is read from cache when possible, with a 3-second timeout.
  EXPECT_EQ(web->request()->cachePolicy, ui::URLRequestCachePolicy::ReturnCacheDataElseLoad);
  EXPECT_EQ(web->request()->timeoutInterval, 3.0);
  const auto& share = card->shareButton();
  EXPECT_EQ(share->frame(), gfx::Rect(10, 389 - 50, 240, 35));
  EXPECT_EQ(share->currentTitle(), "分享到朋友圈");
  EXPECT_EQ(share->backgroundColor(), gfx::Color::rgb(147, 186, 100));
  EXPECT_EQ(share->currentImage()->bundleName(), "game_share_wechat");

  // One tap runs the finish block once and removes the card and all its subviews immediately,
  // without waiting on the loop.
  int shared = 0;
  card->setShareGameFinishBlock([&] { ++shared; });
  kvtest::tap(share);
  EXPECT_EQ(shared, 1);
  EXPECT_EQ(card->superview(), nullptr) << "gone at once";
  EXPECT_TRUE(card->subviews().empty());
}

}  // namespace
