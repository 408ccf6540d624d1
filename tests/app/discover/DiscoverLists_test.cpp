// The discover screen's three lists against the development server: what each asks for, its
// pages (the feature list's load-more index paths skip the header's article), "has_more" false,
// empty pages and failures that keep the rows, a repeat within 20 s answered from the cache;
// the item and header sizes over the four screen heights; and the cards each kind shows.
#include <gtest/gtest.h>

#include <fstream>

#include "Managers/AccountManager.h"
#include "feeds/discover/DiscoverListView.h"
#include "feeds/discover/DiscoverViewModel.h"
#include "platform/ui/controls/action_sheet.h"
#include "services/refresh/refresh_footer.h"
#include "tests/app/discover/discover_test_env.h"
#include "tests/app/feature/feature_test_env.h"

namespace {

namespace fs = std::filesystem;
using fnd::Value;
using kv::DiscoverListView;
using kv::DiscoverViewModel;
using kvtest::DiscoverEnvironment;

struct Report {
  long kind;
  kv::IndexPathList paths;
};

// Every result `list` reports from now on, passed on to the list as before.
std::shared_ptr<std::vector<Report>> recordReports(DiscoverListView& list) {
  auto reports = std::make_shared<std::vector<Report>>();
  auto model = list.viewModel();
  auto applies = model->loadItemsAction();
  model->setLoadItemsAction([reports, applies](long kind, const kv::IndexPathList& paths,
                                               const kv::SectionSet& sections, const std::optional<fnd::Error>& error) {
    reports->push_back({kind, paths});
    applies(kind, paths, sections, error);
  });
  return reports;
}

kv::IndexPathList items(int from, int to) {
  kv::IndexPathList out;
  for (int i = from; i <= to; ++i) out.push_back(ui::IndexPath::forItem(i, 0));
  return out;
}

int itemCount(DiscoverListView& list) { return list.collectionView()->numberOfItemsInSection(0); }

class DiscoverListsTest : public DiscoverEnvironment {
 protected:
  // The load-more footer's pull: the flag, then the next page.
  void loadMore(DiscoverListView& list) {
    ASSERT_TRUE(list.viewModel()->isLoadMore());
    list.viewModel()->requestData();
    loop.runUntilIdle();
  }
};

TEST_F(DiscoverListsTest, EachListAsksForItsKindAndPagesToTheEnd) {
  auto screen = showDiscover();
  auto& features = *content().featureListView();
  auto& topics = *content().topicListView();
  auto& users = *content().userListView();
  EXPECT_EQ(features.discoverViewModel()->viewType(), 2);
  EXPECT_EQ(topics.discoverViewModel()->viewType(), 0);
  EXPECT_EQ(users.discoverViewModel()->viewType(), 1);
  for (auto* list : {&features, &topics, &users}) {
    EXPECT_EQ(list->collectionView()->contentInset().top, 108);
    EXPECT_EQ(list->collectionView()->scrollIndicatorInsets(), (gfx::EdgeInsets{108, 0, 59, 0}));
    const auto& request = list->discoverViewModel()->request();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->timeoutInterval(), 20);
    EXPECT_EQ(request->timeinFromCache(), 20);
  }

  // First pages: the feature list's first article is the header's, so its items start at the
  // second.
  ASSERT_EQ(features.viewModel()->dataSource().size(), 4u);
  EXPECT_EQ(itemCount(features), 3);
  ASSERT_EQ(topics.viewModel()->dataSource().size(), 20u);
  EXPECT_EQ(itemCount(topics), 20);
  const size_t userCount = users.viewModel()->dataSource().size();
  EXPECT_GT(userCount, 0u);
  auto firstArticle = std::dynamic_pointer_cast<kv::ArticleModel>(features.viewModel()->dataSource()[0]);
  auto secondArticle = std::dynamic_pointer_cast<kv::ArticleModel>(features.viewModel()->dataSource()[1]);
  EXPECT_EQ(firstArticle->articleId, "701");
  EXPECT_EQ(card(features, 0)->articleModel(), secondArticle);

  // Second pages: inserted after the rows shown, in answer order, never reloading; the feature
  // list's new items follow its last item (rows 4 and 5 are items 3 and 4).
  auto featureReports = recordReports(features);
  auto topicReports = recordReports(topics);
  std::vector<bool> moreEnabled;
  features.viewModel()->setLoadMoreEnabledAction([&, applies = features.viewModel()->loadMoreEnabledAction()](bool on) {
    moreEnabled.push_back(on);
    applies(on);
  });
  loadMore(features);
  loadMore(topics);
  ASSERT_EQ(featureReports->size(), 1u);
  EXPECT_EQ((*featureReports)[0].kind, kv::kListInsertRows);
  EXPECT_EQ((*featureReports)[0].paths, items(3, 4));
  EXPECT_EQ(itemCount(features), 5);
  EXPECT_EQ(card(features, 4)->articleModel(), features.viewModel()->dataSource()[5]);
  ASSERT_EQ(topicReports->size(), 1u);
  EXPECT_EQ((*topicReports)[0].kind, kv::kListInsertRows);
  EXPECT_EQ((*topicReports)[0].paths, items(20, 24));
  EXPECT_EQ(itemCount(topics), 25);

  // "has_more" false: paging stops and the footer goes off; the next pull-down starts at page 1
  // again, answered within 20 s from the stored answer without a request.
  EXPECT_EQ(moreEnabled, std::vector<bool>{false});
  EXPECT_FALSE(features.viewModel()->isLoadMore());
  EXPECT_FALSE(svc::refreshFooter(*features.collectionView())->isEnabled());
  // The first page's three items leave the end in view, so the next page follows by itself
  // (within the window, both from the stored answers).
  const size_t reportsBefore = featureReports->size();
  features.reloadFirstPage();
  loop.runUntilIdle();
  ASSERT_EQ(featureReports->size(), reportsBefore + 2);
  EXPECT_EQ((*featureReports)[reportsBefore].kind, kv::kListReload);
  EXPECT_EQ(featureReports->back().kind, kv::kListInsertRows);
  EXPECT_EQ(features.viewModel()->dataSource().size(), 6u);
  EXPECT_FALSE(features.viewModel()->isLoadMore());
  EXPECT_FALSE(svc::refreshFooter(*features.collectionView())->isEnabled());
  // After the window the pages are asked for again.
  loop.runFor(21);
  features.reloadFirstPage();
  loop.runUntilIdle();
  EXPECT_EQ(features.viewModel()->dataSource().size(), 6u);

  const auto articleRequests = parameterNamesAfterStop("article_list");
  ASSERT_EQ(articleRequests.size(), 4u) << "pages 1 and 2, then both again after the window";
  // Signed out: no sign-in parameters, "page" and "pic_count" only; topics also "type".
  EXPECT_EQ(articleRequests[0], (std::set<std::string>{"appid", "version", "sign", "page", "pic_count"}));
  const auto topicRequests = parameterNamesAfterStop("theme_list");
  ASSERT_EQ(topicRequests.size(), 2u);
  EXPECT_EQ(topicRequests[0], (std::set<std::string>{"appid", "version", "sign", "page", "pic_count", "type"}));
  ASSERT_EQ(parameterNamesAfterStop("recommend").size(), 1u);
  EXPECT_EQ(parameterNamesAfterStop("recommend")[0].count("token"), 0u);
}

TEST_F(DiscoverListsTest, AListWhoseFirstPageComesFromTheStoredAnswerShowsItAtOnce) {
  showDiscover();
  // A second discover tab made within 20 s: its lists are answered from the stored answers
  // while they are being made.
  window.reset();
  auto screen = showDiscover();
  for (auto* list :
       {content().featureListView().get(), content().topicListView().get(), content().userListView().get()}) {
    SCOPED_TRACE(list->discoverViewModel()->viewType());
    ASSERT_FALSE(list->viewModel()->dataSource().empty());
    const int shown = int(list->viewModel()->dataSource().size()) - (list == content().featureListView().get() ? 1 : 0);
    EXPECT_EQ(itemCount(*list), shown);
  }
  EXPECT_EQ(parameterNamesAfterStop("recommend").size(), 1u) << "the second list asked nobody";
}

TEST_F(DiscoverListsTest, SignedInTheListsSendTheSignInAndCardsShowFollowStates) {
  signIn();
  showDiscover();
  auto& topics = *content().topicListView();
  auto& users = *content().userListView();
  size_t followed = 0;
  for (int i = 0; i < itemCount(topics); ++i) {
    auto c = card(topics, i);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->followButton()->isSelected(), c->topicModel()->followed) << i;
    followed += c->topicModel()->followed;
  }
  EXPECT_GT(followed, 0u) << "the sample's 林小满 follows some of the latest topics";

  // Signed out, nothing reads as followed whatever the record says.
  auto c = card(users, 0);
  auto user = c->userModel();
  user->followed = true;
  c->setUserModel(user);
  EXPECT_TRUE(c->followButton()->isSelected());
  kv::AccountManager::sharedManager()->setIsAlreadyLogged(false);
  c->setUserModel(user);
  EXPECT_FALSE(c->followButton()->isSelected());
  kv::AccountManager::sharedManager()->setIsAlreadyLogged(true);

  const auto asked = parameterNamesAfterStop("theme_list");
  ASSERT_FALSE(asked.empty());
  EXPECT_TRUE(asked[0].count("token") && asked[0].count("didudozed"));
  EXPECT_TRUE(parameterNamesAfterStop("recommend")[0].count("token"));
  EXPECT_TRUE(parameterNamesAfterStop("article_list")[0].count("token"));
}

// Lists whose answers the test scripts.
class DiscoverScriptedListsTest : public DiscoverListsTest {
 protected:
  fs::path dataDir() override {
    data_ = sampleWithScriptedAnswers();
    return data_;
  }
  void script(const std::string& endpoint, const Value& byPage) {
    std::ofstream(data_ / ("api/" + endpoint + ".json")) << Value{{"by", "page"}, {"variants", byPage}}.dump();
  }
  static Value topic(int i) {
    return {{"id", std::to_string(900 + i)}, {"theme_name", "话题" + std::to_string(i)}, {"desc", "说明"}};
  }
  static Value article(int i) {
    return {
        {"id", std::to_string(800 + i)}, {"title", "专题" + std::to_string(i)}, {"create_time", "2026-12-01 10:00:00"}};
  }
  static Value ok(Value data) { return {{"status", true}, {"data", std::move(data)}}; }

  fs::path data_;
};

TEST_F(DiscoverScriptedListsTest, EmptyPagesFailuresAndOddAnswersKeepTheRows) {
  script("theme_list", {{"1", ok({{"theme_list", {topic(1), topic(2)}}, {"has_more", true}})},
                        {"2", ok({{"theme_list", Value::array()}, {"has_more", true}})},
                        {"3", ok("not a page")}});
  script("recommend", {{"1", ok({{"data", Value::array()}, {"has_more", false}})}});
  script("article_list", {{"1", ok({{"articles", {article(1)}}, {"has_more", false}})}});
  showDiscover();
  auto& topics = *content().topicListView();
  auto model = topics.discoverViewModel();
  ASSERT_EQ(model->dataSource().size(), 2u);
  auto reports = recordReports(topics);
  const auto shown = model->dataSource();

  // Each on a page of its own, so that no stored answer stands in for it.
  struct Step {
    const char* what;
    long page;
    std::optional<devserver::Fault::Kind> fault;
    long kind;
  };
  using Kind = devserver::Fault::Kind;
  const Step steps[] = {
      {"an empty page: nothing new, the page not counted", 2, std::nullopt, kv::kListNothingNew},
      {"an answer of another shape", 3, std::nullopt, kv::kListError},
      {"a refusal", 4, Kind::Refuse, kv::kListError},
      {"HTTP 500", 5, Kind::Error, kv::kListError},
      {"a dropped connection", 6, Kind::Drop, kv::kListError},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    reports->clear();
    if (s.fault) server->faults().add("theme_list", {.kind = *s.fault});
    model->setIsLoadMore(true);
    model->setPageNum(s.page);
    model->requestData();
    loop.runUntilIdle();
    ASSERT_EQ(reports->size(), 1u);
    EXPECT_EQ(reports->front().kind, s.kind);
    EXPECT_EQ(model->dataSource(), shown);
    EXPECT_EQ(itemCount(topics), 2);
    EXPECT_TRUE(model->isLoadMore());
    EXPECT_EQ(model->pageNum(), s.page);
  }

  // A pull-down whose first page comes back empty keeps the rows too.
  script("theme_list", {{"1", ok({{"theme_list", Value::array()}, {"has_more", false}})}});
  loop.runFor(21);  // past the stored answer's window
  reports->clear();
  topics.reloadFirstPage();
  loop.runUntilIdle();
  ASSERT_EQ(reports->size(), 1u);
  EXPECT_EQ(reports->front().kind, kv::kListNothingNew);
  EXPECT_EQ(model->dataSource(), shown);

  // A list without any row shows its kind's empty text.
  auto& users = *content().userListView();
  EXPECT_EQ(itemCount(users), 0);
  auto empty = kvtest::labelWithText(users.collectionView()->backgroundView(), "暂无推荐Kavelin");
  ASSERT_NE(empty, nullptr);
  EXPECT_FALSE(empty->isHidden());

  // One article: the header card and no items.
  auto& features = *content().featureListView();
  EXPECT_EQ(itemCount(features), 0);
  auto& cv = *features.collectionView();
  EXPECT_EQ(features.discoverViewModel()->referenceSizeForHeaderInSection(cv, *cv.collectionViewLayout(), 0),
            (gfx::Size{375, 395}));
}

TEST_F(DiscoverScriptedListsTest, ALoadMoreBeforeAnyArticleShowsTheFirstAsTheHeader) {
  script("article_list", {{"1", ok({{"articles", Value::array()}, {"has_more", true}})},
                          {"2", ok({{"articles", {article(1), article(2)}}, {"has_more", false}})}});
  showDiscover();
  auto& features = *content().featureListView();
  auto model = features.discoverViewModel();
  auto& cv = *features.collectionView();
  EXPECT_EQ(itemCount(features), 0);
  EXPECT_EQ(model->referenceSizeForHeaderInSection(cv, *cv.collectionViewLayout(), 0), (gfx::Size{0, 0}));
  auto empty = kvtest::labelWithText(cv.backgroundView(), "暂无精选专题");
  ASSERT_NE(empty, nullptr);
  EXPECT_FALSE(empty->isHidden());

  // No row yet, so no item before the new ones: the page fills the list as a first page would.
  auto reports = recordReports(features);
  model->setIsLoadMore(true);
  model->setPageNum(2);
  model->requestData();
  loop.runUntilIdle();
  ASSERT_EQ(reports->size(), 1u);
  EXPECT_EQ(reports->front().kind, kv::kListReload);
  EXPECT_EQ(itemCount(features), 1);
  EXPECT_EQ(std::dynamic_pointer_cast<kv::ArticleModel>(model->dataSource()[0])->articleId, "801");
}

TEST_F(DiscoverListsTest, CardAndHeaderSizesFollowTheScreensHeight) {
  struct Case {
    ui::ScreenModel screen;
    double width, strip, spacing;
  };
  const Case cases[] = {
      {ui::ScreenModel::Phone320x480, 320, 50, 7.5},
      {ui::ScreenModel::Phone320x568, 320, 50, 7.5},
      {ui::ScreenModel::Phone375x667, 375, 63, 5},
      {ui::ScreenModel::Phone414x736, 414, 70, 6},
  };
  for (const Case& c : cases) {
    ui::Screen::main().select(c.screen);
    SCOPED_TRACE(ui::Screen::main().bounds().height());
    EXPECT_EQ(kv::DiscoverListViewCell::stripSide(), c.strip);
    EXPECT_EQ(kv::DiscoverListViewCell::stripSpacing(), c.spacing);
    for (long type : {kv::kDiscoverTopics, kv::kDiscoverUsers, kv::kDiscoverFeatures}) {
      auto model = std::make_shared<DiscoverViewModel>(type);
      const double extra = type == kv::kDiscoverUsers ? 65 : 60;
      EXPECT_EQ(model->itemSize(), (gfx::Size{c.width - 20, c.strip + extra})) << type;
      EXPECT_EQ(model->headerSize(), (gfx::Size{0, 0})) << "no rows, no header";
      model->dataSource().push_back(std::make_shared<kv::TopicModel>());
      const gfx::Size header = type == kv::kDiscoverFeatures ? gfx::Size{c.width, c.width - 20 + 40}
                               : type == kv::kDiscoverTopics ? gfx::Size{c.width, 45}
                                                             : gfx::Size{0, 0};
      EXPECT_EQ(model->headerSize(), header) << type;
    }
  }
}

TEST_F(DiscoverListsTest, CardsOfEachKindLayOutTheirTextsStripAndButtons) {
  showDiscover();
  auto make = [&](auto fill) {
    auto c = std::make_shared<kv::DiscoverListViewCell>(gfx::Rect{0, 0, 355, 123});
    fill(*c);
    c->layoutIfNeeded();
    return c;
  };
  auto pictures = [&](int n) {
    kv::ModelList<kv::PictureModel> out;
    for (int i = 0; i < n; ++i) {
      out.push_back(std::make_shared<kv::PictureModel>());
      out.back()->picid = std::to_string(i);
    }
    return out;
  };
  const std::string longName(60, 'W');

  auto topic = std::make_shared<kv::TopicModel>();
  topic->theme_name = longName;
  topic->desc = longName + longName;
  topic->followed = true;  // nobody signed in
  auto t = make([&](kv::DiscoverListViewCell& c) { c.setTopicModel(topic); });
  EXPECT_TRUE(t->avatarButton()->isHidden());
  EXPECT_FALSE(t->followButton()->isHidden());
  EXPECT_FALSE(t->followButton()->isSelected());
  EXPECT_EQ(t->followButton()->frame(), (gfx::Rect{285, 17, 60, 20}));
  EXPECT_EQ(t->nameLabel()->frame().origin, (gfx::Point{10, 10}));
  EXPECT_EQ(t->nameLabel()->frame().width(), 265) << "cut where the button begins";
  EXPECT_EQ(t->descLabel()->frame().width(), 265);
  EXPECT_EQ(t->descLabel()->numberOfLines(), 1);
  EXPECT_EQ(t->nameLabel()->textColor(), gfx::Color::rgb(91, 77, 74));
  EXPECT_EQ(t->pictureView()->frame(), (gfx::Rect{10, 50, 335, 63})) << "an empty strip keeps its place";

  auto user = std::make_shared<kv::UserModel>();
  user->username = "林小满";
  user->desc = "喜欢拍生活里的小物件";
  auto u = make([&](kv::DiscoverListViewCell& c) { c.setUserModel(user); });
  EXPECT_FALSE(u->avatarButton()->isHidden());
  EXPECT_FALSE(u->avatarButton()->isUserInteractionEnabled());
  EXPECT_EQ(u->avatarButton()->frame(), (gfx::Rect{10, 10, 35, 35}));
  EXPECT_EQ(u->nameLabel()->frame().x(), 55);
  EXPECT_EQ(u->nameLabel()->textColor(), gfx::Color::rgb(187, 94, 78));
  EXPECT_TRUE(u->pictureView()->frame().isEmpty()) << "no pictures, no strip";
  user->pictures = pictures(2);
  u->setUserModel(user);
  u->layoutIfNeeded();
  EXPECT_EQ(u->pictureView()->frame(), (gfx::Rect{10, 50, 335, 63}));

  auto article = std::make_shared<kv::ArticleModel>();
  article->title = longName;
  article->pictures = pictures(5);
  // A card made for a user, then given an article (the setters forget the other kinds).
  u->setArticleModel(article);
  u->layoutIfNeeded();
  EXPECT_EQ(u->userModel(), nullptr);
  EXPECT_TRUE(u->avatarButton()->isHidden());
  EXPECT_TRUE(u->followButton()->isHidden());
  EXPECT_EQ(u->nameLabel()->frame().origin, (gfx::Point{10, 10}));
  EXPECT_EQ(u->nameLabel()->frame().width(), 265) << "the hidden button's place still limits the title";
  EXPECT_EQ(u->nameLabel()->textColor(), gfx::Color::rgb(91, 77, 74));
  // The follow button does nothing on an article card.
  u->discoverFollowPressed();
  loop.runUntilIdle();
  EXPECT_TRUE(parameterNamesAfterStop("theme_action").empty());
  EXPECT_TRUE(parameterNamesAfterStop("rs_action").empty());
}

TEST_F(DiscoverListsTest, TheFollowButtonGoesThroughTheSharedFollowAndIsPutBackWhenRefused) {
  signIn();
  showDiscover();
  auto& topics = *content().topicListView();
  const auto& rows = topics.viewModel()->dataSource();
  std::vector<int> unfollowed, followed;
  for (int i = 0; i < int(rows.size()); ++i)
    (std::dynamic_pointer_cast<kv::TopicModel>(rows[size_t(i)])->followed ? followed : unfollowed).push_back(i);
  ASSERT_TRUE(unfollowed.size() >= 2 && !followed.empty());
  tapSegment(1);
  loop.runFor(1);
  automation::Driver driver(window);
  // The card of item `i`, its button tapped and the answer in.
  auto tapFollow = [&](int i) {
    auto c = card(topics, i);
    EXPECT_TRUE(driver.tapView(*c->followButton()).ok());
    loop.runUntilIdle();
    loop.runFor(1);
    return c;
  };

  // An unfollowed topic is followed at once.
  auto c = tapFollow(unfollowed[0]);
  EXPECT_TRUE(c->topicModel()->followed);
  EXPECT_TRUE(c->followButton()->isSelected());

  // A followed one asks first.
  c = tapFollow(followed[0]);
  auto sheet = kvtest::findViewOfClass<ui::ActionSheet>(window);
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(c->topicModel()->followed) << "nothing before the answer";
  sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
  loop.runFor(1);

  // A refused follow puts the button back.
  server->faults().add("theme_action", {.kind = devserver::Fault::Kind::Refuse});
  c = tapFollow(unfollowed[1]);
  EXPECT_FALSE(c->topicModel()->followed);
  EXPECT_FALSE(c->followButton()->isSelected());
}

}  // namespace
