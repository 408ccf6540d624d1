// The profile screen: the tab root and a pushed profile in their roles, the screens the header
// items and the rows open, a deleted picture, a new login, changed fields of the signed-in user,
// a record without a cover, and a screen made without a user.
#include <gtest/gtest.h>

#include "Managers/AppConstants.h"
#include "base/ButtonStyles.h"
#include "base/EmptyState.h"
#include "feeds/recommend/RecommendViewController.h"
#include "picture/PictureDetailPageViewController.h"
#include "platform/automation/driver.h"
#include "platform/foundation/notification_center.h"
#include "profile/EditInfoViewController.h"
#include "profile/FinduserViewController.h"
#include "profile/RelationViewController.h"
#include "profile/ScoreChartsViewController.h"
#include "settings/SettingViewController.h"
#include "share/ShareActionSheet.h"
#include "tests/app/profile/profile_test_env.h"

namespace {

// Fixture on the profile environment with helpers to read what a press pushed and to count what
// the collection shows.
class ProfileScreenTest : public kvtest::ProfileTestEnvironment {
 protected:
  // The screen the navigation shows after pushes settled; pops back to `below`.
  ui::ViewControllerPtr takePushed(const ui::ViewControllerPtr& below) {
    // After one second the top screen is returned, and the stack is popped back to `below` so the
    // next case starts from the same stack. When nothing was pushed it returns null and pops
    // nothing.
    loop.runFor(1);
    auto top = navigation->topViewController();
    if (top == below) return nullptr;
    (void)navigation->popToViewController(below, false);
    loop.runFor(1);
    return top;
  }
  static int items(const kv::ProfileViewController& screen) {
    // Counts section 0, which holds whichever list is shown: pictures or pins.
    return screen.contentView()->collectionView()->numberOfItemsInSection(0);
  }
};

TEST_F(ProfileScreenTest, TheTabRootAndAPushedProfileKeepToTheirRoles) {
  signIn();
  auto root = showTabRoot();
  ASSERT_TRUE(root->isTabRoot());
  EXPECT_EQ(root->userModel(), manager()->userModel()) << "the signed-in user";
  // The tab root hides the navigation bar and uses the light status bar; a pushed profile below
  // does the opposite.
  EXPECT_TRUE(navigation->isNavigationBarHidden());
  EXPECT_EQ(window->statusBarStyle(), ui::StatusBarStyle::LightContent);
  auto content = root->contentView();
  // The 49-point bottom inset keeps the scroll indicator out from under the tab bar; a pushed
  // profile has none.
  EXPECT_EQ(content->collectionView()->scrollIndicatorInsets(), (gfx::EdgeInsets{0, 0, 49, 0}));
  ASSERT_NE(content->finduserButton(), nullptr);
  ASSERT_NE(content->settingButton(), nullptr);
  // The tab root has both corner buttons 11 points in from the sides of a 375-point-wide screen,
  // 30 down from the top.
  EXPECT_EQ(content->finduserButton()->frame().origin, (gfx::Point{11, 30}));
  EXPECT_EQ(content->settingButton()->frame().maxX(), 375 - 11);
  EXPECT_FALSE(content->headerView()->editButton()->isHidden());

  // Opened by a link, with nothing but an id: the record's name becomes the title.
  struct Case {
    const char* what;
    std::shared_ptr<kv::UserModel> user;
    const char* title;
    bool edit;
  };
  const Case cases[] = {
      {"another user's", user("20002"), "阿澈", false},
      {"one's own", user("10086"), "林小满", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each screen is built from a user holding only an id, so the title must come from the record
    // the screen fetches.
    auto screen = std::make_shared<kv::ProfileViewController>(c.user);
    ASSERT_TRUE(navigation->pushViewController(screen, false));
    settle();
    EXPECT_FALSE(screen->isTabRoot());
    EXPECT_EQ(screen->title(), c.title);
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    EXPECT_EQ(window->statusBarStyle(), ui::StatusBarStyle::Default);
    EXPECT_EQ(screen->contentView()->collectionView()->scrollIndicatorInsets(), gfx::EdgeInsets());
    EXPECT_EQ(screen->contentView()->finduserButton(), nullptr);
    EXPECT_EQ(screen->contentView()->settingButton(), nullptr);
    // The edit button shows for one's own profile even when pushed, and stays hidden for another
    // user's.
    EXPECT_EQ(screen->contentView()->headerView()->editButton()->isHidden(), !c.edit);
    const gfx::Rect shown = screen->contentView()->convertRect(screen->contentView()->bounds(), nullptr);
    // Starts at y 64 under the navigation bar and reaches the bottom: 667 - 64 = 603 points tall.
    EXPECT_EQ(shown, (gfx::Rect{0, 64, 375, 667 - 64})) << "below the navigation bar, to the screen's bottom";
    (void)navigation->popViewController(false);
    settle();
  }
}

TEST_F(ProfileScreenTest, HeaderItemsAndRowsOpenTheirScreens) {
  signIn();
  // One tag gives the tag view a control to tap in the "a tag" case.
  changeRecords([](auto& records) {
    records["10086"]["tags"] = {{{"id", "405"}, {"tag_name", "咖啡"}, {"tag_type", 1}}};
  });
  auto root = showTabRoot();
  auto content = root->contentView();
  auto header = content->headerView();
  struct Case {
    const char* what;
    std::function<void()> act;
    std::function<void(const ui::ViewControllerPtr&)> check;  // none: nothing opens
  };
  // Checks only the class name of the pushed screen.
  auto pushedAs = [](const char* name) {
    return [name](const ui::ViewControllerPtr& c) { EXPECT_EQ(c->className(), name); };
  };
  auto relation = [](long type) {
    // Type 0 lists follows and type 1 fans, both for the signed-in user 10086, titled 关注 and 粉丝.
    return [type](const ui::ViewControllerPtr& c) {
      auto list = std::dynamic_pointer_cast<kv::RelationViewController>(c);
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(list->didudozEd(), "10086");
      EXPECT_EQ(list->relationType(), type);
      EXPECT_EQ(list->title(), type == 1 ? "粉丝" : "关注");
    };
  };
  auto press = [](const std::shared_ptr<ui::Button>& button) {
    return [button] { button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside); };
  };
  // Each case acts on the tab root. A case without a check must push nothing; "likes" and "goods
  // count" are such cases.
  const Case cases[] = {
      {"edit", press(header->editButton()), pushedAs("EditInfoViewController")},
      {"points", press(header->scoreButton()), pushedAs("ScoreChartsViewController")},
      {"follows", press(header->followMenuButton()), relation(0)},
      {"fans", press(header->fansMenuButton()), relation(1)},
      {"likes", press(header->likeMenuButton()), nullptr},
      {"goods count", press(header->postMenuButton()), nullptr},
      {"find users", press(content->finduserButton()), pushedAs("FinduserViewController")},
      {"settings", press(content->settingButton()), pushedAs("SettingViewController")},
      {"a tag",
       [header] {
         // The tag display's first subview is taken as the control of the one tag set above.
         std::dynamic_pointer_cast<ui::Control>(header->tagDisplayView()->subviews().at(0))
             ->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
       },
       [](const ui::ViewControllerPtr& c) {
         auto related = std::dynamic_pointer_cast<kv::RecommendViewController>(c);
         ASSERT_NE(related, nullptr);
         // A tag opens the recommend screen with type 5, the tag id as keyword, its name as title
         // and its numeric type as the string "1".
         EXPECT_EQ(related->recommendModel()->type, 5);
         EXPECT_EQ(related->recommendModel()->keyword, "405");
         EXPECT_EQ(related->recommendModel()->title, "咖啡");
         EXPECT_EQ(related->recommendModel()->tag_type, "1");
       }},
      {"no tag", [root] { root->hanleItemClickAction(kv::kProfileHeaderItemTag, nullptr); }, nullptr},
      {"a picture",
       [content] {
         // Selecting item 2 goes through the collection's delegate as a tap would.
         content->collectionView()->collectionDelegate()->didSelectItemAtIndexPath(*content->collectionView(),
                                                                                   ui::IndexPath::forItem(2, 0));
       },
       [](const ui::ViewControllerPtr& c) {
         auto pager = std::dynamic_pointer_cast<kv::PictureDetailPageViewController>(c);
         ASSERT_NE(pager, nullptr);
         // The pager gets all 20 loaded pictures and starts at index 2, which is "10086-3" because
         // picture ids count from 1.
         EXPECT_EQ(pager->dataSource().size(), 20u);
         EXPECT_EQ(pager->index(), 2);
         EXPECT_EQ(pager->dataSource()[2]->picid, "10086-3");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.act();
    auto pushed = takePushed(root);
    // A null pushed screen is the expected outcome for cases that should open nothing.
    if (!c.check) {
      EXPECT_EQ(pushed, nullptr);
      continue;
    }
    ASSERT_NE(pushed, nullptr);
    // Every screen opened from the tab root hides the tab bar.
    EXPECT_TRUE(pushed->hidesBottomBarWhenPushed());
    c.check(pushed);
  }

  // A pinned goods row opens the pager over the pins' pictures.
  content->handleHeaderItemAction(kv::kProfileHeaderItemPins, nullptr);
  settle();
  // With the pins shown, item 4 opens the pager over the pins' 20 pictures at index 4,
  // "10086-pin-5".
  content->collectionView()->collectionDelegate()->didSelectItemAtIndexPath(*content->collectionView(),
                                                                            ui::IndexPath::forItem(4, 0));
  auto pager = std::dynamic_pointer_cast<kv::PictureDetailPageViewController>(takePushed(root));
  ASSERT_NE(pager, nullptr);
  EXPECT_EQ(pager->dataSource().size(), 20u);
  EXPECT_EQ(pager->index(), 4);
  EXPECT_EQ(pager->dataSource()[4]->picid, "10086-pin-5");

  // Sharing the profile: the share sheet.
  header->shareButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  loop.runFor(1);
  // The share sheet is looked up among the window's views, not on the navigation stack.
  EXPECT_NE(kvtest::findViewOfClass<kv::ShareActionSheet>(window), nullptr);
}

TEST_F(ProfileScreenTest, ADeletedPictureLeavesThePictureListOnly) {
  signIn();
  auto root = showTabRoot();
  auto vm = root->contentView()->profileViewModel();
  auto center = fnd::NotificationCenter::defaultCenter();
  auto deleted = [](const char* picid) {
    auto picture = std::make_shared<kv::PictureModel>();
    picture->picid = picid;
    return picture;
  };
  // Removing "10086-3" from 20 pictures leaves 19, and "10086-4" moves up to index 2.
  center->post(kv::NotificationDeletePicture, deleted("10086-3"));
  settle();
  EXPECT_EQ(items(*root), 19);
  EXPECT_EQ(std::dynamic_pointer_cast<kv::PictureModel>(vm->dataSource()[2])->picid, "10086-4");

  // While the pins show, the collection keeps them; the list shows the change when it is back.
  root->contentView()->handleHeaderItemAction(kv::kProfileHeaderItemPins, nullptr);
  settle();
  ASSERT_EQ(items(*root), 20);
  // The pictures drop from 19 to 18 in the model while the collection keeps showing the 20 pins.
  center->post(kv::NotificationDeletePicture, deleted("10086-1"));
  settle();
  EXPECT_EQ(items(*root), 20);
  EXPECT_EQ(vm->dataSource().size(), 18u);
  // Showing the grid brings the 18 remaining pictures without another request.
  root->contentView()->handleHeaderItemAction(kv::kProfileHeaderItemGrid, nullptr);
  settle();
  EXPECT_EQ(items(*root), 18);

  // A picture the profile never had, or none at all, changes nothing.
  center->post(kv::NotificationDeletePicture, deleted("20002-1"));
  // A post without an object must be ignored as well.
  center->post(kv::NotificationDeletePicture);
  settle();
  EXPECT_EQ(items(*root), 18);
}

TEST_F(ProfileScreenTest, ALoginLoadsTheRecordAndEmptiesBothLists) {
  signIn();
  auto root = showTabRoot();
  auto vm = root->contentView()->profileViewModel();
  root->contentView()->handleHeaderItemAction(kv::kProfileHeaderItemPins, nullptr);
  settle();
  root->contentView()->handleHeaderItemAction(kv::kProfileHeaderItemList, nullptr);
  // The pins were loaded before the login, so emptying them is the login's doing.
  ASSERT_EQ(vm->pinsDataSource().size(), 20u);
  // After the login, the server has only two pictures for this user.
  pictureCount["10086"] = 2;
  // 31 seconds passes the 10- and 30-second cache windows, so the login's requests reach the
  // server rather than the store.
  loop.runFor(31);
  server.clear();
  fnd::NotificationCenter::defaultCenter()->post(kv::notificationLoginSuccess);
  // The pins are emptied during the post itself, before the loop runs any request.
  EXPECT_TRUE(vm->pinsDataSource().empty());
  settle();
  EXPECT_EQ(sent("/api/user_data").size(), 1u);
  ASSERT_EQ(sent("/api/user_timeline").size(), 1u);
  // The picture list starts over at page 1 and shows the server's 2 pictures, while the pins stay
  // empty after the requests settle.
  EXPECT_EQ(sent("/api/user_timeline")[0].at("page"), "1");
  EXPECT_EQ(items(*root), 2);
  EXPECT_TRUE(vm->pinsDataSource().empty());
}

TEST_F(ProfileScreenTest, TheSignedInUsersChangedFieldsReachTheTabRoot) {
  signIn();
  auto root = showTabRoot();
  auto header = root->contentView()->headerView();
  ASSERT_EQ(kv::firstText(*header->followMenuButton()), "13");
  // The value carries only following and desc. The header and the account manager's model both
  // take them, and following is kept as the string "20".
  fnd::NotificationCenter::defaultCenter()->post(kv::NotificationUpdateUserModel,
                                                 fnd::Value{{"following", 20}, {"desc", "换了简介"}});
  window->layoutIfNeeded();
  EXPECT_EQ(kv::firstText(*header->followMenuButton()), "20");
  EXPECT_EQ(header->descLabel()->text(), "换了简介");
  EXPECT_EQ(header->nameLabel()->text(), "林小满") << "the other fields stay";
  EXPECT_EQ(manager()->userModel()->following, "20");
  EXPECT_EQ(manager()->userModel()->desc, "换了简介");

  // A pushed profile does not follow them.
  auto screen = std::make_shared<kv::ProfileViewController>(user("20002"));
  ASSERT_TRUE(navigation->pushViewController(screen, false));
  settle();
  // The pushed profile of 20002 keeps its own record's follow count of 8.
  fnd::NotificationCenter::defaultCenter()->post(kv::NotificationUpdateUserModel, fnd::Value{{"following", 99}});
  EXPECT_EQ(kv::firstText(*screen->contentView()->headerView()->followMenuButton()), "8");
}

TEST_F(ProfileScreenTest, ARecordWithoutCoverShowsTheDefaultCover) {
  auto screen = pushProfile(user("20002"));
  // The record of 20002 has no cover, so the bundled default image is used.
  auto cover = screen->contentView()->coverView();
  ASSERT_NE(cover, nullptr);
  ASSERT_NE(cover->image(), nullptr);
  EXPECT_EQ(cover->image()->bundleName(), "profile_default_cover");
  EXPECT_EQ(cover->blurImages().size(), 21u) << "the default cover stretches and blurs as well";
}

TEST_F(ProfileScreenTest, TheSectionHeaderAndTheEmptyTextFollowTheHeadersHeight) {
  changeRecords([](auto& records) {
    // A description this long shows collapsed, with an expand control at its lower right.
    records["20003"] = {{"didudozed", "20003"},
                        {"username", "周末去哪儿"},
                        {"desc",
                         "周末逛菜市场和旧货摊，记录好用的老物件。一只旧搪瓷杯、一盏折叠台灯、楼下杂货铺淘来的玻璃瓶，"
                         "都是日子里的好朋友。偶尔也自己动手做点小东西，拍下来和大家分享。"}};
  });
  auto screen = pushProfile(user("20003"));
  auto content = screen->contentView();
  auto list = content->collectionView();
  // User 20003 has no pictures, so the list's background shows the empty text.
  auto background = kv::loadingBackgroundView(*list);
  ASSERT_NE(background, nullptr);
  ASSERT_EQ(items(*screen), 0);
  ASSERT_FALSE(background->textLabel()->isHidden()) << "暂无数据";
  // The model's header height, the section header's frame and both centers in the background must
  // all follow the header's height h. The centers sit midway in the space below the header, raised
  // 49: for h = 300 in a 603-point list, 300 + 151.5 - 49 = 402.5.
  auto check = [&] {
    const double h = content->headerView()->headerHeight();
    EXPECT_EQ(content->profileViewModel()->headerHeight(), h);
    auto section = list->layoutAttributesForSupplementaryElementOfKind(ui::CollectionElementKindSectionHeader,
                                                                       ui::IndexPath::forItem(0, 0));
    EXPECT_TRUE(section && section->frame == (gfx::Rect{0, 0, 375, h}));
    const double y = h + (list->bounds().height() - h) * 0.5 - 49;
    EXPECT_EQ(background->textLabel()->center().y, y);
    EXPECT_EQ(background->loadingView()->center().y, y);
    return h;
  };
  const double collapsed = check();
  auto desc = content->headerView()->descLabel();
  const gfx::Rect corner = desc->convertRect(desc->bounds(), nullptr);
  // The tap lands 20 points in from the right and 5 up from the bottom of the description, on the
  // expand control, and must make the header taller.
  ASSERT_TRUE(automation::Driver(window).tap({corner.maxX() - 20, corner.maxY() - 5}).ok());
  settle();
  EXPECT_GT(check(), collapsed);
}

TEST_F(ProfileScreenTest, AScreenWithoutAUserShowsAnEmptyHeader) {
  signIn();
  // A plain screen shown in a tab gives `navigation` a stack to push onto.
  showInTab(std::make_shared<kv::BaseViewController>());
  auto screen = std::make_shared<kv::ProfileViewController>(nullptr);
  ASSERT_TRUE(navigation->pushViewController(screen, false));
  window->layoutIfNeeded();
  auto header = screen->contentView()->headerView();
  // Before any record arrives, the header shows an empty name, the placeholder description and
  // zero points.
  EXPECT_EQ(header->nameLabel()->text(), "");
  EXPECT_EQ(header->descLabel()->text(), "暂无简介");
  EXPECT_EQ(header->scoreButton()->currentTitle(), "积分：0");
  settle();
  // Without an id to name, it asks for the signer's own record.
  ASSERT_EQ(sent("/api/user_data").size(), 1u);
  // The request carries no get_didudozed parameter, so the server answers with the signed-in
  // user's own record.
  EXPECT_EQ(sent("/api/user_data")[0].count("get_didudozed"), 0u);
}

}  // namespace
