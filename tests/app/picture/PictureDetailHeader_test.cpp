// The picture detail header on its own: its height against what it lays out for a table of
// records at each screen width, the likers block and its more button, the pin card kept on the
// photo, the tag page driven from outside and by the pager, the blurred backdrop on the virtual
// clock, a photo that does not load, and what each tap opens through the app-wide navigation.
#include "picture/PictureDetailHeaderViewCell.h"

#include <gtest/gtest.h>

#include "feeds/recommend/RecommendViewController.h"
#include "feeds/topic/TopicDetailViewController.h"
#include "goods/GoodsDetailViewController.h"
#include "picture/PictureLikeUsersViewController.h"
#include "platform/ui/core/screen.h"
#include "profile/ProfileViewController.h"
#include "services/web_image/image_cache.h"
#include "services/web_image/web_image_views.h"
#include "tests/app/feeds/feeds_test_env.h"
#include "tests/support/phone_sizes.h"
#include "tests/ui/navigation_test_support.h"

namespace {

using fnd::Value;
using kv::PictureDetailHeaderViewCell;
using kv::PictureModel;

class PictureDetailHeaderTest : public kvtest::FeedsTestEnvironment {
 protected:
  std::string photo(int n) const { return server->origin() + "/images/photo-" + std::to_string(n) + ".jpg"; }

  static std::shared_ptr<PictureModel> picture(Value json) {
    if (!json.contains("owner")) json["owner"] = {{"didudozed", "20012"}, {"username", " Tom "}, {"icon", ""}};
    if (!json.contains("create_time")) json["create_time"] = "2026-12-11 22:00:00";
    auto mapped = PictureModel::fromJSON(json);
    EXPECT_TRUE(mapped.ok());
    return mapped.ok() ? mapped.value() : std::make_shared<PictureModel>();
  }
  static Value likers(int n) {
    Value out = Value::array();
    for (int i = 0; i < n; ++i) out.push_back({{"didudozed", std::to_string(20001 + i)}, {"username", "U"}});
    return out;
  }
  static Value tags() {
    return Value::array({{{"id", "t1"}, {"tag_name", "好看"}, {"tag_type", 1}, {"count", 3}},
                         {{"id", "t2"}, {"tag_name", "想要"}, {"tag_type", 2}, {"count", 1}}});
  }
  static Value goods(const std::string& title, double x, double y) {
    return {{"id", "g101"}, {"title", title}, {"position_x", x}, {"position_y", y}};
  }

  // A header as the detail list makes it: screen width x its height, filled and laid out.
  static std::shared_ptr<PictureDetailHeaderViewCell> header(const std::shared_ptr<PictureModel>& p) {
    const double W = ui::Screen::main().bounds().width();
    auto cell = std::make_shared<PictureDetailHeaderViewCell>(
        gfx::Rect{0, 0, W, PictureDetailHeaderViewCell::heighForCelltWithPictureModel(*p)});
    cell->setPicture(p);
    cell->layoutIfNeeded();
    return cell;
  }
  // Moves the pager as a finger would, telling the cell.
  static void movePager(PictureDetailHeaderViewCell& cell, double pages) {
    cell.scrollView()->setContentOffset({pages * cell.scrollView()->bounds().width(), 0});
  }
};

TEST_F(PictureDetailHeaderTest, TheHeightIsWhatTheHeaderLaysOutForEachRecordAtEachWidth) {
  struct Case {
    const char* name;
    Value json;
    std::string description;
    bool topic;
    const char* more;  // the more button's title; null when it is hidden
  };
  const Value topic = {{"id", "309"}, {"theme_name", "文具控"}};
  const std::vector<Case> cases = {
      {"no likes, no topic, a description",
       {{"desc", "楼下杂货铺淘来的老搪瓷杯，喝茶刚好。"}, {"like", 0}},
       "楼下杂货铺淘来的老搪瓷杯，喝茶刚好。",
       false,
       nullptr},
      {"3 likes of 3, a topic, title only",
       {{"title", " 搪瓷杯 "}, {"like", 3}, {"like_user_list", likers(3)}, {"theme", topic}},
       "搪瓷杯",
       true,
       nullptr},
      {"999 likes of 10, a topic without a name, neither text",
       {{"desc", " "}, {"like", 999}, {"like_user_list", likers(10)}, {"theme", {{"id", "310"}, {"theme_name", ""}}}},
       "Tom分享了照片",
       false,
       "999"},
      {"1200 likes of 10, a topic, a description of many lines",
       {{"desc", "每天早上七点，准时。\n周末也一样。\n周日除外。真的，一个很长很长的句子，看看它在窄屏上怎么折行。"},
        {"like", 1200},
        {"like_user_list", likers(10)},
        {"theme", topic}},
       "每天早上七点，准时。\n周末也一样。\n周日除外。真的，一个很长很长的句子，看看它在窄屏上怎么折行。",
       true,
       "1k"},
      {"1 like, no users listed, a long topic",
       {{"desc", "Leica"},
        {"like", 1},
        {"theme", {{"id", "311"}, {"theme_name", "一个名字很长很长的话题用来测试标题在各种地方的换行和截断"}}}},
       "Leica",
       true,
       "1"},
  };
  for (ui::ScreenModel model : kvtest::kPhoneSizes) {
    ui::Screen::main().select(model);
    const double W = ui::Screen::main().bounds().width();
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << W << ": " << c.name);
      auto p = picture(c.json);
      auto cell = header(p);
      const double h = cell->bounds().height();
      const bool liked = p->likeCount >= 1;

      EXPECT_EQ(cell->contentLabel()->text(), c.description);
      EXPECT_EQ(cell->pictureView()->frame(), (gfx::Rect{0, 0, W, W}));
      EXPECT_EQ(cell->avatarButton()->frame(), (gfx::Rect{10, W + 12, 35, 35}));
      EXPECT_EQ(cell->nameLabel()->text(), "Tom");
      EXPECT_EQ(cell->nameLabel()->frame().origin, (gfx::Point{50, W + 12}));
      EXPECT_EQ(cell->timeLabel()->frame().y(), cell->nameLabel()->frame().maxY() + 3);

      // The description starts under the avatar and is as tall as the height counted for it:
      // what follows it is exactly the topic line (or 15 points) and the likers block.
      const gfx::Rect content = cell->contentLabel()->frame();
      EXPECT_EQ(content.origin, (gfx::Point{10, W + 57}));
      EXPECT_LE(content.width(), W - 20);
      const double likersPart = liked ? 70 : 0;
      EXPECT_EQ(cell->takeTopicButton()->isHidden(), !c.topic);
      if (!c.topic) {
        EXPECT_DOUBLE_EQ(content.maxY() + 15 + likersPart, h);
      } else {
        const gfx::Rect topicLine = cell->takeTopicButton()->frame();
        EXPECT_EQ(topicLine.origin, (gfx::Point{10, content.maxY() + 7}));
        EXPECT_LE(topicLine.maxX(), W - 10);
        const double nameHeight = h - likersPart - 15 - 7 - content.maxY();
        EXPECT_GT(nameHeight, 10) << "the topic's name is counted";
        EXPECT_LE(topicLine.maxY(), h - likersPart) << "the topic line fits in what is counted for it";
        const auto title = *cell->takeTopicButton()->attributedTitleForState(ui::ControlStates::Normal);
        EXPECT_EQ(title.text().rfind("参与了话题#", 0), 0u);
        EXPECT_EQ(title.attributesAt(0).foregroundColor, gfx::Color::rgb(152, 144, 138));
        EXPECT_EQ(title.attributesAt(title.text().find('#')).foregroundColor, gfx::Color::rgb(187, 94, 78));
      }

      // The likers block: the strip 12 points above the bottom, the count above it, the line
      // above that, clear of the texts.
      for (const auto& view : {ui::ViewPtr(cell->centerLineView()), ui::ViewPtr(cell->likeCountLabel()),
                               ui::ViewPtr(cell->likedUsersView())})
        EXPECT_EQ(view->isHidden(), !liked);
      EXPECT_EQ(cell->moreLikeButton()->isHidden(), c.more == nullptr);
      EXPECT_EQ(cell->bottomLineView()->frame().maxY(), h);
      if (liked) {
        const gfx::Rect strip = cell->likedUsersView()->frame();
        EXPECT_EQ(strip.maxY(), h - 12);
        EXPECT_EQ(strip.height(), 25);
        EXPECT_EQ(strip.width(), p->like_user_list.empty() ? 0 : p->like_user_list.size() * 30.0 - 5);
        EXPECT_EQ(cell->likeCountLabel()->text(), std::to_string(p->likeCount) + "人喜欢了：");
        EXPECT_EQ(cell->likeCountLabel()->frame().maxY(), strip.minY() - 8);
        const double textsEnd = c.topic ? cell->takeTopicButton()->frame().maxY() : content.maxY();
        EXPECT_GE(cell->centerLineView()->frame().minY(), textsEnd);
      }
      if (c.more) {
        EXPECT_EQ(cell->moreLikeButton()->currentTitle(), c.more);
        EXPECT_EQ(cell->moreLikeButton()->frame(),
                  (gfx::Rect{cell->likedUsersView()->frame().maxX() + 5, h - 37, 25, 25}));
      }
    }
  }
  EXPECT_EQ(PictureDetailHeaderViewCell::moreLikeTitle(1999), "1k");
  EXPECT_EQ(PictureDetailHeaderViewCell::moreLikeTitle(12345), "12k");
}

TEST_F(PictureDetailHeaderTest, ThePhotoIsAskedAtTwiceTheScreenWidthAndThePinCardStaysOnIt) {
  const gfx::Size card = gfx::Image::named("pin_card_bg")->size();
  const double hx = card.width / 2, hy = card.height / 2;
  for (ui::ScreenModel model : {ui::ScreenModel::Phone320x568, ui::ScreenModel::Phone414x736}) {
    ui::Screen::main().select(model);
    const double W = ui::Screen::main().bounds().width();
    struct Case {
      const char* name;
      double x, y;
      gfx::Point centre;
    };
    const double e = 0.01;
    const Case cases[] = {
        {"at 0", 0, 0, {hx + 10, hy + 10}},
        {"at 1", 1, 1, {W - hx - 10, W - hy - 10}},
        {"just under half a card", (hx - e) / W, (hy - e) / W, {hx + 10, hy + 10}},
        {"just over half a card", (hx + e) / W, (hy + e) / W, {hx + e, hy + e}},
        {"just inside the far edges", (W - hx - e) / W, (W - hy - e) / W, {W - hx - e, W - hy - e}},
        {"just over the far edges", (W - hx + e) / W, (W - hy + e) / W, {W - hx - 10, W - hy - 10}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << W << ": " << c.name);
      // A photo held in memory arrives at once; one that is not yet loaded shows how the card waits.
      svc::ImageCache::sharedImageCache()->clearMemory();
      auto cell = header(picture({{"src", photo(1)}, {"goods_list", {goods("apple", c.x, c.y)}}}));
      const std::string address = photo(1) + "?imageView/1/w/" + std::to_string(2 * int(W)) + "/h/" +
                                  std::to_string(2 * int(W));
      EXPECT_EQ(svc::imageURL(*cell->pictureView())->absoluteString(), address);
      EXPECT_TRUE(cell->pinButton()->isHidden()) << "until the photo arrives";
      loop.runUntilIdle();
      EXPECT_FALSE(cell->pinButton()->isHidden());
      // The guess screen asks for the photo under the same address and finds it on disk.
      EXPECT_NE(svc::ImageCache::sharedImageCache()->imageFromDiskCacheForKey(address), nullptr);
      EXPECT_EQ(cell->pinButton()->text(), "A");
      EXPECT_NEAR(cell->pinButton()->frame().center().x, c.centre.x, 1e-9);
      EXPECT_NEAR(cell->pinButton()->frame().center().y, c.centre.y, 1e-9);
    }
  }
  // The card's letter is a whole character, never a byte; an empty or missing title shows none.
  for (const auto& [title, text] :
       {std::pair<Value, std::string>{"白色搪瓷杯", "白"}, {"éclair", "É"}, {"", ""}, {nullptr, ""}}) {
    auto cell = header(
        picture({{"src", photo(2)}, {"goods_list", {{{"id", "g1"}, {"title", title}, {"position_x", 0.5}}}}}));
    loop.runUntilIdle();
    EXPECT_FALSE(cell->pinButton()->isHidden());
    EXPECT_EQ(cell->pinButton()->text(), text) << title.dump();
  }
}

TEST_F(PictureDetailHeaderTest, TheTagPageDrivenFromOutsideWithAndWithoutTags) {
  const double W = ui::Screen::main().bounds().width();
  auto bare = picture({{"src", photo(1)}});
  auto cell = header(bare);
  EXPECT_FALSE(cell->scrollView()->isScrollEnabled()) << "no tags: no swiping";
  EXPECT_TRUE(cell->pageControl()->isHidden());
  EXPECT_EQ(cell->scrollView()->contentSize(), (gfx::Size{2 * W, W}));
  EXPECT_EQ(cell->tagCloudView()->frame(), (gfx::Rect{W, 0, W, W}));

  // Tags given while tagging show at once; the pager turns to the tag page.
  auto given = picture({{"tags", tags()}})->tags;
  cell->updateTags(given);
  EXPECT_TRUE(cell->scrollView()->isScrollEnabled());
  EXPECT_FALSE(cell->pageControl()->isHidden());
  EXPECT_EQ(cell->pageControl()->numberOfPages(), 2);
  EXPECT_EQ(cell->tagCloudView()->tagsArray(), given);
  loop.runFor(1);
  EXPECT_EQ(cell->scrollView()->contentOffset().x, W);
  EXPECT_EQ(cell->pageControl()->currentPage(), 1);

  // Back, since the picture still has no tags: the photo page, no swiping, no dots.
  cell->hiddenTagCloudView();
  loop.runFor(1);
  EXPECT_EQ(cell->scrollView()->contentOffset().x, 0);
  EXPECT_FALSE(cell->scrollView()->isScrollEnabled());
  EXPECT_TRUE(cell->pageControl()->isHidden());
  EXPECT_EQ(cell->pageControl()->numberOfPages(), 1);
  EXPECT_EQ(cell->pageControl()->currentPage(), 0);
  EXPECT_TRUE(cell->tagCloudView()->tagsArray().empty() || cell->tagCloudView()->subviews().empty());
  EXPECT_TRUE(cell->blurView()->isHidden());

  // A picture with tags: showTagCloudView turns to them; hiddenTagCloudView leaves them shown.
  auto tagged = picture({{"src", photo(1)}, {"tags", tags()}});
  cell->setPicture(tagged);
  cell->layoutIfNeeded();
  EXPECT_TRUE(cell->scrollView()->isScrollEnabled());
  EXPECT_FALSE(cell->pageControl()->isHidden());
  cell->showTagCloudView();
  loop.runFor(1);
  EXPECT_EQ(cell->pageControl()->currentPage(), 1);
  EXPECT_EQ(cell->tagCloudView()->tagsArray(), tagged->tags) << "arriving fills the cloud with the picture's tags";
  cell->hiddenTagCloudView();
  loop.runFor(1);
  EXPECT_EQ(cell->scrollView()->contentOffset().x, W);
  EXPECT_TRUE(cell->scrollView()->isScrollEnabled());
}

TEST_F(PictureDetailHeaderTest, TheBackdropIsPreparedHalfASecondAfterThePhotoOnlyForAPictureWithTags) {
  for (bool withTags : {true, false}) {
    SCOPED_TRACE(withTags ? "tags" : "no tags");
    Value json = {{"src", photo(3)}, {"goods_list", {goods("apple", 0.5, 0.5)}}};
    if (withTags) json["tags"] = tags();
    auto cell = header(picture(json));
    loop.runUntilIdle();
    ASSERT_NE(cell->pictureView()->image(), nullptr);
    EXPECT_TRUE(cell->blurView()->isHidden());
    EXPECT_TRUE(cell->blurView()->isDynamic());
    loop.runFor(0.49);
    loop.runUntilIdle();
    EXPECT_TRUE(cell->blurView()->isHidden()) << "not before 0.5 s";
    loop.runFor(0.02);
    loop.runUntilIdle();
    EXPECT_EQ(cell->blurView()->isHidden(), !withTags);
    EXPECT_EQ(cell->blurView()->isDynamic(), !withTags) << "static once prepared";
    if (!withTags) continue;
    EXPECT_EQ(cell->blurView()->alpha(), 0);
    ASSERT_NE(cell->blurView()->blurredImage(), nullptr) << "rendered once";
    EXPECT_FALSE(cell->blurView()->tintColor());

    // Halfway: backdrop and pin card at half, the dots not yet moved, the cloud still empty.
    movePager(*cell, 0.5);
    EXPECT_DOUBLE_EQ(cell->blurView()->alpha(), 0.5);
    EXPECT_DOUBLE_EQ(cell->pinButton()->alpha(), 0.5);
    EXPECT_EQ(cell->pageControl()->currentPage(), 0);
    EXPECT_TRUE(cell->tagCloudView()->tagsArray().empty());
    movePager(*cell, 1);
    EXPECT_EQ(cell->blurView()->alpha(), 1);
    EXPECT_EQ(cell->pinButton()->alpha(), 0);
    EXPECT_EQ(cell->pageControl()->currentPage(), 1);
    EXPECT_EQ(cell->tagCloudView()->tagsArray().size(), 2u);
    movePager(*cell, 0);
    EXPECT_TRUE(cell->blurView()->isHidden()) << "resting on the photo hides it";
    EXPECT_EQ(cell->pageControl()->currentPage(), 0);
    EXPECT_EQ(cell->pinButton()->alpha(), 1);
  }
  // A pager without a width yet changes nothing.
  auto unlaid = std::make_shared<PictureDetailHeaderViewCell>();
  unlaid->setPicture(picture({{"tags", tags()}}));
  unlaid->scrollViewDidScroll(*unlaid->scrollView());
  EXPECT_EQ(unlaid->blurView()->alpha(), 1);
  EXPECT_TRUE(unlaid->blurView()->isHidden());
}

TEST_F(PictureDetailHeaderTest, APhotoThatFailsLeavesPinCardAndBackdropHidden) {
  auto cell = header(
      picture({{"src", photo(1) + ".missing"}, {"tags", tags()}, {"goods_list", {goods("apple", 0.5, 0.5)}}}));
  loop.runUntilIdle();
  loop.runFor(1);
  loop.runUntilIdle();
  EXPECT_EQ(cell->pictureView()->image(), nullptr);
  EXPECT_EQ(cell->pictureView()->backgroundColor(), gfx::Color::rgb(244, 242, 239));
  EXPECT_TRUE(cell->pinButton()->isHidden());
  EXPECT_TRUE(cell->blurView()->isHidden());

  // A photo arriving for the picture shown before shows nothing of it.
  cell->setPicture(picture({{"src", photo(4)}, {"goods_list", {goods("apple", 0.5, 0.5)}}, {"tags", tags()}}));
  cell->setPicture(picture({{"src", photo(4) + ".missing"}}));
  loop.runUntilIdle();
  loop.runFor(1);
  loop.runUntilIdle();
  EXPECT_TRUE(cell->pinButton()->isHidden());
  EXPECT_TRUE(cell->blurView()->isHidden());
}

TEST_F(PictureDetailHeaderTest, EachTapOpensItsScreenWithTheRightRecord) {
  showTabs();
  auto p = picture({{"picid", "10401"},
                    {"src", photo(1)},
                    {"like", 1200},
                    {"like_user_list", likers(3)},
                    {"theme", {{"id", "309"}, {"theme_name", "文具控"}}},
                    {"tags", tags()},
                    {"goods_list", {goods("apple", 0.5, 0.5)}}});
  auto cell = header(p);
  // On the screen, so each tap is a finger's and finds its button over the pager.
  window->addSubview(cell);
  loop.runUntilIdle();

  kvtest::tap(*cell->avatarButton());
  auto profile = std::dynamic_pointer_cast<kv::ProfileViewController>(takePushedScreen());
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->userModel(), p->owner);

  kvtest::tap(*cell->pinButton());
  auto goodsPage = std::dynamic_pointer_cast<kv::GoodsDetailViewController>(takePushedScreen());
  ASSERT_NE(goodsPage, nullptr);
  EXPECT_EQ(goodsPage->pictureId(), "10401");
  EXPECT_EQ(goodsPage->goodsModel(), p->goods_list.front());

  kvtest::tap(*cell->takeTopicButton());
  auto topic = std::dynamic_pointer_cast<kv::TopicDetailViewController>(takePushedScreen());
  ASSERT_NE(topic, nullptr);
  EXPECT_EQ(topic->topicModel(), p->theme);

  // A liker's avatar in the strip: that liker's profile.
  ASSERT_EQ(cell->likedUsersView()->subviews().size(), 3u);
  kvtest::tap(*cell->likedUsersView()->subviews()[1]);
  profile = std::dynamic_pointer_cast<kv::ProfileViewController>(takePushedScreen());
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->userModel(), p->like_user_list[1]);

  // The more button: everyone who liked the picture, counted in the title.
  kvtest::tap(*cell->moreLikeButton());
  auto likers = std::dynamic_pointer_cast<kv::PictureLikeUsersViewController>(takePushedScreen());
  ASSERT_NE(likers, nullptr);
  EXPECT_EQ(likers->pictureId(), "10401");
  EXPECT_EQ(likers->likeCount(), 1200);

  // A tag in the cloud: the related content of that tag.
  cell->showTagCloudView();
  loop.runFor(1);
  std::shared_ptr<ui::Control> item;
  for (const auto& view : cell->tagCloudView()->subviews())
    if (auto control = std::dynamic_pointer_cast<ui::Control>(view); control && !item) item = control;
  ASSERT_NE(item, nullptr);
  kvtest::tap(*item);
  auto related = std::dynamic_pointer_cast<kv::RecommendViewController>(takePushedScreen());
  ASSERT_NE(related, nullptr);
  const auto& recommend = *related->recommendModel();
  EXPECT_EQ(recommend.type, 5);
  EXPECT_EQ(recommend.keyword, "t1");
  EXPECT_EQ(recommend.title, "好看");
  EXPECT_EQ(recommend.tag_type, "1");

  // Without goods or topic nothing opens.
  cell->setPicture(picture({{"picid", "10402"}}));
  cell->pinButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  cell->takeTopicButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(takePushedScreen(), nullptr);
}

}  // namespace
