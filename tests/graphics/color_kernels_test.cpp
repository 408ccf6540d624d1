// The colour kernels and filter programs: the identity table, hand-worked and random tables
// against plain trilinear interpolation, the stretched map and its blend modes, translucent
// pixels, the same bytes from the vector and portable paths and from one thread or all, and
// programs read, refused and run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/graphics/color_kernels.h"
#include "platform/graphics/filter_program.h"
#include "tests/support/held_workers.h"
#include "tests/support/test_env.h"

namespace {

using gfx::BlendMode;
using gfx::HaldTable;
using gfx::PixelBuffer;

// A w x h bitmap of ARGB32 words.
struct WordBitmap {
  WordBitmap(int w, int h, uint32_t fill = 0xFF000000u) : w(w), h(h), words(size_t(w) * h, fill) {}
  PixelBuffer buffer() { return {reinterpret_cast<uint8_t*>(words.data()), w, h, size_t(w) * 4}; }
  uint32_t& at(int x, int y) { return words[size_t(y) * w + x]; }
  int w, h;
  std::vector<uint32_t> words;
};

uint32_t rgb(int r, int g, int b, int a = 255) {
  return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}
int red(uint32_t w) { return int(w >> 16 & 0xFF); }
int green(uint32_t w) { return int(w >> 8 & 0xFF); }
int blue(uint32_t w) { return int(w & 0xFF); }

// A Hald image of `level` whose entry at levels (r, g, b) is `f(r, g, b)`.
template <class F>
WordBitmap haldImage(int level, F f) {
  const int n = level * level, side = level * level * level;
  WordBitmap image(side, side);
  for (int b = 0; b < n; ++b)
    for (int g = 0; g < n; ++g)
      for (int r = 0; r < n; ++r) image.words[size_t(r) + size_t(n) * (g + size_t(n) * b)] = f(r, g, b);
  return image;
}

// Plain trilinear interpolation in double precision: the definition the kernel follows.
std::array<double, 3> trilinear(const HaldTable& t, int r, int g, int b) {
  const int last = t.size() - 1;
  auto axis = [&](int v) {
    const double p = v * double(last) / 255.0;
    const int i0 = std::min(int(p), last);
    return std::tuple(i0, std::min(i0 + 1, last), p - i0);
  };
  const auto [r0, r1, fr] = axis(r);
  const auto [g0, g1, fg] = axis(g);
  const auto [b0, b1, fb] = axis(b);
  std::array<double, 3> out{};
  for (int ri : {0, 1})
    for (int gi : {0, 1})
      for (int bi : {0, 1}) {
        const double weight = (ri ? fr : 1 - fr) * (gi ? fg : 1 - fg) * (bi ? fb : 1 - fb);
        const gfx::RGBA e = t.entry(ri ? r1 : r0, gi ? g1 : g0, bi ? b1 : b0);
        out[0] += weight * e.r;
        out[1] += weight * e.g;
        out[2] += weight * e.b;
      }
  return out;
}

WordBitmap randomPicture(int w, int h, uint32_t seed) {
  WordBitmap picture(w, h);
  std::mt19937 random(seed);
  for (auto& word : picture.words) word = 0xFF000000u | (random() & 0xFFFFFF);
  return picture;
}

class ColorKernels : public kvtest::TestEnvironment {
 protected:
  void TearDown() override {
    gfx::forcePortableColorKernels(false);
    gfx::forceAvx2ColorKernels(false);
    kvtest::TestEnvironment::TearDown();
  }
  // Runs `work` with each kernel path this machine has (the best twice where that is AVX2).
  template <class Work>
  void onEveryPath(Work work) {
    for (int path : {0, 1, 2}) {
      gfx::forceAvx2ColorKernels(path == 1);
      gfx::forcePortableColorKernels(path == 2);
      SCOPED_TRACE(gfx::colorKernelPath());
      work();
    }
    gfx::forceAvx2ColorKernels(false);
    gfx::forcePortableColorKernels(false);
  }
};

TEST_F(ColorKernels, HaldImagesOfEveryLevelAreReadAndOthersRefused) {
  for (int level : {2, 4, 8}) {
    WordBitmap image = haldImage(level, [](int r, int g, int b) { return rgb(r, g, b); });
    auto table = HaldTable::fromPixels(image.buffer());
    ASSERT_TRUE(table.ok()) << level;
    EXPECT_EQ(table->level(), level);
    EXPECT_EQ(table->size(), level * level);
    EXPECT_EQ(table->entry(1, 0, level * level - 1), (gfx::RGBA{1, 0, uint8_t(level * level - 1), 255}));
  }
  for (auto [w, h] : {std::pair{500, 500}, {512, 511}, {1, 1}, {26, 26}}) {
    WordBitmap image(w, h);
    auto table = HaldTable::fromPixels(image.buffer());
    ASSERT_FALSE(table.ok()) << w << " x " << h;
    EXPECT_EQ(table.error().code, gfx::kColorKernelNotAHaldImage);
  }
}

TEST_F(ColorKernels, TheIdentityTableGivesEveryColourBackExactly) {
  // Every value on every channel, and random colours.
  WordBitmap picture = randomPicture(256, 64, 7);
  for (int v = 0; v < 256; ++v) picture.at(v, 0) = rgb(v, 255 - v, (v * 7) & 0xFF);
  WordBitmap identityImage = haldImage(8, [](int r, int g, int b) {
    auto v = [](int i) { return int(std::lround(i * 255.0 / 63)); };
    return rgb(v(r), v(g), v(b));
  });
  for (const HaldTable& table : {HaldTable::identity(8), *HaldTable::fromPixels(identityImage.buffer())}) {
    onEveryPath([&] {
      WordBitmap out(picture.w, picture.h, 0);
      ASSERT_TRUE(gfx::applyHaldTable(picture.buffer(), out.buffer(), table).ok());
      EXPECT_EQ(out.words, picture.words);
    });
  }
}

TEST_F(ColorKernels, ValuesBetweenEntriesAreInterpolated) {
  // Level 2: four levels an axis, at 0, 85, 170 and 255. A table linear in the levels is
  // interpolated exactly: red 10 r + g, green 50 g, blue 20 b + 5 r (r, g, b the level
  // positions v x 3 / 255).
  WordBitmap image = haldImage(2, [](int r, int g, int b) { return rgb(10 * r + g, 50 * g, 20 * b + 5 * r); });
  const HaldTable table = *HaldTable::fromPixels(image.buffer());
  struct Case {
    uint32_t in, out;
  };
  const Case cases[] = {
      {rgb(0, 0, 0), rgb(0, 0, 0)},
      {rgb(255, 255, 255), rgb(33, 150, 75)},
      {rgb(85, 170, 255), rgb(12, 100, 65)},          // on entries
      {rgb(42, 127, 200), rgb(6, 75, 50)},            // 6.44, 74.71, 49.53
      {rgb(128, 64, 10), rgb(16, 38, 10)},            // 15.81, 37.65, 9.88
      {rgb(254, 1, 129), rgb(30, 1, 45)},             // 29.89, 0.59, 45.30
      {rgb(100, 50, 25, 128), rgb(13, 30, 12, 128)},  // translucent: straight (199, 100, 50)
  };
  onEveryPath([&] {
    WordBitmap picture(8, 1), out(8, 1, 0);
    for (size_t i = 0; i < std::size(cases); ++i) picture.at(int(i), 0) = cases[i].in;
    ASSERT_TRUE(gfx::applyHaldTable(picture.buffer(), out.buffer(), table).ok());
    for (size_t i = 0; i < std::size(cases); ++i)
      EXPECT_EQ(out.at(int(i), 0), cases[i].out) << i << std::hex << ": " << out.at(int(i), 0);
  });

  // A curved table (products of the levels, as a look's curves make) against plain trilinear
  // interpolation of random colours: the nearest level, or the other side of a tie.
  std::mt19937 random(3);
  WordBitmap curved = haldImage(8, [&](int, int, int) { return 0xFF000000u | (random() & 0xFFFFFF); });
  const HaldTable rough = *HaldTable::fromPixels(curved.buffer());
  WordBitmap picture = randomPicture(64, 64, 11);
  onEveryPath([&] {
    WordBitmap out(64, 64, 0);
    ASSERT_TRUE(gfx::applyHaldTable(picture.buffer(), out.buffer(), rough).ok());
    for (size_t i = 0; i < picture.words.size(); ++i) {
      const uint32_t in = picture.words[i];
      const auto want = trilinear(rough, red(in), green(in), blue(in));
      const int got[3] = {red(out.words[i]), green(out.words[i]), blue(out.words[i])};
      for (int c = 0; c < 3; ++c) ASSERT_LE(std::abs(got[c] - want[c]), 0.5 + 1e-3) << i << " channel " << c;
    }
  });
}

TEST_F(ColorKernels, AStretchedMapBlendsByModeAndOpacity) {
  // A map black on the left, white on the right, stretched over 8 x 2 pixels with "normal":
  // the ramp between the two pixel centres, the edges extended.
  WordBitmap ramp(2, 1);
  ramp.at(0, 0) = rgb(0, 0, 0);
  ramp.at(1, 0) = rgb(255, 255, 255);
  onEveryPath([&] {
    WordBitmap picture(8, 2, rgb(9, 9, 9));
    ASSERT_TRUE(gfx::blendStretchedMap(picture.buffer(), ramp.buffer(), BlendMode::Normal, 1).ok());
    const int want[8] = {0, 0, 32, 96, 159, 223, 255, 255};
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 8; ++x) EXPECT_EQ(picture.at(x, y), rgb(want[x], want[x], want[x])) << x << ", " << y;
  });

  // Each mode on a picture of (200, 100, 30) under a flat map of (128, 128, 0).
  struct Case {
    BlendMode mode;
    double opacity;
    uint32_t out;
  };
  const Case cases[] = {
      {BlendMode::Normal, 1, rgb(128, 128, 0)},    {BlendMode::Multiply, 1, rgb(100, 50, 0)},
      {BlendMode::Screen, 1, rgb(228, 178, 30)},   {BlendMode::Overlay, 1, rgb(200, 100, 0)},
      {BlendMode::SoftLight, 1, rgb(200, 100, 4)}, {BlendMode::Multiply, 0.5, rgb(150, 75, 15)},
      {BlendMode::Multiply, 0, rgb(200, 100, 30)},
  };
  WordBitmap flat(3, 3, rgb(128, 128, 0));
  onEveryPath([&] {
    for (const Case& c : cases) {
      WordBitmap picture(5, 4, rgb(200, 100, 30));
      ASSERT_TRUE(gfx::blendStretchedMap(picture.buffer(), flat.buffer(), c.mode, c.opacity).ok());
      EXPECT_EQ(picture.at(4, 3), c.out) << int(c.mode) << " at " << c.opacity << std::hex << ": " << picture.at(4, 3);
    }
    // A half-covering map blends half way; a translucent picture keeps its alpha and stays
    // premultiplied.
    WordBitmap halfMap(1, 1, rgb(0, 0, 0, 128));
    WordBitmap picture(1, 1, rgb(200, 100, 30));
    ASSERT_TRUE(gfx::blendStretchedMap(picture.buffer(), halfMap.buffer(), BlendMode::Normal, 1).ok());
    EXPECT_EQ(picture.at(0, 0), rgb(99, 50, 15));
    WordBitmap glass(1, 1, rgb(100, 50, 0, 100));
    WordBitmap white(1, 1, rgb(255, 255, 255));
    ASSERT_TRUE(gfx::blendStretchedMap(glass.buffer(), white.buffer(), BlendMode::Screen, 1).ok());
    EXPECT_EQ(glass.at(0, 0), rgb(100, 100, 100, 100));
  });
}

TEST_F(ColorKernels, VectorAndPortablePathsAndOneThreadOrAllGiveTheSameBytes) {
  // A picture with translucent and odd-sized rows, so the vector path meets its fallbacks.
  WordBitmap picture = randomPicture(1001, 333, 5);
  for (size_t i = 0; i < picture.words.size(); i += 97) picture.words[i] = rgb(50, 40, 30, int(i % 256) & 0xF0);
  for (auto& w : picture.words)
    if ((w >> 24) < 255)
      w = rgb(std::min(red(w), int(w >> 24)), std::min(green(w), int(w >> 24)), std::min(blue(w), int(w >> 24)),
              int(w >> 24));
  std::mt19937 random(9);
  WordBitmap haldPixels = haldImage(8, [&](int r, int g, int b) {
    return rgb(std::min(255, r * 4 + int(random() % 9)), 255 - g * 4, std::min(255, b * 3 + 40));
  });
  const HaldTable table = *HaldTable::fromPixels(haldPixels.buffer());
  WordBitmap vignette = randomPicture(37, 29, 4);

  auto filtered = [&] {
    WordBitmap out(picture.w, picture.h, 0);
    EXPECT_TRUE(gfx::applyHaldTable(picture.buffer(), out.buffer(), table).ok());
    EXPECT_TRUE(gfx::blendStretchedMap(out.buffer(), vignette.buffer(), BlendMode::SoftLight, 0.7).ok());
    return out.words;
  };
  const auto reference = filtered();
  gfx::forceAvx2ColorKernels(true);
  EXPECT_EQ(filtered(), reference) << gfx::colorKernelPath();
  gfx::forceAvx2ColorKernels(false);
  gfx::forcePortableColorKernels(true);
  EXPECT_EQ(filtered(), reference) << "portable";
  gfx::forcePortableColorKernels(false);

  // Every worker of the pool held busy: the calling thread does every row alone.
  std::vector<uint32_t> alone;
  {
    kvtest::HeldWorkers held;
    alone = filtered();
  }
  EXPECT_EQ(alone, reference) << "one thread";
}

TEST_F(ColorKernels, BadBuffersAreRefusedUntouched) {
  WordBitmap a(4, 4, rgb(1, 2, 3)), b(4, 5, rgb(4, 5, 6));
  const HaldTable table = HaldTable::identity(2);
  EXPECT_EQ(gfx::applyHaldTable(a.buffer(), b.buffer(), table).error().code, gfx::kColorKernelSizeMismatch);
  EXPECT_EQ(gfx::applyHaldTable(PixelBuffer{}, a.buffer(), table).error().code, gfx::kColorKernelInvalidBuffer);
  EXPECT_EQ(gfx::blendStretchedMap(a.buffer(), PixelBuffer{}, BlendMode::Normal, 1).error().code,
            gfx::kColorKernelInvalidBuffer);
  EXPECT_EQ(b.words, std::vector<uint32_t>(20, rgb(4, 5, 6)));
  EXPECT_EQ(a.words, std::vector<uint32_t>(16, rgb(1, 2, 3)));
}

TEST_F(ColorKernels, ProgramsAreReadAndBadLinesNamed) {
  using Step = gfx::FilterProgram::Step;
  auto program = gfx::FilterProgram::parse(
      "# 天青: cool blue-green\n\n  lookup 1   # the colours\nmap 2 multiply 0.8\nmap 3 screen\n");
  ASSERT_TRUE(program.ok()) << program.error().message;
  EXPECT_EQ(program->steps(), (std::vector<Step>{{Step::Kind::Lookup, 1, BlendMode::Normal, 1},
                                                 {Step::Kind::Map, 2, BlendMode::Multiply, 0.8},
                                                 {Step::Kind::Map, 3, BlendMode::Screen, 1}}));
  EXPECT_TRUE(gfx::FilterProgram::parse("# nothing to do\n")->steps().empty());

  const std::pair<const char*, const char*> bad[] = {
      {"lookup", "line 1: lookup takes one input"},
      {"\nlookup 6", "line 2: the input \"6\" is not 1 to 5"},
      {"lookup 0", "not 1 to 5"},
      {"map 2 burn 1", "unknown blend mode \"burn\""},
      {"map 2 multiply 1.5", "not a number from 0 to 1"},
      {"map 2 multiply nan", "not a number from 0 to 1"},
      {"map 2", "map takes an input, a mode and an opacity"},
      {"curve 1", "unknown step \"curve\""},
  };
  for (const auto& [text, says] : bad) {
    auto parsed = gfx::FilterProgram::parse(text);
    ASSERT_FALSE(parsed.ok()) << text;
    EXPECT_EQ(parsed.error().code, gfx::kFilterProgramSyntax);
    EXPECT_NE(parsed.error().message.find(says), std::string::npos) << parsed.error().message;
  }
}

TEST_F(ColorKernels, ProgramsRunTheirStepsInOrderOrNotAtAll) {
  auto program = gfx::FilterProgram::parse("lookup 1\nmap 2 multiply 1\n");
  ASSERT_TRUE(program.ok());
  // Input 1 turns everything to (200, 100, 50); input 2 halves it.
  WordBitmap hald = haldImage(2, [](int, int, int) { return rgb(200, 100, 50); });
  WordBitmap half(2, 2, rgb(128, 128, 128));
  WordBitmap notHald(10, 10);
  std::vector<gfx::FilterProgram::Input> inputs(3);
  inputs[1].pixels = notHald.buffer();
  inputs[2].pixels = half.buffer();
  EXPECT_EQ(program->prepare(inputs).error().code, gfx::kFilterProgramBadInput);

  WordBitmap picture(3, 3, rgb(1, 2, 3));
  const auto before = picture.words;
  // Missing inputs, or one not prepared: nothing is drawn.
  EXPECT_EQ(program->run(picture.buffer(), std::span(inputs).first(1)).error().code, gfx::kFilterProgramMissingInput);
  EXPECT_EQ(program->run(picture.buffer(), inputs).error().code, gfx::kFilterProgramBadInput);
  EXPECT_EQ(picture.words, before);

  inputs[1].pixels = hald.buffer();
  ASSERT_TRUE(program->prepare(inputs).ok());
  ASSERT_TRUE(program->run(picture.buffer(), inputs).ok());
  EXPECT_EQ(picture.words, std::vector<uint32_t>(9, rgb(100, 50, 25)));
  // From a source apart, which stays as it was, whichever step comes first.
  auto mapFirst = gfx::FilterProgram::parse("map 2 multiply 1\nlookup 1\n");
  for (const auto* p : {&*program, &*mapFirst}) {
    WordBitmap source(3, 3, rgb(1, 2, 3)), out(3, 3, 0);
    ASSERT_TRUE(p->run(source.buffer(), out.buffer(), inputs).ok());
    EXPECT_EQ(source.words, before);
    EXPECT_EQ(out.words, std::vector<uint32_t>(9, p == &*program ? rgb(100, 50, 25) : rgb(200, 100, 50)));
  }
  // The table read once is kept for the next frame.
  const auto table = inputs[1].table;
  ASSERT_TRUE(program->prepare(inputs).ok());
  EXPECT_EQ(inputs[1].table, table);
}

}  // namespace
