/*
 * Checks the Cairo-backed drawing layer end to end. Each test creates a BitmapContext, draws
 * through its DrawingContext, then reads the result back as pixels or raw surface bytes, using
 * image() or takeImage(). The tests cover how pixel size follows from point size and scale, when a
 * path counts as a rectangle, fills, strokes, dashes, clips, transforms and save/restore. They
 * also cover image drawing with interpolation, alpha and cap insets, and the rule that turning
 * drawing caches on leaves the output byte-identical. Tests that change the global device scale
 * set it to 2 before finishing.
 */
#include "platform/graphics/drawing_context.h"

#include <gtest/gtest.h>

#include <numbers>
#include <optional>

#include "platform/graphics/bitmap_context.h"
#include "tests/support/image_fixtures.h"

namespace {

using gfx::BitmapContext;
using gfx::Color;
using gfx::Path;
using gfx::Rect;
using gfx::RGBA;
using kvtest::kBlue;
using kvtest::kGreen;
using kvtest::kRed;

// A fully transparent pixel: what a bitmap that is not opaque holds wherever nothing was drawn.
constexpr RGBA kClear{0, 0, 0, 0};

TEST(BitmapContext, SizeScaleAndOpacity) {
  // 20 x 10.25 points at scale 2 is 40 x 20.5 pixels. The half row rounds up to 21, so the
  // snapshot reports 21 / 2 = 10.5 points of height.
  auto bitmap = BitmapContext::create({20, 10.25}, 2);
  ASSERT_TRUE(bitmap.ok());
  EXPECT_EQ(bitmap->pixelWidth(), 40);
  EXPECT_EQ(bitmap->pixelHeight(), 21) << "a fraction of a pixel is kept";
  bitmap->context().setFillColor(Color::rgb(255, 0, 0));
  bitmap->context().fillRect(Rect(0, 0, 10, 5));  // points: 20 x 10 pixels
  auto image = bitmap->image();
  EXPECT_EQ(image->scale(), 2);
  EXPECT_EQ(image->size(), (gfx::Size{20, 10.5}));
  // The fill covers pixels 0..19 by 0..9, so (19, 9) is its last red pixel and one step right or
  // down is clear.
  EXPECT_EQ(image->pixel(19, 9), kRed);
  EXPECT_EQ(image->pixel(20, 9), kClear);
  EXPECT_EQ(image->pixel(19, 10), kClear);

  // The image is a copy: drawing on does not change it.
  bitmap->context().fillRect(Rect(0, 0, 20, 10));
  // Only the second fill, 40 x 20 pixels, reaches (30, 15). The earlier snapshot still shows it
  // clear.
  EXPECT_EQ(image->pixel(30, 15), kClear);

  // The third argument asks for an opaque bitmap. It starts black with alpha 255, which is why the
  // unfilled right half reads opaque black.
  auto opaque = BitmapContext::create({4, 4}, 1, true);
  opaque->context().setFillColor(Color::rgb(0, 0, 255, 0.5));
  opaque->context().fillRect(Rect(0, 0, 2, 4));
  EXPECT_EQ(opaque->image()->pixel(3, 0), (RGBA{0, 0, 0, 255}));
  EXPECT_EQ(opaque->image()->pixel(0, 0).a, 255);
  // Half-alpha blue blended over opaque black gives blue of about 255 * 0.5, about 128, while
  // alpha stays 255.
  EXPECT_NEAR(opaque->image()->pixel(0, 0).b, 128, 1);

  // With no scale given, create uses the global device scale: 2 points at scale 3 is 6 pixels.
  gfx::setDeviceScale(3);
  EXPECT_EQ(BitmapContext::create({2, 2})->pixelWidth(), 6) << "scale 0 is the device's";
  // Puts the global device scale back to 2, the value the other tests expect.
  gfx::setDeviceScale(2);
  // A zero width, a negative width and a 40000-point width must each fail with a non-empty message
  // rather than yield a bitmap.
  for (gfx::Size bad : {gfx::Size{0, 4}, gfx::Size{-3, 4}, gfx::Size{40000, 1}}) {
    auto failed = BitmapContext::create(bad, 1);
    ASSERT_FALSE(failed.ok());
    EXPECT_FALSE(failed.error().message.empty());
  }
}

// Each case draws on a 20 x 20 point bitmap at scale 1 and checks a few pixels.
// A path is taken for a rectangle only when it outlines one square to the axes, either way
// round; anything else (another shape, an open outline, a point more) is drawn as a path.
TEST(Path, AsRectangle) {
  // Builds a path from the points: moveTo for the first (while the path is still empty), lineTo
  // for the rest, and close unless told otherwise.
  auto traced = [](std::initializer_list<gfx::Point> points, bool closed = true) {
    Path p;
    for (const gfx::Point& point : points) p.isEmpty() ? p.moveTo(point) : p.lineTo(point);
    if (closed) p.close();
    return p;
  };
  // Each case pairs a path with the rectangle asRect must return, or nullopt when the path must
  // stay a general path.
  const struct {
    const char* name;
    Path path;
    std::optional<Rect> rect;
  } cases[] = {
      {"a rectangle", Path::rect(Rect(1.5, 2, 30.25, 40)), Rect(1.5, 2, 30.25, 40)},
      {"down the side first", traced({{10, 10}, {10, 30}, {40, 30}, {40, 10}}), Rect(10, 10, 30, 20)},
      {"from the bottom right", traced({{40, 30}, {10, 30}, {10, 10}, {40, 10}}), Rect(10, 10, 30, 20)},
      {"not closed", traced({{10, 10}, {40, 10}, {40, 30}, {10, 30}}, false), std::nullopt},
      {"a point more", traced({{10, 10}, {25, 10}, {40, 10}, {40, 30}, {10, 30}}), std::nullopt},
      {"slanted", traced({{10, 10}, {40, 12}, {40, 30}, {10, 30}}), std::nullopt},
      {"crossed", traced({{10, 10}, {40, 30}, {40, 10}, {10, 30}}), std::nullopt},
      {"rounded", Path::roundedRect(Rect(0, 0, 20, 20), 4), std::nullopt},
      {"empty", Path(), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(c.path.asRect(), c.rect) << c.name;
}

// Each case draws once on a fresh bitmap. Every listed pixel must then match within 2 per channel,
// which allows for anti-aliasing and rounding.
TEST(DrawingContext, ShapesStrokesAndState) {
  using Draw = void (*)(gfx::DrawingContext&);
  const struct {
    const char* name;
    Draw draw;
    std::vector<std::pair<gfx::Point, RGBA>> expect;
  } cases[] = {
      {"rounded rect leaves its corners clear",
       [](gfx::DrawingContext& c) {
         c.setFillColor(Color::rgb(255, 0, 0));
         // A radius of 8 in a 20-point square puts the corner pixels (0,0), (1,1) and (19,19)
         // outside the arcs, while the edge middle (10,0) stays filled.
         c.fill(Path::roundedRect(Rect(0, 0, 20, 20), 8));
       },
       {{{0, 0}, kClear}, {{19, 19}, kClear}, {{10, 0}, kRed}, {{10, 10}, kRed}, {{1, 1}, kClear}}},
      {"radius is limited to half the shorter side",
       [](gfx::DrawingContext& c) {
         c.setFillColor(Color::rgb(255, 0, 0));
         // Clamped to 5 on a 20 x 10 rectangle, the short ends become semicircles. Corner (0,5) is
         // clear, but (1,10) on the middle row is filled.
         c.fill(Path::roundedRect(Rect(0, 5, 20, 10), 100));
       },
       {{{0, 5}, kClear}, {{19, 14}, kClear}, {{10, 10}, kRed}, {{10, 5}, kRed}, {{1, 10}, kRed}}},
      {"dashes leave gaps",
       [](gfx::DrawingContext& c) {
         c.setStrokeColor(Color::rgb(0, 0, 255));
         c.setLineWidth(2);
         // A 4-on, 4-off dash from x = 0 draws 0–4, skips 4–8 and draws 8–12. A width of 2 covers
         // rows 9–11, so (1,12) stays clear.
         c.setLineDash({4, 4});
         Path line;
         line.moveTo({0, 10});
         line.lineTo({20, 10});
         c.stroke(line);
       },
       {{{1, 10}, kBlue}, {{5, 10}, kClear}, {{9, 9}, kBlue}, {{1, 12}, kClear}}},
      {"an unusable dash pattern draws solid",
       [](gfx::DrawingContext& c) {
         c.setLineWidth(2);
         // An all-zero pattern draws as a solid line in the default black. The 2-wide stroke
         // centred on y = 1 covers rows 0–1, and the interior stays clear.
         c.setLineDash({0, 0});
         c.strokeRect(Rect(1, 1, 18, 18));
       },
       {{{10, 1}, {0, 0, 0, 255}}, {{10, 10}, kClear}}},
      {"paths with arcs and curves",
       [](gfx::DrawingContext& c) {
         c.setFillColor(Color::rgb(0, 255, 0));
         Path p;
         p.moveTo({10, 10});
         p.arc({10, 10}, 8, 0, std::numbers::pi / 2, true);  // clockwise on screen: the bottom-right quarter
         p.close();
         // A second subpath, a curve to (4,4) closed along the left edge, is filled in the same
         // call as the quarter disc. (1,2) lies inside it.
         p.moveTo({0, 0});
         p.curveTo({4, 0}, {4, 0}, {4, 4});
         p.lineTo({0, 4});
         p.close();
         c.fill(p);
       },
       {{{13, 13}, kGreen}, {{7, 13}, kClear}, {{13, 7}, kClear}, {{1, 2}, kGreen}}},
      {"save and restore bring back colour, alpha and clip",
       [](gfx::DrawingContext& c) {
         c.setFillColor(Color::rgb(255, 0, 0));
         // save captures red fill, full alpha and no clip. The clip, blue and half alpha then
         // affect only the next fill, which reaches only the top-left 10 x 10.
         c.save();
         c.clipToRect(Rect(0, 0, 10, 10));
         c.setFillColor(Color::rgb(0, 0, 255));
         c.setAlpha(0.5);
         c.fillRect(Rect(0, 0, 20, 20));
         c.restore();
         c.restore();  // unmatched: nothing
         // After restore, the fill is red, opaque and unclipped. (15,15) turns red, while (15,5),
         // outside both fills, stays clear.
         c.fillRect(Rect(10, 10, 10, 10));
       },
       {{{5, 5}, {0, 0, 255, 128}}, {{15, 5}, kClear}, {{15, 15}, kRed}}},
      {"transforms apply to what is drawn next",
       [](gfx::DrawingContext& c) {
         c.setFillColor(Color::rgb(0, 0, 255));
         // translation(10,0).scaled(2,1) maps x to 2x + 10 and leaves y alone, giving the matrix
         // checked below.
         c.concatTransform(gfx::AffineTransform::translation(10, 0).scaled(2, 1));
         c.concatTransform({0, 0, 0, 0, 0, 0});  // singular: ignored
         c.fillRect(Rect(0, 0, 4, 4));           // lands on (10, 0, 8, 4)
         EXPECT_EQ(c.currentTransform(), (gfx::AffineTransform{2, 0, 0, 1, 10, 0}));
       },
       {{{9, 1}, kClear}, {{11, 1}, kBlue}, {{17, 3}, kBlue}, {{18, 1}, kClear}, {{11, 5}, kClear}}},
      {"clip to a path",
       [](gfx::DrawingContext& c) {
         // A radius of 10 on a 20 x 20 rect clips to a circle, so corner (1,1) stays clear.
         c.clip(Path::roundedRect(Rect(0, 0, 20, 20), 10));
         c.setFillColor(Color::rgb(255, 0, 0));
         c.fillRect(Rect(0, 0, 20, 20));
       },
       {{{1, 1}, kClear}, {{10, 10}, kRed}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bitmap = BitmapContext::create({20, 20}, 1);
    c.draw(bitmap->context());
    auto image = bitmap->image();
    for (const auto& [at, want] : c.expect) {
      // Point coordinates are truncated to pixel indices. The bitmap is at scale 1, so they
      // coincide.
      RGBA got = image->pixel(int(at.x), int(at.y));
      EXPECT_NEAR(got.r, want.r, 2) << at.x << "," << at.y << " " << kvtest::describe(got);
      EXPECT_NEAR(got.g, want.g, 2) << at.x << "," << at.y << " " << kvtest::describe(got);
      EXPECT_NEAR(got.b, want.b, 2) << at.x << "," << at.y << " " << kvtest::describe(got);
      EXPECT_NEAR(got.a, want.a, 2) << at.x << "," << at.y << " " << kvtest::describe(got);
    }
  }
}

TEST(DrawingContext, ImagesWithQualityAlphaAndStretchableCaps) {
  // Nearest keeps the seam between two pixels hard; smooth sampling blends it.
  gfx::ImagePtr halves = kvtest::pixelImage(2, 1, [](int x, int) { return x == 0 ? kRed : kBlue; });
  auto bitmap = BitmapContext::create({20, 20}, 1);
  auto& ctx = bitmap->context();
  // The top half is drawn with nearest sampling. The bottom half is drawn with high quality at
  // alpha 0.5 to show blending.
  ctx.setInterpolationQuality(gfx::InterpolationQuality::None);
  ctx.drawImage(*halves, Rect(0, 0, 20, 10));
  ctx.setInterpolationQuality(gfx::InterpolationQuality::High);
  ctx.setAlpha(0.5);
  ctx.drawImage(*halves, Rect(0, 10, 20, 10));
  auto image = bitmap->image();
  // Two source pixels stretched to 20: source x 0 fills 0–9 and x 1 fills 10–19.
  EXPECT_EQ(image->pixel(9, 5), kRed);
  EXPECT_EQ(image->pixel(10, 5), kBlue);
  EXPECT_EQ(image->pixel(0, 5), kRed) << "edges do not fade";
  // At alpha 0.5, coverage reads about 128. Next to the seam at (9,15), high-quality sampling
  // mixes red and blue.
  EXPECT_NEAR(image->pixel(0, 15).a, 128, 1);
  EXPECT_GT(image->pixel(9, 15).b, 0);
  EXPECT_GT(image->pixel(9, 15).r, 0);

  // A 3 x 3 picture with 1-pixel caps (red corners, green edges, blue middle) drawn into
  // 30 x 20: the corners stay 1 pixel, the middle stretches.
  gfx::ImagePtr tile = kvtest::pixelImage(3, 3, [](int x, int y) {
    bool edgeX = x != 1, edgeY = y != 1;
    return edgeX && edgeY ? kRed : (edgeX || edgeY ? kGreen : kBlue);
  });
  // withCapInsets returns another image. The tile itself stays non-stretchable.
  gfx::ImagePtr stretchable = tile->withCapInsets({1, 1, 1, 1});
  EXPECT_TRUE(stretchable->isStretchable());
  EXPECT_FALSE(tile->isStretchable());
  auto canvas = BitmapContext::create({30, 20}, 1);
  // With 1-pixel caps on 30 x 20, the outer ring keeps the corner and edge colours. Everything
  // from 1 to 28 across and 1 to 18 down is stretched middle.
  canvas->context().drawImage(*stretchable, Rect(0, 0, 30, 20));
  auto out = canvas->image();
  EXPECT_EQ(out->pixel(0, 0), kRed);
  EXPECT_EQ(out->pixel(29, 19), kRed);
  EXPECT_EQ(out->pixel(15, 0), kGreen);
  EXPECT_EQ(out->pixel(0, 10), kGreen);
  EXPECT_EQ(out->pixel(29, 10), kGreen);
  EXPECT_EQ(out->pixel(1, 1), kBlue);
  EXPECT_EQ(out->pixel(15, 10), kBlue);
  EXPECT_EQ(out->pixel(28, 18), kBlue);

  // Drawn smaller than its caps, the caps shrink in proportion and nothing spills.
  auto small = BitmapContext::create({2, 2}, 1);
  // Caps of 3 per side add to 6, three times the 2-point target, so they are scaled down until
  // they fit.
  small->context().drawImage(*stretchable->withCapInsets({3, 3, 3, 3}), Rect(0, 0, 2, 2));
  EXPECT_EQ(small->image()->pixel(0, 0).a, 255);
}

}  // namespace

// --- Kept work: drawing with it equals drawing from scratch ------------------------------------

// 300 x 300 pixels of one-pixel stripes, blocks and a translucent corner: every resampling
// difference shows in it.
gfx::ImagePtr busyPicture(int seed) {
  // Creates a 300 x 300 bitmap at scale 1 so that points and pixels coincide.
  auto bitmap = BitmapContext::create({300, 300}, 1);
  auto& c = bitmap->context();
  // Only even columns are filled. The odd ones stay transparent, a one-pixel alternation that any
  // smoothing alters.
  for (int x = 0; x < 300; x += 2) {
    c.setFillColor(Color::rgb((x * 7 + seed) % 256, (x * 3) % 256, 255 - x % 256));
    c.fillRect(Rect(x, 0, 1, 300));
  }
  for (int i = 0; i < 12; ++i) {
    // seed shifts the red channel of stripes and blocks, so busyPicture(0) and busyPicture(90)
    // differ.
    c.setFillColor(Color::rgb((i * 40 + seed) % 256, 200 - i * 10, i * 20));
    c.fillRect(Rect(i * 23 % 250, i * 37 % 250, 31, 17));
  }
  c.setFillColor(Color::rgb(0, 0, 0, 0.5));
  c.fillRect(Rect(240, 240, 60, 60));
  return bitmap->image();
}

// The bytes of a 200 x 150 point bitmap at scale 2 after `draw`.
template <class Draw>
std::vector<uint8_t> bytesAfter(Draw draw) {
  // 200 x 150 points at scale 2 is 400 x 300 pixels.
  auto bitmap = BitmapContext::create({200, 150}, 2);
  draw(bitmap->context());
  auto image = bitmap->image();
  cairo_surface_t* s = image->surface();
  const uint8_t* data = cairo_image_surface_get_data(s);
  // Copies stride × height bytes, including any row padding, so two results compare exactly with
  // ==.
  return {data, data + size_t(cairo_image_surface_get_stride(s)) * size_t(image->pixelHeight())};
}

// One drawImage call to repeat: the destination rect, sampling quality, global alpha and the value
// passed to rotate before drawing.
struct PictureDraw {
  const char* name;
  Rect rect;
  gfx::InterpolationQuality quality = gfx::InterpolationQuality::Default;
  double alpha = 1;
  double turn = 0;
};

TEST(DrawingContext, PicturesDrawnSmallerLookTheSameWithKeptWork) {
  using Q = gfx::InterpolationQuality;
  const gfx::ImagePtr picture = busyPicture(0), other = busyPicture(90);
  const gfx::ImagePtr capped = picture->withCapInsets({20, 30, 20, 30});
  const PictureDraw draws[] = {
      {"a 300-pixel picture in a 178-pixel tile", Rect(10, 10, 89, 89)},
      {"shrunk to less than half", Rect(10.5, 7, 60, 45)},
      {"shrunk to less than a quarter, off the grid", Rect(3.3, 2.75, 30, 36)},
      {"off the pixel grid", Rect(10.25, 3.3, 89, 89)},
      {"squeezed one way only", Rect(5, 5, 60, 160)},
      {"best quality, faded", Rect(30.5, 20, 120, 70), Q::High, 0.6},
      {"low quality", Rect(0, 0, 50, 50), Q::Low},
      {"enlarged", Rect(0, 0, 190, 190)},
      {"enlarged a little, off the grid", Rect(3.3, 2.75, 160, 170)},
      {"enlarged more than twice", Rect(0, 0, 320, 310)},
      {"turned", Rect(60, 10, 80, 80), Q::Default, 1, 0.3},
  };
  for (const PictureDraw& d : draws) {
    SCOPED_TRACE(d.name);
    auto draw = [&](const gfx::Image& image) {
      return [&](gfx::DrawingContext& c) {
        c.setInterpolationQuality(d.quality);
        c.setAlpha(d.alpha);
        c.rotate(d.turn);
        c.drawImage(image, d.rect);
      };
    };
    // The reference bytes come from drawing with caches off, that is, from scratch.
    gfx::setDrawingCachesEnabled(false);
    const auto plain = bytesAfter(draw(*picture));
    const auto plainOther = bytesAfter(draw(*other));
    const auto plainCapped = bytesAfter(draw(*capped));
    gfx::setDrawingCachesEnabled(true);
    // Drawn first a little aside (within a pixel) and at another size, so what is kept has to be
    // told apart.
    bytesAfter([&](gfx::DrawingContext& c) {
      c.drawImage(*picture, Rect(d.rect.x() + 7.125, d.rect.y() + 3, d.rect.width(), d.rect.height()));
      c.drawImage(*picture, Rect(0, 0, 33, 47));
    });
    // With caches on, each draw must equal its reference byte for byte. The repeated draw checks
    // work kept by the previous identical call.
    EXPECT_TRUE(bytesAfter(draw(*picture)) == plain);
    EXPECT_TRUE(bytesAfter(draw(*picture)) == plain) << "drawn again";
    EXPECT_TRUE(bytesAfter(draw(*other)) == plainOther) << "another picture at the same place";
    EXPECT_TRUE(bytesAfter(draw(*capped)) == plainCapped) << "the same pixels with stretchable caps";
    // Makes sure the comparison can fail: the two pictures really produce different bytes.
    EXPECT_FALSE(plain == plainOther);
  }
}

TEST(BitmapContext, DrawsIntoASparePictureOnlyWhenNobodyHoldsIt) {
  auto take = [](Color color, gfx::ImagePtr spare) {
    // The fourth argument offers a spare image to draw into. takeImage hands out the bitmap's
    // image.
    auto bitmap = BitmapContext::create({10, 10}, 2, true, std::move(spare));
    EXPECT_TRUE(bitmap.ok());
    bitmap->context().setFillColor(color);
    bitmap->context().fillRect(Rect(0, 0, 5, 10));
    return bitmap->takeImage();
  };
  gfx::ImagePtr first = take(Color::rgb(255, 0, 0), nullptr);
  cairo_surface_t* pixels = first->surface();

  // A second reference keeps the spare shared, so create must allocate new pixels rather than
  // overwrite what held shows.
  gfx::ImagePtr held = first;
  gfx::ImagePtr second = take(Color::rgb(0, 255, 0), std::move(first));
  EXPECT_NE(second->surface(), pixels);
  EXPECT_EQ(held->pixel(2, 2), kRed) << "a picture someone holds never changes";
  held.reset();

  cairo_surface_t* secondPixels = second->surface();
  // Once held is reset, the moved spare has no other holder, and its surface is reused.
  gfx::ImagePtr third = take(Color::rgb(0, 0, 255), std::move(second));
  EXPECT_EQ(third->surface(), secondPixels) << "a picture let go is drawn into again";
  EXPECT_EQ(third->pixel(2, 2), kBlue);
  // The fill is 5 points, 10 pixels wide, so x 15 is outside it and shows the reset black rather
  // than the earlier green.
  EXPECT_EQ(third->pixel(15, 2), (RGBA{0, 0, 0, 255})) << "starts black again, as a new opaque bitmap";

  // The spare's size does not match 10 x 10 points, so a new bitmap is made, 20 pixels wide at
  // scale 2.
  EXPECT_EQ(take(Color::rgb(0, 0, 255), gfx::Image::withColor(Color::rgb(1, 2, 3), {3, 3}))->pixelWidth(), 20)
      << "a spare of another size is not used";
}
