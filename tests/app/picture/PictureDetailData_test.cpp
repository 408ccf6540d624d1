// The data of a picture's detail list against a loopback server that records what reaches it:
// the request by screen height and topic, pages of comments kept in time order (also when a
// pull-down races a load of earlier ones), answers without a picture, comments and replies with
// what they send and how a failed one is taken back, the tag answers (a refused tag taken back),
// and a fresh read after the user's own change.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>

#include "Managers/GlobalManager.h"
#include "picture/CommentPopView.h"
#include "picture/PictureDetailViewModel.h"
#include "platform/ui/core/screen.h"
#include "services/hud/progress_hud.h"
#include "tests/app/managers/managers_test_env.h"

namespace {

using fnd::Value;
using kv::PictureDetailViewModel;
using kvtest::RecordingServer;

constexpr char kList[] = "/api/comment_list";

// Comments `first` .. `last` (older to newer) as the server sends a page: newest first.
Value comments(int first, int last) {
  Value out = Value::array();
  for (int i = last; i >= first; --i) {
    char time[32];
    std::snprintf(time, sizeof time, "2026-12-11 10:%02d:00", i);
    out.push_back({{"content", "c" + std::to_string(i)},
                   {"picid", "77"},
                   {"create_time", time},
                   {"user", {{"didudozed", std::to_string(20000 + i)}, {"username", "U" + std::to_string(i)}}}});
  }
  return out;
}

Value picture() {
  return {{"picid", "77"},
          {"comment", 30},
          {"can_tag_count", 5},
          {"owner", {{"didudozed", "20012"}, {"username", "Tom"}}},
          {"tags", Value::array()}};
}

RecordingServer::Reply page(Value comments, bool hasMore, bool withPicture = true) {
  Value data = {{"comment_list", std::move(comments)}, {"has_more", hasMore}};
  if (withPicture) data["pic_data"] = picture();
  return RecordingServer::json({{"status", true}, {"data", data}});
}

class PictureDetailDataTest : public kvtest::ManagersTestEnvironment {
 protected:
  std::shared_ptr<PictureDetailViewModel> model(kv::Text topic = std::nullopt) {
    auto m = std::make_shared<PictureDetailViewModel>(kv::Text("77"), std::move(topic));
    m->setLoadItemsAction([this](long kind, const kv::IndexPathList& paths, const kv::SectionSet& sections,
                                 const std::optional<fnd::Error>&) {
      kinds.push_back(kind);
      lastPaths = paths;
      lastSections = sections;
    });
    return m;
  }
  // The contents of the shown comments, top to bottom.
  static std::vector<std::string> shown(const PictureDetailViewModel& m) {
    std::vector<std::string> out;
    for (int i = 0; i < static_cast<int>(m.dataSource().size()); ++i)
      out.push_back(m.commentAt(i)->content.value_or(""));
    return out;
  }
  static std::vector<std::string> contents(int first, int last) {
    std::vector<std::string> out;
    for (int i = first; i <= last; ++i) out.push_back("c" + std::to_string(i));
    return out;
  }
  // Pages 1, 2 and 3 of thirty comments by "page".
  void serveThreePages() {
    server.on(kList, [](const RecordingServer::Request& r) {
      const int n = std::stoi(r.params.at("page"));
      return page(comments(31 - 10 * n, 40 - 10 * n), n < 3);
    });
  }

  std::vector<long> kinds;
  kv::IndexPathList lastPaths;
  kv::SectionSet lastSections;
};

TEST_F(PictureDetailDataTest, TheRequestByScreenHeightAndTopic) {
  server.on(kList, page(comments(1, 2), false));
  struct Case {
    ui::ScreenModel screen;
    kv::Text topic;
    const char* likeCount;
  };
  const Case cases[] = {{ui::ScreenModel::Phone320x480, std::nullopt, "9"},
                        {ui::ScreenModel::Phone320x568, kv::Text("309"), "9"},
                        {ui::ScreenModel::Phone375x667, std::nullopt, "11"},
                        {ui::ScreenModel::Phone414x736, kv::Text("309"), "12"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.likeCount);
    ui::Screen::main().select(c.screen);
    server.clear();
    auto m = model(c.topic);
    m->requestData();
    loop.runUntilIdle();
    ASSERT_EQ(server.requests(kList).size(), 1u);
    const auto params = server.requests(kList).front().params;
    EXPECT_EQ(params.at("page"), "1");
    EXPECT_EQ(params.at("picid"), "77");
    EXPECT_EQ(params.at("pic_count"), "5");
    EXPECT_EQ(params.at("like_count"), c.likeCount);
    EXPECT_EQ(params.count("theme") ? kv::Text(params.at("theme")) : std::nullopt, c.topic);
    EXPECT_EQ(params.count("didudozed"), 0u) << "nobody signed in";
    EXPECT_EQ(m->request()->timeoutInterval(), 20);
    EXPECT_EQ(m->request()->timeinFromCache(), 30);
  }
  signIn();
  auto m = model();
  m->requestData();
  loop.runUntilIdle();
  EXPECT_EQ(server.requests(kList).back().params.at("didudozed"), "10086");
}

TEST_F(PictureDetailDataTest, ThreePagesOfCommentsStayInTimeOrder) {
  serveThreePages();
  auto m = model();
  m->requestData();
  loop.runUntilIdle();
  EXPECT_EQ(shown(*m), contents(21, 30)) << "the first page, oldest first";
  EXPECT_TRUE(m->isLoadMore());
  EXPECT_EQ(kinds, std::vector<long>{kv::kListReload});

  m->commentLoadMorePressed();
  loop.runUntilIdle();
  EXPECT_EQ(shown(*m), contents(11, 30));
  EXPECT_EQ(kinds.back(), kv::kListInsertRowsReloadSections);
  ASSERT_EQ(lastPaths.size(), 10u);
  EXPECT_EQ(lastPaths.front(), ui::IndexPath::forItem(0, 1));
  EXPECT_EQ(lastPaths.back(), ui::IndexPath::forItem(9, 1));
  EXPECT_EQ(lastSections, kv::SectionSet({1}));

  m->commentLoadMorePressed();
  loop.runUntilIdle();
  EXPECT_EQ(shown(*m), contents(1, 30));
  EXPECT_FALSE(m->isLoadMore()) << "the header shows the count again";
  const auto pages = server.requests(kList);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[1].params.at("page"), "2");
  EXPECT_EQ(pages[2].params.at("page"), "3");
}

TEST_F(PictureDetailDataTest, QuickPressesAskForAnEarlierPageOnceAndAFailedOneCanBeAskedAgain) {
  std::atomic<int> failPage{2};
  server.on(kList, [&failPage](const RecordingServer::Request& r) {
    const int n = std::stoi(r.params.at("page"));
    int failing = n;
    if (failPage.compare_exchange_strong(failing, 0))
      return RecordingServer::json({{"status", false}, {"message", "服务器忙"}});
    return page(comments(31 - 10 * n, 40 - 10 * n), n < 3);
  });
  auto m = model();
  m->requestData();
  loop.runUntilIdle();

  m->commentLoadMorePressed();
  loop.runUntilIdle();
  EXPECT_EQ(kinds.back(), kv::kListError);
  m->commentLoadMorePressed();  // pressed again after the failure: asked again
  m->commentLoadMorePressed();  // and twice quickly: once
  loop.runUntilIdle();
  EXPECT_EQ(shown(*m), contents(11, 30)) << "no comment twice";
  m->commentLoadMorePressed();
  m->commentLoadMorePressed();
  loop.runUntilIdle();
  EXPECT_EQ(shown(*m), contents(1, 30));
  std::vector<std::string> pages;
  for (const auto& r : server.requests(kList)) pages.push_back(r.params.at("page"));
  EXPECT_EQ(pages, (std::vector<std::string>{"1", "2", "2", "3"}));
}

TEST_F(PictureDetailDataTest, EmptyAnswersKeepTheButtonAndThePicture) {
  // An earlier page without comments keeps the paging where it was.
  server.on(kList, [](const RecordingServer::Request& r) {
    return r.params.at("page") == "1" ? page(comments(21, 30), true) : page(Value::array(), false, false);
  });
  auto m = model();
  m->requestData();
  loop.runUntilIdle();
  auto first = m->pictureModel();
  ASSERT_NE(first, nullptr);
  m->commentLoadMorePressed();
  loop.runUntilIdle();
  EXPECT_TRUE(m->isLoadMore());
  EXPECT_EQ(m->pageNum(), 2);
  EXPECT_EQ(shown(*m), contents(21, 30));
  EXPECT_EQ(m->pictureModel(), first) << "an answer without \"pic_data\" keeps the picture";
  EXPECT_EQ(kinds.back(), kv::kListReload);

  // Nothing at all, never: nothing to show.
  server.on(kList, page(Value::array(), false, false));
  loop.runFor(PictureDetailViewModel::kCacheWindow + 1);
  kinds.clear();
  auto empty = model();
  empty->requestData();
  loop.runUntilIdle();
  EXPECT_EQ(empty->pictureModel(), nullptr);
  EXPECT_EQ(kinds, std::vector<long>{kv::kListNothingNew});
}

TEST_F(PictureDetailDataTest, APullDownRacingALoadOfEarlierCommentsKeepsTheTimeOrder) {
  // The earlier page is answered at once; the pull-down's first page (the second first page
  // asked for) only after it, with a comment that came meanwhile.
  std::mutex mutex;
  std::condition_variable changed;
  bool earlierAnswered = false;
  int firstPages = 0;
  server.on(kList, [&](const RecordingServer::Request& r) {
    if (r.params.at("page") == "2") {
      std::lock_guard lock(mutex);
      earlierAnswered = true;
      changed.notify_all();
      return page(comments(11, 20), true);
    }
    std::unique_lock lock(mutex);
    if (++firstPages == 1) return page(comments(21, 30), true);
    changed.wait_for(lock, std::chrono::seconds(5), [&] { return earlierAnswered; });
    lock.unlock();
    server.hold();
    return page(comments(22, 31), true);
  });
  auto m = model();
  m->requestData();
  loop.runUntilIdle();
  ASSERT_TRUE(m->isLoadMore());
  loop.runFor(PictureDetailViewModel::kCacheWindow + 1);  // the stored first page has aged

  m->commentLoadMorePressed();  // page 2 on its way
  m->setIsLoadMore(false);      // then a pull-down
  m->requestData();
  ASSERT_TRUE(server.waitForHeld(1));
  server.release();
  loop.runUntilIdle();
  EXPECT_EQ(shown(*m), contents(22, 31)) << "the first page came last: alone and in order";
  EXPECT_TRUE(m->isLoadMore());
  EXPECT_EQ(m->pageNum(), 2);
}

TEST_F(PictureDetailDataTest, EarlierCommentsAnsweredAfterAPullDownAreDropped) {
  // The pull-down's first page is shown first; the earlier page asked for before it is answered
  // only then. Applied, it would show c11 to c20 over c22 (c21 lost) and skip a page.
  std::mutex mutex;
  std::condition_variable changed;
  bool pulledDownShown = false;
  int firstPages = 0;
  server.on(kList, [&](const RecordingServer::Request& r) {
    std::unique_lock lock(mutex);
    if (r.params.at("page") == "2") {
      changed.wait_for(lock, std::chrono::seconds(5), [&] { return pulledDownShown; });
      return page(comments(11, 20), true);
    }
    return ++firstPages == 1 ? page(comments(21, 30), true) : page(comments(22, 31), true);
  });
  auto m = model();
  m->requestData();
  loop.runUntilIdle();
  ASSERT_TRUE(m->isLoadMore());
  loop.runFor(PictureDetailViewModel::kCacheWindow + 1);  // the stored first page has aged
  m->setLoadItemsAction(
      [&](long kind, const kv::IndexPathList&, const kv::SectionSet&, const std::optional<fnd::Error>&) {
        kinds.push_back(kind);
        if (kind != kv::kListReload) return;
        std::lock_guard lock(mutex);
        pulledDownShown = true;
        changed.notify_all();
      });

  m->commentLoadMorePressed();  // page 2 on its way
  m->setIsLoadMore(false);      // then a pull-down
  m->requestData();
  loop.runUntilIdle();
  EXPECT_EQ(shown(*m), contents(22, 31));
  EXPECT_TRUE(m->isLoadMore());
  EXPECT_EQ(m->pageNum(), 2);
  EXPECT_EQ(server.requests(kList).size(), 3u);
}

TEST_F(PictureDetailDataTest, ACommentAReplyAndAReplyToOneselfShowAtOnceAndSendTheirAddressee) {
  server.on(kList, page(comments(1, 3), false));
  server.on("/api/add_user_event", RecordingServer::json({{"status", true}}));
  signIn();
  showTabs();
  auto m = model();
  auto collection = std::make_shared<ui::CollectionView>(gfx::Rect{0, 0, 375, 600});
  m->requestData();
  loop.runUntilIdle();
  ASSERT_NE(m->pictureModel(), nullptr);

  // A comment to the picture's owner: the row and the count at once, the owner as addressee.
  std::optional<ui::IndexPath> started;
  std::vector<bool> completions;
  m->sendComment(
      "好看", nullptr, [&](const ui::IndexPath& path) { started = path; }, [&](bool ok) { completions.push_back(ok); });
  EXPECT_EQ(m->pictureModel()->commentCount, 31);
  ASSERT_EQ(m->dataSource().size(), 4u);
  auto mine = m->commentAt(3);
  EXPECT_EQ(mine->content, "好看");
  EXPECT_EQ(mine->user->didudozed, "10086");
  EXPECT_EQ(mine->to_user->didudozed, "20012");
  EXPECT_TRUE(mine->create_time && mine->create_time->size() == 19) << "yyyy-MM-dd HH:mm:ss";
  EXPECT_EQ(started, ui::IndexPath::forItem(3, 1));
  EXPECT_EQ(kinds.back(), kv::kListInsertRowsReloadSections);
  EXPECT_EQ(lastSections, kv::SectionSet({1}));
  loop.runUntilIdle();
  EXPECT_EQ(completions, std::vector<bool>{true});

  // Replies from a tap on a row: to another's comment, and to one's own (a plain pop-up, the
  // text still naming oneself).
  struct Case {
    const char* what;
    int row;
    std::optional<std::string> replyName;
    std::string sent;
    std::string toUser;
  };
  const Case cases[] = {{"another's comment", 0, "U1", "@U1 谢谢", "20001"},
                        {"one's own comment", 3, std::nullopt, "@林小满 谢谢", "10086"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server.clear();
    m->didSelectItemAtIndexPath(*collection, ui::IndexPath::forItem(c.row, 1));
    auto pop = kvtest::findViewOfClass<kv::CommentPopView>(window);
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->replyName(), c.replyName);
    pop->sendCommentActionBlock()("谢谢");
    pop->removeFromSuperview();
    loop.runUntilIdle();
    const auto sent = server.requests("/api/add_user_event");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].params.at("type"), "2");
    EXPECT_EQ(sent[0].params.at("picid"), "77");
    EXPECT_EQ(sent[0].params.at("content"), c.sent);
    EXPECT_EQ(sent[0].params.at("to_user"), c.toUser);
    EXPECT_EQ(m->commentAt(static_cast<int>(m->dataSource().size()) - 1)->content, c.sent);
  }

  // The picture is set again with each change of its count, so the tool bar follows.
  std::vector<std::int64_t> toldCounts;
  m->setPictureModelObserver([&](const std::shared_ptr<kv::PictureModel>& p, const std::shared_ptr<kv::PictureModel>&) {
    toldCounts.push_back(p->commentCount);
  });
  // A refusal or a failure takes the comment back: its row and the count it raised.
  const RecordingServer::Reply failures[] = {RecordingServer::json({{"status", false}, {"message", "no"}}),
                                             RecordingServer::Reply{500, "oops"}};
  for (const auto& failure : failures) {
    server.on("/api/add_user_event", failure);
    completions.clear();
    toldCounts.clear();
    m->sendComment("再来", nullptr, nullptr, [&](bool ok) { completions.push_back(ok); });
    EXPECT_EQ(m->dataSource().size(), 7u);
    loop.runUntilIdle();
    EXPECT_EQ(completions, std::vector<bool>{false});
    EXPECT_EQ(m->pictureModel()->commentCount, 33);
    EXPECT_EQ(toldCounts, (std::vector<std::int64_t>{34, 33}));
    EXPECT_EQ(m->dataSource().size(), 6u);
    EXPECT_EQ(kinds.back(), kv::kListReload);
  }

  // A first page read while the comment was on its way has brought the server's count: a
  // failure afterwards leaves it and the page's rows as they are.
  m->sendComment("又一条", nullptr, nullptr, nullptr);
  auto answer = kv::PictureDetailModel::fromJSON(
      {{"comment_list", comments(1, 4)}, {"has_more", false}, {"pic_data", picture()}});
  ASSERT_TRUE(answer.ok());
  m->applyAnswer(false, 1, *answer.value());
  loop.runUntilIdle();
  EXPECT_EQ(m->pictureModel()->commentCount, 30);
  EXPECT_EQ(shown(*m), contents(1, 4));

  // After one's own comment the first page is read again from the server, not the stored copy.
  server.clear();
  m->setIsLoadMore(false);
  m->requestData();
  loop.runUntilIdle();
  EXPECT_EQ(server.requests(kList).size(), 1u);
}

TEST_F(PictureDetailDataTest, TagAnswers) {
  server.on(kList, page(comments(1, 1), false));
  signIn();
  showTabs();
  auto tag = [](const char* name) {
    auto t = std::make_shared<kv::TagModel>();
    t->tid = name;
    t->name = name;
    return t;
  };
  auto namesAndCounts = [](const kv::ModelList<kv::TagModel>& tags) {
    std::vector<std::string> out;
    for (const auto& t : tags) out.push_back(t->name.value_or("") + ":" + std::to_string(t->count));
    return out;
  };
  const std::vector<std::string> given = {"旧:4", "新:1"}, before = {"旧:3"};
  struct Case {
    const char* what;
    RecordingServer::Reply reply;
    std::optional<bool> completion;  // none: not called
    std::int64_t canTagCount;
    std::vector<std::string> tagsAfter;  // the picture's, with their counts
    const char* overlay;                 // none: no overlay
  };
  const Case cases[] = {
      {"accepted", RecordingServer::json({{"status", true}, {"code", 24}}), true, 0, given, nullptr},
      {"the limit", RecordingServer::json({{"status", true}, {"code", 22}}), false, 2, before,
       PictureDetailViewModel::kTagLimitText},
      {"another code", RecordingServer::json({{"status", true}, {"code", 7}}), std::nullopt, 2, given, nullptr},
      {"refused", RecordingServer::json({{"status", false}, {"code", 24}}), false, 2, before, "表态失败，请稍后再试"},
      {"failure", RecordingServer::Reply{500, "oops"}, false, 2, before, "表态失败，请稍后再试"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server.on("/api/tag/picture", c.reply);
    server.clear();
    auto m = model();
    m->requestData();
    loop.runUntilIdle();
    // As the tag input leaves them: the picture's own record raised, the new tag a record of its own.
    auto old = tag("旧");
    old->count = 3;
    m->pictureModel()->tags = {old};
    m->pictureModel()->can_tag_count = 2;
    const PictureDetailViewModel::TagListBefore was(m->pictureModel()->tags);
    old->count = 4;
    auto added = tag("新");
    added->count = 1;
    std::vector<bool> calls;
    const kv::ModelList<kv::TagModel> updated = {old, added};
    m->sendTag(kv::Text("新"), updated, was, [&](bool ok) { calls.push_back(ok); });
    EXPECT_EQ(m->pictureModel()->tags, updated) << "the tags just given show at once";
    loop.runUntilIdle();
    const auto sent = server.requests("/api/tag/picture");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].params.at("tags"), "新");
    EXPECT_EQ(sent[0].params.at("picid"), "77");
    EXPECT_EQ(calls, c.completion ? std::vector<bool>{*c.completion} : std::vector<bool>{});
    EXPECT_EQ(m->pictureModel()->can_tag_count, c.canTagCount);
    EXPECT_EQ(namesAndCounts(m->pictureModel()->tags), c.tagsAfter);
    auto hud = kvtest::findViewOfClass<svc::ProgressHUD>(window);
    EXPECT_EQ(hud ? kv::Text(hud->labelText()) : std::nullopt, c.overlay ? kv::Text(c.overlay) : std::nullopt);
    loop.runFor(2);
  }

  // No ids: nothing sent, no answer.
  server.clear();
  auto m = model();
  m->requestData();
  loop.runUntilIdle();
  bool called = false;
  m->sendTag(kv::Text(""), {}, PictureDetailViewModel::TagListBefore(), [&](bool) { called = true; });
  loop.runUntilIdle();
  EXPECT_TRUE(server.requests("/api/tag/picture").empty());
  EXPECT_FALSE(called);
}

}  // namespace
