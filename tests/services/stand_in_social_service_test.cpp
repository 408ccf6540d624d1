#include "services/social/stand_in_social_service.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/foundation/environment.h"
#include "platform/foundation/files.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/sandbox.h"
#include "platform/render/view_tree_dump.h"
#include "platform/render/window_renderer.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/core/window.h"
#include "services/social/social_authorization_view_controller.h"
#include "tests/support/test_env.h"
#include "tests/support/view_search.h"

namespace {

using kvtest::findView;
using svc::SocialResponse;
using svc::StandInSocialService;
namespace fs = std::filesystem;

// A window on screen with a plain root screen for the pages to go over, and a fresh service.
class StandInServiceTest : public kvtest::TestEnvironment {
 protected:
  // Order matters: the root controller must be on a key, visible window before any login, since a
  // login from a controller that is not on screen fails.
  void SetUp() override {
    TestEnvironment::SetUp();
    window = std::make_shared<ui::Window>();
    root = std::make_shared<ui::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    service = makeService();
  }

  // Starts from optionsFromSettings so the accounts match what the app would read, then overrides
  // only the token lifetime in seconds; the default of 3600 keeps tokens valid for the whole of
  // any test here.
  std::shared_ptr<StandInSocialService> makeService(double lifetime = 3600) {
    StandInSocialService::Options options = StandInSocialService::optionsFromSettings();
    options.tokenLifetime = lifetime;
    return std::make_shared<StandInSocialService>(options);
  }

  // Starts a login and waits until its page is on screen.
  void openPage(const std::string& platform) {
    service->login(platform, root, [this](const SocialResponse& r) { answers.push_back(r); });
    // One second of run loop is enough for the page to be presented; answers stays empty until the
    // page is answered.
    loop.runFor(1);
  }
  // Authorises `platform` through its page as the first account.
  void authorize(const std::string& platform) {
    openPage(platform);
    // ASSERT stops the test if the page could not be answered; the second run lets the page close
    // so the answer can arrive.
    ASSERT_TRUE(service->authorizeOpenPage(0));
    loop.runFor(1);
  }
  // Runs `request` with a completion and returns the one answer it got.
  template <class Request>
  SocialResponse answerOf(Request request) {
    // The first check fails if the completion ran synchronously inside the call; the second fails
    // if it ran zero or several times within the next second.
    std::vector<SocialResponse> got;
    request([&](const SocialResponse& r) { got.push_back(r); });
    EXPECT_TRUE(got.empty()) << "answered inside the call";
    loop.runFor(1);
    EXPECT_EQ(got.size(), 1u);
    // Returns a default SocialResponse when nothing arrived, so callers can still read .code after
    // the failed expectation.
    return got.empty() ? SocialResponse{} : got.front();
  }

  // Token ages are measured across these runs: in the expiry test, 1 + 58 + 2 seconds of loop
  // cross a 60-second lifetime.
  fnd::RunLoop& loop = fnd::RunLoop::main();
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::ViewController> root;
  std::shared_ptr<StandInSocialService> service;
  // Answers of logins started by openPage, in the order they arrived.
  std::vector<SocialResponse> answers;
};

TEST_F(StandInServiceTest, LoginShowsThePageAndATapOnAnAccountAuthorisesIt) {
  EXPECT_FALSE(service->isAuthorized("sina"));
  openPage("sina");
  // The page is presented on root, so root's presentedViewController is how the test reaches it.
  auto page = std::dynamic_pointer_cast<svc::SocialAuthorizationViewController>(root->presentedViewController());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(service->openPagePlatform(), "sina");
  EXPECT_TRUE(answers.empty());

  auto button = std::dynamic_pointer_cast<ui::Button>(
      findView(page->view(), svc::SocialAuthorizationViewController::authorizeButtonIdentifier(0)));
  ASSERT_NE(button, nullptr);
  // The button title carries the screen name of the first sina test account, the same name the
  // profile later reports as screen_name.
  EXPECT_EQ(button->currentTitle(), "以「微博测试用户」授权");
  button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  // The tap picks the account, but the completion runs only once the dismissal has finished during
  // the next loop run.
  EXPECT_TRUE(answers.empty()) << "the answer waits for the page to close";
  loop.runFor(1);

  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].code, svc::kSocialSuccess);
  EXPECT_EQ(answers[0].data.value("uid", ""), "2810375501");
  EXPECT_EQ(root->presentedViewController(), nullptr);
  // openPagePlatform is empty once the page is gone; it held "sina" while the page was up.
  EXPECT_FALSE(service->openPagePlatform());
  EXPECT_TRUE(service->isAuthorized("sina"));
  // isAuthorized only asks whether a grant is held; isAuthorizedWithValidToken also needs that
  // grant's token to be unexpired.
  EXPECT_TRUE(service->isAuthorizedWithValidToken("sina"));
  EXPECT_FALSE(service->isAuthorized("qq"));
}

TEST_F(StandInServiceTest, CancelAnswers5052WithoutErrorAndAuthorisesNothing) {
  openPage("wxsession");
  auto cancel = findView(root->presentedViewController()->view(),
                         svc::SocialAuthorizationViewController::kCancelButtonIdentifier);
  ASSERT_NE(cancel, nullptr);
  std::static_pointer_cast<ui::Button>(cancel)->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  loop.runFor(1);
  ASSERT_EQ(answers.size(), 1u);
  // A cancel carries kSocialCancelled with no error object, unlike an expired token, which carries
  // both a code and an error.
  EXPECT_EQ(answers[0].code, svc::kSocialCancelled);
  EXPECT_FALSE(answers[0].error);
  EXPECT_FALSE(service->isAuthorized("wxsession"));
  EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(StandInServiceTest, AnAnswerChosenWhileThePageSlidesInWaitsForItAndComesOnce) {
  service->login("qq", root, [this](const SocialResponse& r) { answers.push_back(r); });
  // Answered before any loop run, while the page is still sliding in; the answer is held until the
  // page is up and has closed again, and the cancel below is refused because the page already has
  // its answer.
  EXPECT_TRUE(service->authorizeOpenPage(0));
  EXPECT_FALSE(service->cancelOpenPage()) << "the page answers once";
  // Two seconds cover both the presentation and the dismissal.
  loop.runFor(2);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].code, svc::kSocialSuccess);
  EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(StandInServiceTest, LoginsThatCannotShowAPageFail) {
  // "weibo" is not a platform name here ("sina" is); a null presenter and a controller outside the
  // window also fail, and each failure still answers later through the run loop.
  EXPECT_EQ(answerOf([&](auto done) { service->login("weibo", root, done); }).code, svc::kSocialUnknownPlatform);
  EXPECT_EQ(answerOf([&](auto done) { service->login("sina", nullptr, done); }).code, svc::kSocialFailed);
  auto offscreen = std::make_shared<ui::ViewController>();
  EXPECT_EQ(answerOf([&](auto done) { service->login("sina", offscreen, done); }).code, svc::kSocialFailed);

  openPage("sina");
  // A second login while a page is open fails rather than replacing the open page.
  auto second = answerOf([&](auto done) { service->login("qq", root, done); });
  EXPECT_EQ(second.code, svc::kSocialFailed);
  EXPECT_EQ(service->openPagePlatform(), "sina") << "the open page is untouched";
}

// Each platform words its profile its own way; the app reads these keys.
TEST_F(StandInServiceTest, ProfilesAreWordedAsEachPlatformDoes) {
  // All three are authorised first; "qzone" below needs no page of its own because it reads QQ's
  // grant.
  for (const char* p : {"sina", "qq", "wxsession"}) authorize(p);
  auto sina = answerOf([&](auto done) { service->requestProfile("sina", done); });
  ASSERT_EQ(sina.code, svc::kSocialSuccess);
  EXPECT_EQ(sina.data["uid"], "2810375501");
  // Gender is a number in the sina profile, a word in the QQ one, and a number under "sex" in the
  // WeChat one, so the app must read each platform by its own keys.
  EXPECT_EQ(sina.data["gender"], 1);
  EXPECT_EQ(sina.data["screen_name"], "微博测试用户");
  // The sina token is 64 characters long; tokens differ per platform, as the WeChat check below
  // shows.
  EXPECT_EQ(sina.data["access_token"].get<std::string>().size(), 64u);
  EXPECT_TRUE(sina.data.contains("location") && sina.data.contains("description"));

  auto qq = answerOf([&](auto done) { service->requestProfile("qzone", done); });
  ASSERT_EQ(qq.code, svc::kSocialSuccess) << "QZone uses QQ's authorisation";
  EXPECT_EQ(qq.data["gender"], "女");
  EXPECT_TRUE(qq.data.contains("uid"));

  auto wx = answerOf([&](auto done) { service->requestProfile("wxsession", done); });
  ASSERT_EQ(wx.code, svc::kSocialSuccess);
  EXPECT_EQ(wx.data["sex"], 1);
  EXPECT_EQ(wx.data["openid"], "oKv3x0wTestOpenId0001");
  EXPECT_NE(wx.data["access_token"], sina.data["access_token"]);
}

TEST_F(StandInServiceTest, AnExpiredTokenIsHeldButNotValidAndIsDroppedWhenUsed) {
  // Replaces the fixture's service with one whose tokens last 60 seconds.
  service = makeService(/*lifetime=*/60);
  authorize("sina");  // granted one second ago
  // 1 + 58 = 59 seconds is still inside the 60-second lifetime; the two further seconds make 61,
  // which is past it.
  loop.runFor(58);
  EXPECT_TRUE(service->isAuthorizedWithValidToken("sina"));
  loop.runFor(2);
  EXPECT_TRUE(service->isAuthorized("sina"));
  EXPECT_FALSE(service->isAuthorizedWithValidToken("sina"));

  // Using an expired token answers kSocialTokenExpired with a matching error and drops the grant,
  // so a second request finds no grant at all.
  auto profile = answerOf([&](auto done) { service->requestProfile("sina", done); });
  EXPECT_EQ(profile.code, svc::kSocialTokenExpired);
  ASSERT_TRUE(profile.error);
  EXPECT_EQ(profile.error->code, svc::kSocialTokenExpired);
  EXPECT_FALSE(service->isAuthorized("sina")) << "the next login shows the page again";
  EXPECT_EQ(answerOf([&](auto done) { service->requestProfile("sina", done); }).code, svc::kSocialNotAuthorized);
}

TEST_F(StandInServiceTest, RevokingDropsTheGrantAndSucceedsWhenNoneIsHeld) {
  authorize("qq");
  // Revoking "qzone" drops QQ's grant, since the two share it; revoking again with nothing held
  // still succeeds, and only the unknown name "Phone" fails.
  EXPECT_EQ(answerOf([&](auto done) { service->revokeAuthorization("qzone", done); }).code, svc::kSocialSuccess);
  EXPECT_FALSE(service->isAuthorized("qq"));
  EXPECT_EQ(answerOf([&](auto done) { service->revokeAuthorization("qq", done); }).code, svc::kSocialSuccess);
  EXPECT_EQ(answerOf([&](auto done) { service->revokeAuthorization("Phone", done); }).code,
            svc::kSocialUnknownPlatform);
}

TEST_F(StandInServiceTest, StateSurvivesANewServiceOwnerOnlyAndWithTheSameToken) {
  authorize("sina");
  auto before = answerOf([&](auto done) { service->requestProfile("sina", done); });
  EXPECT_EQ(answerOf([&](auto done) {
              // The duplicate 1001 is stored once, and followed() keeps the order in which each id
              // was first seen.
              service->follow("sina", {"1001", "1002", "1001"}, done);
            }).code,
            svc::kSocialSuccess);

  // A second service built from the same options reads the state file the first one wrote: the
  // grant, the follows and the token itself.
  auto again = makeService();
  EXPECT_FALSE(again->loadError());
  EXPECT_TRUE(again->isAuthorizedWithValidToken("sina"));
  EXPECT_EQ(again->followed("sina"), (std::vector<std::string>{"1001", "1002"}));
  service = again;
  auto after = answerOf([&](auto done) { service->requestProfile("sina", done); });
  EXPECT_EQ(after.data["access_token"], before.data["access_token"]);

  // 0600 and 0700 mean the state file and its folder can be read and written by their owner only.
  EXPECT_EQ(kvtest::fileMode(service->stateFile()), 0600u);
  EXPECT_EQ(kvtest::fileMode(service->stateFile().parent_path()), 0700u);
}

TEST_F(StandInServiceTest, AnUnreadableStateFileIsSetAsideAndTheServiceStartsEmpty) {
  authorize("sina");
  const fs::path file = service->stateFile();
  // Three unreadable forms: text that is not JSON, a grant whose uid is a number rather than a
  // string, and JSON that is not an object.
  for (const char* bad : {"{not json", R"({"version": 1, "authorizations": {"sina": {"uid": 5}}})", "[]"}) {
    // Each round writes the file anew, because the previous round's service moved the old one
    // aside.
    std::ofstream(file, std::ios::trunc) << bad;
    auto fresh = makeService();
    ASSERT_TRUE(fresh->loadError()) << bad;
    EXPECT_FALSE(fresh->isAuthorized("sina")) << bad;
    // The bad file is renamed with .corrupt appended rather than deleted, loadError reports it,
    // and the service starts with no grants.
    EXPECT_TRUE(fs::exists(fs::path(file.string() + ".corrupt"))) << bad;
    EXPECT_FALSE(fs::exists(file)) << bad;
  }
}

TEST_F(StandInServiceTest, FollowingNeedsAValidGrant) {
  // With no grant held, a follow is refused as not authorised, and an unknown platform name is
  // refused as unknown.
  EXPECT_EQ(answerOf([&](auto done) { service->follow("sina", {"1001"}, done); }).code, svc::kSocialNotAuthorized);
  EXPECT_EQ(answerOf([&](auto done) { service->follow("douban", {"1001"}, done); }).code, svc::kSocialUnknownPlatform);
  EXPECT_TRUE(service->followed("sina").empty());
}

TEST_F(StandInServiceTest, PostsAreRefusedWithoutPlatformsContentOrGrant) {
  struct Case {
    std::vector<std::string> platforms;
    std::string content;
    long code;
  };
  // Four refusals: no platforms at all, an unknown name among known ones, empty text, and no grant
  // for sina; none of them is kept as a post.
  for (const Case& c : std::vector<Case>{{{}, "hi", svc::kSocialFailed},
                                         {{"sina", "myspace"}, "hi", svc::kSocialUnknownPlatform},
                                         {{"sina"}, "", svc::kSocialEmptyContent},
                                         {{"sina"}, "hi", svc::kSocialNotAuthorized}}) {
    // The presenter is null, so a missing grant cannot be asked for over the screen, and the post
    // is refused instead.
    auto answer = answerOf([&](auto done) { service->post(c.platforms, c.content, nullptr, nullptr, done); });
    EXPECT_EQ(answer.code, c.code) << c.content;
  }
  EXPECT_TRUE(service->posts().empty());
}

TEST_F(StandInServiceTest, APostAsksForMissingGrantsOverTheScreenThenKeepsTextImageAndQzoneLink) {
  authorize("sina");
  service->setQzoneLink("https://www.kavelin.com/web/detail?picid=42");
  service->setQzoneTitle("好物");
  // A 40 x 30 picture at scale 2; stored and read back at scale 1, it is 80 pixels wide.
  auto image = gfx::Image::withColor(gfx::Color::rgb(187, 94, 78), {40, 30}, 2);

  std::vector<SocialResponse> got;
  // sina is already granted, so only qzone needs a page; the post gives no answer until that page
  // is answered.
  service->post({"sina", "qzone"}, "我的好物", image, root, [&](const SocialResponse& r) { got.push_back(r); });
  loop.runFor(1);
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(service->openPagePlatform(), "qq") << "QZone asks for QQ's grant";
  ASSERT_TRUE(service->authorizeOpenPage(0));
  loop.runFor(1);

  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].code, svc::kSocialSuccess);
  auto posts = service->posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].platforms, (std::vector<std::string>{"sina", "qzone"}));
  EXPECT_EQ(posts[0].content, "我的好物");
  EXPECT_EQ(posts[0].link, "https://www.kavelin.com/web/detail?picid=42");
  EXPECT_EQ(posts[0].title, "好物");
  // The image is kept in a file of its own, owner-only, and read back at scale 1, so its width is
  // 40 x 2 = 80 pixels.
  auto stored = gfx::Image::fromFile(posts[0].imageFile, 1);
  ASSERT_TRUE(stored.ok());
  EXPECT_EQ((*stored)->pixelWidth(), 80);
  EXPECT_EQ(kvtest::fileMode(posts[0].imageFile), 0600u);

  // A cancelled grant cancels the post.
  ASSERT_EQ(answerOf([&](auto done) { service->revokeAuthorization("wxtimeline", done); }).code, 200);
  service->post({"wxtimeline"}, "hi", nullptr, root, [&](const SocialResponse& r) { got.push_back(r); });
  loop.runFor(1);
  // Cancelling the grant page makes the post answer cancelled and stores nothing, so there is
  // still only one post.
  ASSERT_TRUE(service->cancelOpenPage());
  loop.runFor(1);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].code, svc::kSocialCancelled);
  EXPECT_EQ(service->posts().size(), 1u);
}

TEST_F(StandInServiceTest, HandedOverURLsAnswerTheOpenPage) {
  EXPECT_FALSE(service->handleOpenURL("kvsocial://authorize?account=0")) << "no page open";
  openPage("qq");
  EXPECT_FALSE(service->handleOpenURL("wx1234://pay?x=1"));
  EXPECT_FALSE(service->handleOpenURL("kvsocial://authorize?account=7"));
  EXPECT_FALSE(service->handleOpenURL("kvsocial://authorize?account=-1"));
  EXPECT_TRUE(service->handleOpenURL("kvsocial://authorize?account=0"));
  loop.runFor(1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].code, svc::kSocialSuccess);

  openPage("sina");
  EXPECT_TRUE(service->handleOpenURL("kvsocial://cancel"));
  loop.runFor(1);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1].code, svc::kSocialCancelled);
}

TEST_F(StandInServiceTest, TestAccountsComeFromTheSettingsWithBuiltInFallbacks) {
  const fs::path settings = scratch("settings") / "settings.json";
  // Of the three sina entries, the one without a uid is dropped, and the numeric uid is kept as
  // text and also used as that account's screen name; qq is not a list, so it falls back to the
  // built-in account.
  std::ofstream(settings) << R"({"social": {"tokenLifetimeSeconds": 120, "testAccounts": {
      "sina": [{"uid": "5001", "screen_name": "阿青", "gender": "f"}, {"screen_name": "no id"},
               {"uid": 5002}],
      "qq": "not a list"}}})";
  // optionsFromSettings reads the settings file given to this environment.
  fnd::Environment::setUp({home(), kvtest::bundleDir(), settings});
  auto options = StandInSocialService::optionsFromSettings();
  EXPECT_EQ(options.tokenLifetime, 120);
  ASSERT_EQ(options.accounts["sina"].size(), 2u);
  EXPECT_EQ(options.accounts["sina"][0].screenName, "阿青");
  EXPECT_EQ(options.accounts["sina"][1].uid, "5002");
  EXPECT_EQ(options.accounts["sina"][1].screenName, "5002");
  // Platforms missing or malformed in the settings get their built-in accounts, as qq and
  // wxsession show.
  EXPECT_EQ(options.accounts["qq"][0].screenName, "QQ测试用户");
  EXPECT_EQ(options.accounts["wxsession"][0].uid, "oKv3x0wTestOpenId0001");
}

TEST_F(StandInServiceTest, SharedIsTheStandInUntilAnotherIsInstalledAndIsFreshPerEnvironment) {
  auto first = svc::SocialService::shared();
  EXPECT_NE(std::dynamic_pointer_cast<StandInSocialService>(first), nullptr);
  EXPECT_EQ(svc::SocialService::shared(), first);
  svc::SocialService::setShared(service);
  EXPECT_EQ(svc::SocialService::shared(), service);
  fnd::Environment::setUp({home(), kvtest::bundleDir(), {}});
  EXPECT_NE(svc::SocialService::shared(), service);
}

// The page as a person sees it; written to $KV_SNAPSHOT_DIR when set.
TEST_F(StandInServiceTest, ThePageRenders) {
  openPage("sina");
  auto dump = render::dumpViewTree(*window).dump();
  EXPECT_NE(dump.find("新浪微博授权"), std::string::npos);
  EXPECT_NE(dump.find("以「微博测试用户」授权"), std::string::npos);
  EXPECT_NE(dump.find("取消"), std::string::npos);
  const fs::path png = scratch("snapshots") / "social_authorization_page.png";
  // Always rendered into the scratch folder, then copied out only when KV_SNAPSHOT_DIR is set,
  // replacing any earlier file of the same name.
  ASSERT_TRUE(render::renderWindowToPNG(*window, png).ok());
  if (const char* keep = std::getenv("KV_SNAPSHOT_DIR"))
    fs::copy_file(png, fs::path(keep) / png.filename(), fs::copy_options::overwrite_existing);
}

}  // namespace
