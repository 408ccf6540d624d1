/*
 * Tests Button's per-state looks and their fallback to the normal state, how the image and title
 * are placed by alignments and edge insets, size fitting, where the content layers go relative to
 * what the app added, dimming while pressed and fading while disabled, and the view-tree dump. The
 * fixture writes solid-colour PNGs into a scratch bundle and then sets up the environment, so
 * Image::named finds "like", "liked" and "follow_bg" by name. Layout expectations are built from
 * the title size as measured, so they hold whatever width the font gives.
 */
#include "platform/ui/controls/button.h"

#include <gtest/gtest.h>

#include "platform/foundation/environment.h"
#include "platform/render/view_tree_dump.h"
#include "platform/ui/core/window.h"
#include "tests/support/test_env.h"
#include "tests/ui/control_test_support.h"

namespace {

using gfx::Color;
using gfx::EdgeInsets;
using gfx::Rect;
using gfx::Size;
using ui::Button;
namespace St = ui::ControlStates;

// Each edge is compared on its own within 1e-9, since layout works with halves and differences of
// doubles; what names the rect in a failure.
void expectNear(const Rect& actual, const Rect& expected, const char* what) {
  EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
  EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
  EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << what;
  EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << what;
}

class ButtonTest : public kvtest::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    // A bundle with a few named images: 20 x 10 points at 2x, and a 60 x 30 background.
    bundle = scratch("bundle");
    std::filesystem::create_directories(bundle / "images");
    // Each image is saved as "<name>@2x.png" at scale 2, the form the named lookup expects.
    auto write = [&](const char* name, Color c, Size s) {
      ASSERT_TRUE(gfx::Image::withColor(c, s, 2)->writePNG(bundle / "images" / (std::string(name) + "@2x.png")).ok());
    };
    write("like", Color::rgb(200, 0, 0), {20, 10});
    write("liked", Color::rgb(0, 0, 200), {20, 10});
    write("follow_bg", Color::rgb(0, 160, 0), {60, 30});
    // This runs after the images are written, so the bundle it is given already holds them.
    fnd::Environment::setUp({home(), bundle, {}});
  }
  std::filesystem::path bundle;
};

// Every look falls back to the normal state's when its state has none; a selected button
// being pressed (Selected | Highlighted) shows the normal look unless that state has its own.
TEST_F(ButtonTest, LooksFallBackToNormal) {
  // The cases below change this one button in turn, so each case sets all three flags.
  Button b;
  b.setTitle("关注", St::Normal);
  b.setTitle("已关注", St::Selected);
  b.setTitleColor(Color::rgb(147, 186, 100), St::Normal);
  b.setImage(gfx::Image::named("like"), St::Normal);
  b.setImage(gfx::Image::named("liked"), St::Selected);

  struct Case {
    const char* name;
    bool highlighted, selected, enabled;
    const char* title;
    const char* image;
  };
  // Selected with highlighted falls back to normal, not selected, because that combined state has
  // no look of its own.
  const Case cases[] = {
      {"normal", false, false, true, "关注", "like"},
      {"highlighted falls back to normal", true, false, true, "关注", "like"},
      {"selected", false, true, true, "已关注", "liked"},
      {"selected and highlighted falls back to normal", true, true, true, "关注", "like"},
      {"disabled falls back to normal", false, false, false, "关注", "like"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    b.setHighlighted(c.highlighted);
    b.setSelected(c.selected);
    b.setEnabled(c.enabled);
    EXPECT_EQ(b.currentTitle(), c.title);
    EXPECT_EQ(b.titleLabel()->text(), c.title);
    ASSERT_TRUE(b.currentImage());
    EXPECT_EQ(b.currentImage()->bundleName(), c.image);
    EXPECT_EQ(b.currentTitleColor(), Color::rgb(147, 186, 100));
    EXPECT_EQ(b.titleLabel()->textColor(), Color::rgb(147, 186, 100));
  }

  Button fresh;
  // A fresh button with nothing set writes in white and has no title or image.
  EXPECT_EQ(fresh.currentTitleColor(), Color::whiteColor()) << "custom buttons write white";
  EXPECT_FALSE(fresh.currentTitle());
  EXPECT_FALSE(fresh.currentImage());
  fresh.setTitle("x", St::Highlighted);
  // A title set only for Highlighted is not shown while the button is normal.
  EXPECT_FALSE(fresh.currentTitle()) << "a highlighted title alone does not show in normal";

  // An attributed title wins over the plain one.
  gfx::AttributedString two("0\n好物");
  b.setAttributedTitle(two, St::Normal);
  // The flags are reset so the normal state, now with an attributed title, is the one shown.
  b.setSelected(false);
  b.setEnabled(true);
  b.setHighlighted(false);
  EXPECT_EQ(b.currentTitle(), "0\n好物");
  EXPECT_EQ(b.titleLabel()->attributedText(), two);
}

// The image and the title as one row, placed by the alignments and moved by their insets.
TEST_F(ButtonTest, LaysOutImageAndTitleWithInsets) {
  using H = ui::ContentHorizontalAlignment;
  using V = ui::ContentVerticalAlignment;
  // The title is measured in the same font the cases use, so the expected rects follow the real
  // text width.
  auto probe = std::make_shared<Button>();
  probe->setTitle("积分：0", St::Normal);
  probe->titleLabel()->setFont(gfx::Font::systemFont(13));
  const Size t = probe->titleLabel()->sizeThatFits({0, 0});
  ASSERT_GT(t.width, 20);

  struct Case {
    const char* name;
    H h;
    V v;
    EdgeInsets content, image, title;
    Rect imageRect, titleRect;
  };
  // H0 avoids a clash with the H alias; total is the row width, the 20-point image plus the title.
  // In the third case the image goes to 8 + 15 = 23 and the title to 8 + 25 + 20 = 53: the image
  // insets do not move the title.
  const double W = 200, H0 = 50, total = 20 + t.width;
  // In the second case an image left inset of 10 moves the image right by half, 5, and a title
  // right inset of 10 moves the title left by 5. In the fourth case the image moves past the title
  // by t.width + 5 and the title moves left by 20, to 0.
  const Case cases[] = {
      {"centred",
       H::Center,
       V::Center,
       {},
       {},
       {},
       {(W - total) / 2, 20, 20, 10},
       {(W - total) / 2 + 20, (H0 - t.height) / 2, t.width, t.height}},
      {"centred, insets move by half their difference",
       H::Center,
       V::Center,
       {},
       {0, 10, 0, 0},
       {0, 0, 0, 10},
       {(W - total) / 2 + 5, 20, 20, 10},
       {(W - total) / 2 + 20 - 5, (H0 - t.height) / 2, t.width, t.height}},
      {"left with content and own insets",
       H::Left,
       V::Center,
       {5, 8, 5, 0},
       {0, 15, 0, 0},
       {0, 25, 0, 0},
       {23, 20, 20, 10},
       {8 + 25 + 20, (H0 - t.height) / 2, t.width, t.height}},
      {"image right of the title",
       H::Left,
       V::Center,
       {},
       {0, t.width + 5, 0, 0},
       {0, -20, 0, 0},
       {t.width + 5, 20, 20, 10},
       {0, (H0 - t.height) / 2, t.width, t.height}},
      {"right and top with title insets",
       H::Right,
       V::Top,
       {},
       {},
       {26, 0, 0, 28},
       {W - total, 0, 20, 10},
       {W - 28 - t.width, 26, t.width, t.height}},
      {"bottom",
       H::Left,
       V::Bottom,
       {0, 0, 4, 0},
       {},
       {},
       {0, H0 - 4 - 10, 20, 10},
       {20, H0 - 4 - t.height, t.width, t.height}},
      {"fill", H::Fill, V::Fill, {}, {}, {}, {0, 0, 20, H0}, {20, 0, W - 20, H0}},
  };
  // Each case uses a new button at (10, 10); the expected rects are in the button's own bounds, so
  // that origin does not appear in them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto b = std::make_shared<Button>(Rect(10, 10, W, H0));
    b->setTitle("积分：0", St::Normal);
    b->titleLabel()->setFont(gfx::Font::systemFont(13));
    b->setImage(gfx::Image::named("like"), St::Normal);
    b->setContentHorizontalAlignment(c.h);
    b->setContentVerticalAlignment(c.v);
    b->setContentEdgeInsets(c.content);
    b->setImageEdgeInsets(c.image);
    b->setTitleEdgeInsets(c.title);
    b->layoutIfNeeded();
    expectNear(b->imageRect(), c.imageRect, "image");
    expectNear(b->titleRect(), c.titleRect, "title");
    expectNear(b->imageView()->frame(), c.imageRect, "the image view is placed there");
    expectNear(b->titleLabel()->frame(), c.titleRect, "the title label is placed there");
  }
}

TEST_F(ButtonTest, TitleShrinksToTheRoomLeftAndRelaysOutOnFontChange) {
  auto b = std::make_shared<Button>(Rect(0, 0, 80, 30));
  b->setImage(gfx::Image::named("like"), St::Normal);
  b->setTitle("查看全部128条评论 and a long tail", St::Normal);
  b->layoutIfNeeded();
  // The button is 80 wide and the image takes 20, so a long title is given the remaining 60,
  // starting at 20.
  EXPECT_EQ(b->titleRect().width(), 60) << "what the image leaves";
  EXPECT_EQ(b->titleRect().x(), 20);

  b->setTitle("短", St::Normal);
  b->layoutIfNeeded();
  const double before = b->titleLabel()->frame().width();
  b->titleLabel()->setFont(gfx::Font::systemFont(24));
  // A new font on the title label marks the button as needing layout, and the next layout widens
  // the label.
  EXPECT_TRUE(b->needsLayout()) << "the title's size may have changed";
  b->layoutIfNeeded();
  EXPECT_GT(b->titleLabel()->frame().width(), before);
}

TEST_F(ButtonTest, SizeThatFitsTakesContentAndBackground) {
  Button b;
  // An empty button fits to zero.
  EXPECT_EQ(b.sizeThatFits({}), (Size{0, 0}));
  b.setImage(gfx::Image::named("like"), St::Normal);
  EXPECT_EQ(b.sizeThatFits({}), (Size{20, 10}));
  b.setTitle("关注", St::Normal);
  b.setContentEdgeInsets({1, 2, 3, 4});
  b.setTitleEdgeInsets({0, 50, 0, 0});  // edge insets of the parts do not count
  const Size t = b.titleLabel()->sizeThatFits({0, 0});
  // Width is 20 + t.width plus the left 2 and right 4 content insets; height is max(10, t.height)
  // plus the top 1 and bottom 3; the title's 50-point inset adds nothing.
  EXPECT_EQ(b.sizeThatFits({}), (Size{20 + t.width + 6, std::max(10.0, t.height) + 4}));
  b.setBackgroundImage(gfx::Image::named("follow_bg"), St::Normal);
  // The 60 x 30 background sets a floor: the width is at least 60, and here the height is the
  // background's 30.
  EXPECT_EQ(b.sizeThatFits({}), (Size{std::max(60.0, 26 + t.width), 30}));
  // sizeToFit sets the frame size to what sizeThatFits gives.
  b.sizeToFit();
  EXPECT_EQ(b.frame().size, b.sizeThatFits({}));
}

// Pressed, the image darkens unless the state has its own image or the button is told not to.
// The image and title come in below what the app put on the button before them: a subview and
// a ring stroked over it stay on top, and show.
TEST_F(ButtonTest, ContentLiesBelowSubviewsAndLayersTheAppAdded) {
  auto window = kvtest::whiteWindow();
  auto b = std::make_shared<Button>(Rect(0, 100, 20, 10));
  window->addSubview(b);
  // The ring layer and the badge are added before the button has any image or title.
  auto ring = ui::ShapeLayer::create();
  ring->setFrame(b->bounds());
  ring->setPath(gfx::Path::rect(b->bounds()));
  ring->setLineWidth(4);
  ring->setFillColor(Color::clear());
  ring->setStrokeColor(Color::rgb(0, 0, 200));
  b->layer().addSublayer(ring);
  auto badge = std::make_shared<ui::View>(Rect(14, 0, 6, 6));
  b->addSubview(badge);

  b->setImage(gfx::Image::named("like"), St::Normal);
  b->setTitle("赞", St::Normal);
  const auto& layers = b->layer().sublayers();
  // Four sublayers: the image view and the title label are put at the bottom even though they come
  // last, and the ring and the badge stay above them in the order they were added.
  ASSERT_EQ(layers.size(), 4u);
  EXPECT_EQ(layers[0], b->imageView()->layerPtr());
  EXPECT_EQ(layers[1], b->titleLabel()->layerPtr());
  EXPECT_EQ(b->subviews().back(), badge);
  EXPECT_EQ(layers[2], ring);
  EXPECT_EQ(layers[3], badge->layerPtr());
}

TEST_F(ButtonTest, ImageDimsWhileHighlighted) {
  auto window = kvtest::whiteWindow();
  auto b = std::make_shared<Button>(Rect(0, 100, 20, 10));
  b->setImage(gfx::Image::named("like"), St::Normal);
  window->addSubview(b);
  kvtest::Finger finger(*b);
  // Reads the pixel at (4, 4) of whatever image the image view shows right now.
  auto shown = [&] { return b->imageView()->image()->pixel(4, 4); };
  EXPECT_EQ(shown(), (gfx::RGBA{200, 0, 0, 255}));
  // (5, 105) in window coordinates falls inside the button's frame at (0, 100).
  finger.down({5, 105});
  EXPECT_TRUE(b->isHighlighted());
  // The red is darker while pressed, but the alpha stays full.
  EXPECT_LT(shown().r, 160) << "darker while pressed";
  EXPECT_EQ(shown().a, 255);
  finger.up({5, 105});
  EXPECT_EQ(shown(), (gfx::RGBA{200, 0, 0, 255}));

  b->setImage(gfx::Image::named("liked"), St::Highlighted);
  finger.down({5, 105});
  EXPECT_EQ(shown(), (gfx::RGBA{0, 0, 200, 255})) << "its own highlighted image, as it is";
  finger.up({5, 105});

  b->setImage(nullptr, St::Highlighted);
  b->setAdjustsImageWhenHighlighted(false);
  finger.down({5, 105});
  // With no highlighted image and adjusting turned off, a press shows the normal image as it is.
  EXPECT_EQ(shown(), (gfx::RGBA{200, 0, 0, 255}));
  finger.up({5, 105});

  b->setEnabled(false);
  // Disabling the button lowers the image's alpha.
  EXPECT_LT(shown().a, 200) << "faded while disabled";
}

TEST_F(ButtonTest, DumpShowsTitleImagesAndStates) {
  auto window = kvtest::whiteWindow();
  auto b = std::make_shared<Button>(Rect(10, 10, 60, 30));
  b->setTitle("关注", St::Normal);
  b->setTitle("已关注", St::Selected);
  b->setImage(gfx::Image::named("like"), St::Normal);
  b->setBackgroundImage(gfx::Image::named("follow_bg"), St::Normal);
  b->setSelected(true);
  b->setTag(7);
  window->addSubview(b);
  // An app's own subview stays above the title and the image.
  auto check = std::make_shared<ui::View>(Rect(0, 0, 5, 5));
  b->addSubview(check);
  // Changing the title after the app's subview was added still keeps that subview last.
  b->setTitle("已关注!", St::Selected);
  EXPECT_EQ(b->subviews().back(), check);

  // The button is the window's first child in the dump.
  const fnd::Value node = render::dumpViewTree(*window)["children"][0];
  EXPECT_EQ(node["class"], "Button");
  // The dump shows the text for the current state, here selected.
  EXPECT_EQ(node["text"], "已关注!");
  EXPECT_EQ(node["image"], "like");
  EXPECT_EQ(node["backgroundImage"], "follow_bg");
  EXPECT_EQ(node["selected"], true);
  EXPECT_EQ(node["enabled"], true);
  EXPECT_EQ(node["tag"], 7);
  // The image view, the title label and the app's subview, in that order.
  ASSERT_EQ(node["children"].size(), 3u);
  EXPECT_EQ(node["children"][0]["class"], "ImageView");
  EXPECT_EQ(node["children"][0]["image"], "like");
  EXPECT_EQ(node["children"][1]["class"], "Label");
  EXPECT_EQ(node["children"][1]["text"], "已关注!");

  Button bare;
  const fnd::Value empty = render::dumpViewTree(bare);
  EXPECT_FALSE(empty.contains("text"));
  EXPECT_FALSE(empty.contains("image"));
  // A bare button dumps no text or image keys, and no children.
  EXPECT_TRUE(empty["children"].empty()) << "no title label or image view until there is something to show";
}

}  // namespace
