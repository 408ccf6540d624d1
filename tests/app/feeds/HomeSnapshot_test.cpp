// The home screen as a person sees it, fed from the development server's sample community with
// its own pictures, signed in as 林小满: the topic groups and the following timeline at
// 320 x 568, 375 x 667 and 414 x 736, the upload banner while uploading and after a failure,
// and the success card; with the banner's and the card's parts checked where they are. The
// PNGs are kept in $KV_SNAPSHOT_DIR when set.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Managers/AppConstants.h"
#include "Managers/GlobalManager.h"
#include "Managers/ShareManager.h"
#include "Managers/ShareTypes.h"
#include "Managers/UploadManager.h"
#include "feeds/home/HomeViewController.h"
#include "platform/render/window_renderer.h"
#include "publish/PhotoUploadProgressView.h"
#include "publish/SendPhotoSuccessView.h"
#include "services/installed_apps/installed_apps.h"
#include "services/wechat/stand_in_wechat_client.h"
#include "tests/app/feeds/timeline_cards_env.h"

namespace {

namespace fs = std::filesystem;
using kv::PhotoUploadProgressView;

class HomeSnapshotTest : public kvtest::TimelineCardsEnvironment {
 protected:
  std::shared_ptr<kv::HomeViewController> home() {
    return std::dynamic_pointer_cast<kv::HomeViewController>(homeNavigation()->viewControllers().front());
  }
  // The window as it shows now, its pictures arrived.
  fs::path shoot(const std::string& name) {
    // Layout is run before and after the idle loop: pictures that arrive while the loop runs can
    // change what needs laying out, so a second pass is needed before the window is rendered.
    window->layoutIfNeeded();
    loop.runUntilIdle();
    window->layoutIfNeeded();
    // Each shot is written under the fixture's scratch "snapshots" folder as the given name plus
    // ".png".
    const fs::path png = scratch("snapshots") / (name + ".png");
    auto shot = render::renderWindow(*window);
    // Rendering and writing must both succeed. A failure is only an expectation, so the test goes
    // on and the path is still returned.
    EXPECT_TRUE(shot.ok() && (*shot)->writePNG(png).ok());
    // When KV_SNAPSHOT_DIR is set, the PNG is also copied there under the same file name,
    // replacing an earlier copy. When it is unset, only the scratch copy exists.
    if (const char* keep = std::getenv("KV_SNAPSHOT_DIR"))
      fs::copy_file(png, fs::path(keep) / png.filename(), fs::copy_options::overwrite_existing);
    return png;
  }
  // The main screen's size is cut to whole numbers, so 375 x 667 gives "375x667". The result
  // labels both the trace and the file names.
  static std::string sizeName() {
    const gfx::Size size = ui::Screen::main().bounds().size;
    return std::to_string(int(size.width)) + "x" + std::to_string(int(size.height));
  }
  // The upload is started the way the app starts one: photo-07.jpg from the server's images is
  // posted with the upload notification.
  void publish() {
    fnd::NotificationCenter::defaultCenter()->post(
        kv::notificationPhotoUpload, gfx::Image::fromFile(kvtest::devServerImages() / "photo-07.jpg").value());
  }
};

TEST_F(HomeSnapshotTest, BothPagesAtThreeScreenSizes) {
  signIn();
  for (ui::ScreenModel model :
       {ui::ScreenModel::Phone320x568, ui::ScreenModel::Phone375x667, ui::ScreenModel::Phone414x736}) {
    // The screen model is chosen before the tabs are shown, so the home screen is built at that
    // size.
    ui::Screen::main().select(model);
    SCOPED_TRACE(sizeName());
    showTabs();
    auto screen = home();
    loop.runUntilIdle();
    // The sample's first page of the followed group holds six topics.
    EXPECT_EQ(screen->topicView()->topicViewModel()->followedSource().size(), 6u);
    shoot("home-topics-" + sizeName() + "-1");
    // Further down: the followed group's footer and the recommended topics.
    auto topics = screen->topicView()->collectionView();
    topics->layoutIfNeeded();
    // This scrolls to the end with 49 extra points, matching the list's bottom inset. For example,
    // content 1200 high in bounds 667 gives an offset of 1200 + 49 - 667 = 582.
    topics->setContentOffset({0, topics->contentSize().height + 49 - topics->bounds().height()});
    shoot("home-topics-" + sizeName() + "-2");

    // The segment is set and then ValueChanged is sent, as a tap would do, so the timeline page is
    // reached through the same event.
    screen->titleView()->setSelectedSegmentIndex(1);
    screen->titleView()->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
    loop.runFor(1);
    shoot("home-timeline-" + sizeName() + "-1");
    auto timeline = screen->followView()->collectionView();
    // This scrolls down one screen less 150 points, so the second shot overlaps the first by 150.
    timeline->setContentOffset({0, timeline->contentOffset().y + timeline->bounds().height() - 150});
    shoot("home-timeline-" + sizeName() + "-2");
  }
}

TEST_F(HomeSnapshotTest, TheBannerUploadingAndFailedAndTheSuccessCard) {
  showTabs();
  auto screen = home();
  loop.runUntilIdle();
  publish();
  // Three seconds give the upload time to start and the banner time to appear.
  loop.runFor(3);
  auto banner = screen->uploadBanner();
  ASSERT_NE(banner, nullptr);
  // Uploading: the thumbnail, then the track with the bar on its way.
  EXPECT_EQ(banner->imageView()->frame(), (gfx::Rect{10, 5, 30, 30}));
  EXPECT_EQ(banner->imageView()->layer().borderWidth(), 0.5);
  EXPECT_EQ(banner->progressBackgroundView()->frame(), (gfx::Rect{45, 18, 320, 4}));
  EXPECT_TRUE(banner->textLabel()->isHidden() && banner->againUploadButton()->isHidden());
  shoot("home-banner-uploading");

  // Failed: the text, then cancel and retry at the right edge.
  kv::UploadManager::sharedManager()->uploadCompeletedHandler()(false);
  EXPECT_EQ(banner->textLabel()->frame(), (gfx::Rect{50, 10, 250, 20}));
  const gfx::Rect again = banner->againUploadButton()->frame(), cancel = banner->cancelUploadButton()->frame();
  // Retry ends at x 365, and cancel ends 15 points left of retry. Retry is centred on the banner's
  // middle line, y 20.
  EXPECT_EQ(again.maxX(), 365);
  EXPECT_EQ(cancel.maxX(), again.minX() - 15);
  EXPECT_EQ(again.midY(), 20);
  EXPECT_GT(cancel.minX(), banner->textLabel()->frame().minX() + 60) << "room for the text";
  shoot("home-banner-failed");

  // Only states 0, 2 and 3 change what shows; a banner is always 40 high.
  banner->setUploadState(1);
  EXPECT_FALSE(banner->textLabel()->isHidden());
  EXPECT_TRUE(banner->progressBackgroundView()->isHidden());
  // The banner's height is forced to 40 whatever frame it is given. Here 300 becomes 40, while
  // origin and width are kept.
  EXPECT_EQ(PhotoUploadProgressView(gfx::Rect{5, 6, 200, 300}).frame(), (gfx::Rect{5, 6, 200, 40}));

  // The success card over the window.
  banner->cancelUploadButtonPressed();
  auto picture = kv::PictureModel::fromJSON({{"picid", "10401"}, {"title", "老搪瓷杯"}, {"desc", "喝茶刚好"}}).value();
  auto card = kv::SendPhotoSuccessView::initWithImage(
      gfx::Image::fromFile(kvtest::devServerImages() / "photo-07.jpg").value(), picture);
  ASSERT_NE(card, nullptr);
  card->show();
  loop.runFor(1);
  // The 240-point photo sits at 10,10 and the text starts at y 280. The two buttons split x 0 to
  // 260 at y 345.
  EXPECT_EQ(card->photoView()->frame(), (gfx::Rect{10, 10, 240, 240}));
  EXPECT_EQ(card->textLabel()->text(), "上传成功！\n让它走得更远吧");
  EXPECT_EQ(card->textLabel()->frame().minY(), 280);
  EXPECT_EQ(card->momentsButton()->currentTitle(), "朋友圈");
  EXPECT_EQ(card->momentsButton()->frame(), (gfx::Rect{0, 345, 130, 44}));
  EXPECT_EQ(card->chatButton()->currentTitle(), "微信好友");
  EXPECT_EQ(card->chatButton()->frame(), (gfx::Rect{130, 345, 130, 44}));
  shoot("home-success-card");
}

TEST_F(HomeSnapshotTest, TheSuccessCardSharesThePictureToChatOrMoments) {
  showTabs();
  // The test needs the client type that keeps the messages it is given. The cast yields null for
  // any other type, and the assertion then stops the test.
  auto wechat = std::dynamic_pointer_cast<svc::StandInWechatClient>(svc::WechatClient::shared());
  ASSERT_NE(wechat, nullptr);
  wechat->registerApp("wxa7465044c083efdb");
  auto picture = kv::PictureModel::fromJSON({{"picid", "10401"}, {"title", "老搪瓷杯"}, {"desc", "喝茶刚好"}}).value();
  auto photo = gfx::Image::fromFile(kvtest::devServerImages() / "photo-07.jpg").value();
  struct Case {
    const char* name;
    bool chat;
    bool shareMedia;  // the preference to send the picture itself
    std::shared_ptr<kv::PictureModel> picture;
    int scene;
    bool link;
  };
  const Case cases[] = {
      {"chat, the picture itself", true, true, picture, 0, false},
      {"moments, a link to the picture's page", false, false, picture, 1, true},
      {"no picture record: no page to link to", false, false, nullptr, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The share-media preference is set before each card is built.
    kv::GlobalManager::sharedManager()->setShareMediaToWechatEnabled(c.shareMedia);
    auto card = kv::SendPhotoSuccessView::initWithImage(photo, c.picture);
    ASSERT_NE(card, nullptr);
    card->show();
    loop.runFor(1);
    (c.chat ? card->chatButton() : card->momentsButton())->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    loop.runFor(1);
    ASSERT_FALSE(wechat->messages().empty());
    const auto message = wechat->messages().back();
    EXPECT_EQ(message.scene, c.scene);
    // With no picture record, the message has an empty title and no page link.
    EXPECT_EQ(message.title, c.picture ? "老搪瓷杯" : "");
    // The link is the base URL, then "/web/detail?picid=", then the record's picid.
    EXPECT_EQ(message.webpageUrl,
              c.link ? kv::GlobalManager::sharedManager()->baseURLString() + "/web/detail?picid=10401" : "");
    // The image file is empty exactly when a link is sent; otherwise the photo itself goes.
    EXPECT_EQ(message.imageFile.empty(), c.link) << "the photo goes while the pipeline has no share card";
    EXPECT_EQ(kv::ShareManager::sharedManager()->sheetType(), kv::ShareSheetTypeOther);
    EXPECT_NE(card->superview(), nullptr) << "the card stays open";
    // The open request must be cancelable. The loop then settles and the card is taken down, so
    // the next case starts with no card shown.
    ASSERT_TRUE(wechat->cancelOpenRequest());
    loop.runFor(1);
    card->hidden();
    loop.runFor(1);
  }

  // No card without WeChat.
  svc::setAppInstalledOnDevice("wechat", false);
  EXPECT_EQ(kv::SendPhotoSuccessView::initWithImage(photo, picture), nullptr);
}

}  // namespace
