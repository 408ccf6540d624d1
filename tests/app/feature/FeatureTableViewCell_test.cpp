// The picture rows of a feature article: heights by screen and editor texts, measured as the
// row lays its description out; the photo at twice the screen's width, then the pin button and
// pin card with the first whole character of the goods' title; likes by tap and double tap
// (one request and one banner however often tapped, taken back with a notice when refused,
// asked to log in for when signed out, counted for the tapped picture when the row was reused
// meanwhile).
#include <gtest/gtest.h>

#include <algorithm>

#include "account/LoginPopView.h"
#include "base/AttributedTextMetrics.h"
#include "base/MessageBannerView.h"
#include "goods/GoodsDetailViewController.h"
#include "profile/ProfileViewController.h"
#include "services/analytics/stand_in_analytics_reporter.h"
#include "services/hud/progress_hud.h"
#include "services/web_image/web_image_views.h"
#include "tests/app/feature/feature_test_env.h"

namespace {

using fnd::Value;
using kv::FeatureTableViewCell;
using kv::PictureModel;
using kvtest::FeatureEnvironment;

class FeatureRowTest : public FeatureEnvironment {
 protected:
  // A picture of the sample's photo `photo` with the editor texts and goods given.
  std::shared_ptr<PictureModel> picture(Value extra = Value::object(), const std::string& photo = "photo-03.jpg") {
    Value json = {{"picid", "10407"},
                  {"src", "http://127.0.0.1:" + std::to_string(server->port()) + "/images/" + photo},
                  {"owner", {{"didudozed", "20005"}, {"username", "苏苏"}}}};
    json.update(extra);
    return record<PictureModel>(json);
  }
  // A row laid out at its height for `p`, on the home screen.
  std::shared_ptr<FeatureTableViewCell> rowFor(const std::shared_ptr<PictureModel>& p) {
    if (!window) showTabs();
    const double W = ui::Screen::main().bounds().width();
    auto row = std::make_shared<FeatureTableViewCell>(ui::TableViewCellStyle::Default, "FeatureCellIdentifier");
    row->setFrame({0, 64, W, FeatureTableViewCell::heightForCellWithPicture(*p)});
    homeNavigation()->topViewController()->view()->addSubview(row);
    row->setPicture(p);
    row->layoutIfNeeded();
    return row;
  }
  std::shared_ptr<kv::MessageBannerView> banner() const {
    return kvtest::findViewOfClass<kv::MessageBannerView>(window);
  }
  int likeEvents() {
    auto analytics = std::dynamic_pointer_cast<svc::StandInAnalyticsReporter>(svc::AnalyticsReporter::shared());
    const auto calls = analytics ? analytics->calls() : std::vector<std::string>{};
    return int(std::count(calls.begin(), calls.end(), "event likeButton"));
  }
  // The row of the first picture of the loaded article the signed-in user has not liked.
  int firstNotLiked(const std::shared_ptr<kv::FeatureDetailsViewController>& screen, int from = 0) {
    const auto& pictures = details(screen).dataSource();
    for (int i = from; i < int(pictures.size()); ++i)
      if (!pictures[size_t(i)]->has_liked) return i;
    ADD_FAILURE() << "every picture liked";
    return 0;
  }
};

TEST_F(FeatureRowTest, HeightsFollowTheScreenAndTheEditorTextsAsTheRowLaysThemOut) {
  const std::string threeLines = "黄铜的钥匙扣。\n磨亮的地方。\n东西用久了。";
  struct Screen {
    ui::ScreenModel model;
    double base, cardWidth;
  } screens[] = {{ui::ScreenModel::Phone375x667, 344, 294},
                 {ui::ScreenModel::Phone414x736, 373, 323},
                 {ui::ScreenModel::Phone320x568, 300, 250},
                 {ui::ScreenModel::Phone320x480, 300, 250}};
  for (const Screen& s : screens) {
    ui::Screen::main().select(s.model);
    SCOPED_TRACE(ui::Screen::main().bounds().height());
    window.reset();
    const double three = kv::heightWithConstraints(kv::FeatureDescriptionAttributedText(threeLines),
                                                   {s.cardWidth, 1e30});
    EXPECT_GE(three, 3 * 15 + 2 * 5) << "three lines, 5 points apart";
    struct Case {
      const char* name;
      Value editor;
      double height;
    } cases[] = {
        {"no editor texts", Value::object(), s.base},
        {"empty editor texts", {{"editor_title", ""}, {"editor_desc", ""}}, s.base},
        {"a title", {{"editor_title", "挂了十年的钥匙扣"}}, s.base + 25},
        {"a three-line description", {{"editor_desc", threeLines}}, s.base + three + 30},
        {"both", {{"editor_title", "钥匙扣"}, {"editor_desc", threeLines}}, s.base + 25 + three + 30},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      auto p = picture(c.editor);
      EXPECT_EQ(FeatureTableViewCell::heightForCellWithPicture(*p), c.height);
      // The row's description is as high as measured: it ends 20 points above the row's end
      // (and the 25 points counted for a title less the title's own height).
      auto row = rowFor(p);
      EXPECT_EQ(row->cardView()->frame().size, FeatureTableViewCell::cardSize());
      EXPECT_EQ(row->cardView()->frame().width(), s.cardWidth);
      EXPECT_EQ(row->cardView()->frame().midX(), ui::Screen::main().bounds().width() / 2);
      if (p->editor_desc && !p->editor_desc->empty()) {
        const double title = row->titleLabel()->frame().height();
        EXPECT_EQ(row->descLabel()->frame().maxY() + 20 + (title > 0 ? 25 - title : 0), c.height);
        EXPECT_LE(row->descLabel()->frame().width(), s.cardWidth);
      }
      row->removeFromSuperview();
    }
  }
}

TEST_F(FeatureRowTest, ThePinCardComesWithThePhotoAndShowsTheFirstWholeCharacterOfTheGoods) {
  struct Case {
    const char* name;
    Value goods;
    const char* letter;
  } cases[] = {
      {"a word", Value::array({{{"title", "chair"}, {"position_x", 0.25}, {"position_y", 0.5}}}), "C"},
      {"an accented letter", Value::array({{{"title", "ñandú"}, {"position_x", 0.5}, {"position_y", 0.5}}}), "Ñ"},
      {"Chinese", Value::array({{{"title", "牛皮纸笔记本"}, {"position_x", 0.29}, {"position_y", 0.31}}}), "牛"},
      {"an emoji with its skin tone",
       Value::array({{{"title", "👍🏽好物"}, {"position_x", 0.5}, {"position_y", 0.5}}}), "👍🏽"},
      {"an empty title", Value::array({{{"title", ""}, {"position_x", 0.5}, {"position_y", 0.5}}}), ""},
      {"no title", Value::array({{{"position_x", 0.5}, {"position_y", 0.5}}}), ""},
  };
  showTabs();
  const double side = FeatureTableViewCell::photoSide();
  int photo = 10;  // a photo not loaded before for each case
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = picture({{"goods_list", c.goods}}, "photo-" + std::to_string(++photo) + ".jpg");
    auto row = rowFor(p);
    EXPECT_TRUE(row->pinButton()->isHidden() && row->pinCardView()->isHidden()) << "until the photo is in";
    EXPECT_EQ(svc::imageURL(*row->pictureView())->absoluteString(), *p->src + "?imageView/1/w/750/h/750");
    loop.runUntilIdle();
    ASSERT_NE(row->pictureView()->image(), nullptr);
    EXPECT_FALSE(row->pinButton()->isHidden());
    EXPECT_TRUE(row->pinButton()->isSelected());
    EXPECT_FALSE(row->pinCardView()->isHidden());
    EXPECT_EQ(row->pinCardView()->text(), c.letter);
    row->layoutIfNeeded();
    EXPECT_EQ(row->pinCardView()->center(),
              (gfx::Point{side * p->goods_list[0]->position_x, side * p->goods_list[0]->position_y}));
    EXPECT_NE(row->pinCardView()->redPinView()->layer().animationForKey(kv::PinCardView::kPulseAnimationKey), nullptr);
    row->removeFromSuperview();
  }

  // Goods pinned at the photo's edges: the card stays on the photo, 10 points in.
  {
    auto edge = rowFor(
        picture({{"goods_list", Value::array({{{"title", "耳机"}, {"position_x", 0.0}, {"position_y", 1.0}}})}}));
    loop.runUntilIdle();
    edge->layoutIfNeeded();
    const gfx::Size card = edge->pinCardView()->bounds().size;
    EXPECT_EQ(edge->pinCardView()->center(), (gfx::Point{card.width / 2 + 10, side - card.height / 2 - 10}));
    edge->removeFromSuperview();
  }

  // Without goods neither shows; the pin button hides and shows the card; the card opens the
  // goods page of the first item; the avatar the owner's profile.
  auto bare = rowFor(picture());
  loop.runUntilIdle();
  EXPECT_TRUE(bare->pinButton()->isHidden() && bare->pinCardView()->isHidden());
  auto p = picture({{"goods_list", cases[2].goods}});
  auto row = rowFor(p);
  loop.runUntilIdle();
  row->featurePinButtonPressed();
  EXPECT_TRUE(row->pinCardView()->isHidden());
  EXPECT_FALSE(row->pinButton()->isSelected());
  row->featurePinButtonPressed();
  EXPECT_FALSE(row->pinCardView()->isHidden());
  kvtest::tap(row->pinCardView());
  loop.runFor(1);
  auto goods = std::dynamic_pointer_cast<kv::GoodsDetailViewController>(topScreen());
  ASSERT_NE(goods, nullptr);
  EXPECT_EQ(goods->pictureId(), "10407");
  EXPECT_EQ(goods->goodsModel(), p->goods_list.front());
  homeNavigation()->popToRootViewController(false);
  loop.runFor(1);
  kvtest::tap(row->avatarButton());
  loop.runFor(1);
  auto profile = std::dynamic_pointer_cast<kv::ProfileViewController>(topScreen());
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->userModel(), p->owner);

  // A row given another picture before its photo is in shows nothing of the first one's goods.
  homeNavigation()->popToRootViewController(false);
  loop.runFor(1);
  auto reused = rowFor(p);
  reused->setPicture(picture(Value::object(), "photo-04.jpg"));
  loop.runUntilIdle();
  EXPECT_TRUE(reused->pinButton()->isHidden() && reused->pinCardView()->isHidden());
}

TEST_F(FeatureRowTest, ALikeIsSentOnceWhateverIsTappedAndAnAcceptedOneEarnsTheBanner) {
  signIn();
  auto screen = openById("702");
  const int index = firstNotLiked(screen);
  auto row = this->row(screen, index);
  ASSERT_NE(row, nullptr);
  auto p = row->picture();
  const std::int64_t likes = p->likeCount;

  ASSERT_TRUE(driver->tap(centreOf(*row->likeButton())).ok());
  EXPECT_TRUE(row->likeButton()->isSelected());
  EXPECT_FALSE(row->likeButton()->isUserInteractionEnabled());
  // While the bounce runs: another tap and a double tap on the photo.
  row->likeButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  const gfx::Rect photo = row->pictureView()->convertRect(row->pictureView()->bounds(), nullptr);
  ASSERT_TRUE(driver->doubleTap({photo.minX() + 40, photo.minY() + 40}).ok());
  EXPECT_FALSE(p->has_liked) << "counted as the bounce ends";
  loop.runFor(0.5);
  loop.runUntilIdle();
  EXPECT_TRUE(p->has_liked);
  EXPECT_EQ(p->likeCount, likes + 1);
  EXPECT_TRUE(row->likeButton()->isSelected());
  EXPECT_FALSE(row->likeButton()->isUserInteractionEnabled());
  EXPECT_EQ(row->likeButton()->transform(), gfx::AffineTransform::identity());
  auto shown = banner();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->text(), "点赞成功, 获得1积分");
  EXPECT_EQ(shown->image(), gfx::Image::named("message_icon_score"));
  EXPECT_EQ(shown->afterDelay(), 2.0);
  loop.runFor(1);
  // It rests on the screen's bottom edge: the article screen has no bottom bar.
  EXPECT_EQ(shown->frame().maxY(), topScreen()->view()->bounds().height());
  EXPECT_EQ(likeEvents(), 1);

  // A double tap on the photo of another picture likes it too.
  const int next = firstNotLiked(screen, index + 1);
  auto other = this->row(screen, next);
  const gfx::Rect otherPhoto = other->pictureView()->convertRect(other->pictureView()->bounds(), nullptr);
  ASSERT_TRUE(driver->doubleTap({otherPhoto.minX() + 40, otherPhoto.minY() + 40}).ok());
  loop.runFor(1);
  loop.runUntilIdle();
  EXPECT_TRUE(details(screen).dataSource()[size_t(next)]->has_liked);
  EXPECT_EQ(likeEvents(), 2);

  const auto sent = parameterNamesAfterStop("add_user_event");
  ASSERT_EQ(sent.size(), 2u);
  for (const char* name : {"type", "picid", "to_user", "didudozed", "token"})
    EXPECT_EQ(sent[0].count(name), 1u) << name;
}

TEST_F(FeatureRowTest, ASignedOutLikeAsksForLoginAndSendsNothing) {
  showTabs();
  auto screen = openById("702");
  auto row = this->row(screen, 0);
  ASSERT_NE(row, nullptr);
  // Signed out: the login card, nothing else.
  kvtest::tap(row->likeButton());
  loop.runFor(1);
  EXPECT_NE(kvtest::findViewOfClass<kv::LoginPopView>(window), nullptr);
  EXPECT_FALSE(row->likeButton()->isSelected());
  EXPECT_FALSE(row->picture()->has_liked);
  EXPECT_TRUE(parameterNamesAfterStop("add_user_event").empty());
}

TEST_F(FeatureRowTest, ARefusedLikeIsTakenBackWithANoticeAndAReusedRowShowsItsNewPicture) {
  signIn();
  auto screen = openById("702");
  const int index = firstNotLiked(screen);
  auto row = this->row(screen, index);
  auto p = row->picture();
  // Liked on the server already, from another phone: this like is refused.
  ASSERT_EQ(serverAnswer("add_user_event",
                         {{"type", "0"},
                          {"picid", *p->picid},
                          {"to_user", *p->owner->didudozed},
                          {"didudozed", "10086"},
                          {"token", "sample-token-10086"}},
                         true)["status"],
            true);
  const std::int64_t likes = p->likeCount;
  kvtest::tap(row->likeButton());
  loop.runFor(1);
  loop.runUntilIdle();
  EXPECT_EQ(banner(), nullptr);
  EXPECT_FALSE(p->has_liked);
  EXPECT_EQ(p->likeCount, likes);
  EXPECT_FALSE(row->likeButton()->isSelected());
  EXPECT_TRUE(row->likeButton()->isUserInteractionEnabled());
  auto hud = kvtest::findViewOfClass<svc::ProgressHUD>(window);
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hud->labelText(), "点赞失败，请稍后再试");
  loop.runFor(3);

  // A row handed another picture while its like bounces: the tapped picture is counted, the row
  // shows the other one as it is.
  const int from = firstNotLiked(screen, index + 1);
  const int to = firstNotLiked(screen, from + 1);
  auto liked = details(screen).dataSource()[size_t(from)], next = details(screen).dataSource()[size_t(to)];
  row->setPicture(liked);
  kvtest::tap(row->likeButton());
  loop.runFor(0.1);
  row->setPicture(next);
  loop.runFor(1);
  loop.runUntilIdle();
  EXPECT_TRUE(liked->has_liked);
  EXPECT_FALSE(next->has_liked);
  EXPECT_EQ(row->picture(), next);
  EXPECT_FALSE(row->likeButton()->isSelected());
  EXPECT_TRUE(row->likeButton()->isUserInteractionEnabled());
  EXPECT_EQ(parameterNamesAfterStop("add_user_event").size(), 2u) << "the app's two likes";
}

}  // namespace
