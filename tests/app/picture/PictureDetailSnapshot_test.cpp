// The picture detail's building blocks as a person sees them, fed from the development server's
// sample community: the full header at 375 x 667 and 320 x 568, its tag page with the cloud over
// the blurred photo, comment rows (a reply, a long mixed Chinese and Latin text) under their
// header, the comment pop-up titled for a comment and for a reply, and a related-pictures row.
// The PNGs are kept in $KV_SNAPSHOT_DIR when set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "picture/CommentPopView.h"
#include "picture/PictureDetailCommentViewCell.h"
#include "picture/PictureDetailHeaderViewCell.h"
#include "picture/PictureDetailRecommendViewCell.h"
#include "platform/render/window_renderer.h"
#include "tests/app/feeds/timeline_cards_env.h"

namespace {

namespace fs = std::filesystem;
using kv::PictureDetailHeaderViewCell;

// Fixture for the picture-detail snapshots. Each test starts signed in, so `fullDetail` can merge
// the account's data into its request.
class PictureDetailSnapshotTest : public kvtest::TimelineCardsEnvironment {
 protected:
  void SetUp() override {
    // The base set-up runs first so that `signIn` finds the environment it relies on already in
    // place.
    TimelineCardsEnvironment::SetUp();
    signIn();
  }

  // The page of a picture of the sample with tags, goods, likes and a topic, read as the picture
  // screen reads it: the picture with its likers, its comments and the related groups.
  std::shared_ptr<kv::PictureDetailModel> fullDetail() {
    // Picks the first timeline picture that has tags, goods, at least one like and a topic. The
    // `!chosen` test keeps the earliest match rather than the last.
    std::shared_ptr<kv::PictureModel> chosen;
    for (const auto& p : readPictures("timeline", fnd::Value::object()))
      if (!chosen && !p->tags.empty() && !p->goods_list.empty() && p->likeCount > 0 && p->theme) chosen = p;
    std::shared_ptr<kv::PictureDetailModel> detail;
    if (chosen) {
      // As many likers as the screen's strip holds.
      const double H = ui::Screen::main().bounds().height();
      const std::string likers = H == 667 ? "11" : H == 736 ? "12" : "9";
      // A picture without a `picid` sends an empty id here, and the check after the request then
      // reports that no page was found.
      fnd::Value parameters = {{"picid", chosen->picid.value_or("")}, {"like_count", likers}};
      // When the account manager holds user data, it is merged into the request parameters.
      if (const auto& signIn = kv::AccountManager::sharedManager()->userData()) parameters.update(*signIn);
      // The class table decodes the "comment_list" answer as a `PictureDetailModel`.
      auto request = std::make_shared<kv::KVHTTPRequest>(
          kv::ModelClassTable{{"comment_list", &kv::PictureDetailModel::classInfo()}});
      // The success callback captures `detail` by reference. This only works because the loop is
      // run to idle before the function returns. A failure records a non-fatal test failure and
      // leaves `detail` null.
      request->getRequest(
          "comment_list", parameters,
          [&](const kv::AnswerObject& answer) { detail = answer.as<kv::PictureDetailModel>(); },
          [](const fnd::Error& error) { ADD_FAILURE() << error.message; });
      // Without this run the callback has not fired yet, and `detail` would still be null at the
      // check below.
      loop.runUntilIdle();
    }
    // If the sample gives no usable page, the failure is recorded but an empty model is returned.
    // Callers can then still dereference `pictureModel` instead of crashing.
    if (!detail || !detail->pictureModel || detail->pictureModel->like_user_list.empty()) {
      ADD_FAILURE() << "no page of a picture with tags, goods, likers and a topic in the sample";
      detail = std::make_shared<kv::PictureDetailModel>();
      detail->pictureModel = std::make_shared<kv::PictureModel>();
    }
    return detail;
  }
  // Each call sends a new request, so the screen model selected before the call decides how many
  // likers come back.
  std::shared_ptr<kv::PictureModel> fullPicture() { return fullDetail()->pictureModel; }

  // A white window `height` points high on the main screen's width, views below the status bar.
  std::shared_ptr<ui::Window> page(double height) {
    // The window takes the main screen's width at the time of the call, so a test must select its
    // screen model before building a page.
    auto shown = std::make_shared<ui::Window>(gfx::Rect{0, 0, ui::Screen::main().bounds().width(), height});
    shown->setRootViewController(std::make_shared<ui::ViewController>());
    shown->rootViewController()->view()->setBackgroundColor(gfx::Color::rgb(226, 224, 220));
    // The window is made key and visible so that layout and rendering act on it.
    shown->makeKeyAndVisible();
    return shown;
  }

  fs::path snapshot(ui::Window& shown, const std::string& name) {
    // Pending asynchronous work and layout are settled first so that the image shows the finished
    // views.
    loop.runUntilIdle();
    shown.layoutIfNeeded();
    const fs::path png = scratch("snapshots") / (name + ".png");
    auto shot = render::renderWindow(shown);
    // Uses EXPECT rather than ASSERT, so a failed render or write is reported under `name` and the
    // test goes on with its other snapshots.
    EXPECT_TRUE(shot.ok() && (*shot)->writePNG(png).ok()) << name;
    // The PNG is copied out only when the environment variable is set, replacing any file of the
    // same name.
    if (const char* keep = std::getenv("KV_SNAPSHOT_DIR"))
      fs::copy_file(png, fs::path(keep) / png.filename(), fs::copy_options::overwrite_existing);
    return png;
  }

  std::shared_ptr<PictureDetailHeaderViewCell> headerIn(ui::Window& shown, const std::shared_ptr<kv::PictureModel>& p) {
    const double W = shown.bounds().width();
    // The cell starts at y 20, below the status bar. Its height is computed from the picture, so
    // all of the header's content fits.
    auto cell = std::make_shared<PictureDetailHeaderViewCell>(
        gfx::Rect{0, 20, W, PictureDetailHeaderViewCell::heighForCelltWithPictureModel(*p)});
    cell->setPicture(p);
    shown.rootViewController()->view()->addSubview(cell);
    // Settles the loop, waits one second for the backdrop, then settles again for any work the
    // backdrop's completion scheduled.
    loop.runUntilIdle();
    loop.runFor(1);  // the backdrop's preparation
    loop.runUntilIdle();
    return cell;
  }
};

TEST_F(PictureDetailSnapshotTest, TheFullHeaderAndItsTagPage) {
  // Both passes select the screen before calling `fullPicture`, so the 375 x 667 pass asks for 11
  // likers and the 320 x 568 pass asks for 9.
  for (ui::ScreenModel model : {ui::ScreenModel::Phone375x667, ui::ScreenModel::Phone320x568}) {
    ui::Screen::main().select(model);
    const std::string size = model == ui::ScreenModel::Phone375x667 ? "375x667" : "320x568";
    auto p = fullPicture();
    const double h = PictureDetailHeaderViewCell::heighForCelltWithPictureModel(*p);
    // The window is at least one screen high, or taller when the header needs it. On 667, for
    // example, a 700-point header gives a window of 700 + 20 = 720.
    auto shown = page(std::max(h + 20, ui::Screen::main().bounds().height()));
    auto cell = headerIn(*shown, p);
    EXPECT_FALSE(cell->pinButton()->isHidden());
    snapshot(*shown, "detail-header-" + size);

    // Showing the tag cloud turns the pager to page 1 and unhides the blur over the photo, as the
    // next checks expect.
    cell->showTagCloudView();
    loop.runFor(3);  // the pager's turn and the tags' fade-in
    EXPECT_EQ(cell->pageControl()->currentPage(), 1);
    EXPECT_FALSE(cell->blurView()->isHidden());
    snapshot(*shown, "detail-header-tags-" + size);
  }
}

TEST_F(PictureDetailSnapshotTest, CommentRowsUnderTheirHeader) {
  const auto p = fullPicture();
  // Cycles through the likers with a modulo, so row indices beyond the list wrap around. With
  // three likers, for example, index 3 gives liker 0.
  auto user = [&](size_t i) { return p->like_user_list.at(i % p->like_user_list.size())->toJSON(); };
  // The second text begins with an @ of liker 0's name, which makes that row a reply. The third
  // mixes Latin and Chinese to exercise line wrapping.
  const std::vector<std::string> contents = {
      "楼下杂货铺还有同款吗？",
      "@" + p->like_user_list.at(0)->username.value_or("") + " 有的，昨天刚去看过，还剩两只。",
      "Weekend market finds 真的太好逛了！I bought an enamel mug, a brass key ring and a jar of pickles, "
      "回家一看才发现杯子底下还印着1983年的厂名，简直是意外之喜。Highly recommended.",
  };
  const double W = ui::Screen::main().bounds().width();
  auto shown = page(ui::Screen::main().bounds().height());
  auto list = shown->rootViewController()->view();
  auto header = std::make_shared<kv::PictureDetailCommentHeaderView>(gfx::Rect{0, 20, W, 30});
  header->setHasMore(false);
  header->setCommentCount(12);
  list->addSubview(header);
  // The first row starts under the header: the 20-point top offset plus the header's 30 points.
  double y = 30 + 20;
  for (size_t i = 0; i < contents.size(); ++i) {
    auto comment = kv::CommentModel::fromJSON(
        {{"content", contents[i]}, {"create_time", "2026-12-11 21:30:00"}, {"user", user(i + 1)}});
    ASSERT_TRUE(comment.ok());
    // Each row's height comes from its own comment, and the rows stack by adding each height to
    // `y`.
    const double height = kv::PictureDetailCommentViewCell::heighForCelltWithCommentModel(*comment.value());
    auto row = std::make_shared<kv::PictureDetailCommentViewCell>(gfx::Rect{0, y, W, height});
    row->setComment(comment.value());
    // Every row but the last draws a separator.
    row->setShowSeparatorLine(i + 1 < contents.size());
    list->addSubview(row);
    y += height;
  }
  // A second header with more comments sits 10 points below the last row, showing a count of 40.
  auto more = std::make_shared<kv::PictureDetailCommentHeaderView>(gfx::Rect{0, y + 10, W, 30});
  more->setHasMore(true);
  more->setCommentCount(40);
  list->addSubview(more);
  snapshot(*shown, "detail-comments");
}

TEST_F(PictureDetailSnapshotTest, TheCommentPopUpForACommentAndForAReply) {
  const auto p = fullPicture();
  for (const auto& [name, reply] :
       {std::pair<std::string, std::optional<std::string>>{"comment", std::nullopt}, {"reply", p->owner->username}}) {
    auto shown = page(ui::Screen::main().bounds().height());
    // The header is put behind the card so that the snapshot shows the pop-up over a real page.
    headerIn(*shown, p);
    auto card = kv::CommentPopView::initWithReplyName(reply);
    card->show();
    // Only the reply gets text; the comment pass shows the empty field.
    card->textView()->setText(name == "reply" ? "谢谢！在楼下杂货铺买的。" : "");
    loop.runFor(1);
    snapshot(*shown, "detail-pop-" + name);
    // The card is cancelled and given half a second to leave before the next pass builds a new
    // window.
    card->cancelCommentButtonPressed();
    loop.runFor(0.5);
  }
}

TEST_F(PictureDetailSnapshotTest, ARelatedPicturesRow) {
  auto pictures = readPictures("timeline", fnd::Value::object());
  // The first row needs six pictures, so the test stops if the sample has fewer.
  ASSERT_GE(pictures.size(), 6u);
  pictures.resize(6);
  fnd::Value json = {{"type", 0}, {"title", "文具控"}};
  auto group = kv::RecommendModel::fromJSON(json);
  ASSERT_TRUE(group.ok());
  group.value()->pictures = pictures;
  const double W = ui::Screen::main().bounds().width();
  auto shown = page(ui::Screen::main().bounds().height());
  // Both rows are 143 points high; the second starts 10 points below the first (y 173).
  auto first = std::make_shared<kv::PictureDetailRecommendViewCell>(gfx::Rect{0, 20, W, 143});
  first->setRecommend(group.value());
  auto second = std::make_shared<kv::PictureDetailRecommendViewCell>(gfx::Rect{0, 20 + 143 + 10, W, 143});
  // The second group has a different type, a very long title and only two pictures, so the
  // snapshot shows a long title over a short row.
  auto other = kv::RecommendModel::fromJSON({{"type", 1}, {"title", "一个名字很长很长很长很长很长的关键词"}});
  ASSERT_TRUE(other.ok());
  other.value()->pictures = {pictures.begin(), pictures.begin() + 2};
  second->setRecommend(other.value());
  shown->rootViewController()->view()->addSubview(first);
  shown->rootViewController()->view()->addSubview(second);
  snapshot(*shown, "detail-related");
}

}  // namespace
