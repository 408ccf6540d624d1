// The picture card, the tool row, the grid tile and the goods pin card on their own: what each
// part shows for a picture and where it goes at each screen width, where the pin card sits for
// goods at the photo's edges, what the pin card is made of and how it pulses, a reused card that
// never shows the pin of the picture before, and what the avatar, topic line and pin card open.
#include <gtest/gtest.h>

#include "feeds/cells/PinCardView.h"
#include "feeds/cells/TimelineGridCell.h"
#include "feeds/cells/TimelineViewCell.h"
#include "feeds/topic/TopicDetailViewController.h"
#include "goods/GoodsDetailViewController.h"
#include "platform/ui/core/screen.h"
#include "profile/ProfileViewController.h"
#include "services/web_image/web_image_views.h"
#include "tests/app/feeds/timeline_cards_env.h"
#include "tests/support/house_colours.h"
#include "tests/support/phone_sizes.h"

namespace {

using kvtest::kAccent;
using kvtest::kSecondary;
using fnd::Value;
using kv::PictureModel;
using kv::PinCardView;
using kv::TimelineViewCell;

std::shared_ptr<PictureModel> ownedPicture(Value json) {
  if (!json.contains("owner")) json["owner"] = {{"didudozed", "20012"}, {"username", " Tom "}, {"icon", ""}};
  if (!json.contains("create_time")) json["create_time"] = "2026-12-11 22:00:00";
  auto mapped = PictureModel::fromJSON(json);
  EXPECT_TRUE(mapped.ok());
  return mapped.ok() ? mapped.value() : std::make_shared<PictureModel>();
}

Value comments(int n) {
  Value out = Value::array();
  for (int i = 0; i < n; ++i)
    out.push_back({{"content", "好看"}, {"user", {{"didudozed", "2000" + std::to_string(i)}, {"username", "Ella"}}}});
  return out;
}

Value goods(const std::string& title, double x, double y) {
  return {{"id", "g101"}, {"title", title}, {"position_x", x}, {"position_y", y}};
}

// A card as a host makes it: W - 20 wide, as high as its height function says, filled, laid out.
std::shared_ptr<TimelineViewCell> laidOutCard(const std::shared_ptr<PictureModel>& p) {
  // The width is read when the card is made, so a card built after Screen::main().select(...)
  // takes that model's width. The height comes from the cell's own static height function for the
  // same picture, which is the height the layout checks below measure against.
  const double W = ui::Screen::main().bounds().width();
  auto card = std::make_shared<TimelineViewCell>(
      gfx::Rect{0, 0, W - 20, TimelineViewCell::heighForCelltWithPictureModel(*p)});
  // The picture is set before layoutIfNeeded so the first layout already sees which parts the
  // picture has.
  card->setPicture(p);
  card->layoutIfNeeded();
  return card;
}

using TimelineCardTest = kvtest::TestEnvironment;

// Every case is checked at every width in kPhoneSizes, because each expected frame below is
// derived from W and from w, the card width W - 20.
TEST_F(TimelineCardTest, EveryPartShowsWhatThePictureHasAndFitsTheCardAtEachWidth) {
  // Each case pairs a picture's JSON with what it must show: the topic button, how many comments
  // are previewed, and whether the line with the full comment count appears.
  struct Case {
    const char* name;
    Value json;
    bool topic;
    int preview;       // comments previewed
    bool allComments;  // the "查看全部" line
  };
  // The line with the full count is expected only where the "comment" total exceeds the previewed
  // list. Two of two shows no line, while three of 45 and one of 3 both show it. A theme whose
  // name is empty counts as no topic at all.
  const std::vector<Case> cases = {
      {"bare", {{"desc", "通勤必备。"}}, false, 0, false},
      {"a topic", {{"desc", "通勤必备。"}, {"theme", {{"id", "310"}, {"theme_name", "一人食"}}}}, true, 0, false},
      {"a topic without a name",
       {{"desc", "通勤必备。"}, {"theme", {{"id", "310"}, {"theme_name", ""}}}},
       false,
       0,
       false},
      {"all comments previewed",
       {{"desc", "通勤必备。"}, {"comment_list", comments(2)}, {"comment", 2}},
       false,
       2,
       false},
      {"more comments than previewed",
       {{"desc", "通勤必备。"},
        {"comment_list", comments(3)},
        {"comment", 45},
        {"theme", {{"id", "310"}, {"theme_name", "一人食"}}}},
       true,
       3,
       true},
      {"a description of many lines",
       {{"desc", "每天早上七点，准时。\n周末也一样。\n周日除外。\n真的。"},
        {"comment_list", comments(1)},
        {"comment", 3}},
       false,
       1,
       true},
  };
  for (ui::ScreenModel model : kvtest::kPhoneSizes) {
    ui::Screen::main().select(model);
    const double W = ui::Screen::main().bounds().width(), w = W - 20;
    for (const Case& c : cases) {
      // Each failure is tagged with the width and the case name, since one loop covers every
      // combination.
      SCOPED_TRACE(testing::Message() << W << ": " << c.name);
      auto card = laidOutCard(ownedPicture(c.json));
      const double h = card->bounds().height();

      EXPECT_EQ(card->nameLabel()->text(), "Tom") << "trimmed";
      // The description is capped at three lines whatever its length, which the case with four
      // lines exercises.
      EXPECT_EQ(card->contentLabel()->numberOfLines(), 3);
      EXPECT_EQ(card->takeTopicButton()->isHidden(), !c.topic);
      if (c.topic) {
        // The topic title is one attributed string: the prefix is 14.5-point system font in the
        // secondary colour, and everything from '#' on is in the accent colour.
        const auto title = *card->takeTopicButton()->attributedTitleForState(ui::ControlStates::Normal);
        EXPECT_EQ(title.text(), "参与了话题#一人食");
        EXPECT_EQ(title.attributesAt(0).font, gfx::Font::systemFont(14.5));
        EXPECT_EQ(title.attributesAt(0).foregroundColor, kSecondary);
        EXPECT_EQ(title.attributesAt(title.text().find('#')).foregroundColor, kAccent);
        EXPECT_EQ(card->takeTopicButton()->frame().height(), 15);
        // The topic button is 15 points high and starts 9 points below the description.
        EXPECT_EQ(card->takeTopicButton()->frame().y(), card->contentLabel()->frame().maxY() + 9);
      }
      EXPECT_EQ(card->commentLabel()->isHidden(), c.preview == 0);
      EXPECT_EQ(card->centerLineView()->isHidden(), c.preview == 0);
      EXPECT_EQ(card->allCommentButton()->isHidden(), !c.allComments);
      if (c.preview > 0) {
        const gfx::Rect comment = card->commentLabel()->frame();
        // h - 44 is the 32-point tool row plus a 12-point gap.
        EXPECT_EQ(comment.maxY(), h - 32 - 12) << "12 points above the tool row";
        // The centre line sits 12 above the comment, or 40 above it when the full-count button
        // comes between them. That button is centred 20 above the comment, so it is centred in the
        // 40-point band, for example from y 200 to y 240 with its centre at 220.
        EXPECT_EQ(card->centerLineView()->frame().y(), comment.minY() - (c.allComments ? 40 : 12));
        EXPECT_EQ(card->centerLineView()->frame().width(), w - 20);
      }
      if (c.allComments) {
        EXPECT_EQ(card->allCommentButton()->currentTitle(),
                  "查看全部" + std::to_string(c.json["comment"].get<int>()) + "条评论");
        EXPECT_EQ(card->allCommentButton()->frame().center().y, card->commentLabel()->frame().minY() - 20);
        // The full-count button shows text but does not take touches.
        EXPECT_FALSE(card->allCommentButton()->isUserInteractionEnabled());
      }

      // The photo and the buttons on its bottom edge.
      const double edge = card->pictureView()->frame().maxY();
      // The photo is a w by w square at the card's top. The 35-point avatar is centred on its
      // bottom edge, so its y is w - 17.5. The name starts at edge + 27.5, which is 10 below the
      // avatar's bottom at edge + 17.5. The follow button starts at 55, which is 10 + 35 + 10.
      EXPECT_EQ(card->pictureView()->frame(), (gfx::Rect{0, 0, w, w}));
      EXPECT_EQ(card->avatarButton()->frame(), (gfx::Rect{10, w - 17.5, 35, 35}));
      EXPECT_EQ(card->likeButton()->frame().center().y, edge);
      EXPECT_EQ(card->likeButton()->frame().maxX(), w - 15);
      // The like button ends 15 in from the right, and the pin button ends 10 to its left. Both
      // are centred on the photo's edge.
      EXPECT_EQ(card->pinButton()->frame().maxX(), card->likeButton()->frame().minX() - 10);
      EXPECT_EQ(card->followButton()->frame().minX(), 55);
      EXPECT_EQ(card->nameLabel()->frame().origin, (gfx::Point{10, edge + 27.5}));
      EXPECT_EQ(card->timeLabel()->frame().y(), card->nameLabel()->frame().maxY() + 3);
      // The tool row fills the bottom 32 points, and the bottom line sits one point above it at h
      // - 33.
      EXPECT_EQ(card->toolView()->frame(), (gfx::Rect{0, h - 32, w, 32}));
      EXPECT_EQ(card->bottomLineView()->frame().y(), h - 33);

      // The description stays within the 60 points the height counts for it, and nothing it
      // shows runs into the parts below it.
      const gfx::Rect content = card->contentLabel()->frame();
      EXPECT_LE(content.height(), 60);
      // below is the top of the first visible part under the description: the topic button if
      // shown, else the centre line if comments are previewed, else the bottom line.
      const double below = !card->takeTopicButton()->isHidden() ? card->takeTopicButton()->frame().minY()
                           : c.preview > 0                      ? card->centerLineView()->frame().minY()
                                                                : card->bottomLineView()->frame().minY();
      EXPECT_LE(content.maxY(), below);
      if (c.preview > 0) {
        // With previewed comments, whichever ends lower, the description or the topic button, must
        // still end above the centre line.
        EXPECT_LE(card->takeTopicButton()->isHidden() ? content.maxY() : card->takeTopicButton()->frame().maxY(),
                  card->centerLineView()->frame().minY());
      }
    }
  }
}

TEST_F(TimelineCardTest, TheToolRowCountsAndTheTileAtEachWidth) {
  // The description is empty, so both the card and the tile fall back to a generated sentence
  // built from the owner's name.
  auto p = ownedPicture({{"desc", ""}, {"title", "杯子"}, {"src", "http://127.0.0.1:9/p.jpg"}});
  for (ui::ScreenModel model : kvtest::kPhoneSizes) {
    ui::Screen::main().select(model);
    const double W = ui::Screen::main().bounds().width();
    SCOPED_TRACE(W);
    auto card = laidOutCard(p);
    const auto& tool = *card->toolView();
    // The JSON gives no counts, so every tool button shows "0". Each is centred at y 16, half of
    // the 32-point row.
    for (const auto& button : {tool.likeButton(), tool.commentButton(), tool.tagButton()}) {
      EXPECT_EQ(button->currentTitle(), "0");
      EXPECT_EQ(button->frame().center().y, 16);
    }
    EXPECT_EQ(tool.likeButton()->frame().x(), 10);
    // The buttons run left to right from x 10 with 15 points between them.
    EXPECT_EQ(tool.commentButton()->frame().x(), tool.likeButton()->frame().maxX() + 15);
    EXPECT_EQ(tool.tagButton()->frame().x(), tool.commentButton()->frame().maxX() + 15);
    // The more button ends 15 in from the card's right edge, and the card is W - 20 wide.
    EXPECT_EQ(tool.moreButton()->frame().maxX(), W - 20 - 15);
    // Negative insets widen the more button's touch area by 20 points on every side.
    EXPECT_EQ(tool.moreButton()->hitTestEdgeInsets(), (gfx::EdgeInsets{-20, -20, -20, -20}));
    EXPECT_EQ(tool.likeButton()->currentImage(), gfx::Image::named("timeline_tool_like"));

    // The tile: the thumbnail asked for at twice the rounded-up half width, the fallback with
    // the name as it is, the name and age on the bottom line.
    auto tile = std::make_shared<kv::TimelineGridCell>(gfx::Rect({0, 0}, kv::TimelineGridCell::itemSize()));
    tile->setPictureModel(p);
    tile->layoutIfNeeded();
    // Worked per width: (320 - 30) / 2 is 145, and (375 - 30) / 2 is 172.5, rounded up to 173. Any
    // other width in kPhoneSizes expects 192.
    const int side = W == 320 ? 145 : W == 375 ? 173 : 192;
    EXPECT_EQ(kv::TimelineGridCell::thumbnailSide(), side);
    // The tile asks for the thumbnail at twice that side, so at 375 the URL ends in /w/346/h/346.
    EXPECT_EQ(svc::imageURL(*tile->imageView())->absoluteString(),
              "http://127.0.0.1:9/p.jpg?imageView/1/w/" + std::to_string(2 * side) + "/h/" + std::to_string(2 * side));
    // The tile keeps the spaces around the name, both in the fallback sentence and in its name
    // label.
    EXPECT_EQ(tile->descLabel()->text(), " Tom 分享了照片");
    EXPECT_EQ(tile->nameLabel()->text(), " Tom ");
    // The tile is (W - 30) / 2 wide and 65 points taller than wide. The description starts 10
    // below the square, and the name and time both end 10 above the bottom.
    const double tw = (W - 30) / 2, th = tw + 65;
    EXPECT_EQ(tile->bounds().size, (gfx::Size{tw, th}));
    EXPECT_EQ(tile->descLabel()->frame().y(), tw + 10);
    EXPECT_EQ(tile->descLabel()->numberOfLines(), 2);
    EXPECT_EQ(tile->timeLabel()->frame().maxX(), tw - 10);
    EXPECT_EQ(tile->timeLabel()->frame().maxY(), th - 10);
    EXPECT_EQ(tile->nameLabel()->frame().origin.x, 10);
    EXPECT_EQ(tile->nameLabel()->frame().maxY(), th - 10);
    EXPECT_EQ(tile->layer().shadowOpacity(), 0.2);
  }
  // The card trims what the tile keeps; a liked picture shows the liked icon.
  EXPECT_EQ(laidOutCard(p)->contentLabel()->text(), "Tom分享了照片");
  // The model is changed in place and a new card is built from it, so the like state is read at
  // setPicture.
  p->has_liked = true;
  p->likeCount = 7;
  auto liked = laidOutCard(p);
  EXPECT_TRUE(liked->toolView()->likeButton()->isSelected());
  EXPECT_EQ(liked->toolView()->likeButton()->currentImage(), gfx::Image::named("timeline_tool_liked"));
  EXPECT_EQ(liked->toolView()->likeButton()->currentTitle(), "7");
  EXPECT_TRUE(liked->likeButton()->isSelected());
  // The like button on the photo mirrors the tool row's state but takes no touches.
  EXPECT_FALSE(liked->likeButton()->isUserInteractionEnabled());
}

TEST_F(TimelineCardTest, ThePinCardIsItsImagesSizeHoldsItsTextAndPulsesAnew) {
  const gfx::Size image = gfx::Image::named("pin_card_bg")->size();
  const gfx::Size pin = gfx::Image::named("pin_card_red")->size();
  // The frames include an empty one and one with a negative origin; in each the size comes from
  // the background image and only the origin is kept.
  for (const gfx::Rect& frame : {gfx::Rect{}, gfx::Rect{12, 30, 200, 5}, gfx::Rect{-4, 7, 1, 1}}) {
    PinCardView card(frame);
    EXPECT_EQ(card.frame(), gfx::Rect(frame.origin, image));
    card.setFrame({3, 4, 90, 90});
    EXPECT_EQ(card.frame(), gfx::Rect({3, 4}, image)) << "a later frame only moves it";
    // The red pin is centred on the card's width with its centre 5 points above the card's top.
    EXPECT_EQ(card.redPinView()->frame().center(), (gfx::Point{image.width / 2, -5}));
    EXPECT_EQ(card.redPinView()->frame().size, pin);
  }
  PinCardView card;
  // The label's size before any text is recorded, because its height must not change whatever text
  // is set.
  const gfx::Size spaces = card.textLabel()->frame().size;
  EXPECT_GT(spaces.width, 0);
  // The texts cover a Latin letter, the empty string and one CJK character.
  for (const char* text : {"A", "", "白"}) {
    card.setText(text);
    card.layoutIfNeeded();
    EXPECT_EQ(card.textLabel()->text(), text);
    // Whatever the text, the label starts at (11, 10), is wide enough for the whole text, and ends
    // at least 8 points inside the card.
    EXPECT_EQ(card.textLabel()->frame().origin, (gfx::Point{11, 10}));
    EXPECT_EQ(card.textLabel()->frame().height(), spaces.height);
    EXPECT_GE(card.textLabel()->frame().width(), card.textLabel()->sizeThatFits({}).width) << "the text is whole";
    EXPECT_LE(card.textLabel()->frame().maxX(), image.width - 8) << "and inside the card";
  }
  EXPECT_EQ(card.textLabel()->font(), gfx::Font::systemFont(15));
  EXPECT_EQ(card.textLabel()->superview(), card.bgImageView().get());

  // The pulse: 1 to 5 and back in 0.8 s, five times, then gone; a second call starts it over.
  fnd::RunLoop& loop = fnd::RunLoop::main();
  // showAnimation sets a red half-transparent shadow on the pin and adds a shadowRadius animation
  // under the key "rotate-layer".
  card.showAnimation();
  const ui::Layer& layer = card.redPinView()->layer();
  EXPECT_EQ(layer.shadowOpacity(), 1);
  EXPECT_EQ(layer.shadowRadius(), 1);
  EXPECT_EQ(layer.shadowOffset(), (gfx::Size{0, 0}));
  EXPECT_EQ(layer.shadowColor(), gfx::Color::rgb(255, 0, 0, 0.5));
  auto pulse = std::dynamic_pointer_cast<const ui::BasicAnimation>(layer.animationForKey("rotate-layer"));
  ASSERT_NE(pulse, nullptr);
  EXPECT_EQ(pulse->keyPath, "shadowRadius");
  EXPECT_EQ(std::get<double>(*pulse->fromValue), 1);
  EXPECT_EQ(std::get<double>(*pulse->toValue), 5);
  // Trace: a 0.8 s cycle is 0.4 s up and 0.4 s back. Five cycles give the active duration of 4 s,
  // and at 0.4 s the radius is at its peak of 5.
  EXPECT_EQ(pulse->activeDuration(), 4);
  loop.runFor(0.4);
  EXPECT_NEAR(std::get<double>(*layer.presentationValue("shadowRadius")), 5, 0.01);
  // After 3.4 s in all the pulse is restarted. 3.5 s later it is still running, since 3.5 is under
  // 4.
  loop.runFor(3);
  card.showAnimation();
  loop.runFor(3.5);
  EXPECT_NE(layer.animationForKey("rotate-layer"), nullptr) << "started over 3.5 s ago, not 6.9";
  // One more second makes 4.5 s since the restart, so the animation is gone and the radius is back
  // at its base of 1.
  loop.runFor(1);
  EXPECT_EQ(layer.animationForKey("rotate-layer"), nullptr);
  EXPECT_EQ(std::get<double>(*layer.presentationValue("shadowRadius")), 1);
}

// --- With photos from the development server -------------------------------------------------

class TimelineCardPhotoTest : public kvtest::TimelineCardsEnvironment {
 protected:
  // The URL uses the server's current port, and n is appended after "photo-0", so photo(1) names
  // /images/photo-01.jpg.
  std::string photo(int n) const {
    return "http://127.0.0.1:" + std::to_string(server->port()) + "/images/photo-0" + std::to_string(n) + ".jpg";
  }
};

TEST_F(TimelineCardPhotoTest, ThePinCardSitsOnTheGoodsSpotKeptTenPointsInFromTheEdges) {
  struct Case {
    const char* name;
    double x, y;
    // Where the centre goes, from the photo's side s and the card's half sides hx, hy.
    std::function<gfx::Point(double s, double hx, double hy)> centre;
  };
  const Case cases[] = {
      {"inside", 0.5, 0.4,
       [](double s, double, double) {
         return gfx::Point{s * 0.5, s * 0.4};
       }},
      {"at 0", 0, 0,
       [](double, double hx, double hy) {
         return gfx::Point{hx + 10, hy + 10};
       }},
      {"at 1.0", 1.0, 1.0,
       [](double s, double hx, double hy) {
         return gfx::Point{s - hx - 10, s - hy - 10};
       }},
  };
  for (ui::ScreenModel model : kvtest::kPhoneSizes) {
    ui::Screen::main().select(model);
    const double s = ui::Screen::main().bounds().width() - 20;
    const gfx::Size card = gfx::Image::named("pin_card_bg")->size();
    const double hx = card.width / 2, hy = card.height / 2;
    // The edge-touching cases depend on s and on the card's size, so they are added inside the
    // width loop.
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // Touching an edge without crossing it keeps the spot.
    all.push_back({"touching the left and top edges", hx / s, hy / s, [](double, double hx, double hy) {
                     return gfx::Point{hx, hy};
                   }});
    all.push_back(
        {"touching the right and bottom edges", (s - hx) / s, (s - hy) / s, [](double s, double hx, double hy) {
           return gfx::Point{s - hx, s - hy};
         }});
    for (const Case& c : all) {
      SCOPED_TRACE(testing::Message() << s << ": " << c.name);
      // Each case builds a fresh card whose photo comes from the development server and whose
      // single goods entry sits at the case's spot.
      auto card = laidOutCard(ownedPicture({{"src", photo(1)}, {"goods_list", {goods("apple", c.x, c.y)}}}));
      // The pin card appears only after the photo has loaded, so the loop runs until the load has
      // arrived.
      loop.runUntilIdle();
      EXPECT_FALSE(card->pinCardView()->isHidden());
      const gfx::Point expected = c.centre(s, hx, hy);
      // A tolerance is used because the centre comes from fractional multiplication.
      EXPECT_NEAR(card->pinCardView()->frame().center().x, expected.x, 1e-9);
      EXPECT_NEAR(card->pinCardView()->frame().center().y, expected.y, 1e-9);
      EXPECT_EQ(card->pinCardView()->superview(), card->pictureView().get());
      // Showing the pin card also starts its pulse.
      EXPECT_NE(card->pinCardView()->redPinView()->layer().animationForKey("rotate-layer"), nullptr);
    }
  }
}

TEST_F(TimelineCardPhotoTest, PinAndCardShowOnlyOnceThePhotoOfAPictureWithGoodsHasLoaded) {
  struct Case {
    const char* name;
    Value json;
    bool pinned;
    const char* text;
  };
  // The card's text is the first character of the first goods title: "apple" gives "A", the
  // Chinese title gives its first character, and an empty title gives "". The second goods entry
  // in the first case does not change the text.
  const Case cases[] = {
      {"\"apple\"",
       {{"src", photo(1)}, {"goods_list", {goods("apple", 0.5, 0.5), goods("banana", 0.2, 0.2)}}},
       true,
       "A"},
      {"a Chinese title", {{"src", photo(2)}, {"goods_list", {goods("白色搪瓷杯", 0.5, 0.5)}}}, true, "白"},
      {"an empty title", {{"src", photo(3)}, {"goods_list", {goods("", 0.5, 0.5)}}}, true, ""},
      {"no goods", {{"src", photo(4)}}, false, ""},
      {"a photo that does not load",
       {{"src", photo(1) + ".missing"}, {"goods_list", {goods("apple", 0.5, 0.5)}}},
       false,
       ""},
  };
  // One card serves every case, so each setPicture must clear what the previous picture showed.
  auto card = laidOutCard(ownedPicture(cases[0].json));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same card for each, as a list reuses it.
    card->setPicture(ownedPicture(c.json));
    // Right after setPicture, before any load, both the pin button and the pin card are hidden,
    // even when the previous case had shown them.
    EXPECT_TRUE(card->pinButton()->isHidden());
    EXPECT_TRUE(card->pinCardView()->isHidden());
    loop.runUntilIdle();
    // Every photo but the missing one must have loaded; otherwise the pin expectations below say
    // nothing.
    ASSERT_EQ(card->pictureView()->image() != nullptr, std::string(c.name) != "a photo that does not load");
    EXPECT_EQ(!card->pinButton()->isHidden(), c.pinned);
    EXPECT_EQ(!card->pinCardView()->isHidden(), c.pinned);
    if (c.pinned) {
      EXPECT_TRUE(card->pinButton()->isSelected());
      EXPECT_EQ(card->pinCardView()->text(), c.text);
      // The pin button toggles the card.
      card->pinButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
      EXPECT_TRUE(card->pinCardView()->isHidden());
      EXPECT_FALSE(card->pinButton()->isSelected());
      card->pinButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
      EXPECT_FALSE(card->pinCardView()->isHidden());
      EXPECT_TRUE(card->pinButton()->isSelected());
    }
  }
  // A card given another picture before its photo came never shows that photo's goods.
  card->setPicture(ownedPicture({{"src", photo(5)}, {"goods_list", {goods("apple", 0.5, 0.5)}}}));
  // The second picture's photo never loads, so any pin shown after the loop could only come from
  // the first picture's late-arriving photo.
  card->setPicture(ownedPicture({{"src", photo(5) + ".missing"}}));
  loop.runUntilIdle();
  EXPECT_TRUE(card->pinButton()->isHidden());
  EXPECT_TRUE(card->pinCardView()->isHidden());
}

TEST_F(TimelineCardPhotoTest, TheAvatarTopicAndPinCardOpenTheirScreens) {
  showTabs();
  auto p = ownedPicture({{"picid", "10401"},
                         {"src", photo(1)},
                         {"theme", {{"id", "309"}, {"theme_name", "文具控"}}},
                         {"goods_list", {goods("apple", 0.5, 0.5)}}});
  auto card = laidOutCard(p);
  // The loop lets the photo load, so the pin card is showing before it is tapped.
  loop.runUntilIdle();

  card->avatarButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  auto profile = std::dynamic_pointer_cast<kv::ProfileViewController>(takePushedScreen());
  ASSERT_NE(profile, nullptr);
  // The profile page is given the picture's owner.
  EXPECT_EQ(profile->userModel(), p->owner);

  card->takeTopicButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  auto topic = std::dynamic_pointer_cast<kv::TopicDetailViewController>(takePushedScreen());
  ASSERT_NE(topic, nullptr);
  EXPECT_EQ(topic->topicModel(), p->theme);

  // The pin card itself takes the touch and pushes the goods page.
  card->pinCardView()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  auto goodsPage = std::dynamic_pointer_cast<kv::GoodsDetailViewController>(takePushedScreen());
  ASSERT_NE(goodsPage, nullptr);
  // The goods page receives the picture's id and the first goods entry.
  EXPECT_EQ(goodsPage->pictureId(), "10401");
  EXPECT_EQ(goodsPage->goodsModel(), p->goods_list.front());

  // Without goods or topic nothing opens.
  card->setPicture(ownedPicture({{"picid", "10402"}}));
  card->pinCardView()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  card->takeTopicButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(takePushedScreen(), nullptr);
}

}  // namespace
