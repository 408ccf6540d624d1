// The picture card against the development server, touched as a person touches it on the home
// screen: a like by tap and double tap (one request, the points banner on an accepted like, a
// refused or failed like taken back with a notice, a reused card showing its new picture), the login card for a
// signed-out like, who sees the follow button, the
// follow that is sent as its animation ends, and the tool row's share button with its enlarged
// touch area opening the picture's share sheet.
#include <gtest/gtest.h>

#include <algorithm>

#include "Managers/ShareManager.h"
#include "Managers/ShareTypes.h"
#include "account/LoginPopView.h"
#include "base/MessageBannerView.h"
#include "platform/automation/driver.h"
#include "services/analytics/stand_in_analytics_reporter.h"
#include "services/hud/progress_hud.h"
#include "share/ShareActionSheet.h"
#include "tests/app/account/account_test_env.h"
#include "tests/app/feeds/timeline_cards_env.h"

namespace {

using fnd::Value;
using kv::PictureModel;
using kv::TimelineViewCell;

class TimelineCardFlowTest : public kvtest::TimelineCardsEnvironment {
 protected:
  // The card on the home tab's screen, under its navigation bar, as a list there shows it.
  std::shared_ptr<TimelineViewCell> cardOnHome(const std::shared_ptr<PictureModel>& p) {
    // The card is as wide as the screen less 10 points on each side, and its height comes from the
    // same class function that the text tests check, so the card is laid out at the size a list
    // would give it.
    const double W = ui::Screen::main().bounds().width();
    auto card = std::make_shared<TimelineViewCell>(
        gfx::Rect{10, 74, W - 20, TimelineViewCell::heighForCelltWithPictureModel(*p)});
    // The card is added to the home tab's top view before it is filled and laid out, so that taps
    // reach it and the banner and notices tied to the window can appear.
    homeNavigation()->topViewController()->view()->addSubview(card);
    card->setPicture(p);
    card->layoutIfNeeded();
    loop.runUntilIdle();
    // The driver is made only once, on the first card, and needs the fixture's window; every later
    // card in the same test reuses it.
    if (!driver) driver = std::make_unique<automation::Driver>(window);
    return card;
  }

  // This is a linear search by picid over a list read from the server.
  std::shared_ptr<PictureModel> find(const std::vector<std::shared_ptr<PictureModel>>& pictures,
                                     const std::string& picid) {
    for (const auto& p : pictures)
      if (p->picid == picid) return p;
    // When the id is absent, the failure is recorded and an empty model is returned, so the test
    // goes on and fails on its checks instead of dereferencing null.
    ADD_FAILURE() << "no picture " << picid;
    return std::make_shared<PictureModel>();
  }

  // This converts the view's bounds into window coordinates (a null target view), which are the
  // coordinates the driver taps in.
  static gfx::Point centreOf(const ui::View& view) { return view.convertRect(view.bounds(), nullptr).center(); }

  // The points banner on screen, if any.
  std::shared_ptr<kv::MessageBannerView> banner() const {
    return kvtest::findViewOfClass<kv::MessageBannerView>(window);
  }

  fnd::Value pictureOnServer(const std::string& picid) {
    // The picture's state is read back from the server's comment list answer rather than from the
    // local model. This shows whether a like or collect really reached the server.
    return serverAnswer(
        "comment_list",
        {{"picid", picid}, {"didudozed", "10086"}, {"token", "sample-token-10086"}})["data"]["pic_data"];
  }

  std::unique_ptr<automation::Driver> driver;
};

TEST_F(TimelineCardFlowTest, ATapAndADoubleTapLikeOnceAndAnAcceptedLikeEarnsTheBanner) {
  signIn();
  showTabs();
  auto p = find(readPictures("timeline", Value::object()), "10419");
  // The picture must start unliked, because the later checks expect exactly one more like than
  // `likes`.
  ASSERT_FALSE(p->has_liked);
  const std::int64_t likes = p->likeCount;
  auto card = cardOnHome(p);

  ASSERT_TRUE(driver->tap(centreOf(*card->likeButton())).ok());
  EXPECT_TRUE(card->likeButton()->isSelected());
  // Before the first like has run its course: a double tap on the photo, a second tap.
  const gfx::Rect photo = card->pictureView()->convertRect(card->pictureView()->bounds(), nullptr);
  ASSERT_TRUE(driver->doubleTap({photo.minX() + 40, photo.minY() + 40}).ok());
  // This is a third like attempt made straight on the button, still within the first like's
  // animation. With the tap and the double tap, three attempts must produce one request and one
  // analytics event.
  card->likeButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_FALSE(p->has_liked) << "counted when the animation ends";
  // Half a second lets the like animation finish. Only then are the model, the tool row's count
  // and the server request updated.
  loop.runFor(0.5);
  loop.runUntilIdle();

  EXPECT_TRUE(p->has_liked);
  EXPECT_EQ(p->likeCount, likes + 1);
  EXPECT_EQ(card->toolView()->likeButton()->currentTitle(), std::to_string(likes + 1));
  EXPECT_TRUE(card->toolView()->likeButton()->isSelected());
  EXPECT_TRUE(card->likeButton()->isSelected());
  // An accepted like disables the big button, so it cannot be tapped again, and its scale
  // animation returns to the identity transform.
  EXPECT_FALSE(card->likeButton()->isUserInteractionEnabled());
  EXPECT_EQ(card->likeButton()->transform(), gfx::AffineTransform::identity());
  auto shown = banner();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->text(), "点赞成功, 获得1积分");
  EXPECT_EQ(shown->image(), gfx::Image::named("message_icon_score"));
  // The banner stays for 2 seconds. Later tests wait longer than that before they expect no
  // banner.
  EXPECT_EQ(shown->afterDelay(), 2.0);
  auto analytics = std::dynamic_pointer_cast<svc::StandInAnalyticsReporter>(svc::AnalyticsReporter::shared());
  ASSERT_NE(analytics, nullptr);
  const auto calls = analytics->calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "event likeButton"), 1);

  // A liked picture's photo takes no more double taps.
  ASSERT_TRUE(driver->doubleTap({photo.minX() + 40, photo.minY() + 40}).ok());
  loop.runUntilIdle();
  EXPECT_EQ(p->likeCount, likes + 1);
  EXPECT_EQ(pictureOnServer("10419")["has_liked"], true);
  EXPECT_EQ(pictureOnServer("10419")["like"], likes + 1);
  const auto likesSent = parameterNamesAfterStop("add_user_event");
  // Request parameters are collected after the server stops. Exactly one like request is expected,
  // and it must carry each of the five named parameters.
  ASSERT_EQ(likesSent.size(), 1u);
  for (const char* name : {"type", "picid", "to_user", "didudozed", "token"})
    EXPECT_EQ(likesSent[0].count(name), 1u) << name;
}

TEST_F(TimelineCardFlowTest, ALikeThatFailsIsTakenBackWithANoticeAndSignedOutAsksForLogin) {
  showTabs();
  auto pictures = readPictures("timeline", Value::object());
  auto p = find(pictures, "10419");
  auto card = cardOnHome(p);
  // Signed out: the login card, nothing else.
  card->likeButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  loop.runFor(1);
  EXPECT_NE(kvtest::findViewOfClass<kv::LoginPopView>(window), nullptr);
  EXPECT_FALSE(card->likeButton()->isSelected());
  EXPECT_FALSE(p->has_liked);

  signIn();
  // Signing in made a window of its own key; the app's notices go to the key window.
  window->makeKeyAndVisible();
  auto hud = [&] { return kvtest::findViewOfClass<svc::ProgressHUD>(window); };
  using Kind = devserver::Fault::Kind;
  struct Case {
    const char* picid;
    std::optional<Kind> fault;  // none: liked on the server already (from another phone), so refused
  };
  for (const Case& c : {Case{"10419", std::nullopt}, Case{"10425", Kind::Error}, Case{"10428", Kind::Drop}}) {
    SCOPED_TRACE(c.picid);
    auto picture = find(pictures, c.picid);
    ASSERT_FALSE(picture->has_liked);
    const std::int64_t likes = picture->likeCount;
    // The same card is reused for each case, which also checks that refilling it clears the
    // previous picture's like state.
    card->setPicture(picture);
    if (c.fault) {
      server->faults().add("add_user_event", {.kind = *c.fault});
    } else {
      // The picture is liked directly on the server under the signed-in account, so the card's own
      // like request is refused for a picture the local model still shows as unliked.
      ASSERT_EQ(serverAnswer("add_user_event",
                             {{"type", "0"},
                              {"picid", c.picid},
                              {"to_user", *picture->owner->didudozed},
                              {"didudozed", "10086"},
                              {"token", "sample-token-10086"}},
                             true)["status"],
                true);
    }
    card->likeButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    // The button turns selected at once, before any answer arrives, and each failing case must
    // undo this.
    EXPECT_TRUE(card->likeButton()->isSelected());
    loop.runFor(1);
    loop.runUntilIdle();
    EXPECT_FALSE(picture->has_liked);
    EXPECT_EQ(picture->likeCount, likes);
    EXPECT_FALSE(card->likeButton()->isSelected());
    EXPECT_TRUE(card->likeButton()->isUserInteractionEnabled());
    EXPECT_FALSE(card->toolView()->likeButton()->isSelected());
    EXPECT_EQ(card->toolView()->likeButton()->currentTitle(), std::to_string(likes));
    EXPECT_EQ(card->likeButton()->transform(), gfx::AffineTransform::identity());
    EXPECT_EQ(banner(), nullptr);
    ASSERT_NE(hud(), nullptr);
    EXPECT_EQ(hud()->labelText(), "点赞失败，请稍后再试");
    // Three seconds is enough for the failure HUD to go away, so the next case starts with no
    // notice on screen.
    loop.runFor(3);
    EXPECT_EQ(hud(), nullptr);
    // A refused like is final, so a retry is made only for the two injected faults. Each of those
    // adds a second, successful request.
    if (!c.fault) continue;

    // The fault has passed: a second tap likes it.
    card->likeButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    loop.runFor(1);
    loop.runUntilIdle();
    EXPECT_TRUE(picture->has_liked);
    EXPECT_EQ(picture->likeCount, likes + 1);
    EXPECT_TRUE(card->likeButton()->isSelected());
    ASSERT_NE(banner(), nullptr);
    EXPECT_EQ(banner()->text(), "点赞成功, 获得1积分");
    EXPECT_EQ(pictureOnServer(c.picid)["has_liked"], true);
    // Five seconds outlasts the banner's 2-second delay, so the next case's check that no banner
    // is shown is not thrown off by this like.
    loop.runFor(5);
  }

  // A card given another picture while a like runs shows that picture; the like counts or is
  // taken back on the picture it was for.
  auto unliked = [&] {
    for (const auto& q : pictures)
      if (!q->has_liked && q->picid != "10419") return q;  // 10419: liked on the server
    ADD_FAILURE() << "every picture liked";
    return std::make_shared<PictureModel>();
  };
  for (const bool fails : {true, false}) {
    SCOPED_TRACE(fails ? "failing" : "accepted");
    auto liked = unliked();
    const std::int64_t likes = liked->likeCount;
    card->setPicture(liked);
    // A Refuse fault makes the next like request fail. In the accepted pass, no fault is added.
    if (fails) server->faults().add("add_user_event", {.kind = Kind::Refuse});
    card->likeButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    // At 0.1 seconds the like animation is still running, so the like has not yet been applied to
    // the model when the card is refilled.
    loop.runFor(0.1);
    // The copy is taken while `has_liked` is still false, and it gets its own picid. The outcome
    // of the running like must land on `liked` only, never on `next`.
    auto next = std::make_shared<PictureModel>(*liked);
    next->picid = "another";
    card->setPicture(next);
    loop.runFor(1);
    loop.runUntilIdle();
    EXPECT_EQ(liked->has_liked, !fails);
    EXPECT_EQ(liked->likeCount, fails ? likes : likes + 1);
    EXPECT_EQ(card->picture(), next);
    EXPECT_FALSE(next->has_liked);
    EXPECT_FALSE(card->likeButton()->isSelected());
    EXPECT_TRUE(card->likeButton()->isUserInteractionEnabled());
    // This lets the banner or notice from the like expire before the next pass.
    loop.runFor(5);
  }

  // The count is 1 for the refused picture, 2 each for the Error and Drop pictures (the fault,
  // then the retry), and 1 each for the two refilled passes, which makes 7. The signed-out tap
  // sends none.
  EXPECT_EQ(parameterNamesAfterStop("add_user_event").size(), 7u) << "one request per like";
}

TEST_F(TimelineCardFlowTest, TheFollowButtonIsForASignedInViewerOfSomeoneNotFollowed) {
  // The card here is never put on screen. Only the follow button's hidden and selected flags are
  // read after each fill.
  auto card = std::make_shared<TimelineViewCell>(gfx::Rect{0, 0, 355, 500});
  const auto stranger = readPictures("search", {{"type", "pic"}, {"keyword", "杯"}});
  auto strangers = find(stranger, "10461");  // 王大锤, whom 林小满 does not follow
  card->setPicture(strangers);
  // The picture is of someone not followed, so the button stays hidden only because nobody is
  // signed in.
  EXPECT_TRUE(card->followButton()->isHidden()) << "signed out";

  signIn();
  const auto timeline = readPictures("timeline", Value::object());
  struct Case {
    const char* name;
    std::shared_ptr<PictureModel> picture;
    bool shown;
  };
  const Case cases[] = {
      {"one's own picture", find(timeline, "10401"), false},
      {"a followed owner", find(timeline, "10404"), false},
      {"someone not followed", find(readPictures("search", {{"type", "pic"}, {"keyword", "杯"}}), "10461"), true},
  };
  for (const Case& c : cases) {
    card->setPicture(c.picture);
    // The button is visible only for a signed-in viewer looking at another person's picture whose
    // owner is not followed.
    EXPECT_EQ(!card->followButton()->isHidden(), c.shown) << c.name;
    EXPECT_FALSE(card->followButton()->isSelected()) << c.name;
  }
}

TEST_F(TimelineCardFlowTest, AFollowIsSentAsItsAnimationEndsAndAReusedCardKeepsItsOwnButton) {
  signIn();
  showTabs();
  const auto found = readPictures("search", {{"type", "pic"}, {"keyword", "杯"}});
  auto p = find(found, "10461");
  ASSERT_FALSE(p->owner->followed);
  auto card = cardOnHome(p);
  ASSERT_FALSE(card->followButton()->isHidden());

  ASSERT_TRUE(driver->tap(centreOf(*card->followButton())).ok());
  EXPECT_TRUE(card->followButton()->isSelected());
  // A tap selects the button and scales it to 1.5 at once. The follow request waits until the fade
  // that follows has finished.
  EXPECT_EQ(card->followButton()->transform(), gfx::AffineTransform::scale(1.5, 1.5));
  loop.runFor(0.2);
  EXPECT_EQ(card->followButton()->alpha(), 0) << "vanishing";
  // At 0.2 seconds the button has faded out, but the model still says not followed, because the
  // follow is sent only when the animation ends.
  EXPECT_FALSE(p->owner->followed);
  loop.runFor(0.3);
  EXPECT_TRUE(card->followButton()->isHidden());
  // After the animation the button is hidden, and its alpha and transform are reset. A later fill
  // that shows it again therefore starts from the normal look.
  EXPECT_EQ(card->followButton()->alpha(), 1);
  EXPECT_EQ(card->followButton()->transform(), gfx::AffineTransform::identity());
  loop.runUntilIdle();
  EXPECT_TRUE(p->owner->followed);
  EXPECT_TRUE(card->followButton()->isHidden()) << "until the next fill";
  EXPECT_EQ(serverAnswer("user_data", {{"get_didudozed", p->owner->didudozed.value_or("")},
                                       {"type", "1"},
                                       {"didudozed", "10086"},
                                       {"token", "sample-token-10086"}})["data"]["followed"],
            true);

  // A card given another picture while its follow button vanishes keeps the new picture's
  // button; the follow it started is still sent.
  const auto everyone = readPictures("search", {{"type", "pic"}});
  // This collects pictures of distinct owners who are not followed, skipping id 10086, which the
  // test also uses as the signing-in user's id. Two owners are needed: one to follow and one to
  // show while that follow runs.
  std::vector<std::shared_ptr<PictureModel>> strangers;
  for (const auto& f : everyone)
    if (f->owner && !f->owner->followed && f->owner->didudozed != "10086" &&
        std::none_of(strangers.begin(), strangers.end(),
                     [&](const auto& s) { return s->owner->didudozed == f->owner->didudozed; }))
      strangers.push_back(f);
  ASSERT_GE(strangers.size(), 2u);
  card->setPicture(strangers[0]);
  card->followButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  // At 0.1 seconds the button is still animating when the card is refilled with the second
  // stranger's picture.
  loop.runFor(0.1);
  card->setPicture(strangers[1]);
  ASSERT_FALSE(card->followButton()->isHidden());
  loop.runFor(1);
  loop.runUntilIdle();
  EXPECT_FALSE(card->followButton()->isHidden()) << "the button of the picture shown now";
  EXPECT_FALSE(card->followButton()->isSelected());
  EXPECT_TRUE(card->followButton()->isEnabled());
  EXPECT_EQ(card->followButton()->alpha(), 1);
  // The follow that was started still lands on the first owner, while the refilled card's button
  // belongs to the second, unfollowed owner.
  EXPECT_TRUE(strangers[0]->owner->followed);
  EXPECT_FALSE(strangers[1]->owner->followed);
  const auto follows = parameterNamesAfterStop("rs_action");
  // This counts two follow requests, one for `p`'s owner earlier in this test and one for
  // `strangers[0]`.
  EXPECT_EQ(follows.size(), 2u);
}

TEST_F(TimelineCardFlowTest, TheShareButtonTakesATapFifteenPointsOutsideItsIcon) {
  signIn();
  showTabs();
  auto p = find(readPictures("timeline", Value::object()), "10419");
  auto card = cardOnHome(p);
  // The icon rectangle is taken in window coordinates, so the taps below can be placed a fixed
  // distance to its left at its vertical middle.
  const gfx::Rect icon = card->toolView()->moreButton()->convertRect(card->toolView()->moreButton()->bounds(), nullptr);

  // 25 points out is beyond its reach.
  ASSERT_TRUE(driver->tap({icon.minX() - 25, icon.midY()}).ok());
  loop.runFor(0.5);
  EXPECT_EQ(kvtest::findViewOfClass<kv::ShareActionSheet>(window), nullptr);

  ASSERT_TRUE(driver->tap({icon.minX() - 15, icon.midY()}).ok());
  loop.runFor(0.5);
  auto sheet = kvtest::findViewOfClass<kv::ShareActionSheet>(window);
  ASSERT_NE(sheet, nullptr);
  // Another person's picture gets these three extra sheet items, in this order.
  EXPECT_EQ(sheet->otherItemTitles(), (std::vector<std::string>{"下载", "收藏", "举报"}))
      << "a picture of someone else";
  ASSERT_TRUE(
      driver->tapView(*kvtest::findView(sheet, kv::ShareActionSheet::itemIdentifier(kv::ShareItemTypeCollect))).ok());
  loop.runFor(1);
  loop.runUntilIdle();
  // Choosing collect from the sheet leaves the share manager holding this card's picture as a
  // picture-type share, and the collect is stored on the server.
  EXPECT_EQ(kv::ShareManager::sharedManager()->sharePicture(), p);
  EXPECT_EQ(kv::ShareManager::sharedManager()->sheetType(), kv::ShareSheetTypePicture);
  EXPECT_EQ(pictureOnServer("10419")["has_collected"], true);
}

}  // namespace
