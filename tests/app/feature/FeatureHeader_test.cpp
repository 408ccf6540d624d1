// The feature article's header card: its sizes in single precision at the three phone widths
// and where the article screen puts it, the title block centred in its band, the logo and
// badge outside the article screen; a ranking's avatars and more button; an interview's
// avatar, name and follow button for whoever looks, the follow itself and a refused one, and
// an interview without users.
#include <gtest/gtest.h>

#include "feeds/feature/FeatureUsersViewController.h"
#include "profile/ProfileViewController.h"
#include "tests/app/feature/feature_test_env.h"

namespace {

using kv::ArticleModel;
using kv::FeatureHeaderView;
using kvtest::FeatureEnvironment;

// Fixture over the shared feature environment; it builds articles either locally or from the
// development server's user_data answer.
class FeatureHeaderTest : public FeatureEnvironment {
 protected:
  // An article of `type` with `count` users made up here (ids 1..count).
  static std::shared_ptr<ArticleModel> madeUp(std::int64_t type, size_t count) {
    // The type picks the header's mode in these tests: type 1 gives the interview intro text and
    // type 2 gives the ranking intro text.
    auto article = std::make_shared<ArticleModel>();
    article->type = type;
    article->title = "标题";
    // Ids run from 1 to count and are stored as strings under "didudozed". A count of 0 leaves the
    // users list empty.
    for (size_t i = 1; i <= count; ++i)
      article->users.push_back(
          record<kv::UserModel>({{"didudozed", std::to_string(i)}, {"username", "用户" + std::to_string(i)}}));
    return article;
  }
  // An interview of the sample user `id` as the server shows them to whoever is signed in.
  std::shared_ptr<ArticleModel> interviewOf(const std::string& id) {
    // When someone is signed in, their account data is merged into the request. The answer's
    // "followed" then reflects that viewer. Signed out, only get_didudozed is sent.
    fnd::Value parameters = {{"get_didudozed", id}};
    if (const auto& signIn = kv::AccountManager::sharedManager()->userData()) parameters.update(*signIn);
    // The interview starts with no users, so the server's user is its only and front user.
    auto article = madeUp(1, 0);
    article->users.push_back(record<kv::UserModel>(serverAnswer("user_data", parameters)["data"]));
    return article;
  }
  static bool shown(const ui::ViewPtr& view) { return !view->isHidden(); }
};

// Each pass selects a phone, checks the static sizes, then opens sample article 702 to see where
// the article screen puts the header.
TEST_F(FeatureHeaderTest, SizesInSinglePrecisionAndThePlaceOnTheArticleScreen) {
  struct Case {
    ui::ScreenModel screen;
    // cw is the card width, b the card height and tw the title width. In every case tw is one
    // point less than cw.
    double cw, b, tw;
  } cases[] = {
      {ui::ScreenModel::Phone320x568, 300, 364, 299},
      {ui::ScreenModel::Phone375x667, 351, 426, 350},
      {ui::ScreenModel::Phone414x736, 388, 471, 387},
  };
  for (const Case& c : cases) {
    ui::Screen::main().select(c.screen);
    const double W = ui::Screen::main().bounds().width();
    SCOPED_TRACE(W);
    EXPECT_EQ(FeatureHeaderView::cardWidth(), c.cw);
    EXPECT_EQ(FeatureHeaderView::cardHeight(), c.b);
    EXPECT_EQ(FeatureHeaderView::titleWidth(), c.tw);
    // The header is the card plus a fixed 63 points. At 375 that is 426 + 63 = 489.
    EXPECT_EQ(FeatureHeaderView::headerHeight(), c.b + 63);

    // The window is dropped each pass so the article screen is built afresh at the newly selected
    // size.
    window.reset();
    auto screen = openById("702");
    auto header = details(screen).headerView();
    EXPECT_EQ(header->superview(), &table(screen));
    // The header is pulled up by 63% of the card into the table. At 375 its y is -0.63 × 426 =
    // -268.38.
    EXPECT_NEAR(header->frame().y(), -0.63 * c.b, 1e-9);
    EXPECT_EQ(header->frame().height(), c.b + 63);
    // The card is centred across the screen. At 375 its x is (375 − 351) / 2 = 12.
    EXPECT_EQ(header->cardView()->frame(), (gfx::Rect{(W - c.cw) / 2, 0, c.cw, c.b}));
    // What stays visible below the pulled-up part is 0.37 × b + 63. Both the table header's height
    // and the first row's top must equal it.
    const double below = c.b + 63 - 0.63 * c.b;
    EXPECT_NEAR(table(screen).tableHeaderView()->frame().height(), below, 1e-9);
    EXPECT_NEAR(table(screen).rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).minY(), below, 1e-9);
    // The logo and badge never show here; the title block is centred in its band.
    EXPECT_TRUE(header->logoView()->isHidden());
    EXPECT_TRUE(header->redLabel()->isHidden());
    header->layoutIfNeeded();
    const gfx::Rect block = header->titleView()->frame();
    EXPECT_EQ(block.width(), c.tw);
    // The title block's vertical centre sits at 78% of the card. At 375 that is 332.28.
    EXPECT_NEAR(block.midY(), 0.78 * c.b, 1e-9);
    EXPECT_EQ(header->titleView()->timeLabel()->text(), "2026.12.07") << "written with T and Z";
    EXPECT_FALSE(header->arrowView()->isHidden());
    // The arrow ends 12 points above the card's bottom, at 414 for the 375 screen.
    EXPECT_EQ(header->arrowView()->frame().maxY(), c.b - 12);
  }
  // 375: the numbers the article screen is built on.
  EXPECT_EQ(FeatureHeaderView::cardHeight(), 471);  // the last case's
  // The loop left the 414 screen selected, which is why the line above sees 471. Selecting 375
  // here makes the static sizes change with it.
  ui::Screen::main().select(ui::ScreenModel::Phone375x667);
  EXPECT_NEAR(-0.63 * FeatureHeaderView::cardHeight(), -268.38, 1e-9);
  // 489 − 268.38 = 220.62, the same "below" value the loop checks for this screen.
  EXPECT_NEAR(FeatureHeaderView::headerHeight() - 0.63 * FeatureHeaderView::cardHeight(), 220.62, 1e-9);
}

TEST_F(FeatureHeaderTest, OutsideTheArticleScreenTheLogoAndBadgeShowAtTheirHeights) {
  struct Case {
    ui::ScreenModel screen;
    double k;  // how much higher the logo stands
  } cases[] = {{ui::ScreenModel::Phone320x568, 0},
               {ui::ScreenModel::Phone375x667, 10},
               {ui::ScreenModel::Phone414x736, 30},
               {ui::ScreenModel::Phone320x480, 10}};
  for (const Case& c : cases) {
    ui::Screen::main().select(c.screen);
    SCOPED_TRACE(ui::Screen::main().bounds().height());
    // Created with zero height and never attached to the article screen, so the logo and badge are
    // visible.
    auto header = FeatureHeaderView::create({0, 0, ui::Screen::main().bounds().width(), 0});
    const double b = FeatureHeaderView::cardHeight(), cw = FeatureHeaderView::cardWidth();
    const gfx::Rect logo = header->logoView()->frame();
    EXPECT_EQ(logo.size, header->logoView()->image()->size());
    // The logo is centred on the card's width, in the header's own coordinates.
    EXPECT_EQ(logo.midX(), cw / 2);
    // The logo's bottom sits 20 + k above 44.5% of the card. At 375: 0.445 × 426 = 189.57, so y =
    // 189.57 − height − 30.
    EXPECT_NEAR(logo.y(), 0.445 * b - logo.height() - 20 - c.k, 1e-9);
    // The badge starts 30 below that same line, at 219.57 on the 375 screen.
    EXPECT_NEAR(header->redLabel()->frame().y(), 0.445 * b + 30, 1e-9);
    EXPECT_EQ(header->redLabel()->text(), "精选专题");
    EXPECT_TRUE(shown(header->logoView()) && shown(header->redLabel()));
    // Before an article: the card alone.
    for (const ui::ViewPtr& part :
         std::initializer_list<ui::ViewPtr>{header->arrowView(), header->avatarButton(), header->nameLabel(),
                                            header->followButton(), header->usersView(), header->moreUsersButton()})
      EXPECT_TRUE(part->isHidden());
    // Switching the article mode on and off again shows the toggle works both ways on the same
    // view.
    header->setIsFeatureDetail(true);
    EXPECT_TRUE(header->logoView()->isHidden() && header->redLabel()->isHidden());
    header->setIsFeatureDetail(false);
    EXPECT_TRUE(shown(header->logoView()) && shown(header->redLabel()));
  }
}

// The avatar limit per screen is read off these cases: 9 at 375, 10 at 414 and 7 at 320 × 568. The
// more button appears only when the users exceed that limit. Zero users gives zero avatars and no
// button.
TEST_F(FeatureHeaderTest, ARankingShowsItsFirstAvatarsAndTheCountOfAllInTheMoreButton) {
  struct Case {
    ui::ScreenModel screen;
    size_t users, avatars;
    bool more;
  } cases[] = {
      {ui::ScreenModel::Phone375x667, 9, 9, false},   {ui::ScreenModel::Phone375x667, 10, 9, true},
      {ui::ScreenModel::Phone414x736, 10, 10, false}, {ui::ScreenModel::Phone414x736, 12, 10, true},
      {ui::ScreenModel::Phone320x568, 7, 7, false},   {ui::ScreenModel::Phone320x568, 8, 7, true},
      {ui::ScreenModel::Phone320x480, 3, 3, false},   {ui::ScreenModel::Phone375x667, 0, 0, false},
  };
  for (const Case& c : cases) {
    ui::Screen::main().select(c.screen);
    SCOPED_TRACE(std::to_string(ui::Screen::main().bounds().height()) + " " + std::to_string(c.users));
    const double W = ui::Screen::main().bounds().width();
    auto header = FeatureHeaderView::create({0, 0, W, 0});
    header->setIsFeatureDetail(true);
    header->setArticle(madeUp(2, c.users));
    header->layoutIfNeeded();
    EXPECT_EQ(header->introLabel()->text(), "本期上榜的同学们：");
    EXPECT_EQ(header->usersView()->users().size(), c.avatars);
    EXPECT_TRUE(shown(header->usersView()));
    EXPECT_EQ(shown(header->moreUsersButton()), c.more);
    // The button's title is the total user count even when the button is hidden.
    EXPECT_EQ(header->moreUsersButton()->currentTitle(), std::to_string(c.users));
    EXPECT_FALSE(shown(header->avatarButton()) || shown(header->nameLabel()) || shown(header->followButton()));
    // The avatars and the button fit in the row, the button 5 points after the last avatar.
    const gfx::Rect strip = header->usersView()->frame(), more = header->moreUsersButton()->frame();
    // Avatars are 25 wide with 5-point gaps, e.g. 9 avatars give 225 + 40 = 265. The ternary keeps
    // the size_t expression c.avatars − 1 from wrapping when there are no avatars.
    EXPECT_EQ(strip.width(), c.avatars ? c.avatars * 25 + (c.avatars - 1) * 5.0 : 0);
    EXPECT_EQ(more.x(), strip.maxX() + 5);
    EXPECT_EQ(header->usersContentView()->frame().y(), header->introLabel()->frame().maxY() + 10);
    // The intro label begins right at the card's bottom edge.
    EXPECT_EQ(header->introLabel()->frame().y(), FeatureHeaderView::cardHeight());
    // madeUp sets no create_time, so the time label stays empty.
    EXPECT_EQ(header->titleView()->timeLabel()->text(), "") << "no create_time, no date";
  }
}

TEST_F(FeatureHeaderTest, AnIntervieweeCanBeFollowedByOthersAndATappedMoreButtonListsEveryUser) {
  // Tabs are shown first so the later taps have a navigation to push onto.
  showTabs();
  const double W = ui::Screen::main().bounds().width();
  auto header = FeatureHeaderView::create({0, 0, W, 0});
  header->setIsFeatureDetail(true);

  // Signed out: avatar and name, no follow button.
  header->setArticle(readArticle("704"));
  EXPECT_EQ(header->introLabel()->text(), "本期专访的同学们：");
  EXPECT_TRUE(shown(header->avatarButton()) && shown(header->nameLabel()));
  EXPECT_EQ(header->nameLabel()->text(), "老王杂货铺");
  EXPECT_FALSE(shown(header->followButton()));
  EXPECT_FALSE(shown(header->usersView()) || shown(header->moreUsersButton()));

  signIn();
  window->makeKeyAndVisible();  // back from the login's own window
  struct Case {
    const char* name;
    std::shared_ptr<ArticleModel> article;
    // The sample interview 704's user is already followed by the signed-in user, 20017 is not, and
    // 10086 is the signed-in user, who gets no follow button.
    bool shown, selected;
  } cases[] = {
      {"followed", readArticle("704"), true, true},
      {"not followed", interviewOf("20017"), true, false},
      {"oneself", interviewOf("10086"), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    header->setArticle(c.article);
    EXPECT_EQ(shown(header->followButton()), c.shown);
    EXPECT_EQ(header->followButton()->isSelected(), c.selected);
  }
  // In line with the rows' cards: at the users row's right edge, beside the avatar.
  header->setArticle(interviewOf("20017"));
  header->layoutIfNeeded();
  // The frame is converted into header coordinates because the button sits inside a nested view.
  const gfx::Rect follow = header->followButton()->convertRect(header->followButton()->bounds(), header.get());
  // The button's right edge is centred between W and 0.784 × W. For W = 375 that is (375 + 294) /
  // 2 = 334.5.
  EXPECT_NEAR(follow.maxX(), (W + 0.784 * W) / 2, 1e-9);
  EXPECT_EQ(header->followButton()->frame().midY(), header->avatarButton()->frame().midY());

  // Following goes through to the server; a refused one puts the button back.
  auto followed = header->article()->users.front();
  header->followButtonPressed();
  loop.runUntilIdle();
  EXPECT_TRUE(followed->followed);
  EXPECT_TRUE(header->followButton()->isSelected());
  // The article is switched to 20006 before the fault is added, so only this follow is refused and
  // 20017's stays accepted.
  header->setArticle(interviewOf("20006"));
  server->faults().add("rs_action", {.kind = devserver::Fault::Kind::Refuse});
  header->followButtonPressed();
  loop.runUntilIdle();
  EXPECT_FALSE(header->followButton()->isSelected());
  EXPECT_FALSE(header->article()->users.front()->followed);
  // Asking the server directly confirms the accepted follow persisted and the refused one did not.
  EXPECT_EQ(serverAnswer("user_data", {{"get_didudozed", "20017"},
                                       {"didudozed", "10086"},
                                       {"token", "sample-token-10086"}})["data"]["followed"],
            true);
  EXPECT_EQ(serverAnswer("user_data", {{"get_didudozed", "20006"},
                                       {"didudozed", "10086"},
                                       {"token", "sample-token-10086"}})["data"]["followed"],
            false);

  // The avatar opens the interviewee's profile.
  homeNavigation()->topViewController()->view()->addSubview(header);
  kvtest::tap(header->avatarButton());
  loop.runFor(1);
  auto profile = std::dynamic_pointer_cast<kv::ProfileViewController>(topScreen());
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->userModel(), header->article()->users.front());
  // The navigation is returned to its root so the next check sees only the users list.
  homeNavigation()->popToRootViewController(false);
  loop.runFor(1);

  // A ranking's more button lists every user, in order, beyond those in the strip.
  auto ranking = readArticle("702");
  header->setArticle(ranking);
  kvtest::tap(header->moreUsersButton());
  loop.runFor(1);
  auto users = std::dynamic_pointer_cast<kv::FeatureUsersViewController>(topScreen());
  ASSERT_NE(users, nullptr);
  EXPECT_EQ(users->dataSource(), ranking->users);
  // The ranking has 12 users, more than any case's strip shows.
  EXPECT_EQ(users->dataSource().size(), 12u);
  EXPECT_TRUE(users->hidesBottomBarWhenPushed());
}

TEST_F(FeatureHeaderTest, AnInterviewWithoutUsersShowsNobodyAndItsButtonsDoNothing) {
  signIn();
  showTabs();
  auto header = FeatureHeaderView::create({0, 0, ui::Screen::main().bounds().width(), 0});
  homeNavigation()->topViewController()->view()->addSubview(header);
  // An interview with a follow button comes first, so the empty article must clear what the
  // previous one showed.
  header->setArticle(interviewOf("20017"));
  ASSERT_TRUE(shown(header->followButton()));
  header->setArticle(madeUp(1, 0));
  EXPECT_FALSE(shown(header->avatarButton()) || shown(header->nameLabel()) || shown(header->followButton()));
  EXPECT_FALSE(shown(header->usersView()) || shown(header->moreUsersButton()));
  EXPECT_EQ(header->introLabel()->text(), "本期专访的同学们：");
  // Both handlers are called directly; with no user they must push nothing and send nothing.
  header->avatarButtonPressed();
  header->followButtonPressed();
  loop.runFor(1);
  EXPECT_EQ(homeNavigation()->viewControllers().size(), 1u);
  EXPECT_TRUE(parameterNamesAfterStop("rs_action").empty());
}

}  // namespace
