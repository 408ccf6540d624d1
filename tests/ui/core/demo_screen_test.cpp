// A phone screen built from plain views and layers (feed cards, navigation and tab bars),
// rendered at 375 x 667 @2x: the picture a person looks at to judge the renderer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <numbers>

#include "platform/render/view_tree_dump.h"
#include "platform/render/window_renderer.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"
#include "tests/support/house_colours.h"
#include "tests/support/test_env.h"

namespace {

using kvtest::kAccent;
using kvtest::kBackground;
using kvtest::kBody;
using kvtest::kSecondary;
using gfx::Color;
using gfx::Path;
using gfx::Point;
using gfx::Rect;
using ui::View;

// The hairline colour, used for the chip's border and for the tab bar's top line.
const Color kBorder = Color::rgb(180, 170, 163);

// One line of text, as the app's cells make them.
std::shared_ptr<ui::Label> textLabel(Rect frame, const std::string& text, double size, Color color, bool bold = false,
                                     bool centred = false) {
  // The size picks the font and bold picks the bold system face. Centring is only set when asked,
  // so the label's default alignment applies otherwise.
  auto label = std::make_shared<ui::Label>(frame);
  label->setText(text);
  label->setFont(bold ? gfx::Font::boldSystemFont(size) : gfx::Font::systemFont(size));
  label->setTextColor(color);
  if (centred) label->setTextAlignment(gfx::TextAlignment::Center);
  return label;
}

// A made-up photo: sky, sun and a table with a cup.
class PhotoView : public View {
 public:
  using View::View;
  // Draws in the view's own coordinates taken from r. The sky gradient runs down the full height.
  // The pattern is destroyed after the fill because cairo_set_source keeps its own reference. The
  // sun sits at 75% across and 25% down, with a radius of 8% of the width; the table fills the
  // bottom 30%, and the cup is a rounded rect from 40% to 60% across.
  void drawRect(gfx::DrawingContext& c, const Rect& r) override {
    cairo_t* cr = c.cairo();
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, r.height());
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.55, 0.75, 0.95);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.98, 0.9, 0.8);
    cairo_set_source(cr, sky);
    cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
    c.setFillColor(Color::rgb(250, 200, 80));
    Path sun;
    sun.arc({r.width() * 0.75, r.height() * 0.25}, r.width() * 0.08, 0, 2 * std::numbers::pi, true);
    c.fill(sun);
    c.setFillColor(Color::rgb(150, 105, 70));
    c.fillRect(Rect(0, r.height() * 0.7, r.width(), r.height() * 0.3));
    c.setFillColor(Color::whiteColor());
    c.fill(Path::roundedRect(Rect(r.width() * 0.4, r.height() * 0.5, r.width() * 0.2, r.height() * 0.22), 8));
  }
};

std::shared_ptr<View> plain(Rect frame, Color color) {
  auto v = std::make_shared<View>(frame);
  v->setBackgroundColor(color);
  return v;
}

// A round mask and a border ring, as the app's rounded-corner helper makes them.
void roundWithBorder(View& v, double width, Color color) {
  auto mask = ui::ShapeLayer::create();
  mask->setFrame(v.bounds());
  // A corner radius of half the width turns the square avatar into a circle. The ring uses the
  // same path with a clear fill, so only its stroke of the given width shows.
  mask->setPath(Path::roundedRect(v.bounds(), v.bounds().width() / 2));
  v.layer().setMask(mask);
  auto ring = ui::ShapeLayer::create();
  ring->setFrame(v.bounds());
  ring->setPath(Path::roundedRect(v.bounds(), v.bounds().width() / 2));
  ring->setFillColor(Color::clear());
  ring->setStrokeColor(color);
  ring->setLineWidth(width);
  v.layer().addSublayer(ring);
}

// A round icon button with a simple glyph.
std::shared_ptr<View> roundButton(Point center, Color fill, Color glyph, bool heart) {
  // The button is 32 points square and centred on center, and a radius of 16 makes it round. The
  // glyph's points are in that 32-point space.
  auto b = plain(Rect(center.x - 16, center.y - 16, 32, 32), fill);
  b->layer().setCornerRadius(16);
  b->layer().setShadowOpacity(0.25);
  b->layer().setShadowOffset({0, 1});
  b->layer().setShadowRadius(2);
  auto g = ui::ShapeLayer::create();
  Path p;
  if (heart) {
    p.moveTo({16, 23});
    // Two cubic curves run from the bottom tip at (16, 23) around each lobe and back, making the
    // heart.
    p.curveTo({4, 15}, {9, 6}, {16, 12});
    p.curveTo({23, 6}, {28, 15}, {16, 23});
    p.close();
    g->setFillColor(glyph);
  } else {
    // A 5-point circle with a stem below it, stroked with round caps and not filled.
    p.arc({16, 13}, 5, 0, 2 * std::numbers::pi, true);
    p.moveTo({16, 18});
    p.lineTo({16, 25});
    g->setFillColor(Color::clear());
    g->setStrokeColor(glyph);
    g->setLineWidth(2);
    g->setLineCap(ui::LineCap::Round);
  }
  g->setPath(p);
  b->layer().addSublayer(g);
  return b;
}

std::shared_ptr<View> pictureCard(double y, double width, const std::string& name, const std::string& age,
                                  const std::string& text, bool liked) {
  // The photo is square (width by width), and 150 points below it hold the texts and footer. With
  // width 355 the card is 505 tall.
  const double h = width + 150;
  auto card = plain(Rect(10, y, width, h), Color::whiteColor());
  card->layer().setShadowColor(Color::black());
  card->layer().setShadowOpacity(0.2);
  card->layer().setShadowOffset({0, 0});
  // An explicit rectangular shadow path spares the renderer deriving one from the content.
  // Rasterizing at the screen's scale keeps the cached bitmap at 2x pixels.
  card->layer().setShadowPath(Path::rect(card->bounds()));
  card->layer().setShouldRasterize(true);
  card->layer().setRasterizationScale(ui::Screen::main().scale());

  card->addSubview(std::make_shared<PhotoView>(Rect(0, 0, width, width)));
  // y = width - 17.5 centres the 35-point avatar on the photo's bottom edge.
  auto avatar = plain(Rect(10, width - 17.5, 35, 35), Color::rgb(120, 160, 140));
  roundWithBorder(*avatar, 2, Color::whiteColor());
  card->addSubview(avatar);
  // Both buttons are centred on the photo's bottom edge (y = width), 31 and 73 points in from the
  // card's right. A liked heart swaps fill and glyph colours.
  card->addSubview(roundButton({width - 31, width}, liked ? kAccent : Color::whiteColor(),
                               liked ? Color::whiteColor() : kAccent, true));
  card->addSubview(roundButton({width - 73, width}, Color::whiteColor(), kSecondary, false));
  card->addSubview(textLabel(Rect(10, width + 27, 200, 18), name, 14.5, kAccent, true));
  card->addSubview(textLabel(Rect(10, width + 46, 200, 14), age, 11, kSecondary));
  card->addSubview(textLabel(Rect(10, width + 66, width - 20, 20), text, 14, kBody));

  // A topic chip: rounded, bordered, with a dashed outline while "being edited".
  auto chip = plain(Rect(10, width + 92, 90, 24), Color::whiteColor());
  chip->layer().setCornerRadius(12);
  chip->layer().setBorderWidth(1);
  chip->layer().setBorderColor(kBorder);
  chip->addSubview(textLabel(chip->bounds(), "#早餐时光", 12, kSecondary, false, true));
  auto outline = ui::ShapeLayer::create();
  // Grown by 3 points on each side with radius 15 = 12 + 3, so the dashes stay concentric with the
  // chip's rounded corners.
  outline->setPath(Path::roundedRect(chip->bounds().insetBy(-3, -3), 15));
  outline->setFillColor(Color::clear());
  outline->setStrokeColor(kAccent);
  outline->setLineDashPattern({4, 3});
  chip->layer().addSublayer(outline);
  card->addSubview(chip);

  // A half-point separator 33 points above the card's bottom, over the footer line.
  card->addSubview(plain(Rect(10, h - 33, width - 20, 0.5), kBackground));
  card->addSubview(textLabel(Rect(15, h - 30, 150, 28), "♥ 128   评论 12", 12, kSecondary));
  return card;
}

std::shared_ptr<View> tabBar(double width, double y) {
  // The bar is 49 points tall and white at 97% opacity, so content behind it shows faintly.
  auto bar = plain(Rect(0, y, width, 49), Color::white(1, 0.97));
  bar->addSubview(plain(Rect(0, 0, width, 0.5), kBorder));
  // The third title is empty because that slot holds the camera circle.
  const char* titles[] = {"首页", "发现", "", "消息", "我"};
  const double slot = width / 5;
  for (int i = 0; i < 5; ++i) {
    // Five equal slots with the icon centred in each. At width 375, slot is 75 and the centres are
    // 37.5, 112.5, 187.5, 262.5 and 337.5.
    const double cx = slot * i + slot / 2;
    if (i == 2) {  // the camera tab: a raised accent circle
      auto cam = plain(Rect(cx - 22, 2, 44, 44), kAccent);
      cam->layer().setCornerRadius(22);
      auto lens = ui::ShapeLayer::create();
      Path p;
      p.arc({22, 22}, 8, 0, 2 * std::numbers::pi, true);
      lens->setPath(p);
      lens->setFillColor(Color::clear());
      lens->setStrokeColor(Color::whiteColor());
      lens->setLineWidth(2.5);
      cam->layer().addSublayer(lens);
      bar->addSubview(cam);
      continue;
    }
    auto icon = ui::ShapeLayer::create();
    icon->setFrame(Rect(cx - 11, 6, 22, 22));
    Path p;
    // Inside the 22-point frame, the last tab's 18-point square with radius 9 becomes a circle;
    // the others get soft corners of 4.
    p.addRoundedRect(Rect(2, 2, 18, 18), i == 4 ? 9 : 4);
    icon->setPath(p);
    icon->setFillColor(Color::clear());
    icon->setStrokeColor(i == 0 ? kAccent : kSecondary);
    icon->setLineWidth(1.5);
    bar->layer().addSublayer(icon);
    bar->addSubview(textLabel(Rect(slot * i, 30, slot, 16), titles[i], 10, i == 0 ? kAccent : kSecondary, false, true));
    if (i == 3) {  // an unread badge
      // The badge sits 4 points right of the icon's centre, overlapping its top-right corner.
      auto badge = plain(Rect(cx + 4, 2, 16, 16), Color::rgb(230, 60, 50));
      badge->layer().setCornerRadius(8);
      badge->addSubview(textLabel(badge->bounds(), "3", 10, Color::whiteColor(), true, true));
      bar->addSubview(badge);
    }
  }
  return bar;
}

class DemoScreenTest : public kvtest::TestEnvironment {};

TEST_F(DemoScreenTest, FeedScreenAt375x667) {
  ui::Screen& screen = ui::Screen::main();
  // On the default screen these are 375 by 667 points.
  const double W = screen.bounds().width(), H = screen.bounds().height();
  auto window = std::make_shared<ui::Window>();
  window->setBackgroundColor(kBackground);
  window->makeKeyAndVisible();

  auto feed = std::make_shared<View>(Rect(0, 0, W, H));
  // Shifting the bounds origin to -74 draws content at y 0 just below the 64-point navigation bar,
  // with 10 points to spare.
  feed->setBounds(Rect(0, -74, W, H));  // content starts under the navigation bar
  feed->setClipsToBounds(true);
  feed->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  feed->addSubview(pictureCard(0, W - 20, "小林的厨房", "3分钟前", "周末的早餐，阳光正好。", true));
  // The first card is (W - 20) + 150 = W + 130 tall, so starting the second at W + 160 leaves a
  // 30-point gap.
  feed->addSubview(pictureCard(W + 150 + 10, W - 20, "Mia", "1小时前", "New mug!", false));
  window->addSubview(feed);

  auto nav = plain(Rect(0, 0, W, 64), Color::whiteColor());
  nav->layer().setShadowOpacity(0.1);
  nav->layer().setShadowOffset({0, 0.5});
  nav->layer().setShadowRadius(0.5);
  nav->addSubview(textLabel(Rect(0, 20, W, 44), "Kavelin", 18, kBody, true, true));
  window->addSubview(nav);
  window->addSubview(tabBar(W, H - 49));

  const auto path = scratch("demo") / "feed.png";
  ASSERT_TRUE(render::renderWindowToPNG(*window, path).ok());
  // When KV_SNAPSHOT_DIR is set, the rendered picture is also copied there for a person to look
  // at.
  if (const char* keep = std::getenv("KV_SNAPSHOT_DIR"))
    std::filesystem::copy_file(path, std::filesystem::path(keep) / "feed.png",
                               std::filesystem::copy_options::overwrite_existing);

  // Read at scale 2, so 375 by 667 points come back as 750 by 1334 pixels.
  auto image = gfx::Image::fromFile(path, 2);
  ASSERT_TRUE(image.ok());
  EXPECT_EQ((*image)->pixelWidth(), 750);
  EXPECT_EQ((*image)->pixelHeight(), 1334);
  // Pixel x 4 is 2 points in, left of the card's 10-point margin, so it shows the page background.
  EXPECT_EQ((*image)->pixel(4, 200), (gfx::RGBA{226, 224, 220, 255})) << "the page background beside the card";
  EXPECT_EQ((*image)->pixel(40, 45), (gfx::RGBA{255, 255, 255, 255})) << "the navigation bar";
  // The like button of the first card (liked: accent) sits on the photo's bottom edge.
  const double likeY = 74 + (W - 20);
  // x is the card's 10-point left edge plus the button centre at W - 20 - 31, less 13 points,
  // which still lies inside the 16-point radius. At W = 375 that is 321 points (642 pixels); y is
  // 74 + 355 = 429 points (858 pixels).
  EXPECT_EQ((*image)->pixel(int((10 + W - 20 - 31 - 13) * 2), int(likeY * 2)), (gfx::RGBA{187, 94, 78, 255}));

  // The dump lists the texts a test would look for.
  const std::string dump = render::dumpViewTree(*window).dump();
  // Checks that the view-tree dump carries label and chip texts, including CJK ones, as written.
  for (const char* text : {"小林的厨房", "#早餐时光", "Kavelin", "首页"})
    EXPECT_NE(dump.find(text), std::string::npos) << text;
}

}  // namespace
