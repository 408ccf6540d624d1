// Every points award the app announces after an action (a like, a comment, a reply, tags, a
// goods guess, a picture shared to each platform, an invitation), checked against the score the
// development server holds for the user: it moves by the amount announced, and by nothing when
// nothing is announced. The own profile then shows the server's score.
#include <gtest/gtest.h>

#include <regex>

#include "picture/CommentPopView.h"
#include "picture/PictureDetailViewController.h"
#include "pin/PhotoCategoryView.h"
#include "pin/PicturePinSearchView.h"
#include "pin/PicturePinView.h"
#include "pin/PicturePinViewController.h"
#include "platform/automation/driver.h"
#include "platform/ui/controls/label.h"
#include "profile/ProfileHeaderView.h"
#include "profile/ProfileViewController.h"
#include "services/banner/notification_banner.h"
#include "share/InvitePopView.h"
#include "tags/TagDataManager.h"
#include "tests/app/share/share_test_env.h"
#include "tools/devserver/store.h"

namespace {

using kv::PictureDetailViewController;
using kvtest::findViewOfClass;

class PointsAwardsTest : public kvtest::ShareTestEnvironment {
 protected:
  // 10086's score as the server holds it.
  std::int64_t heldPoints() {
    std::int64_t points = 0;
    server->changeStore([&](devserver::Store& store) { points = store.user(kMe)->points; });
    return points;
  }
  // The points a notice announces ("…获得3积分", "30积分"); 0 for a text announcing none.
  static std::int64_t announced(const std::string& text) {
    std::smatch match;
    static const std::regex points("(\\d+)积分");
    return std::regex_search(text, match, points) ? std::stoll(match[1]) : 0;
  }

  void settle() {
    loop.runFor(1);
    loop.runUntilIdle();
    window->layoutIfNeeded();
  }
  // The page of `picid`, pushed onto the home tab and loaded.
  std::shared_ptr<PictureDetailViewController> openPage(const std::string& picid) {
    showScreen(std::make_shared<PictureDetailViewController>(kv::Text(picid)));
    settle();
    auto page = std::dynamic_pointer_cast<PictureDetailViewController>(homeStack()->topViewController());
    EXPECT_NE(page, nullptr);
    return page;
  }
  static void press(const std::shared_ptr<ui::Button>& button) {
    button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  }
  // The picture page's notice, "" for none.
  std::string pageNotice() {
    auto shown = findViewOfClass<kv::MessageBannerView>(window);
    return shown ? shown->text() : "";
  }
  // Sends `said` from the comment card on screen; its notice.
  std::string sendComment(const std::string& said) {
    auto card = findViewOfClass<kv::CommentPopView>(window);
    EXPECT_NE(card, nullptr);
    if (!card) return "";
    card->textView()->setText(said);
    press(card->sendButton());
    settle();
    return pageNotice();
  }
  // The tag board's `names` tapped and sent, as the person does it, from the page of `picid`.
  std::string giveTags(const std::string& picid, const std::vector<const char*>& names) {
    auto page = openPage(picid);
    if (!page) return "";
    press(page->contentView()->toolBar()->tagButton());
    settle();
    automation::Driver driver(window);
    std::vector<const char*> taps = names;
    taps.push_back("发送");
    for (const char* text : taps) {
      auto tapped = driver.tap(automation::ViewQuery::text(text));
      EXPECT_TRUE(tapped.ok()) << tapped.error().message;
      loop.runFor(0.5);
    }
    settle();
    std::string notice = pageNotice();
    if (auto hud = svc::ProgressHUD::HUDForView(*window)) notice = hud->labelText();
    return notice;
  }
  // A guess of the goods in `picid` (no goods kind: "用的" first), the first row for `keyword`;
  // the in-app notice the picture page shows once the server holds it.
  std::string guess(const std::string& picid, const std::string& keyword, const std::string& row) {
    auto page = openPage(picid);
    if (!page) return "";
    press(page->contentView()->toolBar()->pinButton());
    settle();
    auto screen = std::dynamic_pointer_cast<kv::PicturePinViewController>(homeStack()->topViewController());
    EXPECT_NE(screen, nullptr);
    if (!screen || !screen->categoryView()) return "";
    automation::Driver driver(window);
    EXPECT_TRUE(driver.tapView(*screen->categoryView()->usefulButton()).ok());
    settle();
    EXPECT_TRUE(driver.tapView(*screen->pinSearchView()->textField()).ok());
    loop.runFor(0.5);
    EXPECT_TRUE(driver.type(keyword + "\n").ok());
    settle();
    EXPECT_TRUE(driver.tap(automation::ViewQuery::text(row)).ok());
    settle();
    // Pressed as the other buttons here: the new-message banner may lie over it for a while.
    press(screen->picturePinView()->modifyButton());
    settle();
    auto banners = svc::NotificationBanners::shared();
    return banners->isNotificationActive() ? banners->activeBanner()->title() : "";
  }
  // `picid` shared to `item` from its sheet, the platform saying yes; the share's notice.
  std::string share(const std::string& picid, std::int64_t item) {
    manager()->showShareSheetWithPicture(picture(picid));
    loop.runFor(1);
    choose(item);
    if (item == kv::ShareItemTypeWeibo) sendWeibo();
    if (item == kv::ShareItemTypeWechatSession || item == kv::ShareItemTypeWechatTimeline) answerWechat(true);
    loop.runUntilIdle();
    return banner();
  }
  // The invite card's choice of `type`, shared on WeChat; what the chosen button offered.
  std::string invite(std::int64_t type) {
    auto card = kv::InvitePopView::initWithFromType(kv::InviteFromTypeCreateTopic);
    card->show();
    loop.runFor(1);
    auto button = kvtest::findView(card, kv::InvitePopView::buttonIdentifier(type));
    EXPECT_NE(button, nullptr);
    if (!button) return "";
    std::string offered;
    for (const auto& child : button->subviews())
      if (auto label = std::dynamic_pointer_cast<ui::Label>(child)) offered = label->text();
    kvtest::tap(button);
    settle();
    answerWechat(true);
    return offered;
  }
};

TEST_F(PointsAwardsTest, TheServerAddsWhatTheAppAnnounces) {
  signIn();
  bindQQ();
  kv::TagDataManager::sharedManager()->updateTagData();
  loop.runUntilIdle();

  struct Case {
    const char* what;
    std::function<std::string()> act;  // what the app announced
  };
  const Case cases[] = {
      {"a like",
       [&] {
         auto page = openPage("10410");
         if (page) press(page->contentView()->toolBar()->likeButton());
         settle();
         return pageNotice();
       }},
      {"a comment",
       [&] {
         auto page = openPage("10410");
         if (page) press(page->contentView()->toolBar()->commentButton());
         return sendComment("茶壶真好看");
       }},
      {"a reply",
       [&] {
         auto page = openPage("10410");
         if (!page) return std::string();
         auto content = page->contentView();
         content->pictureViewModel()->didSelectItemAtIndexPath(*content->collectionView(),
                                                               ui::IndexPath::forItem(0, 1));
         return sendComment("同感");
       }},
      {"tags", [&] { return giveTags("10401", {"耐用"}); }},
      // Given before by the same person: no new attitude, nothing announced.
      {"the same tag again", [&] { return giveTags("10401", {"耐用"}); }},
      {"a goods guess", [&] { return guess("10482", "耳机", "头戴式耳机"); }},
      {"a picture to Weibo", [&] { return share("10404", kv::ShareItemTypeWeibo); }},
      {"a picture to WeChat", [&] { return share("10404", kv::ShareItemTypeWechatSession); }},
      {"a picture to QZone", [&] { return share("10404", kv::ShareItemTypeQzone); }},
      {"an invitation to WeChat moments", [&] { return invite(kv::InviteTypeWechatTimeline); }},
  };
  std::int64_t total = heldPoints();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::int64_t before = heldPoints();
    const std::string notice = c.act();
    EXPECT_FALSE(notice.empty()) << "the action was told";
    EXPECT_EQ(heldPoints() - before, announced(notice)) << "announced: " << notice;
    total += announced(notice);
    loop.runFor(5);  // the notices go
    homeStack()->popToRootViewController(false);
    settle();
  }

  // The own profile reads the server's score.
  showScreen(std::make_shared<kv::ProfileViewController>());
  settle();
  auto profile = std::dynamic_pointer_cast<kv::ProfileViewController>(homeStack()->topViewController());
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->contentView()->headerView()->scoreButton()->currentTitle(), "积分：" + std::to_string(total));
}

}  // namespace
