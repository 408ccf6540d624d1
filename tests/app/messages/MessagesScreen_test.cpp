// The messages tab against a recording server: what each load asks for and where its rows go
// (first page, load-more, pull-down, the new-message notice, a late load-more, a login), what a
// row tap opens by kind, the comment sheet and the quick reply, the push-help row, the badge,
// the double tap and the title following the pager; a quick reply whose answer was lost over
// the development server.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Managers/APNSPushManager.h"
#include "feeds/topic/TopicDetailViewController.h"
#include "messages/GameResultViewController.h"
#include "messages/MessageTableViewCell.h"
#include "permission/PrivateHelperViewController.h"
#include "picture/CommentPopView.h"
#include "picture/PictureDetailViewController.h"
#include "platform/automation/driver.h"
#include "platform/foundation/notification_center.h"
#include "profile/ProfileViewController.h"
#include "services/hud/progress_hud.h"
#include "tests/app/feeds/feeds_test_env.h"
#include "tests/app/messages/messages_test_env.h"
#include "tools/devserver/store.h"
#include "web/KVWebViewController.h"

namespace {

using fnd::Value;
using kvtest::messageJSON;
using kvtest::minutesBeforeMidnight;

class MessagesScreenTest : public kvtest::MessagesTestEnvironment {
 protected:
  std::shared_ptr<kv::MessageViewController> open() {
    signIn();
    screen = showMessages();
    EXPECT_NE(screen, nullptr);
    model = screen->messageView()->messageViewModel();
    table = screen->messageView()->tableView();
    return screen;
  }
  void post(const char* name) {
    fnd::NotificationCenter::defaultCenter()->post(name);
    settle();
  }
  // Runs due work without waiting for transfers in flight (one is held at the server) until
  // `done` or a few seconds passed.
  void pumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      loop.runDue();
      std::this_thread::yield();
    }
  }
  // The quick reply's page views since the last call.
  std::vector<std::string> quickReplyPages() {
    std::vector<std::string> out;
    for (const auto& call : newAnalytics())
      if (call.ends_with(" 快速评论view")) out.push_back(call);
    return out;
  }
  std::shared_ptr<svc::ProgressHUD> hud() { return kvtest::findViewOfClass<svc::ProgressHUD>(window); }

  std::shared_ptr<kv::MessageViewController> screen;
  std::shared_ptr<kv::MessageViewModel> model;
  std::shared_ptr<ui::TableView> table;
};

TEST_F(MessagesScreenTest, EachLoadAsksForItsPageAndPutsItsRowsInPlace) {
  fillInbox(25);
  open();
  // The first load: the sign-in parameters, page 1 and type 1, no time; 20 s, never from the
  // answer cache.
  auto asked = sent("/api/user_event_list");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], signedIn({{"page", "1"}, {"type", "1"}}));
  EXPECT_EQ(model->request()->timeoutInterval(), 20);
  EXPECT_LT(model->request()->timeinFromCache(), 0);
  EXPECT_EQ(table->numberOfRowsInSection(0), 20);
  EXPECT_TRUE(svc::refreshFooter(*table)->isEnabled());

  // Load-more: older than the last row, appended; no more after it.
  loadMore(*table);
  asked = sent("/api/user_event_list");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1],
            signedIn({{"page", "2"}, {"type", "1"}, {"time", minutesBeforeMidnight(19)}, {"pull_type", "1"}}));
  EXPECT_EQ(table->numberOfRowsInSection(0), 25);
  EXPECT_EQ(times(*model).back(), minutesBeforeMidnight(24));
  EXPECT_FALSE(svc::refreshFooter(*table)->isEnabled());
  EXPECT_FALSE(model->isLoadMore());

  // Pull-down: newer than the first row, on top in the answer's order.
  arrive(messageJSON(0, "2026-12-11 23:59:20"));
  arrive(messageJSON(0, "2026-12-11 23:59:40"));
  table->setContentOffset({0, 300}, false);
  pullDown(*table);
  asked = sent("/api/user_event_list");
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[2], signedIn({{"page", "1"}, {"type", "1"}, {"time", minutesBeforeMidnight(0)}, {"pull_type", "0"}}));
  ASSERT_EQ(table->numberOfRowsInSection(0), 27);
  EXPECT_EQ(times(*model)[0], "2026-12-11 23:59:40");
  EXPECT_EQ(times(*model)[1], "2026-12-11 23:59:20");
  EXPECT_EQ(times(*model)[2], minutesBeforeMidnight(0));
  EXPECT_FALSE(svc::refreshHeader(*table)->isRefreshing());

  // The new-message notice: the same newer-than load without the pull-down's animation; a
  // message already listed is dropped, the new one goes on top.
  echoListed = true;
  arrive(messageJSON(3, "2026-12-11 23:59:50"));
  fnd::NotificationCenter::defaultCenter()->post(kv::NotificationRequestMessageData);
  EXPECT_FALSE(svc::refreshHeader(*table)->isRefreshing());
  settle();
  asked = sent("/api/user_event_list");
  ASSERT_EQ(asked.size(), 4u);
  EXPECT_EQ(asked[3], signedIn({{"page", "1"}, {"type", "1"}, {"time", "2026-12-11 23:59:40"}, {"pull_type", "0"}}));
  ASSERT_EQ(table->numberOfRowsInSection(0), 28);
  EXPECT_EQ(times(*model)[0], "2026-12-11 23:59:50");
  EXPECT_EQ(times(*model)[1], "2026-12-11 23:59:40");

  // Only messages already listed: nothing changes.
  post(kv::NotificationRequestMessageData);
  EXPECT_EQ(sent("/api/user_event_list").size(), 5u);
  EXPECT_EQ(table->numberOfRowsInSection(0), 28);
  EXPECT_EQ(times(*model)[0], "2026-12-11 23:59:50");

  // A failure leaves the rows.
  failNext = true;
  pullDown(*table);
  EXPECT_EQ(table->numberOfRowsInSection(0), 28);
}

TEST_F(MessagesScreenTest, ALoadMoreAnsweredAfterAPullDownStillGoesToTheBottom) {
  fillInbox(25);
  open();
  holdNext = true;
  scrollToEnd(*table);
  ASSERT_TRUE(server.waitForHeld(1));

  arrive(messageJSON(0, "2026-12-11 23:59:40"));
  svc::refreshHeader(*table)->beginRefreshing();
  pumpUntil([&] { return model->dataSource().size() == 21; });
  ASSERT_EQ(times(*model)[0], "2026-12-11 23:59:40");
  server.release();
  settle();
  const auto shown = times(*model);
  ASSERT_EQ(shown.size(), 26u);
  EXPECT_EQ(shown[0], "2026-12-11 23:59:40");
  EXPECT_EQ(shown[1], minutesBeforeMidnight(0));
  EXPECT_EQ(shown[20], minutesBeforeMidnight(19));
  EXPECT_EQ(shown[21], minutesBeforeMidnight(20)) << "the older page follows the last row";
  EXPECT_EQ(shown.back(), minutesBeforeMidnight(24));
  EXPECT_EQ(table->numberOfRowsInSection(0), 26);
}

TEST_F(MessagesScreenTest, ALoginEmptiesTheListAtOnceAndLoadsTheNewUsersFirstPage) {
  fillInbox(25);
  open();
  ASSERT_EQ(table->numberOfRowsInSection(0), 20);

  // A pull-down of the old account is still on its way when another account signs in.
  arrive(messageJSON(0, "2026-12-11 23:59:30"));
  holdNext = true;
  svc::refreshHeader(*table)->beginRefreshing();
  ASSERT_TRUE(server.waitForHeld(1));
  {
    std::lock_guard lock(mutex);
    inbox.clear();
  }
  arrive(messageJSON(0, "2026-12-11 20:00:00"));
  arrive(messageJSON(0, "2026-12-11 23:59:58"));
  arrive(messageJSON(0, "2026-12-11 23:59:59"));
  server.clear();
  fnd::NotificationCenter::defaultCenter()->post(kv::notificationLoginSuccess);
  EXPECT_TRUE(model->dataSource().empty());
  EXPECT_EQ(table->numberOfRowsInSection(0), 0) << "emptied before any answer";
  pumpUntil([&] { return model->dataSource().size() == 3; });
  server.release();
  settle();
  EXPECT_EQ(sent("/api/user_event_list").front(), signedIn({{"page", "1"}, {"type", "1"}})) << "a first page";
  EXPECT_EQ(times(*model),
            (std::vector<std::string>{"2026-12-11 23:59:59", "2026-12-11 23:59:58", "2026-12-11 20:00:00"}))
      << "the old account's late answer is dropped";
  EXPECT_EQ(table->numberOfRowsInSection(0), 3);
}

TEST_F(MessagesScreenTest, ARowTapOpensWhatTheMessageIsAbout) {
  enum Opens { kNothing, kPicture, kProfile, kTopic, kSheet, kGame };
  struct Case {
    Value json;
    Opens opens;
  };
  const Value theme = {{"id", "301"}, {"theme_name", "我的杯子"}};
  std::vector<Case> cases = {
      {messageJSON(0, ""), kPicture},
      {messageJSON(1, ""), kPicture},
      {messageJSON(2, "", {{"content", "好看"}}), kSheet},
      {messageJSON(3, ""), kProfile},
      {messageJSON(4, ""), kNothing},
      {messageJSON(5, ""), kPicture},
      {messageJSON(6, "", {{"theme", theme}}), kTopic},
      {messageJSON(7, "", {{"theme", theme}}), kTopic},
      {messageJSON(8, "", {{"theme", theme}}), kNothing},
      {messageJSON(9, "", {{"theme", theme}}), kNothing},
      {messageJSON(10, ""), kNothing},
      {messageJSON(17, ""), kPicture},
      {messageJSON(18, ""), kGame},
      {messageJSON(19, ""), kPicture},
      {messageJSON(-1, ""), kPicture},
      {messageJSON(6, ""), kNothing},
  };
  for (long kind = 11; kind <= 16; ++kind) cases.push_back({messageJSON(kind, ""), kPicture});
  Value noPicture = messageJSON(0, "");
  noPicture.erase("pic");
  cases.push_back({noPicture, kNothing});
  Value gameWithoutId = messageJSON(18, "", {{"pic", {{"src", "http://127.0.0.1:9/p.jpg"}}}});
  cases.push_back({gameWithoutId, kNothing});

  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json.dump());
    model->dataSource() = {kvtest::messageModel(c.json)};
    table->reloadData();
    table->selectRowAtIndexPath(ui::IndexPath::forRow(0, 0), false, ui::TableViewScrollPosition::None);
    model->didSelectRowAtIndexPath(*table, ui::IndexPath::forRow(0, 0));
    EXPECT_EQ(model->selectedMessage(), model->messageAt(0));
    loop.runFor(0.5);
    EXPECT_FALSE(table->indexPathForSelectedRow().has_value()) << "deselected";
    auto sheet = kvtest::findViewOfClass<ui::ActionSheet>(window);
    EXPECT_EQ(sheet != nullptr, c.opens == kSheet);
    if (sheet) {
      sheet->clickButtonAtIndex(sheet->cancelButtonIndex());
      loop.runFor(1);
    }
    auto pushed = takePushed();
    switch (c.opens) {
      case kNothing:
      case kSheet: EXPECT_EQ(pushed, nullptr) << (pushed ? pushed->className() : ""); break;
      case kPicture: EXPECT_NE(std::dynamic_pointer_cast<kv::PictureDetailViewController>(pushed), nullptr); break;
      case kProfile: EXPECT_NE(std::dynamic_pointer_cast<kv::ProfileViewController>(pushed), nullptr); break;
      case kTopic: {
        auto topic = std::dynamic_pointer_cast<kv::TopicDetailViewController>(pushed);
        ASSERT_NE(topic, nullptr);
        const auto& theme = model->messageAt(0)->theme;
        ASSERT_TRUE(theme && theme->owner);
        EXPECT_EQ(theme->owner->didudozed, "10086") << "the topic's owner is the receiver";
        break;
      }
      case kGame: {
        auto page = std::dynamic_pointer_cast<kv::KVWebViewController>(pushed);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->title(), "游戏结果");
        EXPECT_FALSE(page->showsToolbar());
        EXPECT_TRUE(page->hidesBottomBarWhenPushed());
        ASSERT_TRUE(page->URL());
        EXPECT_EQ(page->URL()->scheme(), "file");
        EXPECT_TRUE(page->URL()->absoluteString().ends_with("GameWeb.bundle/index.html#/profile/10401"))
            << page->URL()->absoluteString();
        auto result = std::dynamic_pointer_cast<kv::GameResultViewController>(pushed);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->player(), "20030") << "the page shows the sender's play";
        break;
      }
    }
  }

  // The picture id goes into the address's fragment percent-encoded.
  auto odd = kvtest::messageModel(messageJSON(18, "", {{"pic", {{"picid", "a b/#?"}}}}));
  auto url = kv::MessageViewModel::gameResultURL(*odd);
  ASSERT_TRUE(url);
  EXPECT_TRUE(url->absoluteString().ends_with("index.html#/profile/a%20b%2F%23%3F")) << url->absoluteString();
}

TEST_F(MessagesScreenTest, TheCommentSheetOpensThePictureOrAQuickReplyToTheSender) {
  arrive(messageJSON(2, minutesBeforeMidnight(2), {{"user", kvtest::sender("20031", "ef")}}));
  arrive(messageJSON(2, minutesBeforeMidnight(1), {{"content", "好看"}}));
  open();
  newAnalytics();
  auto tapComment = [&] {
    model->didSelectRowAtIndexPath(*table, ui::IndexPath::forRow(0, 0));
    loop.runFor(0.5);
    return kvtest::findViewOfClass<ui::ActionSheet>(window);
  };
  auto sheet = tapComment();
  ASSERT_NE(sheet, nullptr);
  EXPECT_FALSE(sheet->title());
  EXPECT_EQ(sheet->buttonTitleAtIndex(0), "查看评论列表");
  EXPECT_EQ(sheet->buttonTitleAtIndex(1), "回复评论");
  EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), "取消");
  sheet->clickButtonAtIndex(0);
  EXPECT_NE(std::dynamic_pointer_cast<kv::PictureDetailViewController>(takePushed()), nullptr);

  // The reply: the card half a second later, addressed to ab; its text goes out as "@ab cd".
  struct Case {
    const char* name;
    kvtest::RecordingServer::Reply answer;
    bool failureShown;
  };
  const Case cases[] = {
      {"accepted", kvtest::RecordingServer::json({{"status", true}, {"message", "评论成功"}}), false},
      {"refused", kvtest::RecordingServer::json({{"status", false}, {"message", "评论太长了"}}), true},
      {"the server failing", kvtest::RecordingServer::Reply{502, "", "text/plain"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    postAnswer = c.answer;
    server.clear();
    sheet = tapComment();
    ASSERT_NE(sheet, nullptr);
    sheet->clickButtonAtIndex(1);
    loop.runFor(0.4);
    EXPECT_EQ(kvtest::findViewOfClass<kv::CommentPopView>(window), nullptr);
    loop.runFor(0.2);
    auto card = kvtest::findViewOfClass<kv::CommentPopView>(window);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->replyName(), "ab");
    EXPECT_EQ(quickReplyPages(), std::vector<std::string>{"beginLogPageView 快速评论view"});
    card->textView()->setText("  cd \n");
    card->sendCommentButtonPressed();
    loop.runFor(1);  // the card closes
    const Params reply = signedIn({{"picid", "10401"}, {"type", "2"}, {"to_user", "20030"}, {"content", "@ab cd"}});
    EXPECT_EQ(sent("/api/add_user_event"), std::vector<Params>{reply});
    auto back = kvtest::findViewOfClass<kv::CommentPopView>(window);
    if (!c.failureShown) {
      EXPECT_EQ(quickReplyPages(), std::vector<std::string>{"endLogPageView 快速评论view"});
      EXPECT_EQ(back, nullptr);
      EXPECT_EQ(hud(), nullptr);
      continue;
    }
    // Not sent: the card comes back with the text typed, and says so on itself.
    EXPECT_EQ(quickReplyPages(),
              (std::vector<std::string>{"endLogPageView 快速评论view", "beginLogPageView 快速评论view"}));
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back, card);
    EXPECT_EQ(back->replyName(), "ab");
    EXPECT_EQ(back->textView()->text(), "cd");
    ASSERT_NE(hud(), nullptr);
    EXPECT_EQ(hud()->superview(), back.get());
    EXPECT_EQ(hud()->labelText(), "回复失败，请稍后再试");
    loop.runFor(2);
    EXPECT_EQ(hud(), nullptr);

    // Sent again from there, once, to the same message whatever was tapped meanwhile.
    model->didSelectRowAtIndexPath(*table, ui::IndexPath::forRow(1, 0));
    loop.runFor(0.5);
    if (auto other = kvtest::findViewOfClass<ui::ActionSheet>(window))
      other->clickButtonAtIndex(other->cancelButtonIndex());
    postAnswer = cases[0].answer;
    back->sendCommentButtonPressed();
    loop.runFor(1);
    EXPECT_EQ(sent("/api/add_user_event"), (std::vector<Params>{reply, reply}));
    EXPECT_EQ(kvtest::findViewOfClass<kv::CommentPopView>(window), nullptr);
    EXPECT_EQ(hud(), nullptr);
    newAnalytics();
  }
}

// A reply whose answer was lost is told as the server holds it, whatever the phone's clock and
// zone, and though the user said the same before.
using MessagesServerApartTest = kvtest::ServerApartTest<kvtest::FeedsTestEnvironment>;

TEST_P(MessagesServerApartTest, AReplyWhoseAnswerIsLostIsSettledByThePicturesComments) {
  signIn();
  // 20001 comments on 10086's picture 10401: a comment in 10086's messages.
  ASSERT_EQ(serverAnswer("add_user_event",
                         {{"didudozed", "20001"},
                          {"token", "sample-token-20001"},
                          {"type", "2"},
                          {"picid", "10401"},
                          {"content", "杯子真好看"}},
                         true)["status"],
            true);
  showTabs();
  delegate->tabBarController()->setSelectedIndex(3);
  loop.runFor(2);
  auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(
      delegate->tabBarController()->viewControllers().at(3));
  auto screen = std::dynamic_pointer_cast<kv::MessageViewController>(navigation->viewControllers().front());
  ASSERT_NE(screen, nullptr);
  auto model = screen->messageView()->messageViewModel();
  auto table = screen->messageView()->tableView();
  int row = 0;
  while (model->messageAt(row) && model->messageAt(row)->event_type != kv::kMessageComment) ++row;
  ASSERT_NE(model->messageAt(row), nullptr) << "the comment is listed";

  // 10086's comments on 10401 that end with `typed`, as the server holds them.
  auto stored = [this](const std::string& typed) {
    int n = 0;
    server->changeStore([&](devserver::Store& store) {
      for (const auto& c : store.picture("10401")->comments)
        if (c.user == "10086" && c.text.ends_with(" " + typed)) ++n;
    });
    return n;
  };
  // The row's sheet, its reply item, then the card with `typed` in it (null when none came).
  auto openReplyCard = [&](const std::string& typed) -> std::shared_ptr<kv::CommentPopView> {
    model->didSelectRowAtIndexPath(*table, ui::IndexPath::forRow(row, 0));
    loop.runFor(0.5);
    auto sheet = kvtest::findViewOfClass<ui::ActionSheet>(window);
    EXPECT_NE(sheet, nullptr);
    if (!sheet) return nullptr;
    sheet->clickButtonAtIndex(1);
    loop.runFor(0.6);
    loop.runUntilIdle();
    auto card = kvtest::findViewOfClass<kv::CommentPopView>(window);
    if (card) card->textView()->setText(typed);
    return card;
  };
  auto reply = [&](const std::string& typed) {
    auto card = openReplyCard(typed);
    ASSERT_NE(card, nullptr);
    card->sendCommentButtonPressed();
    loop.runFor(1);
    loop.runUntilIdle();
  };
  auto hud = [&] { return kvtest::findViewOfClass<svc::ProgressHUD>(window); };

  // Kept by the server, its answer lost: shown as sent, nothing to send again.
  server->faults().add("add_user_event", {.kind = devserver::Fault::Kind::AnswerLost});
  ASSERT_NO_FATAL_FAILURE(reply("谢谢"));
  EXPECT_FALSE(server->faults().pending("add_user_event"));
  EXPECT_EQ(kvtest::findViewOfClass<kv::CommentPopView>(window), nullptr);
  EXPECT_EQ(hud(), nullptr);
  EXPECT_EQ(stored("谢谢"), 1);

  // Dropped before the server took it: failed, the card back with the text, and a retry sends it.
  server->faults().add("add_user_event", {.kind = devserver::Fault::Kind::Drop});
  ASSERT_NO_FATAL_FAILURE(reply("谢谢"));
  EXPECT_FALSE(server->faults().pending("add_user_event"));
  auto back = kvtest::findViewOfClass<kv::CommentPopView>(window);
  ASSERT_NE(back, nullptr) << "an older reply with the same text is not this one";
  EXPECT_EQ(back->textView()->text(), "谢谢");
  ASSERT_NE(hud(), nullptr);
  EXPECT_EQ(hud()->labelText(), "回复失败，请稍后再试");
  EXPECT_EQ(stored("谢谢"), 1);
  back->sendCommentButtonPressed();
  loop.runFor(1);
  loop.runUntilIdle();
  EXPECT_EQ(kvtest::findViewOfClass<kv::CommentPopView>(window), nullptr);
  EXPECT_EQ(stored("谢谢"), 2);
  loop.runFor(3);

  // Kept, its answer lost and the reads of the comments after it dropped: failed once it still
  // cannot be read, the text kept; sent again, it is read back first and not stored twice.
  auto card = openReplyCard("收到");
  ASSERT_NE(card, nullptr);
  server->faults().add("add_user_event", {.kind = devserver::Fault::Kind::AnswerLost});
  server->faults().add("comment_list", {.kind = devserver::Fault::Kind::Drop, .times = -1});
  card->sendCommentButtonPressed();
  loop.runFor(1);
  loop.runUntilIdle();
  EXPECT_EQ(kvtest::findViewOfClass<kv::CommentPopView>(window), nullptr) << "not failed after one reading";
  loop.runFor(kv::KVHTTPRequest::kUnreadWriteDelay);
  loop.runUntilIdle();
  back = kvtest::findViewOfClass<kv::CommentPopView>(window);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->textView()->text(), "收到");
  ASSERT_NE(hud(), nullptr);
  EXPECT_EQ(hud()->labelText(), "回复失败，请稍后再试");
  EXPECT_EQ(stored("收到"), 1) << "the server holds it";
  loop.runFor(3);
  server->faults().clear();
  back->sendCommentButtonPressed();
  loop.runFor(1);
  loop.runUntilIdle();
  EXPECT_EQ(kvtest::findViewOfClass<kv::CommentPopView>(window), nullptr) << "shown as sent";
  EXPECT_EQ(hud(), nullptr);
  EXPECT_EQ(stored("收到"), 1) << "stored once";
  loop.runFor(3);

  // The comments cannot be read before the send either: a lost answer could not be settled, so
  // the reply waits for them, its text kept.
  server->faults().add("comment_list", {.kind = devserver::Fault::Kind::Drop, .times = -1});
  server->faults().add("add_user_event", {.kind = devserver::Fault::Kind::Delay, .seconds = 0});
  ASSERT_NO_FATAL_FAILURE(reply("在吗"));
  EXPECT_TRUE(server->faults().pending("add_user_event")) << "not sent";
  back = kvtest::findViewOfClass<kv::CommentPopView>(window);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->textView()->text(), "在吗");
  ASSERT_NE(hud(), nullptr);
  EXPECT_EQ(hud()->labelText(), "回复失败，请稍后再试");
  loop.runFor(3);
  server->faults().clear();
  back->sendCommentButtonPressed();
  loop.runFor(1);
  loop.runUntilIdle();
  EXPECT_EQ(kvtest::findViewOfClass<kv::CommentPopView>(window), nullptr);
  EXPECT_EQ(stored("在吗"), 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, MessagesServerApartTest, ::testing::ValuesIn(kvtest::kServersApart),
                         kvtest::nameOfServerApart);

TEST_F(MessagesScreenTest, ThePushHelpRowLeadsToTheHelpUntilNotificationsAreAllowed) {
  open();
  // Never registered: the row heads the message list, once however often the screen appears.
  auto header = std::dynamic_pointer_cast<ui::Button>(table->tableHeaderView());
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header, screen->headerButton());
  EXPECT_EQ(header->frame(), (gfx::Rect{0, 0, 375, 40}));
  EXPECT_EQ(header->backgroundColor(), gfx::Color::rgb(198, 196, 191));
  EXPECT_EQ(header->currentTitle(), "没有收到评论和赞的提醒？点击这里设置");
  EXPECT_EQ(header->currentImage(), gfx::Image::named("push_tip_icon"));
  auto tabs = delegate->tabBarController();
  tabs->setSelectedIndex(0);
  settle();
  tabs->setSelectedIndex(3);
  settle();
  EXPECT_EQ(table->tableHeaderView(), header);

  header->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  auto help = std::dynamic_pointer_cast<kv::PrivateHelperViewController>(takePushed());
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->privateType(), 0);
  EXPECT_TRUE(help->hidesBottomBarWhenPushed());

  // Allowed at the registration: gone, and not back on the next appearance.
  kv::APNSPushManager::sharedManager()->registerUserNotification();
  settle();
  EXPECT_EQ(table->tableHeaderView(), nullptr);
  tabs->setSelectedIndex(0);
  settle();
  tabs->setSelectedIndex(3);
  settle();
  EXPECT_EQ(table->tableHeaderView(), nullptr);
}

TEST_F(MessagesScreenTest, LeavingClearsTheBadgeAndADoubleTapScrollsTheMessageList) {
  fillInbox(25);
  open();
  auto tabs = delegate->tabBarController();
  tabs->addNewMessageBadge();
  tabs->setSelectedIndex(0);
  settle();
  EXPECT_FALSE(tabs->showNewMessageBadge());
  tabs->setSelectedIndex(3);
  settle();

  // With the activity page in front, the double tap still scrolls the (hidden) message list.
  table->setContentOffset({0, 600}, false);
  auto activity = screen->activityView()->tableView();
  activity->setContentOffset({0, 100}, false);
  screen->titleView()->setSelectedSegmentIndex(1);
  screen->titleView()->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
  settle();
  ASSERT_EQ(screen->scrollView()->contentOffset(), (gfx::Point{375, 0}));
  post(kv::NotificationTabBarItemDoubleTap);
  EXPECT_LE(table->contentOffset().y, 0) << "the first row in view";
  EXPECT_EQ(activity->contentOffset(), (gfx::Point{0, 100}));

  // On another tab it scrolls nothing here.
  table->setContentOffset({0, 600}, false);
  tabs->setSelectedIndex(0);
  settle();
  post(kv::NotificationTabBarItemDoubleTap);
  EXPECT_EQ(table->contentOffset(), (gfx::Point{0, 600}));
}

TEST_F(MessagesScreenTest, TheTitleFollowsThePagerAndTheActivityPageIsReported) {
  open();
  auto pager = screen->scrollView();
  auto title = screen->titleView();
  EXPECT_EQ(title->sectionTitles(), (std::vector<std::string>{"消息", "动态"}));
  EXPECT_EQ(screen->messageView()->frame(), (gfx::Rect{0, 0, 375, 667}));
  EXPECT_EQ(screen->activityView()->frame(), (gfx::Rect{375, 0, 375, 667}));
  EXPECT_EQ(pager->contentSize(), (gfx::Size{750, 667}));
  newAnalytics();

  // A drag half-way snaps back: still "消息", nothing reported.
  automation::Driver driver(window);
  ASSERT_TRUE(driver.drag({{300, 400}, {150, 400}, {150, 400}, {150, 400}}, 1.0).ok());
  EXPECT_TRUE(screen->isDraggingSwitchView());
  loop.runFor(1.5);
  EXPECT_EQ(pager->contentOffset(), (gfx::Point{0, 0}));
  EXPECT_EQ(title->selectedSegmentIndex(), 0);
  auto events = newAnalytics();
  EXPECT_EQ(std::count(events.begin(), events.end(), "event watchingActivities"), 0);

  // A drag to the activity page selects "动态" and reports it.
  ASSERT_TRUE(driver.drag({{340, 400}, {40, 400}}, 0.3).ok());
  loop.runFor(1.5);
  EXPECT_EQ(pager->contentOffset(), (gfx::Point{375, 0}));
  EXPECT_EQ(title->selectedSegmentIndex(), 1);
  events = newAnalytics();
  EXPECT_EQ(std::count(events.begin(), events.end(), "event watchingActivities"), 1);

  // A tap on "消息" scrolls back; a tap on "动态" reports at once and again on landing.
  title->setSelectedSegmentIndex(0);
  title->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
  EXPECT_FALSE(screen->isDraggingSwitchView());
  loop.runFor(1);
  EXPECT_EQ(pager->contentOffset(), (gfx::Point{0, 0}));
  newAnalytics();
  title->setSelectedSegmentIndex(1);
  title->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
  loop.runFor(1);
  events = newAnalytics();
  EXPECT_EQ(std::count(events.begin(), events.end(), "event watchingActivities"), 2);
}

}  // namespace
