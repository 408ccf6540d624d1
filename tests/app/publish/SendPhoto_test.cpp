// The publish form against the development server: the picture record and goods item it builds;
// its layout on two screens and for a photo that creates a topic (with snapshots); the
// platform toggles with bound and unbound accounts, a missing QQ client and the login gate; a
// goods change back to the pin step; the topic picker; sending once, closing the camera and
// telling the feeds, and a photo that cannot be written; and on the home screen a failed upload
// retried into the timeline with the success card.
#include "publish/SendPhotoViewController.h"

#include <gtest/gtest.h>

#include "Managers/AppConstants.h"
#include "Managers/GPSManager.h"
#include "Managers/GlobalManager.h"
#include "account/LoginPopView.h"
#include "base/BaseViewController.h"
#include "feeds/home/HomeViewController.h"
#include "feeds/topic/TopicDetailViewController.h"
#include "pin/GoodsSearchView.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/graphics/font.h"
#include "platform/render/window_renderer.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/navigation_bar.h"
#include "publish/PhotoUploadProgressView.h"
#include "publish/SendPhotoSuccessView.h"
#include "publish/TopicSearchView.h"
#include "services/hud/progress_hud.h"
#include "services/installed_apps/installed_apps.h"
#include "tests/app/account/account_test_env.h"
#include "tests/app/publish/publish_test_env.h"
#include "tests/support/run_posted.h"
#include "tools/devserver/store.h"

namespace {

using fnd::Value;
using kv::SendPhotoContentView;
using kv::SendPhotoViewController;

// Fixture for the publish form. It records, in order, every notification the form posts, and keeps
// one camera stack that successive `openForm` calls push onto until a test resets it.
class SendPhotoTest : public kvtest::PublishTestEnvironment {
 protected:
  // The bound accounts are asked for and answered before any form opens, so a form can show its
  // bound platforms as chosen from the start, as the toggle test expects for Weibo.
  void SetUp() override {
    PublishTestEnvironment::SetUp();
    kv::AccountManager::sharedManager()->requestBindAccountsData();
    loop.runUntilIdle();
    // The three notifications the form posts, to the feeds and to the pin step, are collected into
    // `told`; the tokens stay held by the fixture.
    auto center = fnd::NotificationCenter::defaultCenter();
    for (const char* name :
         {kv::notificationPhotoUpload, kv::notificationPhotoUploadInTopic, kv::NotifitionSendUpdateGoods})
      tokens.push_back(center->addObserver(name, [this](const fnd::Notification& n) { told.push_back(n); }));
  }
  // Cases set the create-topic flag in the defaults; it is removed here, before the environment's
  // own teardown runs.
  void TearDown() override {
    fnd::UserDefaults::standard()->removeObjectForKey(kv::UDKeyNameCreateTopic);
    PublishTestEnvironment::TearDown();
  }

  // Gives null instead of failing when the photo does not load, so the test goes on with a form
  // that has no image.
  static gfx::ImagePtr photo() {
    auto image = gfx::Image::fromFile(kvtest::devServerImages() / "photo-12.jpg", 2);
    return image.ok() ? *image : nullptr;
  }
  // The goods record the pin step would hand over; null if it does not parse.
  static std::shared_ptr<kv::GoodsModel> latte() {
    auto goods = kv::GoodsModel::fromJSON({{"id", "g101"}, {"title", "燕麦拿铁"}, {"type", "1"}});
    return goods.ok() ? *goods : nullptr;
  }
  // The camera presented over the tabs with the form pushed on it, as the pin step pushes it.
  std::shared_ptr<SendPhotoViewController> openForm(kv::Text title = std::nullopt, kv::Text pinText = std::nullopt,
                                                    long kind = 1, std::shared_ptr<kv::GoodsModel> goods = latte(),
                                                    gfx::Point pin = {160, 80}) {
    // The stack is built and presented only once; later calls push another form onto the same
    // stack. A test that needs a fresh stack, for example on another screen, resets `camera`
    // first.
    if (!camera) {
      // Dressed as the camera's stack is: an opaque dark bar, no status bar.
      camera = ui::NavigationController::withRootViewController(std::make_shared<kv::BaseViewController>());
      auto bar = camera->navigationBar();
      bar->setTranslucent(false);
      bar->setBarTintColor(gfx::Color::rgb(22, 18, 17));
      ui::BarTitleTextAttributes title;
      title.font = gfx::Font::systemFont(18);
      title.foregroundColor = gfx::Color::rgb(180, 170, 163);
      bar->setTitleTextAttributes(title);
      // Presented without animation over the tab bar controller; the one-second run lets the
      // presentation settle before a form is pushed.
      delegate->tabBarController()->presentViewController(camera, false);
      loop.runFor(1);
    }
    // `kind` is the form's kind and shows up as the record's "category": the default 1 gives
    // category 1, and 2 gives category 2 in the goods check.
    auto form = std::make_shared<SendPhotoViewController>(photo(), std::move(title), std::move(pinText), pin, kind,
                                                          std::move(goods));
    camera->pushViewController(form, false);
    // The run and the forced layout leave final frames and the keyboard state in place, which the
    // frame and first-responder checks rely on.
    loop.runFor(1);
    window->layoutIfNeeded();
    return form;
  }
  // A tap, as a finger lifting inside the button sends it.
  static void press(const std::shared_ptr<ui::Button>& button) {
    button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  }
  // "发布" is the custom view of the right bar item, cast to a button and tapped.
  static void send(const std::shared_ptr<SendPhotoViewController>& form) {
    auto item = form->navigationItem()->rightBarButtonItem();
    press(std::dynamic_pointer_cast<ui::Button>(item->customView()));
  }
  // The platforms the form would post to, by name, as its content view reports them.
  std::vector<std::string> platforms(const std::shared_ptr<SendPhotoViewController>& form) {
    return form->contentView()->sharePlatforms();
  }
  // Renders the whole window into the scratch snapshots folder; when KV_SNAPSHOT_DIR is set, the
  // PNG is also copied there, overwriting any earlier one.
  void snapshot(const std::string& name) {
    const auto png = scratch("snapshots") / name;
    ASSERT_TRUE(render::renderWindowToPNG(*window, png).ok());
    if (const char* keep = std::getenv("KV_SNAPSHOT_DIR"))
      std::filesystem::copy_file(png, std::filesystem::path(keep) / name,
                                 std::filesystem::copy_options::overwrite_existing);
  }
  // Hands the photo `picid` to the pipeline as the form does; the feeds are told apart, once
  // the camera has closed. Returns the photo the feeds get.
  gfx::ImagePtr handOver(const std::string& picid) {
    // The photo is written and handed to the pipeline with no goods item and empty options; the
    // feeds are not told here, so callers decide when to tell them.
    const auto file = writePhoto(picid);
    kv::UploadManager::sharedManager()->uploadSendPhotoFile(file, photoData(picid), std::nullopt, {});
    // The image the feeds get is read from the written file and is null if it does not read.
    auto image = gfx::Image::fromFile(file);
    return image.ok() ? *image : nullptr;
  }
  // The success cards on screen.
  std::vector<std::shared_ptr<kv::SendPhotoSuccessView>> successCards() {
    std::vector<std::shared_ptr<kv::SendPhotoSuccessView>> out;
    for (const auto& view : window->subviews())
      if (auto card = std::dynamic_pointer_cast<kv::SendPhotoSuccessView>(view)) out.push_back(card);
    return out;
  }
  std::shared_ptr<kv::HomeViewController> homeScreen() {
    // The root of home's navigation stack; null if it is not a home controller.
    return std::dynamic_pointer_cast<kv::HomeViewController>(homeNavigation()->viewControllers().front());
  }

  std::shared_ptr<ui::NavigationController> camera;
  std::vector<fnd::ObserverToken> tokens;
  // Every notification caught since the last clear, in the order it was posted.
  std::vector<fnd::Notification> told;
};

// Each case sets the defaults, the location option and, if needed, a GPS fix, then opens a fresh
// form on the same camera and compares the record the form builds for picid "p".
TEST_F(SendPhotoTest, TheRecordAndTheGoodsItemAsTheFormBuildsThem) {
  auto gps = kv::GPSManager::sharedManager();
  auto defaults = fnd::UserDefaults::standard();
  struct Case {
    const char* name;
    kv::Text title;
    std::string typed;
    bool createTopic = false;
    std::optional<Value> topic;
    bool shareLocation = false;
    bool fix = false;
    // Only the keys that differ from the base record built below; a key given here replaces the
    // base value.
    Value expected;  // over {"title": "", "category": 1, "type": 0}
  };
  const Case cases[] = {
      {"nothing written", std::nullopt, "", false, std::nullopt, false, false, {{"desc", "林小满分享的照片"}}},
      {"an empty watermark text", std::string(), "", false, std::nullopt, false, false, {{"desc", "林小满分享的照片"}}},
      {"the watermark's text",
       std::string("早餐时光"),
       "",
       false,
       std::nullopt,
       false,
       false,
       {{"desc", "早餐时光"}, {"title", "早餐时光"}}},
      {"a description typed",
       std::string("早餐时光"),
       "第一口就爱了",
       false,
       std::nullopt,
       false,
       false,
       {{"desc", "第一口就爱了"}, {"title", "早餐时光"}}},
      {"a photo that creates a topic",
       std::string("早餐"),
       "",
       true,
       std::nullopt,
       false,
       false,
       {{"desc", "早餐"}, {"title", "早餐"}, {"type", 1}}},
      {"a photo in a topic",
       std::nullopt,
       "好吃",
       false,
       Value{{"id", "301"}, {"name", "早餐"}},
       false,
       false,
       {{"desc", "好吃"}, {"theme", "301"}}},
      {"the location shared, no fix yet",
       std::nullopt,
       "好吃",
       false,
       std::nullopt,
       true,
       false,
       {{"desc", "好吃"}, {"public", "0"}}},
      {"after a fix, not shared",
       std::nullopt,
       "好吃",
       false,
       std::nullopt,
       false,
       true,
       {{"desc", "好吃"}, {"longitude", "fix"}, {"latitude", "fix"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set for every case, and cleared to an empty value when there is no topic, so one case's
    // topic never reaches the next.
    defaults->setBool(kv::UDKeyNameCreateTopic, c.createTopic);
    defaults->setObject(kv::UDKeyNameTopicData, c.topic ? *c.topic : Value());
    kv::GlobalManager::sharedManager()->setShareLocationEnabled(c.shareLocation);
    // The fix is requested at most once in the run; after that the GPS manager keeps it, and the
    // form builds coordinates only when a case sets `fix`.
    if (c.fix && !gps->hasLocationFix()) {
      gps->updateLoaction();
      loop.runFor(1);
      ASSERT_TRUE(gps->hasLocationFix());
    }
    auto form = openForm(c.title);
    // An empty string here is what the "nothing written" and watermark cases type, so their
    // description comes from the title or from the default.
    form->contentView()->textView()->setText(c.typed);
    Value expected = {{"picid", "p"}, {"title", ""}, {"location", gps->cityName()}, {"category", 1}, {"type", 0}};
    // Example: "a description typed" turns the base title "" into "早餐时光" and adds desc "第一口就爱了",
    // while location, category 1 and type 0 stay as they were.
    for (const auto& [key, value] : c.expected.items()) expected[key] = value;
    // The "fix" strings are only markers; they are replaced with the real coordinates, which are
    // numbers, before the comparison.
    if (c.fix) {
      expected["longitude"] = gps->coordinate2D().longitude;
      expected["latitude"] = gps->coordinate2D().latitude;
    }
    EXPECT_EQ(form->photoDataWithPicid("p"), expected);
  }

  // The goods item: the pin step's goods record, its pin as fractions of the photo's side.
  ui::Screen::main().select(ui::ScreenModel::Phone320x568);
  // Built directly, without being pushed; kind 2 becomes category 2 in the goods item.
  SendPhotoViewController pinned(photo(), std::nullopt, std::nullopt, {160, 80}, 2, latte());
  Value goods = latte()->toJSON();
  // `update` merges these keys into the goods record's own JSON, so the expected item is the
  // record plus picid, category and pin.
  goods.update(Value{{"picid", "p"}, {"category", 2}, {"position_x", 0.5}, {"position_y", 0.25}});
  EXPECT_EQ(pinned.goodsDataWithPicid("p"), goods);
  // With no goods record the form builds no goods item at all.
  SendPhotoViewController bare(photo(), std::nullopt, std::nullopt, {160, 80}, 2, nullptr);
  EXPECT_FALSE(bare.goodsDataWithPicid("p"));

  // A picid is 32 lowercase hexadecimal characters, and two calls in a row give different ids.
  const std::string picid = SendPhotoViewController::photoId();
  EXPECT_EQ(picid.size(), 32u);
  EXPECT_EQ(picid.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(SendPhotoViewController::photoId(), picid);
}

TEST_F(SendPhotoTest, TheFormOnTwoScreensAndForAPhotoThatCreatesATopic) {
  // With the QQ client installed, the QZone toggle is shown; its absence is tested separately.
  svc::setAppInstalledOnDevice("qq", true);
  struct Case {
    const char* name;
    ui::ScreenModel screen;
    bool createTopic;
    kv::Text pinText;
    std::shared_ptr<kv::GoodsModel> goods;
    // The height of the top panel: 140 on the 375-wide screen and 70 on the 320x480 one.
    double topHeight;
    // The pin row shows the goods title first, then the pin text, and for a topic photo its
    // prompt.
    std::string goodsRow;
  };
  const Case cases[] = {
      {"375x667", ui::ScreenModel::Phone375x667, false, std::nullopt, latte(), 140, "燕麦拿铁"},
      {"320x480", ui::ScreenModel::Phone320x480, false, std::string("拿铁"), nullptr, 70, "拿铁"},
      {"topic", ui::ScreenModel::Phone375x667, true, std::nullopt, nullptr, 140, "告诉大家你在哪吃的"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::Screen::main().select(c.screen);
    fnd::UserDefaults::standard()->setBool(kv::UDKeyNameCreateTopic, c.createTopic);
    // The old camera was dismissed at the end of the previous case; dropping it makes `openForm`
    // build a new one on the newly selected screen.
    camera.reset();
    showTabs();
    auto form = openForm(std::nullopt, c.pinText, 1, c.goods);
    auto content = form->contentView();
    const double width = ui::Screen::main().bounds().width();
    EXPECT_EQ(form->title(), c.createTopic ? "发布话题" : "分享");
    EXPECT_EQ(content->topPanel()->frame(), (gfx::Rect{0, 0, width, c.topHeight}));
    // The options panel starts 20 below the top panel. A topic photo has no topic row, so the
    // panel is 88 instead of 132; the 44 difference also moves the Weibo row from 88 up to 44.
    EXPECT_EQ(content->optionsPanel()->frame(), (gfx::Rect{0, c.topHeight + 20, width, c.createTopic ? 88.0 : 132.0}));
    EXPECT_EQ(content->textView()->placeholder(), c.createTopic ? "添加话题描述..." : "记录消费心得");
    EXPECT_TRUE(content->textView()->isFirstResponder()) << "the keyboard opens";
    EXPECT_EQ(content->pinButton()->titleForState(ui::ControlStates::Normal), c.goodsRow);
    // The topic button exists exactly when the photo does not create a topic.
    EXPECT_EQ(content->topicButton() == nullptr, c.createTopic);
    if (content->topicButton()) {
      EXPECT_EQ(content->topicButton()->titleForState(ui::ControlStates::Normal), "选择要参与的话题");
    }
    EXPECT_EQ(content->weiboButton()->frame().minY(), c.createTopic ? 44 : 88);
    // Text is set and the keyboard closed so the snapshot shows the form without a keyboard.
    content->textView()->setText(c.createTopic ? "周末的早午餐话题，晒出你的盘子" : "");
    content->textView()->resignFirstResponder();
    loop.runFor(1);
    snapshot(std::string("send-photo-") + c.name + ".png");
    camera->dismissViewController(false);
    loop.runFor(1);
  }
}

TEST_F(SendPhotoTest, TogglesFollowTheBoundAccountsTheQQClientAndTheLoginGate) {
  svc::setAppInstalledOnDevice("qq", true);
  auto form = openForm();
  auto content = form->contentView();
  EXPECT_TRUE(content->weiboButton()->isSelected()) << "Weibo is bound";
  EXPECT_FALSE(content->qzoneButton()->isSelected());
  EXPECT_FALSE(content->qzoneButton()->isHidden());
  EXPECT_EQ(platforms(form), std::vector<std::string>{"sina"});

  // Typing: the toggle acts once the keyboard has had 0.3 s to start closing.
  ASSERT_TRUE(content->textView()->isFirstResponder());
  // The first press while typing closes the keyboard at once, but the toggle flips only after 0.3
  // s: at 0.29 s it is still on, and at 0.31 s it is off.
  press(content->weiboButton());
  EXPECT_FALSE(content->textView()->isFirstResponder());
  loop.runFor(0.29);
  EXPECT_TRUE(content->weiboButton()->isSelected());
  loop.runFor(0.02);
  EXPECT_FALSE(content->weiboButton()->isSelected());
  EXPECT_TRUE(platforms(form).empty());
  // With the keyboard already closed, the same press turns Weibo back on without the delay.
  press(content->weiboButton());
  loop.runUntilIdle();
  EXPECT_EQ(platforms(form), std::vector<std::string>{"sina"});

  // QQ is not bound: the toggle binds it first. The sample's QQ test account is another
  // user's, so the first bind is refused and the toggle stays off.
  press(content->qzoneButton());
  loop.runFor(1);
  ASSERT_EQ(social()->openPagePlatform(), "qq");
  ASSERT_TRUE(social()->authorizeOpenPage(0));
  loop.runFor(1);
  loop.runUntilIdle();
  EXPECT_FALSE(content->qzoneButton()->isSelected());
  EXPECT_EQ(platforms(form), std::vector<std::string>{"sina"});
  // QQ accounts are removed from every user in the store, so the next bind of the same account is
  // accepted.
  server->changeStore([](devserver::Store& store) {
    for (auto& user : store.users()) user.accounts.erase("qq");
  });
  press(content->qzoneButton());
  loop.runFor(1);
  // The page is authorized only if one opened, since a grant held from the first attempt may skip
  // it.
  if (social()->openPagePlatform()) {
    ASSERT_TRUE(social()->authorizeOpenPage(0));
    loop.runFor(1);
  }
  loop.runUntilIdle();
  EXPECT_TRUE(content->qzoneButton()->isSelected()) << "bound, then chosen";
  EXPECT_EQ(platforms(form), (std::vector<std::string>{"sina", "qzone"}));

  // Bound, without the QQ client: no toggle, but QZone is still posted to.
  camera->popViewController(false);
  svc::setAppInstalledOnDevice("qq", false);
  auto next = openForm();
  EXPECT_TRUE(next->contentView()->qzoneButton()->isHidden());
  EXPECT_EQ(platforms(next), (std::vector<std::string>{"sina", "qzone"}));

  // Signed out: toggles and "发布" stop at the login card.
  kv::AccountManager::sharedManager()->logoutWithCompletion(nullptr);
  loop.runUntilIdle();
  auto signedOut = openForm();
  auto toggle = signedOut->contentView()->weiboButton();
  // Signed out, a press on the toggle and a tap on "发布" must change nothing: the toggle keeps its
  // state, the login card opens, no request goes out, and the form stays on top.
  const bool before = toggle->isSelected();
  press(toggle);
  send(signedOut);
  loop.runFor(1);
  EXPECT_EQ(toggle->isSelected(), before);
  EXPECT_NE(kvtest::findViewOfClass<kv::LoginPopView>(window), nullptr);
  EXPECT_TRUE(seen().empty());
  EXPECT_EQ(camera->topViewController(), signedOut);
}

TEST_F(SendPhotoTest, AnotherGoodsItemGoesBackToThePinStepKeepingTheText) {
  auto form = openForm(std::nullopt, std::string("拿铁"), 2, latte());
  // The camera's root controller is the screen under the form, so returning to it counts as being
  // back in the pin step.
  auto pinStep = camera->viewControllers().front();  // stands for the screen under the form
  auto content = form->contentView();
  content->textView()->setText("第一口就爱了");
  press(content->pinButton());
  loop.runFor(1);
  auto search = content->goodsSearchView();
  ASSERT_NE(search->superview(), nullptr) << "over the window";
  auto other = kv::GoodsModel::fromJSON({{"id", "g102"}, {"title", "肉桂卷"}});
  ASSERT_TRUE(other.ok());
  // Picking row 0 with another goods record saves the typed text, tells the pin step the new goods
  // through one notification, and pops back to the pin step.
  search->didSelectCellAction()(ui::IndexPath::forRow(0, 0), kv::RowList{*other});
  loop.runFor(1);
  EXPECT_EQ(content->pinButton()->titleForState(ui::ControlStates::Normal), "肉桂卷");
  EXPECT_EQ(fnd::UserDefaults::standard()->stringForKey(kv::UDKeyNameSendText), "第一口就爱了");
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].name, kv::NotifitionSendUpdateGoods);
  EXPECT_EQ(told[0].objectAs<kv::GoodsModel>(), *other);
  EXPECT_EQ(camera->topViewController(), pinStep) << "back in the pin step";

  // The next form starts with the text; an empty pick changes nothing.
  auto next = openForm();
  EXPECT_EQ(next->contentView()->textView()->text(), "第一口就爱了");
  next->contentView()->goodsSearchView()->didSelectCellAction()(std::nullopt, std::nullopt);
  EXPECT_EQ(camera->topViewController(), next);
}

TEST_F(SendPhotoTest, TheTopicPickerWritesTheChosenTopic) {
  auto form = openForm();
  auto content = form->contentView();
  // The keyboard is closed first; the runs that follow let the picker open and load its topics.
  content->textView()->resignFirstResponder();
  press(content->topicButton());
  loop.runFor(1);
  loop.runUntilIdle();
  loop.runFor(1);
  auto picker = content->topicSearchView();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->keywords(), "");
  const auto& rows = picker->viewModel()->dataSource();
  // At least two rows are needed so that row 1 can be picked.
  ASSERT_GE(rows.size(), 2u);
  auto topic = std::dynamic_pointer_cast<kv::TopicModel>(rows[1]);
  ASSERT_NE(topic, nullptr);
  picker->didSelectCellAction()(ui::IndexPath::forRow(1, 0), rows);
  loop.runFor(1);
  EXPECT_EQ(content->topicButton()->titleForState(ui::ControlStates::Normal), topic->theme_name);
  // The pick is stored in the defaults as id and name, and the form's record takes the id as
  // "theme"; the upload-in-topic flag stays false.
  EXPECT_EQ(*fnd::UserDefaults::standard()->dictionaryForKey(kv::UDKeyNameTopicData),
            (Value{{"id", *topic->tid}, {"name", *topic->theme_name}}));
  EXPECT_GE(picker->frame().minY(), window->bounds().height()) << "slid away";
  EXPECT_FALSE(fnd::UserDefaults::standard()->boolForKey(kv::UDKeyNameUploadInTopic));
  EXPECT_EQ(form->photoDataWithPicid("p")["theme"], *topic->tid);
}

TEST_F(SendPhotoTest, SendingHandsThePhotoOverOnceClosesTheCameraAndTellsTheFeeds) {
  auto defaults = fnd::UserDefaults::standard();
  // Saved text and the taking-photo flag are set beforehand so the test can check that a send
  // clears both.
  defaults->setObject(kv::UDKeyNameSendText, "第一口就爱了");
  kv::GlobalManager::sharedManager()->setIsTakingPhoto(true);

  // A photo that cannot be written keeps the form, with a short message; nothing is sent.
  const auto tmp = fnd::Sandbox::tmp();
  // The temporary folder is moved aside and a plain file put in its place, so writing the photo
  // fails.
  std::filesystem::rename(tmp, TestEnvironment::home() / "tmp-aside");
  std::ofstream(tmp) << "not a folder";
  auto form = openForm();
  send(form);
  loop.runFor(0.5);
  auto hud = kvtest::findViewOfClass<svc::ProgressHUD>(window);
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hud->labelText(), SendPhotoViewController::kWriteFailedText);
  loop.runUntilIdle();
  EXPECT_TRUE(seen().empty());
  EXPECT_EQ(camera->topViewController(), form);
  EXPECT_TRUE(told.empty());
  // The real folder is restored before the sends that should succeed.
  std::filesystem::remove(tmp);
  std::filesystem::rename(TestEnvironment::home() / "tmp-aside", tmp);
  loop.runFor(2);

  // Written: once, however often "发布" is tapped while the camera closes.
  for (bool inTopic : {false, true}) {
    SCOPED_TRACE(inTopic);
    defaults->setBool(kv::UDKeyNameUploadInTopic, inTopic);
    told.clear();
    // The first pass reuses the form whose write failed; by the second pass the camera has closed,
    // so a new form is opened.
    if (inTopic) form = openForm();
    // Two taps in a row still give one notification and one run of four requests.
    send(form);
    send(form);
    loop.runFor(1);
    loop.runUntilIdle();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].name, inTopic ? kv::notificationPhotoUploadInTopic : kv::notificationPhotoUpload);
    // The feeds get an image read back from the written file: a different object from the form's
    // image, with the same pixel width.
    auto image = std::any_cast<gfx::ImagePtr>(told[0].object);
    ASSERT_NE(image, nullptr) << "read back from the file";
    EXPECT_NE(image, form->image());
    EXPECT_EQ(image->pixelWidth(), form->image()->pixelWidth());
    EXPECT_EQ(camera->presentingViewController(), nullptr) << "the whole camera closed";
    // The camera has closed, so it is dropped, and the next `openForm` presents a new one.
    camera.reset();
    EXPECT_FALSE(defaults->objectForKey(kv::UDKeyNameSendText).is_string()) << "the next form starts empty";
    EXPECT_FALSE(kv::GlobalManager::sharedManager()->isTakingPhoto());
    const auto sent = seen();
    // `sent[2]` is the record request. In the first pass its desc is the saved text; in the second
    // pass the saved text was already cleared, so the desc falls back to the default.
    ASSERT_EQ(sent.size(), 4u) << "one run";
    const std::string picid = sent[2].parameters.find("picid")->second;
    EXPECT_EQ(sent[2].parameters.find("desc")->second, inTopic ? "林小满分享的照片" : "第一口就爱了");
    EXPECT_EQ(std::filesystem::path(*kv::UploadManager::sharedManager()->filePath()).filename(), picid + ".jpg");
    // (The test's own scratch folders live there too.)
    for (const auto& entry : std::filesystem::directory_iterator(fnd::Sandbox::tmp()))
      EXPECT_TRUE(entry.is_directory()) << entry.path() << ": published, nothing is left behind";
  }
  defaults->setBool(kv::UDKeyNameUploadInTopic, false);
}

TEST_F(SendPhotoTest, OnTheHomeScreenAFailedUploadIsRetriedIntoTheTimelineWithTheSuccessCard) {
  svc::setAppInstalledOnDevice("wechat", true);
  loop.runUntilIdle();
  auto screen = homeScreen();
  // A single storage-put error: the first run fails, and the retry below gets through.
  server->faults().add(devserver::kStorageUploadFault, {.kind = devserver::Fault::Kind::Error});
  auto form = openForm(std::string("早餐时光"));
  form->contentView()->textView()->setText("窗边的一杯拿铁");
  send(form);
  loop.runFor(1);
  loop.runUntilIdle();
  auto banner = screen->uploadBanner();
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->uploadState(), kv::PhotoUploadProgressView::kFailed);
  EXPECT_FALSE(banner->textLabel()->isHidden());
  EXPECT_EQ(banner->textLabel()->text(), "上传失败");
  snapshot("home-upload-failed.png");

  // The retry is run long enough for the whole run to end, the feed to update and the success card
  // to appear.
  banner->againUploadButtonPressed();
  loop.runFor(5);
  loop.runUntilIdle();
  loop.runFor(3);
  EXPECT_EQ(banner->superview(), nullptr) << "done";
  const auto& timeline = screen->followView()->viewModel()->dataSource();
  ASSERT_FALSE(timeline.empty());
  auto first = std::dynamic_pointer_cast<kv::PictureModel>(timeline.front());
  ASSERT_NE(first, nullptr);
  // The first row of the timeline is the picture just published, matched by the upload manager's
  // picid.
  EXPECT_EQ(first->picid, kv::UploadManager::sharedManager()->photoData()->at("picid").get<std::string>());
  EXPECT_EQ(first->desc, "窗边的一杯拿铁");
  EXPECT_TRUE(storedFile(*first->picid + ".jpg")) << "the inserted card's photo is served";
  auto card = kvtest::findViewOfClass<kv::SendPhotoSuccessView>(window);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->pictureModel()->picid, first->picid);
  snapshot("home-upload-success.png");
}

// A publish after one that failed or is still on its way: the feed that follows it shows its
// picture once with one card, however soon the run ends (here before the camera has closed).
TEST_F(SendPhotoTest, APublishAfterOneThatFailedOrStillRunsShowsItsPictureOnceWithOneCard) {
  using devserver::Fault;
  svc::setAppInstalledOnDevice("wechat", true);
  loop.runUntilIdle();
  auto defaults = fnd::UserDefaults::standard();
  // One topic page is made for topic "315" and pushed only once; later topic cases reuse it
  // because the stack then holds two controllers.
  auto topicPage = std::make_shared<kv::TopicDetailViewController>(kv::Text("315"));
  struct Case {
    const char* name;
    bool firstFails;  // else the server holds the first's "upload_pic" until the second is handed over
    bool inTopic;
  };
  const Case cases[] = {
      {"the first failed", true, false},
      {"the first still on its way", false, false},
      {"in a topic, the first failed", true, true},
      {"in a topic, the first still on its way", false, true},
  };
  // Counts the publishes so each one gets its own picid: again1, again2, and so on.
  int runs = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    defaults->setBool(kv::UDKeyNameUploadInTopic, c.inTopic);
    if (c.inTopic && homeNavigation()->viewControllers().size() == 1) {
      homeNavigation()->pushViewController(topicPage, false);
      loop.runFor(1);
      loop.runUntilIdle();
    }
    // Banners are searched among the subviews of the page whose feed is told, either the topic
    // page or home's following page.
    auto host = c.inTopic ? topicPage->view() : std::static_pointer_cast<ui::View>(homeScreen()->followView());
    // The data source is read afresh on every call, so the counts reflect the feed as it stands
    // after the runs.
    auto rows = [&]() -> const kv::RowList& {
      return c.inTopic ? topicPage->detailView()->topicViewModel()->dataSource()
                       : homeScreen()->followView()->viewModel()->dataSource();
    };
    auto shown = [&](const std::string& picid) {
      return std::count_if(rows().begin(), rows().end(), [&](const kv::ModelPtr& row) {
        auto picture = std::dynamic_pointer_cast<kv::PictureModel>(row);
        return picture && picture->picid == picid;
      });
    };
    // Posts the notification the form posts once the camera has closed, to home or to the topic
    // page.
    auto tell = [&](const gfx::ImagePtr& photo) {
      fnd::NotificationCenter::defaultCenter()->post(
          c.inTopic ? kv::notificationPhotoUploadInTopic : kv::notificationPhotoUpload, photo);
    };

    // The first publish either fails its storage put or is held at upload_pic until the second one
    // has been handed over.
    if (c.firstFails) server->faults().add(devserver::kStorageUploadFault, {.kind = Fault::Kind::Error});
    else gate.hold("/api/upload_pic");
    tell(handOver("again" + std::to_string(++runs)));
    if (!c.firstFails) {
      // Held by the server: still on its way when the next publish starts.
      ASSERT_TRUE(kvtest::runPostedUntil(loop, [&] { return gate.held(); }));
    } else {
      loop.runFor(1);
      loop.runUntilIdle();
      ASSERT_EQ(c.inTopic ? topicPage->uploadBanner()->uploadState() : homeScreen()->uploadBanner()->uploadState(),
                kv::PhotoUploadProgressView::kFailed);
    }

    const std::string second = "again" + std::to_string(++runs);
    // The second publish is handed over while the first is failed or held; only then is the held
    // answer released.
    auto photo = handOver(second);
    gate.release();
    loop.runUntilIdle();
    // The second run must have ended before the feeds are told, which is the case the test covers:
    // a run that finishes before the camera closes.
    ASSERT_EQ(kv::UploadManager::sharedManager()->runEnded(), std::optional<bool>(true));
    tell(photo);
    loop.runFor(5);
    loop.runUntilIdle();
    loop.runFor(3);

    // The second picture appears once in the feed, with exactly one success card, which is its
    // own.
    EXPECT_EQ(shown(second), 1);
    auto cards = successCards();
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0]->pictureModel()->picid, second);
    int banners = 0;
    // No upload banner may be left on the host page.
    for (const auto& view : host->subviews()) banners += view->className() == "PhotoUploadProgressView";
    EXPECT_EQ(banners, 0);
    if (!c.firstFails && !c.inTopic) snapshot("home-second-publish.png");
    // The cards are dismissed and any fault still unused is cleared, so the next case starts with
    // no card and no fault.
    for (const auto& card : cards) card->hidden();
    loop.runFor(1);
    server->faults().clear();
  }
  // Puts the upload-in-topic flag back, since the cases above set it.
  defaults->setBool(kv::UDKeyNameUploadInTopic, false);
}

}  // namespace
