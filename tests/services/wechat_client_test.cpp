// The WeChat client as it runs here: a share request shows WeChat's screen, is kept in the
// client's state, and is answered once through a URL of the app id's scheme opened in the app; the
// requests it refuses; URLs that are not its answers.
#include "services/wechat/stand_in_wechat_client.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/foundation/files.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/core/application.h"
#include "platform/ui/core/window.h"
#include "services/installed_apps/installed_apps.h"
#include "services/wechat/wechat_share_view_controller.h"
#include "tests/services/picture_fixtures.h"
#include "tests/support/test_env.h"
#include "tests/support/view_search.h"

namespace {

using kvtest::findView;
using svc::StandInWechatClient;
using svc::WechatResponse;
namespace fs = std::filesystem;

constexpr const char kWechatAppId[] = "wxa7465044c083efdb";

// The app as WeChat reaches it: every URL opened in it is offered to the client, with this
// object as the receiver of the answers.
struct AppSide : ui::ApplicationDelegate, svc::WechatApiDelegate {
  // The client under test; SetUp fills it with the fixture's own client, so URLs opened in the app
  // reach the same object the tests send requests through.
  std::shared_ptr<StandInWechatClient> client;
  std::vector<std::string> opened;  // "<url> from <source>"
  // One entry per URL in opened, at the same index: whether the client took that URL as one of its
  // answers.
  std::vector<bool> handled;
  std::vector<WechatResponse> responses;

  // Records the URL and its source, hands the URL to the client with this object as the delegate
  // that will get the decoded answer, and returns the client's verdict. Calls the test makes to
  // handleOpenURL directly bypass this, so they never show in opened or handled.
  bool openURL(ui::Application&, const fnd::URL& url, const std::string& source, const fnd::Value&) override {
    opened.push_back(url.absoluteString() + " from " + source);
    handled.push_back(client->handleOpenURL(url.absoluteString(), *this));
    return handled.back();
  }
  // Collects every answer the client delivers; the tests check that each request yields exactly
  // one.
  void onResp(const WechatResponse& response) override { responses.push_back(response); }
};

class WechatClientTest : public kvtest::TestEnvironment {
 protected:
  // The window is made key with a root view controller before any request is sent: the share
  // screen is presented over root, and with no root sendReq is refused (see the refusal test).
  void SetUp() override {
    TestEnvironment::SetUp();
    window = std::make_shared<ui::Window>();
    root = std::make_shared<ui::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    client = std::make_shared<StandInWechatClient>();
    app = std::make_shared<AppSide>();
    app->client = client;
    ui::Application::shared()->setDelegate(app);
    ui::Application::shared()->launch();
  }

  // Scene defaults to the timeline, which the client stores as 1 and shows under the title 分享到朋友圈.
  // The 100 x 100 thumbnail's centre pixel is checked later against the colour given here.
  static svc::WechatSendMessageRequest webpage(int scene = svc::WechatSceneTimeline) {
    svc::WechatSendMessageRequest request;
    request.scene = scene;
    request.message.title = "搪瓷杯";
    request.message.description = "楼下杂货铺淘来的老搪瓷杯，喝茶刚好。";
    request.message.thumbImage = kvtest::solidImage({187, 94, 78, 255}, 100, 100);
    request.message.mediaObject = svc::WechatWebpageObject{"https://www.kavelin.com/web/detail?picid=10401"};
    return request;
  }
  // Leaves the scene and thumbnail unset: the screen then reads 发送给朋友 and the kept message has an
  // empty thumbnailFile.
  static svc::WechatSendMessageRequest image() {
    svc::WechatSendMessageRequest request;
    request.message.title = "卡片";
    request.message.mediaObject = svc::WechatImageObject{
        *kvtest::solidImage({20, 120, 200, 255}, 40, 40)->jpegData(0.8), "https://x/a.jpg"};
    return request;
  }
  std::shared_ptr<svc::WechatShareViewController> screen() {
    // Null both when nothing is presented over root and when what is presented is not WeChat's
    // share screen.
    return std::dynamic_pointer_cast<svc::WechatShareViewController>(root->presentedViewController());
  }
  void tap(const char* identifier) {
    auto shown = screen();
    ASSERT_NE(shown, nullptr);
    auto button = std::dynamic_pointer_cast<ui::Button>(findView(shown->view(), identifier));
    ASSERT_NE(button, nullptr);
    button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  }

  fnd::RunLoop& loop = fnd::RunLoop::main();
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::ViewController> root;
  std::shared_ptr<StandInWechatClient> client;
  std::shared_ptr<AppSide> app;
};

TEST_F(WechatClientTest, ASentRequestIsKeptAndItsAnswerReachesTheAppOnce) {
  ASSERT_TRUE(client->registerApp(kWechatAppId));
  // The screen is shown only after the run loop turns, hence runFor before screen() is checked.
  ASSERT_TRUE(client->sendReq(webpage()));
  loop.runFor(1);
  ASSERT_NE(screen(), nullptr);
  EXPECT_EQ(screen()->title(), "分享到朋友圈");
  EXPECT_TRUE(client->hasOpenRequest());
  // Refused while the first request is still open, and not added to messages: the count below
  // stays 1.
  EXPECT_FALSE(client->sendReq(webpage())) << "one request at a time";

  ASSERT_EQ(client->messages().size(), 1u);
  StandInWechatClient::Message kept = client->messages()[0];
  EXPECT_EQ(kept.outcome, "pending");
  EXPECT_EQ(kept.scene, 1);
  EXPECT_EQ(kept.title, "搪瓷杯");
  EXPECT_EQ(kept.description, "楼下杂货铺淘来的老搪瓷杯，喝茶刚好。");
  EXPECT_EQ(kept.webpageUrl, "https://www.kavelin.com/web/detail?picid=10401");
  EXPECT_EQ(kept.imageFile, "");
  // The thumbnail is written to a file at scale 1, so its pixel width equals the 100 points given.
  auto thumbnail = gfx::Image::fromFile(kept.thumbnailFile, 1);
  ASSERT_TRUE(thumbnail.ok());
  EXPECT_EQ((*thumbnail)->pixelWidth(), 100);
  EXPECT_EQ((*thumbnail)->pixel(50, 50), (gfx::RGBA{187, 94, 78, 255}));

  tap(svc::WechatShareViewController::kSendButtonIdentifier);
  // Tapping send answers nothing at once; the answer URL is opened only after the run loop turns
  // and the screen is dismissed.
  EXPECT_TRUE(app->responses.empty()) << "the answer comes once WeChat's screen is gone";
  loop.runFor(1);
  EXPECT_EQ(root->presentedViewController(), nullptr);
  ASSERT_EQ(app->opened.size(), 1u);
  // The answer URL uses the app id as its scheme and carries the kept message's id and errCode 0.
  const std::string answer = "wxa7465044c083efdb://sendmessage?id=" + kept.id + "&errCode=0";
  EXPECT_EQ(app->opened[0], answer + " from com.tencent.xin");
  ASSERT_EQ(app->responses.size(), 1u);
  EXPECT_EQ(app->responses[0].kind, WechatResponse::Kind::SendMessage);
  EXPECT_EQ(app->responses[0].errCode, svc::kWechatSuccess);
  EXPECT_EQ(client->messages()[0].outcome, "sent");

  // The same answer again (another app replaying it) reaches nobody.
  EXPECT_FALSE(client->handleOpenURL(answer, *app));
  EXPECT_EQ(app->responses.size(), 1u);
}

TEST_F(WechatClientTest, ACancelledImageAnswersMinusTwoAndKeepsTheImageBytes) {
  ASSERT_TRUE(client->registerApp(kWechatAppId));
  const svc::WechatSendMessageRequest request = image();
  ASSERT_TRUE(client->sendReq(request));
  loop.runFor(1);
  EXPECT_EQ(screen()->title(), "发送给朋友");
  tap(svc::WechatShareViewController::kCancelButtonIdentifier);
  loop.runFor(1);
  ASSERT_EQ(app->responses.size(), 1u);
  // Cancelling answers with kWechatUserCancel, which the test's name gives as minus two.
  EXPECT_EQ(app->responses[0].errCode, svc::kWechatUserCancel);

  const StandInWechatClient::Message kept = client->messages().at(0);
  EXPECT_EQ(kept.outcome, "cancelled");
  EXPECT_EQ(kept.imageUrl, "https://x/a.jpg");
  auto bytes = fnd::files::read(kept.imageFile);
  ASSERT_TRUE(bytes.ok());
  const auto& sent = std::get<svc::WechatImageObject>(request.message.mediaObject).imageData;
  // The file holds exactly the JPEG bytes passed in the request.
  EXPECT_EQ(*bytes, std::string(sent.begin(), sent.end()));
  EXPECT_EQ(kept.thumbnailFile, "") << "none was given";

  // The state is owner-only and read again by the next client.
  struct stat st {};
  ASSERT_EQ(::stat(client->stateFile().c_str(), &st), 0);
  // Permission bits checked alone: owner read and write, nothing for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A fresh client built from nothing finds the same message and outcome, so the state is read
  // back from stateFile().
  StandInWechatClient again;
  ASSERT_EQ(again.messages().size(), 1u);
  EXPECT_EQ(again.messages()[0].id, kept.id);
  EXPECT_EQ(again.messages()[0].outcome, "cancelled");
}

TEST_F(WechatClientTest, RequestsThatCannotGoAreRefusedAndKeepNothing) {
  EXPECT_FALSE(client->sendReq(webpage())) << "not registered";
  EXPECT_FALSE(client->registerApp(""));
  EXPECT_FALSE(client->registerApp("a7465044c083efdb")) << "WeChat's ids begin with wx";
  ASSERT_TRUE(client->registerApp(kWechatAppId));

  svc::WechatSendMessageRequest bare = webpage();
  bare.message.mediaObject = std::monostate{};
  svc::WechatSendMessageRequest noLink = webpage();
  noLink.message.mediaObject = svc::WechatWebpageObject{""};
  svc::WechatSendMessageRequest noBytes = image();
  std::get<svc::WechatImageObject>(noBytes.message.mediaObject).imageData.clear();
  // A request with no media, a webpage with an empty URL, or an image with no bytes is each
  // refused even though the app is registered.
  for (const auto& request : {bare, noLink, noBytes}) EXPECT_FALSE(client->sendReq(request));

  svc::setAppInstalledOnDevice("wechat", false);
  EXPECT_FALSE(client->sendReq(webpage())) << "not installed";
  svc::setAppInstalledOnDevice("wechat", true);

  window->setRootViewController(nullptr);
  EXPECT_FALSE(client->sendReq(webpage())) << "no screen to show it over";
  // None of the refused requests above left a message behind or an open request.
  EXPECT_TRUE(client->messages().empty());
  EXPECT_FALSE(client->hasOpenRequest());
  // With no open request there is nothing to answer, so sendOpenRequest fails.
  EXPECT_FALSE(client->sendOpenRequest());
}

TEST_F(WechatClientTest, URLsThatAreNotAnAnswerOfItsOwnAreLeftAlone) {
  ASSERT_TRUE(client->registerApp(kWechatAppId));
  ASSERT_TRUE(client->sendReq(webpage()));
  loop.runFor(1);
  const std::string id = client->messages().at(0).id;
  // The user has not answered yet: nothing waits to be delivered, whatever the URL says.
  for (const std::string& url :
       {"wxa7465044c083efdb://sendmessage?id=" + id + "&errCode=0",
        std::string("wxa7465044c083efdb://sendmessage?id=0123&errCode=0"), std::string("wx1234://sendmessage?id=") + id,
        std::string("kavelin://picid/1"), std::string("not a url")}) {
    // Labels any failure below with the URL that caused it.
    SCOPED_TRACE(url);
    EXPECT_FALSE(client->handleOpenURL(url, *app));
  }
  EXPECT_TRUE(app->responses.empty());

  // Answered, only the URL with the right app id and request id is taken.
  ASSERT_TRUE(client->sendOpenRequest());
  // Right request id under another app id's scheme: refused, and the pending answer stays queued.
  EXPECT_FALSE(client->handleOpenURL("wx1234://sendmessage?id=" + id + "&errCode=0", *app));
  loop.runFor(1);
  // Only the URL opened in the app by the client went through AppSide, and it was taken.
  ASSERT_EQ(app->handled, std::vector<bool>{true});
  ASSERT_EQ(app->responses.size(), 1u);
}

}  // namespace
