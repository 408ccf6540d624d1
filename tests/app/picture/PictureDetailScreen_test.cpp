// The picture's detail screen and pager over the development server's sample: the tool bar's
// states and titles, like (once, signed out, and failing), tags at the limit and failing (still
// chosen when the input opens again), each guess case, a guess finished while two pages live,
// the first comment's scroll and count, a failed comment coming back with its text, a like and
// tags whose answers were lost after the server kept them, a lost comment told as the server
// holds it with the server's clock and zone apart from the phone's, what the related pictures
// open, and the pager's ends, its current page after swipes and the topic every page sends.
#include <gtest/gtest.h>

#include "Managers/AppConstants.h"
#include "Managers/GlobalManager.h"
#include "Managers/ShareManager.h"
#include "Managers/ShareTypes.h"
#include "account/LoginPopView.h"
#include "base/EmptyState.h"
#include "base/MessageBannerView.h"
#include "feeds/recommend/RecommendViewController.h"
#include "feeds/topic/TopicDetailViewController.h"
#include "picture/CommentPopView.h"
#include "picture/PictureDetailPageViewController.h"
#include "picture/PictureDetailViewController.h"
#include "pin/PicturePinViewController.h"
#include "platform/automation/driver.h"
#include "platform/foundation/notification_center.h"
#include "services/banner/notification_banner.h"
#include "services/hud/progress_hud.h"
#include "services/refresh/refresh_header.h"
#include "share/ShareActionSheet.h"
#include "tags/TagDataManager.h"
#include "tags/TagInputView.h"
#include "tests/app/account/account_test_env.h"
#include "tests/app/feeds/timeline_cards_env.h"
#include "tools/devserver/store.h"

namespace {

using kv::PictureDetailPageViewController;
using kv::PictureDetailToolBar;
using kv::PictureDetailViewController;
using kvtest::findViewOfClass;

class PictureDetailScreenTest : public kvtest::TimelineCardsEnvironment {
 protected:
  // The detail screen of `picid` (in `topic`), pushed onto the home tab and loaded.
  std::shared_ptr<PictureDetailViewController> open(const std::string& picid, kv::Text topic = std::nullopt) {
    if (!window) showTabs();
    kv::GlobalManager::sharedManager()->pushOnCurrentNavigation(
        std::make_shared<PictureDetailViewController>(kv::Text(picid), std::move(topic)));
    settle();
    return std::dynamic_pointer_cast<PictureDetailViewController>(homeNavigation()->topViewController());
  }
  void settle() {
    loop.runFor(1);
    loop.runUntilIdle();
    window->layoutIfNeeded();
  }
  static std::shared_ptr<kv::PictureModel> shown(const PictureDetailViewController& page) {
    return page.contentView()->pictureViewModel()->pictureModel();
  }
  static void press(const std::shared_ptr<ui::Button>& button) {
    button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  }
  template <class V>
  int count(const ui::ViewPtr& root) {
    int n = std::dynamic_pointer_cast<V>(root) ? 1 : 0;
    for (const auto& child : root->subviews()) n += count<V>(child);
    return n;
  }
  std::shared_ptr<kv::MessageBannerView> banner() { return findViewOfClass<kv::MessageBannerView>(window); }
  std::shared_ptr<svc::ProgressHUD> hud() { return findViewOfClass<svc::ProgressHUD>(window); }
  // The comment card opened from `page`'s tool bar, with `said` typed in; null when none came.
  std::shared_ptr<kv::CommentPopView> openCommentCard(const PictureDetailViewController& page,
                                                      const std::string& said) {
    press(page.contentView()->toolBar()->commentButton());
    auto pop = findViewOfClass<kv::CommentPopView>(window);
    if (pop) pop->textView()->setText(said);
    return pop;
  }
  // Tags as "name:count".
  static std::vector<std::string> names(const kv::ModelList<kv::TagModel>& tags) {
    std::vector<std::string> out;
    for (const auto& t : tags) out.push_back(t->name.value_or("") + ":" + std::to_string(t->count));
    return out;
  }
  // The tags 10086 has given 10401, as the server holds them.
  std::vector<std::string> given() {
    std::vector<std::string> out;
    server->changeStore([&](devserver::Store& store) {
      for (const auto& mark : store.picture("10401")->tags)
        if (mark.user == "10086") out.push_back(mark.tag);
    });
    return out;
  }
  // How many comments of 林小满's saying `said` the server holds on `picid`.
  int storedComments(const std::string& picid, const std::string& said) {
    int n = 0;
    server->changeStore([&](devserver::Store& store) {
      for (const auto& c : store.picture(picid)->comments) n += c.user == "10086" && c.text == said;
    });
    return n;
  }
};

TEST_F(PictureDetailScreenTest, TheToolBarWaitsForTheRecordThenShowsItsCountsAndStates) {
  signIn();
  showTabs();
  struct Case {
    const char* picid;
    std::vector<std::string> titles;  // comment, tags, likes
    bool liked, open;
  };
  // 10086 liked 10404 and not 10410; 10410 is open for guesses.
  const Case cases[] = {{"10410", {"25", "0", "0"}, false, true},
                        {"10404", {"2", "0", "11"}, true, false},
                        {"10600", {"0", "0", "0"}, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picid);
    auto page = std::make_shared<PictureDetailViewController>(kv::Text(c.picid));
    page->view();
    auto bar = page->contentView()->toolBar();
    const std::vector<std::shared_ptr<ui::Button>> buttons = {bar->commentButton(), bar->tagButton(), bar->likeButton(),
                                                              bar->pinButton()};
    for (const auto& b : buttons) EXPECT_FALSE(b->isEnabled()) << "nothing to press before the record";
    EXPECT_EQ(bar->frame(), gfx::Rect(0, 667 - 49, 375, 49));
    loop.runUntilIdle();
    for (size_t i = 0; i < buttons.size(); ++i) {
      EXPECT_TRUE(buttons[i]->isEnabled());
      EXPECT_EQ(buttons[i]->tag(), 1000 + static_cast<int>(i));
      EXPECT_EQ(buttons[i]->frame(), gfx::Rect(i * 375.0 / 4, 0, 375.0 / 4, 49));
    }
    EXPECT_EQ(bar->commentButton()->currentTitle(), c.titles[0]);
    EXPECT_EQ(bar->tagButton()->currentTitle(), c.titles[1]);
    EXPECT_EQ(bar->likeButton()->currentTitle(), c.titles[2]);
    EXPECT_EQ(bar->likeButton()->isSelected(), c.liked);
    EXPECT_EQ(bar->pinButton()->isSelected(), c.open);
    EXPECT_EQ(bar->commentButton()->titleEdgeInsets().left, 5);
    EXPECT_EQ(page->contentView()->collectionView()->contentInset(), (gfx::EdgeInsets{64, 0, 49, 0}));
  }
}

// A page whose picture cannot be loaded (a push or link with an id the server does not have, or
// no answer) says why where the list would be, and its back item still leaves it.
TEST_F(PictureDetailScreenTest, APictureThatCannotBeLoadedSaysWhyAndCanBeLeft) {
  using Kind = devserver::Fault::Kind;
  struct Case {
    const char* name;
    const char* picid;
    std::function<void()> arrange;
    std::string text;
    bool reachedAgain = false;  // then a pull-down that is answered
  };
  const std::string houseText = kv::kServerFailureText;
  const Case cases[] = {
      {"no such picture", "99999", [] {}, "照片不存在或已删除"},
      {"HTTP 500", "10404", [&] { server->faults().add("comment_list", {.kind = Kind::Error}); }, houseText},
      // A dead connection is tried once more on a fresh one, so every attempt is dropped.
      {"dropped", "10410", [&] { server->faults().add("comment_list", {.kind = Kind::Drop, .times = -1}); }, houseText,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    auto page = open(c.picid);
    ASSERT_NE(page, nullptr);
    auto said = kv::loadingBackgroundView(*page->contentView()->collectionView());
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(said->textLabel()->text(), c.text);
    EXPECT_FALSE(said->textLabel()->isHidden());
    EXPECT_FALSE(page->contentView()->toolBar()->likeButton()->isEnabled());
    server->faults().clear();

    if (c.reachedAgain) {
      svc::refreshHeader(*page->contentView()->collectionView())->beginRefreshing();
      settle();
      ASSERT_NE(shown(*page), nullptr);
      EXPECT_TRUE(said->textLabel()->isHidden());
    }
    page->backItemPressed(nullptr);
    settle();
    EXPECT_EQ(homeNavigation()->viewControllers().size(), 1u);
  }
}

TEST_F(PictureDetailScreenTest, ALikeIsSentOnceAndEarnsItsNotice) {
  signIn();
  auto page = open("10410");
  ASSERT_NE(page, nullptr);
  auto like = page->contentView()->toolBar()->likeButton();
  press(like);
  EXPECT_TRUE(like->isSelected());
  EXPECT_EQ(like->currentTitle(), "1");
  EXPECT_EQ(shown(*page)->like_user_list.front()->didudozed, "10086") << "the signed-in user leads the likers";
  loop.runFor(0.7);
  loop.runUntilIdle();
  ASSERT_NE(banner(), nullptr);
  EXPECT_EQ(banner()->text(), "点赞成功, 获得1积分");
  loop.runFor(5);

  press(like);
  EXPECT_EQ(like->transform(), gfx::AffineTransform::scale(1.5, 1.5)) << "the second press still pops";
  loop.runFor(1);
  loop.runUntilIdle();
  EXPECT_EQ(like->transform(), gfx::AffineTransform::identity());
  EXPECT_EQ(like->currentTitle(), "1");
  EXPECT_EQ(banner(), nullptr);
  EXPECT_EQ(parameterNamesAfterStop("add_user_event").size(), 1u) << "one like sent";
}

TEST_F(PictureDetailScreenTest, ALikeThatFailsIsTakenBackAndSaysSo) {
  signIn();
  // Neither picture is liked yet.
  const std::pair<const char*, devserver::Fault::Kind> cases[] = {{"10410", devserver::Fault::Kind::Refuse},
                                                                  {"10600", devserver::Fault::Kind::Drop}};
  for (const auto& [picid, fault] : cases) {
    SCOPED_TRACE(picid);
    auto page = open(picid);
    ASSERT_NE(page, nullptr);
    auto like = page->contentView()->toolBar()->likeButton();
    server->faults().add("add_user_event", {.kind = fault, .times = -1});
    press(like);
    EXPECT_TRUE(like->isSelected());
    EXPECT_EQ(like->currentTitle(), "1");
    settle();
    server->faults().clear();
    EXPECT_FALSE(like->isSelected());
    EXPECT_EQ(like->currentTitle(), "0");
    EXPECT_FALSE(shown(*page)->has_liked);
    EXPECT_TRUE(shown(*page)->like_user_list.empty());
    ASSERT_NE(hud(), nullptr);
    EXPECT_EQ(hud()->labelText(), "点赞失败，请稍后再试");
    EXPECT_EQ(banner(), nullptr);
    loop.runFor(3);

    // It can be pressed again, and then it counts.
    press(like);
    settle();
    EXPECT_TRUE(like->isSelected());
    EXPECT_EQ(like->currentTitle(), "1");
    ASSERT_NE(banner(), nullptr);
    EXPECT_EQ(banner()->text(), "点赞成功, 获得1积分");
    loop.runFor(5);
  }
}

TEST_F(PictureDetailScreenTest, ALikeSignedOutShowsTheLoginCardOnce) {
  auto page = open("10410");
  ASSERT_NE(page, nullptr);
  auto like = page->contentView()->toolBar()->likeButton();
  press(like);
  loop.runFor(1);
  EXPECT_EQ(count<kv::LoginPopView>(window), 1);
  EXPECT_FALSE(like->isSelected());
  EXPECT_EQ(like->currentTitle(), "0");
  EXPECT_FALSE(shown(*page)->has_liked);
  EXPECT_TRUE(parameterNamesAfterStop("add_user_event").empty());
}

TEST_F(PictureDetailScreenTest, TagsOpenTheInputUntilTheLimitThenTheCloudAndANotice) {
  signIn();
  auto page = open("10401");  // a picture with tags
  ASSERT_NE(page, nullptr);
  auto bar = page->contentView()->toolBar();
  press(bar->tagButton());
  settle();
  EXPECT_NE(findViewOfClass<kv::TagInputView>(window), nullptr);
  page->endEditing(true);
  settle();
  EXPECT_EQ(findViewOfClass<kv::TagInputView>(window), nullptr) << "ending editing closes the input";

  shown(*page)->can_tag_count = 0;
  press(bar->tagButton());
  loop.runFor(0.5);
  EXPECT_EQ(findViewOfClass<kv::TagInputView>(window), nullptr);
  ASSERT_NE(hud(), nullptr);
  EXPECT_EQ(hud()->labelText(), "一位Kavelin最多打5个标签哦");
  auto header = page->contentView()->headerCell();
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->scrollView()->contentOffset().x, header->bounds().width()) << "on the tag cloud";
}

// Tags the server does not take are taken back from the picture and its cloud, and are still
// chosen when the input opens again: sent from there they are given once, and the input after
// that starts empty.
TEST_F(PictureDetailScreenTest, TagsThatFailAreTakenBackAndStillChosenWhenTheInputOpensAgain) {
  signIn();
  auto page = open("10401");  // a picture with tags
  ASSERT_NE(page, nullptr);
  const auto before = names(shown(*page)->tags);
  ASSERT_FALSE(before.empty());
  kv::TagDataManager::sharedManager()->updateTagData();  // the board's catalogue, as at launch
  loop.runUntilIdle();
  automation::Driver driver(window);
  auto tap = [&](const char* text) {
    auto tapped = driver.tap(automation::ViewQuery::text(text));
    ASSERT_TRUE(tapped.ok()) << tapped.error().message;
    loop.runFor(0.5);
  };
  // The input opened from the tool bar, with the names of the tags chosen in it.
  auto openInput = [&] {
    press(page->contentView()->toolBar()->tagButton());
    settle();
    auto input = findViewOfClass<kv::TagInputView>(window);
    EXPECT_NE(input, nullptr);
    std::vector<std::string> chosen;
    if (input)
      for (const auto& t : input->selectedTags()) chosen.push_back(t->name.value_or(""));
    return std::make_pair(input, chosen);
  };

  auto [input, chosen] = openInput();
  ASSERT_NE(input, nullptr);
  EXPECT_TRUE(chosen.empty());
  server->faults().add("tag/picture", {.kind = devserver::Fault::Kind::Error});
  tap("耐用");  // a tag from the board
  tap("好用");
  tap("发送");  // the input's send
  settle();
  EXPECT_FALSE(server->faults().pending("tag/picture")) << "the tags were sent";
  EXPECT_TRUE(given().empty());
  auto header = page->contentView()->headerCell();
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(names(shown(*page)->tags), before);
  EXPECT_EQ(names(header->tagCloudView()->tagsArray()), before);
  ASSERT_NE(hud(), nullptr);
  EXPECT_EQ(hud()->labelText(), "表态失败，请稍后再试");
  EXPECT_EQ(banner(), nullptr);
  loop.runFor(3);

  // Opened again, the input holds the two tags; its send gives them once.
  std::tie(input, chosen) = openInput();
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(chosen, (std::vector<std::string>{"耐用", "好用"}));
  ASSERT_EQ(input->chips().size(), 2u);
  EXPECT_EQ(input->chips()[0]->titleLabel()->text(), "耐用");
  EXPECT_TRUE(input->placeholderLabel()->isHidden());
  EXPECT_EQ(input->tagContentView()->frame().maxY(), input->barFrame(true).y() - 10) << "above the bar";
  tap("发送");
  settle();
  EXPECT_EQ(given().size(), 2u) << "each given once";
  ASSERT_NE(banner(), nullptr);
  EXPECT_EQ(banner()->text(), "表态成功, 获得2积分");
  EXPECT_NE(names(shown(*page)->tags), before);
  loop.runFor(5);

  // After tags given, the input starts empty.
  if (shown(*page)->can_tag_count == 0) shown(*page)->can_tag_count = 1;
  std::tie(input, chosen) = openInput();
  ASSERT_NE(input, nullptr);
  EXPECT_TRUE(chosen.empty());
  EXPECT_FALSE(input->placeholderLabel()->isHidden());
}

TEST_F(PictureDetailScreenTest, EachGuessCase) {
  signIn();
  const gfx::Color amber = gfx::Color::rgb(246, 189, 51).withAlpha(0.9);
  // 10410 open, 10422 awaiting review, 10404 closed with goods, 10600 closed without.
  {
    auto page = open("10410");
    press(page->contentView()->toolBar()->pinButton());
    settle();
    auto guess = std::dynamic_pointer_cast<kv::PicturePinViewController>(homeNavigation()->topViewController());
    ASSERT_NE(guess, nullptr);
    EXPECT_EQ(guess->pictureModel(), shown(*page));
    EXPECT_TRUE(guess->hidesBottomBarWhenPushed());
  }
  for (const auto& [picid, text] :
       {std::pair<const char*, const char*>{"10422", "这件好物正在等待审核，猜猜别的好物吧"},
        {"10600", "该Kavelin已把这个物品列为私家好物"}}) {
    SCOPED_TRACE(picid);
    auto page = open(picid);
    press(page->contentView()->toolBar()->pinButton());
    loop.runFor(0.7);
    ASSERT_NE(banner(), nullptr);
    EXPECT_EQ(banner()->text(), text);
    EXPECT_EQ(banner()->backgroundColor(), amber);
    loop.runFor(5);
  }
  auto page = open("10404");
  auto header = page->contentView()->headerCell();
  ASSERT_NE(header, nullptr);
  const bool before = header->pinButton()->isHidden();
  press(page->contentView()->toolBar()->pinButton());
  EXPECT_EQ(header->pinButton()->isHidden(), !before);
  press(page->contentView()->toolBar()->pinButton());
  EXPECT_EQ(header->pinButton()->isHidden(), before);
  loop.runFor(1);
  EXPECT_EQ(banner(), nullptr);
}

TEST_F(PictureDetailScreenTest, AGuessFinishedIsTakenOnlyByItsOwnPicturesScreenOnce) {
  signIn();
  auto a = open("10410");
  auto b = open("10404");
  ASSERT_TRUE(a && b);
  auto otherRecord = shown(*b);
  auto guessed = kv::PictureModel::fromJSON(shown(*a)->toJSON()).value();
  guessed->canPin = 1;
  fnd::NotificationCenter::defaultCenter()->post(kv::notificationPicturePinFinished, guessed);
  EXPECT_EQ(shown(*a), guessed);
  EXPECT_FALSE(a->contentView()->toolBar()->pinButton()->isSelected());
  EXPECT_EQ(shown(*b), otherRecord);
  auto banners = svc::NotificationBanners::shared();
  EXPECT_FALSE(banners->isNotificationActive()) << "the notice comes 0.3 s later";
  loop.runFor(0.35);
  ASSERT_TRUE(banners->isNotificationActive());
  EXPECT_EQ(banners->activeBanner()->title(), "成功发起猜物请求，获得3积分");
  EXPECT_EQ(banners->activeBanner()->subtitle(), "你的请求将由好物主人审核哦");
  EXPECT_EQ(banners->queuedCount(), 0u);

  // One's own picture takes the record without a notice; anything but a picture is ignored.
  loop.runFor(10);
  auto own = open("10422");
  auto ownRecord = kv::PictureModel::fromJSON(shown(*own)->toJSON()).value();
  fnd::NotificationCenter::defaultCenter()->post(kv::notificationPicturePinFinished, ownRecord);
  fnd::NotificationCenter::defaultCenter()->post(kv::notificationPicturePinFinished, std::make_shared<kv::TagModel>());
  loop.runFor(1);
  EXPECT_EQ(shown(*own), ownRecord);
  EXPECT_FALSE(banners->isNotificationActive());
}

TEST_F(PictureDetailScreenTest, TheFirstCommentScrollsBelowTheList) {
  ui::Screen::main().select(ui::ScreenModel::Phone320x480);
  signIn();
  auto page = open("10600");
  ASSERT_NE(page, nullptr);
  auto collection = page->contentView()->collectionView();
  EXPECT_EQ(collection->numberOfItemsInSection(1), 0);
  press(page->contentView()->toolBar()->commentButton());
  auto pop = findViewOfClass<kv::CommentPopView>(window);
  ASSERT_NE(pop, nullptr);
  EXPECT_FALSE(pop->isReply());
  pop->sendCommentActionBlock()("第一条评论");
  pop->removeFromSuperview();
  EXPECT_EQ(page->contentView()->toolBar()->commentButton()->currentTitle(), "1") << "the bar counts it at once";
  settle();
  EXPECT_EQ(collection->numberOfItemsInSection(1), 1);
  EXPECT_NE(
      collection->supplementaryViewForElementKind(ui::CollectionElementKindSectionHeader, ui::IndexPath::forItem(0, 1)),
      nullptr)
      << "the header with the count came with the row";
  const double H = collection->bounds().height();
  const double most = collection->contentSize().height + 49 - H;
  EXPECT_DOUBLE_EQ(collection->contentOffset().y, std::min(most, 60.0 + 49))
      << "(0, H, W, 60) in view above the tool bar";
  ASSERT_NE(banner(), nullptr);
  EXPECT_EQ(banner()->text(), "评论成功, 获得2积分");
}

TEST_F(PictureDetailScreenTest, ACommentThatFailsComesBackInItsPopUpWithTheTextTyped) {
  signIn();
  using Kind = devserver::Fault::Kind;
  struct Case {
    const char* what;
    Kind fault;
    bool reply;
    bool closeFirst;  // the page is closed before the answer
    const char* notice;
  };
  const Case cases[] = {
      {"a comment refused", Kind::Refuse, false, false, "评论发送失败，请稍后再试"},
      {"a comment answered with HTTP 500", Kind::Error, false, false, "评论发送失败，请稍后再试"},
      {"a reply whose connection drops", Kind::Drop, true, false, "回复发送失败，请稍后再试"},
      {"a comment refused after its page was closed", Kind::Refuse, false, true, "评论发送失败，请稍后再试"},
      // The server holds this text from the rows above, from before this send: not this one.
      {"the same comment again, its connection dropped", Kind::Drop, false, false, "评论发送失败，请稍后再试"},
  };
  std::int64_t stored = 0;  // comments the server has taken
  std::optional<std::int64_t> firstCount;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto page = open("10410");
    ASSERT_NE(page, nullptr);
    auto content = page->contentView();
    auto collection = content->collectionView();
    auto commentButton = content->toolBar()->commentButton();
    const std::int64_t count = shown(*page)->commentCount;
    if (!firstCount) firstCount = count;
    EXPECT_EQ(count, *firstCount + stored) << "nothing of a failed send reached the server";
    const int rows = collection->numberOfItemsInSection(1);
    kv::Text replyName;
    if (c.reply) {
      replyName = content->pictureViewModel()->commentAt(0)->user->username;
      content->pictureViewModel()->didSelectItemAtIndexPath(*collection, ui::IndexPath::forItem(0, 1));
    } else {
      press(commentButton);
    }
    auto pop = findViewOfClass<kv::CommentPopView>(window);
    ASSERT_NE(pop, nullptr);
    pop->textView()->setText(" 茶壶真好看\n");
    server->faults().add("add_user_event", {.kind = c.fault, .times = -1});
    press(pop->sendButton());
    if (c.closeFirst) homeNavigation()->popToRootViewController(false);
    settle();
    server->faults().clear();

    auto back = findViewOfClass<kv::CommentPopView>(window);
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back, pop);
    EXPECT_EQ(back->textView()->text(), "茶壶真好看");
    EXPECT_EQ(back->replyName(), c.reply ? replyName : std::nullopt);
    ASSERT_NE(hud(), nullptr);
    EXPECT_EQ(hud()->superview(), back.get()) << "told on the pop-up";
    EXPECT_EQ(hud()->labelText(), c.notice);
    EXPECT_EQ(banner(), nullptr);
    if (!c.closeFirst) {
      EXPECT_EQ(collection->numberOfItemsInSection(1), rows);
      EXPECT_EQ(commentButton->currentTitle(), std::to_string(count));
    }

    // Sent again from the pop-up, it goes through once.
    loop.runFor(2);
    press(back->sendButton());
    settle();
    ++stored;
    EXPECT_EQ(findViewOfClass<kv::CommentPopView>(window), nullptr);
    ASSERT_NE(banner(), nullptr);
    EXPECT_EQ(banner()->text(), "评论成功, 获得2积分");
    if (!c.closeFirst) {
      EXPECT_EQ(collection->numberOfItemsInSection(1), rows + 1);
      EXPECT_EQ(commentButton->currentTitle(), std::to_string(count + 1));
      const std::string sent = c.reply ? "@" + *replyName + " 茶壶真好看" : "茶壶真好看";
      EXPECT_EQ(content->pictureViewModel()->commentAt(rows)->content, sent);
    }
    loop.runFor(5);
    homeNavigation()->popToRootViewController(false);
    settle();
  }
}

TEST_F(PictureDetailScreenTest, ALikeTheServerKeptShowsAsDoneThoughItsAnswerWasLost) {
  signIn();
  auto page = open("10410");
  ASSERT_NE(page, nullptr);
  auto content = page->contentView();
  auto like = content->toolBar()->likeButton();
  server->faults().add("add_user_event", {.kind = devserver::Fault::Kind::AnswerLost});
  press(like);
  settle();
  EXPECT_TRUE(like->isSelected());
  EXPECT_EQ(like->currentTitle(), "1");
  EXPECT_TRUE(shown(*page)->has_liked);
  EXPECT_EQ(hud(), nullptr) << "no failure to tell";
  ASSERT_NE(banner(), nullptr);
  EXPECT_EQ(banner()->text(), "点赞成功, 获得1积分");

  std::vector<std::string> likers;
  server->changeStore([&](devserver::Store& store) {
    for (const auto& m : store.picture("10410")->likes) likers.push_back(m.user);
  });
  EXPECT_EQ(likers, std::vector<std::string>{"10086"});
}

// A comment whose answer was lost is told as the server holds it, whatever the phone's clock and
// zone, and though the user said the same before.
using PictureCommentServerApartTest = kvtest::ServerApartTest<PictureDetailScreenTest>;

TEST_P(PictureCommentServerApartTest, ALostCommentIsToldAsTheServerHoldsIt) {
  signIn();
  const std::string said = "茶壶真好看";
  // Said before, on page 1 of the comments the page reads.
  ASSERT_EQ(serverAnswer("add_user_event",
                         {{"didudozed", "10086"},
                          {"token", "sample-token-10086"},
                          {"type", "2"},
                          {"picid", "10410"},
                          {"content", said}},
                         true)["status"],
            true);
  auto stored = [&] { return storedComments("10410", said); };
  auto page = open("10410");
  ASSERT_NE(page, nullptr);
  auto content = page->contentView();
  auto collection = content->collectionView();
  const int rows = collection->numberOfItemsInSection(1);
  auto pop = openCommentCard(*page, said);
  ASSERT_NE(pop, nullptr);
  // `fault` on the send from `card`: the card back with the text and the notice, or gone.
  auto send = [&](const std::shared_ptr<kv::CommentPopView>& card, devserver::Fault::Kind fault) {
    server->faults().add("add_user_event", {.kind = fault});
    press(card->sendButton());
    settle();
    EXPECT_FALSE(server->faults().pending("add_user_event"));
    return findViewOfClass<kv::CommentPopView>(window);
  };

  // Dropped before the server took it: failed, though the page holds the same words of the user's.
  auto back = send(pop, devserver::Fault::Kind::Drop);
  ASSERT_NE(back, nullptr) << "the comment said before is not this one";
  EXPECT_EQ(back->textView()->text(), said);
  ASSERT_NE(hud(), nullptr);
  EXPECT_EQ(hud()->labelText(), kv::PictureDetailViewModel::kCommentFailedText);
  EXPECT_EQ(collection->numberOfItemsInSection(1), rows);
  EXPECT_EQ(stored(), 1);
  loop.runFor(3);

  // Kept, its answer lost: sent, nothing to send again.
  EXPECT_EQ(send(back, devserver::Fault::Kind::AnswerLost), nullptr) << "nothing to send again";
  ASSERT_NE(banner(), nullptr);
  EXPECT_EQ(banner()->text(), "评论成功, 获得2积分");
  EXPECT_EQ(collection->numberOfItemsInSection(1), rows + 1);
  EXPECT_EQ(stored(), 2) << "stored once";
  loop.runFor(5);

  // The same words once more, dropped: the row just sent is not this one either.
  press(content->toolBar()->commentButton());
  pop = findViewOfClass<kv::CommentPopView>(window);
  ASSERT_NE(pop, nullptr);
  pop->textView()->setText(said);
  back = send(pop, devserver::Fault::Kind::Drop);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->textView()->text(), said);
  EXPECT_EQ(collection->numberOfItemsInSection(1), rows + 1);
  EXPECT_EQ(stored(), 2);
}

INSTANTIATE_TEST_SUITE_P(Rows, PictureCommentServerApartTest, ::testing::ValuesIn(kvtest::kServersApart),
                         kvtest::nameOfServerApart);

// A comment whose answer was lost while the network went with it (the reads of the comments
// after it dropped too) is not known to have failed: shown as failed with its text once it still
// cannot be read, and sent again it is first read back, so the server holds it once.
TEST_F(PictureDetailScreenTest, ACommentWhoseReadBackCouldNotReadIsReadBackBeforeItIsSentAgain) {
  signIn();
  const std::string said = "这个杯子在哪买的";
  // A picture with comments, and one without any yet.
  for (const char* picid : {"10410", "10600"}) {
    SCOPED_TRACE(picid);
    auto stored = [&] { return storedComments(picid, said); };
    auto page = open(picid);
    ASSERT_NE(page, nullptr);
    auto content = page->contentView();
    auto collection = content->collectionView();
    const int rows = collection->numberOfItemsInSection(1);
    auto pop = openCommentCard(*page, said);
    ASSERT_NE(pop, nullptr);

    server->faults().add("add_user_event", {.kind = devserver::Fault::Kind::AnswerLost});
    server->faults().add("comment_list", {.kind = devserver::Fault::Kind::Drop, .times = -1});
    press(pop->sendButton());
    settle();
    EXPECT_FALSE(server->faults().pending("add_user_event")) << "sent";
    EXPECT_EQ(findViewOfClass<kv::CommentPopView>(window), nullptr) << "not shown as failed after one reading";
    loop.runFor(kv::KVHTTPRequest::kUnreadWriteDelay);
    settle();
    auto back = findViewOfClass<kv::CommentPopView>(window);
    ASSERT_NE(back, nullptr) << "still unknown: shown as failed, the text kept";
    EXPECT_EQ(back->textView()->text(), said);
    ASSERT_NE(hud(), nullptr);
    EXPECT_EQ(hud()->labelText(), kv::PictureDetailViewModel::kCommentFailedText);
    EXPECT_EQ(stored(), 1) << "the server holds it";

    // Still out of reach: the retry cannot learn whether it landed, so it is not sent.
    loop.runFor(3);
    press(back->sendButton());
    settle();
    back = findViewOfClass<kv::CommentPopView>(window);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->textView()->text(), said);
    EXPECT_EQ(stored(), 1);

    // Back in reach: the earlier send is found, so this one finishes as sent without going out.
    loop.runFor(3);
    server->faults().clear();
    press(back->sendButton());
    settle();
    EXPECT_EQ(findViewOfClass<kv::CommentPopView>(window), nullptr);
    ASSERT_NE(banner(), nullptr);
    EXPECT_EQ(banner()->text(), "评论成功, 获得2积分");
    EXPECT_EQ(collection->numberOfItemsInSection(1), rows + 1);
    EXPECT_EQ(stored(), 1) << "stored once";
    loop.runFor(5);
    homeNavigation()->popToRootViewController(false);
    settle();
  }
}

// The same for the page's other writes read back after a lost answer: shown as failed once the
// reads still fail, then done without a second copy when the user tries again.
TEST_F(PictureDetailScreenTest, ALikeOrTagsWhoseReadBackCouldNotReadAreReadBackBeforeTheyAreSentAgain) {
  signIn();
  kv::TagDataManager::sharedManager()->updateTagData();
  loop.runUntilIdle();
  // How many of 10086's marks of `kind` the picture holds on the server.
  auto held = [&](const std::string& picid, bool likes) {
    size_t n = 0;
    server->changeStore([&](devserver::Store& store) {
      auto picture = store.picture(picid);
      if (likes) {
        for (const auto& m : picture->likes) n += m.user == "10086";
      } else {
        for (const auto& m : picture->tags) n += m.user == "10086";
      }
    });
    return n;
  };
  struct Case {
    const char* what;
    const char* picid;
    const char* endpoint;
    std::function<void(PictureDetailViewController&, bool again)> send;
    // As the page shows it, given what the user could still tag before.
    std::function<bool(PictureDetailViewController&, std::int64_t canTag)> done;
    const char* failedText;
    bool likes;
    size_t heldAfter;
  };
  // A tag from the board, sent; sent again, the tag is still chosen.
  auto tapTags = [&](PictureDetailViewController& page, bool again) {
    press(page.contentView()->toolBar()->tagButton());
    settle();
    automation::Driver driver(window);
    std::vector<const char*> taps = {"耐用", "发送"};
    if (again) taps.erase(taps.begin());
    for (const char* text : taps) {
      auto tapped = driver.tap(automation::ViewQuery::text(text));
      ASSERT_TRUE(tapped.ok()) << tapped.error().message;
      loop.runFor(0.5);
    }
  };
  const Case cases[] = {
      {"like", "10410", "add_user_event",
       [&](PictureDetailViewController& page, bool) { press(page.contentView()->toolBar()->likeButton()); },
       [](PictureDetailViewController& page, std::int64_t) {
         return page.contentView()->toolBar()->likeButton()->isSelected();
       },
       kv::GlobalManager::kLikeFailedText, true, 1},
      {"tags", "10401", "tag/picture", tapTags,
       [](PictureDetailViewController& page, std::int64_t canTag) { return shown(page)->can_tag_count < canTag; },
       "表态失败，请稍后再试", false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto page = open(c.picid);
    ASSERT_NE(page, nullptr);
    const size_t before = held(c.picid, c.likes);
    const std::int64_t canTag = shown(*page)->can_tag_count;
    server->faults().add(c.endpoint, {.kind = devserver::Fault::Kind::AnswerLost});
    server->faults().add("comment_list", {.kind = devserver::Fault::Kind::Drop, .times = -1});
    c.send(*page, false);
    settle();
    EXPECT_FALSE(server->faults().pending(c.endpoint)) << "sent";
    EXPECT_EQ(hud(), nullptr) << "not shown as failed after one reading";
    // Until the second reading, which cannot read either.
    for (double waited = 0; !hud() && waited <= kv::KVHTTPRequest::kUnreadWriteDelay; waited += 0.1) loop.runFor(0.1);
    ASSERT_NE(hud(), nullptr) << "still unknown: shown as failed";
    EXPECT_EQ(hud()->labelText(), std::string(c.failedText));
    EXPECT_FALSE(c.done(*page, canTag));
    EXPECT_EQ(held(c.picid, c.likes), before + c.heldAfter) << "the server holds it";
    loop.runFor(3);

    server->faults().clear();
    c.send(*page, true);
    settle();
    EXPECT_TRUE(c.done(*page, canTag)) << "found landed: done";
    EXPECT_EQ(held(c.picid, c.likes), before + c.heldAfter) << "stored once";
    EXPECT_EQ(hud(), nullptr);
    loop.runFor(5);
    homeNavigation()->popToRootViewController(false);
    settle();
  }
}

// Tags whose answer is lost after the server kept them show as given, with their notice and what
// the server says the user may still give; tags that never reached it are taken back as any
// failed send.
TEST_F(PictureDetailScreenTest, TagsWhoseAnswerWasLostShowWhatTheServerHolds) {
  using Kind = devserver::Fault::Kind;
  signIn();
  kv::TagDataManager::sharedManager()->updateTagData();  // the board's catalogue, as at launch
  loop.runUntilIdle();
  struct Case {
    const char* what;
    Kind fault;
    std::vector<const char*> taps;  // on the board, before the input's send
    std::vector<std::string> given;
  };
  const Case cases[] = {
      {"two tags whose answer is lost", Kind::AnswerLost, {"耐用", "杯子"}, {"106", "101"}},
      {"a tag whose connection drops", Kind::Drop, {"雨伞"}, {"106", "101"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto page = open("10401");  // a picture with tags
    ASSERT_NE(page, nullptr);
    const auto before = names(shown(*page)->tags);
    const std::int64_t canTag = shown(*page)->can_tag_count;
    press(page->contentView()->toolBar()->tagButton());
    settle();
    server->faults().add("tag/picture", {.kind = c.fault});
    automation::Driver driver(window);
    std::vector<const char*> taps = c.taps;
    taps.push_back("发送");
    for (const char* text : taps) {
      auto tapped = driver.tap(automation::ViewQuery::text(text));
      ASSERT_TRUE(tapped.ok()) << tapped.error().message;
      loop.runFor(0.5);
    }
    settle();
    EXPECT_FALSE(server->faults().pending("tag/picture")) << "the tags were sent";
    EXPECT_EQ(given(), c.given) << "each stored once";
    auto header = page->contentView()->headerCell();
    ASSERT_NE(header, nullptr);
    if (c.fault == Kind::AnswerLost) {
      EXPECT_EQ(hud(), nullptr) << "no failure to tell";
      ASSERT_NE(banner(), nullptr);
      EXPECT_EQ(banner()->text(), "表态成功, 获得2积分");
      EXPECT_EQ(shown(*page)->can_tag_count, canTag - 2) << "as the server holds it";
      EXPECT_NE(names(shown(*page)->tags), before);
      EXPECT_EQ(names(header->tagCloudView()->tagsArray()), names(shown(*page)->tags));
    } else {
      ASSERT_NE(hud(), nullptr);
      EXPECT_EQ(hud()->labelText(), "表态失败，请稍后再试");
      EXPECT_EQ(banner(), nullptr);
      EXPECT_EQ(shown(*page)->can_tag_count, canTag);
      EXPECT_EQ(names(shown(*page)->tags), before);
      EXPECT_EQ(names(header->tagCloudView()->tagsArray()), before);
    }
    loop.runFor(5);
  }
}

TEST_F(PictureDetailScreenTest, TheRelatedPicturesOpenTheirScreensInThisTopic) {
  auto page = open("10410", kv::Text("308"));
  ASSERT_NE(page, nullptr);
  auto select = page->contentView()->didSelectCellAction();
  ASSERT_TRUE(select);
  auto group = [](std::int64_t type, const char* keyword) {
    auto g = std::make_shared<kv::RecommendModel>();
    g->type = type;
    g->keyword = keyword;
    return g;
  };
  select(ui::IndexPath::forItem(0, 2), {group(0, "309"), group(5, "101")});
  auto topic = std::dynamic_pointer_cast<kv::TopicDetailViewController>(takePushedScreen());
  ASSERT_NE(topic, nullptr);
  EXPECT_EQ(topic->topicId(), "309");
  page = open("10410", kv::Text("308"));
  page->contentView()->didSelectCellAction()(ui::IndexPath::forItem(1, 2), {group(0, "309"), group(5, "101")});
  auto related = std::dynamic_pointer_cast<kv::RecommendViewController>(takePushedScreen());
  ASSERT_NE(related, nullptr);
  EXPECT_EQ(related->recommendModel()->keyword, "101");

  page = open("10410", kv::Text("308"));
  const auto pictures = readPictures("timeline", fnd::Value::object());
  page->contentView()->didSelectCellAction()(ui::IndexPath::forItem(2, 3),
                                             kv::RowList(pictures.begin(), pictures.end()));
  auto pager = std::dynamic_pointer_cast<PictureDetailPageViewController>(takePushedScreen());
  ASSERT_NE(pager, nullptr);
  EXPECT_EQ(pager->index(), 2);
  EXPECT_EQ(pager->dataSource(), pictures);
  EXPECT_EQ(pager->topicId(), "308") << "the pager keeps the topic of the screen it came from";
}

class PicturePagerTest : public PictureDetailScreenTest {
 protected:
  std::shared_ptr<PictureDetailPageViewController> openPager(const kv::ModelList<kv::PictureModel>& pictures,
                                                             std::int64_t at, kv::Text topic = std::nullopt) {
    if (!window) showTabs();
    kv::GlobalManager::sharedManager()->pushPictureDetailViewWithDataSource(pictures, at, topic);
    settle();
    return std::dynamic_pointer_cast<PictureDetailPageViewController>(homeNavigation()->topViewController());
  }
  void swipe(bool forward) {
    automation::Driver driver(window);
    // Along the owner row, below the photo's own pager.
    const double y = 560;
    ASSERT_TRUE(
        (forward ? driver.drag({{300, y}, {150, y + 5}}, 0.1, 6) : driver.drag({{80, y}, {230, y + 5}}, 0.1, 6)).ok());
    settle();
  }
  static kv::Text onScreen(const PictureDetailPageViewController& pager) {
    auto page = std::dynamic_pointer_cast<PictureDetailViewController>(
        pager.pageViewController()->viewControllers().front());
    return page ? page->pictureId() : kv::Text("none");
  }
};

TEST_F(PicturePagerTest, TheEndsAndAOnePicturePager) {
  const auto pictures = readPictures("timeline", fnd::Value::object());
  ASSERT_GE(pictures.size(), 10u);
  auto pager = openPager({pictures[0], pictures[1], pictures[2]}, 0);
  ASSERT_NE(pager, nullptr);
  EXPECT_EQ(pager->title(), "好物详情");
  auto first = pager->currentViewController();
  EXPECT_EQ(pager->viewControllerBeforeViewController(*pager->pageViewController(), *first), nullptr);
  auto second = pager->viewControllerAfterViewController(*pager->pageViewController(), *first);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(std::static_pointer_cast<PictureDetailViewController>(second)->pictureId(), pictures[1]->picid);
  auto last = pager->viewControllerAtIndex(2);
  EXPECT_EQ(pager->viewControllerAfterViewController(*pager->pageViewController(), *last), nullptr);
  EXPECT_EQ(pager->viewControllerAtIndex(3), nullptr);

  // One picture twice: each page still knows its own place.
  pager = openPager({pictures[0], pictures[0]}, 1);
  EXPECT_EQ(pager->viewControllerAfterViewController(*pager->pageViewController(), *pager->currentViewController()),
            nullptr);
  ASSERT_NE(pager->viewControllerBeforeViewController(*pager->pageViewController(), *pager->currentViewController()),
            nullptr);

  pager = openPager({pictures[4]}, 0);
  swipe(true);
  swipe(false);
  EXPECT_EQ(onScreen(*pager), pictures[4]->picid) << "nowhere to go";
  EXPECT_EQ(pager->currentViewController()->pictureId(), pictures[4]->picid);

  // No pager for a start outside the list.
  const size_t screens = homeNavigation()->viewControllers().size();
  kv::GlobalManager::sharedManager()->pushPictureDetailViewWithDataSource({pictures[0], pictures[1]}, 2);
  kv::GlobalManager::sharedManager()->pushPictureDetailViewWithDataSource({pictures[0], pictures[1]}, -1);
  kv::GlobalManager::sharedManager()->pushPictureDetailViewWithDataSource({}, 0);
  settle();
  EXPECT_EQ(homeNavigation()->viewControllers().size(), screens);
}

TEST_F(PicturePagerTest, TheMoreButtonSharesThePageOnScreenAndEveryPageSendsTheTopic) {
  signIn();
  const auto pictures = readPictures("timeline", fnd::Value::object());
  ASSERT_GE(pictures.size(), 10u);
  const kv::ModelList<kv::PictureModel> ten(pictures.begin(), pictures.begin() + 10);
  auto pager = openPager(ten, 3, kv::Text("301"));
  ASSERT_NE(pager, nullptr);
  EXPECT_EQ(pager->currentViewController()->pictureId(), ten[3]->picid) << "just opened";
  swipe(true);
  EXPECT_EQ(onScreen(*pager), ten[4]->picid);
  EXPECT_EQ(pager->currentViewController()->pictureId(), ten[4]->picid);
  swipe(false);
  EXPECT_EQ(onScreen(*pager), ten[3]->picid);
  EXPECT_EQ(pager->currentViewController()->pictureId(), ten[3]->picid) << "never a neighbour built ahead";

  pager->detailMoreButtonPressed();
  settle();
  auto sheet = findViewOfClass<kv::ShareActionSheet>(window);
  ASSERT_NE(sheet, nullptr);
  kvtest::tap(kvtest::findView(sheet, kv::ShareActionSheet::itemIdentifier(kv::ShareItemTypeCollect)));
  settle();
  ASSERT_NE(kv::ShareManager::sharedManager()->sharePicture(), nullptr);
  EXPECT_EQ(kv::ShareManager::sharedManager()->sharePicture()->picid, ten[3]->picid);

  const auto loads = parameterNamesAfterStop("comment_list");
  ASSERT_GE(loads.size(), 3u) << "pages 3, 4 and their neighbours";
  for (const auto& names : loads) EXPECT_TRUE(names.count("theme")) << "every page sends the topic";
}

}  // namespace
