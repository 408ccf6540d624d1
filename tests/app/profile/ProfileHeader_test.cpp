// The profile header: its height rule and description forms, the corner tap that expands a
// long description, the edit or follow button by whose profile it is, the avatar viewer, and a
// follow from another user's header that the tab root counts (a refusal puts the button back).
#include <gtest/gtest.h>

#include "Managers/GlobalManager.h"
#include "account/LoginPopView.h"
#include "base/ButtonStyles.h"
#include "platform/automation/driver.h"
#include "platform/ui/controls/action_sheet.h"
#include "services/photo_viewer/photo_browser.h"
#include "tests/app/profile/profile_test_env.h"

namespace {

using kv::ProfileHeaderView;
using fnd::Value;

// Long enough that the header cuts it to two lines with the "[展开]" marker, and the text the corner
// tap expands; one test puts a newline before it to show the expanded text is not trimmed.
constexpr char kLongDesc[] =
    "喜欢拍生活里的小物件。一只旧搪瓷杯、一盏折叠台灯、楼下杂货铺淘来的玻璃瓶，都是日子里的好朋友。"
    "周末常去菜市场和旧货摊转转，偶尔也自己动手做点小东西。";

// The window, root controller, run loop, server and sign-in used below come from
// kvtest::ProfileTestEnvironment.
class ProfileHeaderTest : public kvtest::ProfileTestEnvironment {
 protected:
  // A header the width of the screen on the window's root view, showing `record`.
  std::shared_ptr<ProfileHeaderView> showHeader(const Value& record) {
    // Setting the root on each call keeps it on the window; tests remove each header before the
    // next, so only one header is ever on the root view.
    window->setRootViewController(root);
    // 375 is the phone width the tests measure against; the height is only a start, as
    // setUserModel gives the header its own height.
    auto header = std::make_shared<ProfileHeaderView>(gfx::Rect{0, 0, 375, 385});
    root->view()->addSubview(header);
    // The test takes for granted that the record parses into a user.
    header->setUserModel(kv::UserModel::fromJSON(record).value());
    // Frames are checked right after, so layout has to run first.
    window->layoutIfNeeded();
    return header;
  }
  // Passing nullptr converts into window coordinates, which is where the driver's taps land.
  static gfx::Rect onScreen(const ui::View& view) { return view.convertRect(view.bounds(), nullptr); }
};

TEST_F(ProfileHeaderTest, TheHeightFollowsTheDescriptionAndTags) {
  const Value tags = {{{"id", "405"}, {"tag_name", "咖啡"}, {"tag_type", 1}},
                      {{"id", "402"}, {"tag_name", "复古"}, {"tag_type", 1}}};
  struct Case {
    const char* what;
    Value record;
    std::string shown;  // the description's text
    int lines;          // 0 unlimited
    double fontSize;
  };
  // A description with spaces and a newline around it is trimmed; a missing or empty one shows the
  // placeholder at 14.5 points; the long one is cut to two lines at 13 points, with "...  " and
  // the marker appended.
  const Case cases[] = {
      {"short, no tags", {{"desc", "  北京胡同里长大 \n"}}, "北京胡同里长大", 0, 14.5},
      {"none", {{"tags", tags}}, "暂无简介", 0, 14.5},
      {"empty", {{"desc", ""}}, "暂无简介", 0, 14.5},
      {"long, with tags", {{"desc", kLongDesc}, {"tags", tags}}, std::string(kLongDesc) + "...  [展开]", 2, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases are const, so the record is copied before a name is added to it.
    Value record = c.record;
    record["username"] = "林小满";
    auto header = showHeader(record);
    auto desc = header->descLabel();
    EXPECT_EQ(desc->text(), c.shown);
    EXPECT_EQ(desc->numberOfLines(), c.lines);
    ASSERT_TRUE(desc->attributedText());
    const auto& style = desc->attributedText()->spans().front().attributes;
    EXPECT_EQ(style.font->pointSize(), c.fontSize);
    EXPECT_EQ(style.paragraphStyle->lineSpacing, 3);
    // Only the two-line form truncates in the middle; every other form wraps by word.
    EXPECT_EQ(style.paragraphStyle->lineBreakMode,
              c.lines == 2 ? gfx::LineBreakMode::TruncateMiddle : gfx::LineBreakMode::WordWrap);
    if (c.lines == 2) {
      // The marker is its own last span, coloured in the accent, so the text from that span's
      // start is the marker alone.
      const auto& last = desc->attributedText()->spans().back();
      EXPECT_EQ(desc->text().substr(last.range.location), "[展开]");
      EXPECT_EQ(last.attributes.foregroundColor, gfx::Color::rgb(187, 94, 78));
    }

    // Name 10 below the avatar, the description 10 below the name, the tags 10 below that (or
    // none), then 15, the counts and the switch.
    EXPECT_EQ(header->nameLabel()->frame().origin, (gfx::Point{25, 160}));
    EXPECT_EQ(desc->frame().minY(), header->nameLabel()->frame().maxY() + 10);
    EXPECT_EQ(desc->frame().width() <= 325, true);
    const gfx::Rect tagFrame = header->tagDisplayView()->frame();
    const bool hasTags = c.record.contains("tags");
    EXPECT_EQ(tagFrame.height() > 0, hasTags);
    EXPECT_EQ(tagFrame.minY(), desc->frame().maxY() + (hasTags ? 10 : 0));
    // Tags' bottom, a 15 gap, the 40-point counts row and the 44-point switch: tags ending at 250
    // give 349, with counts at 265 to 305 and the switch at 305 to 349.
    const double height = tagFrame.maxY() + 15 + 40 + 44;
    EXPECT_EQ(header->headerHeight(), height);
    EXPECT_EQ(header->frame().height(), height);
    EXPECT_EQ(header->followFansMenuView()->frame(), (gfx::Rect{0, height - 84, 375, 40}));
    EXPECT_EQ(header->segmentedControl()->frame(), (gfx::Rect{0, height - 44, 375, 44}));
    // The white overlay runs from 120 down to the top of the counts row.
    EXPECT_EQ(header->whiteOverlayView()->frame(), (gfx::Rect{0, 120, 375, height - 84 - 120}));
    // Without this, the next case's header would sit over this one.
    header->removeFromSuperview();
  }
}

TEST_F(ProfileHeaderTest, ATapOnTheCornerOfALongDescriptionExpandsIt) {
  auto header = showHeader({{"username", "林小满"}, {"desc", std::string("\n") + kLongDesc}});
  std::vector<double> heights;
  // The callback records each new height; the token is kept for the whole test.
  auto token = header->headerHeightProperty().observe([&](const double& h, const double&) { heights.push_back(h); });
  const double collapsed = header->headerHeight();
  const gfx::Rect desc = onScreen(*header->descLabel());
  automation::Driver driver(window);

  // Elsewhere on the description: nothing.
  for (gfx::Point elsewhere :
       {gfx::Point{desc.minX() + 10, desc.maxY() - 5}, gfx::Point{desc.maxX() - 10, desc.minY() + 5}}) {
    ASSERT_TRUE(driver.tap(elsewhere).ok());
    loop.runFor(0.5);
    window->layoutIfNeeded();
    EXPECT_FALSE(header->isSpreadDescText());
    EXPECT_EQ(header->headerHeight(), collapsed);
  }
  // "[展开]" at the lower right: the whole description, untrimmed, at 13 points.
  ASSERT_TRUE(driver.tap({desc.maxX() - 20, desc.maxY() - 5}).ok());
  loop.runFor(0.5);
  window->layoutIfNeeded();
  EXPECT_TRUE(header->isSpreadDescText());
  // The raw text, leading newline included, with no marker.
  EXPECT_EQ(header->descLabel()->text(), std::string("\n") + kLongDesc);
  EXPECT_EQ(header->descLabel()->numberOfLines(), 0);
  EXPECT_EQ(header->descLabel()->attributedText()->spans().front().attributes.font->pointSize(), 13);
  EXPECT_GT(header->headerHeight(), collapsed + 15);
  ASSERT_FALSE(heights.empty());
  // Observers got the expanded height as well, not just the property.
  EXPECT_EQ(heights.back(), header->headerHeight());

  // It stays expanded for later records, then at 14.5 points and trimmed.
  header->setUserModel(kv::UserModel::fromJSON({{"desc", kLongDesc}}).value());
  window->layoutIfNeeded();
  EXPECT_EQ(header->descLabel()->text(), kLongDesc);
  EXPECT_EQ(header->descLabel()->attributedText()->spans().front().attributes.font->pointSize(), 14.5);
}

TEST_F(ProfileHeaderTest, OnesOwnProfileIsEditedOthersAreFollowed) {
  struct Case {
    const char* what;
    bool signedIn;
    Value record;
    bool edit;
    bool followed;
  };
  // Signed out, even 10086 gets a follow button; 10086's own record gets edit even if it claims
  // followed; a record without an id counts as another's.
  const Case cases[] = {
      {"signed out, anyone", false, {{"didudozed", "10086"}}, false, false},
      {"one's own", true, {{"didudozed", "10086"}, {"followed", true}}, true, false},
      {"another's, not followed", true, {{"didudozed", "20002"}}, false, false},
      {"another's, followed", true, {{"didudozed", "20002"}, {"followed", true}}, false, true},
      {"a record without id", true, Value::object(), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Sign-in happens once and the session carries on, so the signed-out case has to come first.
    if (c.signedIn && !manager()->isAlreadyLogged()) signIn();
    auto header = showHeader(c.record);
    EXPECT_EQ(header->editButton()->isHidden(), !c.edit);
    EXPECT_EQ(header->followButton()->isHidden(), c.edit);
    EXPECT_EQ(header->followButton()->isSelected(), c.followed);
    EXPECT_FALSE(header->shareButton()->isHidden());
    // Both buttons share one frame, so whichever shows takes the same place.
    EXPECT_EQ(header->followButton()->frame(), header->editButton()->frame());
    if (!c.signedIn) {
      // Signed out, a tap brings up the login card and sends no follow request.
      header->followButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
      loop.runFor(1);
      EXPECT_NE(kvtest::findViewOfClass<kv::LoginPopView>(window), nullptr) << "the login card instead";
      EXPECT_TRUE(server.requests("/api/rs_action").empty());
      // Removed so the next case cannot find this card.
      if (auto card = kvtest::findViewOfClass<kv::LoginPopView>(window)) card->removeFromSuperview();
    }
    header->removeFromSuperview();
  }
}

TEST_F(ProfileHeaderTest, TheCountsAndPointsOfTheRecord) {
  // Likes and points come as numbers, the other counts as strings; followers are missing and show
  // "0".
  auto header = showHeader({{"post", "25"}, {"following", "13"}, {"like", 55}, {"point", 120}});
  EXPECT_EQ(kv::firstText(*header->postMenuButton()), "25");
  EXPECT_EQ(kv::firstText(*header->followMenuButton()), "13");
  EXPECT_EQ(kv::firstText(*header->fansMenuButton()), "0") << "missing";
  EXPECT_EQ(kv::firstText(*header->likeMenuButton()), "55");
  EXPECT_EQ(kv::secondText(*header->likeMenuButton()), "被赞");
  EXPECT_EQ(header->scoreButton()->currentTitle(), "积分：120");
  // The points' right edge 20 from the header's, the coin right of the title.
  const gfx::Rect score = header->scoreButton()->frame();
  // 375 − 20 = 355.
  EXPECT_EQ(score.maxX(), 375 - 20);
  EXPECT_GT(header->scoreButton()->imageRect().minX(), header->scoreButton()->titleRect().maxX());
}

TEST_F(ProfileHeaderTest, TheAvatarOpensInTheViewerWithoutItsSizeSuffix) {
  // Shown in a tab, so there is a navigation controller for the viewer to be presented over.
  auto root = std::make_shared<kv::BaseViewController>();
  showInTab(root);
  auto header = std::make_shared<ProfileHeaderView>(gfx::Rect{0, 0, 375, 385});
  root->view()->addSubview(header);
  // The part after "?" is the size suffix; the viewer gets the address without it.
  header->setUserModel(kv::UserModel::fromJSON({{"icon", "http://127.0.0.1:1/a.png?imageView/1/w/120/h/120"}}).value());
  header->avatarButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  loop.runFor(1);
  auto presented = std::dynamic_pointer_cast<ui::NavigationController>(navigation->presentedViewController());
  ASSERT_NE(presented, nullptr);
  auto browser = std::dynamic_pointer_cast<svc::PhotoBrowser>(presented->topViewController());
  ASSERT_NE(browser, nullptr);
  ASSERT_EQ(browser->urls().size(), 1u);
  EXPECT_EQ(browser->urls()[0].absoluteString(), "http://127.0.0.1:1/a.png");
}

TEST_F(ProfileHeaderTest, AFollowRaisesTheTabRootsCountAndARefusalPutsTheButtonBack) {
  signIn();
  auto tabRoot = showTabRoot();
  auto countShown = [&] { return kv::firstText(*tabRoot->contentView()->headerView()->followMenuButton()); };
  ASSERT_EQ(countShown(), "13");
  // The tab root copied its counts into the signed-in user's record.
  ASSERT_EQ(manager()->userModel()->following, "13") << "the tab root gave the signed-in user its counts";

  // Pushes the profile of `id` on the tab's navigation and, once settled, returns its header.
  auto open = [&](const char* id) {
    auto screen = std::make_shared<kv::ProfileViewController>(user(id));
    EXPECT_TRUE(navigation->pushViewController(screen, false));
    settle();
    return screen->contentView()->headerView();
  };

  // A follow: the button pulses, shows the follow at once, and the accepted follow counts.
  auto header = open("20002");
  auto button = header->followButton();
  ASSERT_FALSE(button->isHidden());
  ASSERT_FALSE(button->isSelected());
  button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  // The tap scales the button at once; the request waits for the pulse: none at 0.15 s, one after
  // 0.5 s.
  EXPECT_EQ(button->transform(), gfx::AffineTransform::scale(1.5, 1.5));
  loop.runFor(0.15);
  EXPECT_TRUE(server.requests("/api/rs_action").empty()) << "sent once the pulse is over";
  loop.runFor(0.35);
  ASSERT_EQ(server.requests("/api/rs_action").size(), 1u);
  const auto follow = server.requests("/api/rs_action")[0].params;
  // "1" asks for a follow; the unfollow below sends "0".
  EXPECT_EQ(follow.at("type"), "1");
  EXPECT_EQ(follow.at("to_user"), "20002");
  // Selected before the answer arrives and still selected after, with the count going from 13 to
  // 14.
  EXPECT_TRUE(button->isSelected());
  loop.runUntilIdle();
  EXPECT_TRUE(button->isSelected());
  EXPECT_TRUE(header->userModel()->followed);
  EXPECT_EQ(countShown(), "14");
  EXPECT_EQ(manager()->userModel()->following, "14");

  // An unfollow asks first; the accepted one counts down.
  button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  loop.runFor(1);
  auto sheet = kvtest::findViewOfClass<ui::ActionSheet>(window);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->title(), "确定取消关注该用户？");
  // The sheet only asks: still just the one request.
  EXPECT_EQ(server.requests("/api/rs_action").size(), 1u);
  // GlobalManager takes the sheet's choice, so the destructive button is pressed through it.
  kv::GlobalManager::sharedManager()->clickedButtonAtIndex(*sheet, sheet->destructiveButtonIndex());
  loop.runUntilIdle();
  EXPECT_EQ(server.requests("/api/rs_action").back().params.at("type"), "0");
  EXPECT_FALSE(button->isSelected());
  EXPECT_EQ(countShown(), "13");

  // A refused follow: the button goes back to how it was, the record and the count stay.
  followAccepted = false;
  changeRecords([](auto& records) { records["20003"] = {{"didudozed", "20003"}, {"username", "周末去哪儿"}}; });
  header = open("20003");
  button = header->followButton();
  button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  loop.runFor(0.5);
  loop.runUntilIdle();
  // Follow, unfollow, and the refused follow.
  EXPECT_EQ(server.requests("/api/rs_action").size(), 3u);
  EXPECT_FALSE(button->isSelected());
  // The button is enabled again after the refusal.
  EXPECT_TRUE(button->isEnabled());
  EXPECT_FALSE(header->userModel()->followed);
  EXPECT_EQ(countShown(), "13");
}

}  // namespace
