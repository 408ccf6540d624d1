#include "platform/graphics/font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "platform/graphics/text_layout.h"
#include "tests/graphics/font_fixture.h"
#include "tests/support/test_env.h"

namespace {

using gfx::Font;

struct NameCase {
  const char* name;
  const char* family;
  int weight;
  bool italic;
  bool available;
};

TEST(Font, NamesResolveToInstalledFacesOrTheSystemFont) {
  const NameCase cases[] = {
      {"Noto Sans CJK SC", "Noto Sans CJK SC", 400, false, true},
      {"DejaVu Sans", "DejaVu Sans", 400, false, true},
      {"dejavu serif", "DejaVu Serif", 400, false, true},             // family names ignore case
      {"DejaVuSans-Bold", "DejaVu Sans", 700, false, true},           // PostScript name
      {"DejaVu Serif Bold Italic", "DejaVu Serif", 700, true, true},  // full name
      {"FZQKBYSJW--GB1-0", "Noto Serif CJK SC", 400, false, true},    // the app's book face
      {"FZLanTingHeiS-R-GB", "Noto Sans CJK SC", 400, false, true},   // the app's sans face
      {"SentyTEA-Basic", "Noto Sans CJK SC", 400, false, false},      // not installed: system
      {"", "Noto Sans CJK SC", 400, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Font f = Font::named(c.name, 13);
    EXPECT_EQ(f.familyName(), c.family);
    EXPECT_EQ(f.weightValue(), c.weight);
    EXPECT_EQ(f.isItalic(), c.italic);
    EXPECT_EQ(f.pointSize(), 13);
    EXPECT_EQ(Font::isAvailable(c.name), c.available);
  }
}

TEST(Font, SystemFontsAndSizes) {
  EXPECT_EQ(Font::systemFont(14.5).familyName(), Font::kSystemFamily);
  EXPECT_FALSE(Font::systemFont(14.5).isBold());
  EXPECT_TRUE(Font::boldSystemFont(15).isBold());
  EXPECT_EQ(Font::boldSystemFont(15).withSize(9), Font::boldSystemFont(9));
  // Sizes that cannot be drawn become the default size rather than an invalid font.
  for (double bad : {0.0, -3.0, double(NAN), double(INFINITY)})
    EXPECT_EQ(Font::systemFont(bad).pointSize(), Font::kDefaultSize);
  // An absurd size (a template's "font_size": 2e82) is the largest size, and measures as it.
  for (double huge : {Font::kMaxSize + 1, 2.2e82}) {
    EXPECT_EQ(Font::named("DejaVu Sans", huge).pointSize(), Font::kMaxSize) << huge;
    EXPECT_NEAR(Font::systemFont(huge).ascender(), 1.160 * Font::kMaxSize, 1) << huge;
  }
  EXPECT_EQ(Font(), Font::systemFont(Font::kDefaultSize));
}

TEST(Font, MetricsComeFromTheFontFile) {
  // Noto Sans CJK: ascender 1160, descender -288, no line gap, per 1000 units.
  Font cjk = Font::systemFont(14.5);
  EXPECT_NEAR(cjk.ascender(), 1.160 * 14.5, 0.01);
  EXPECT_NEAR(cjk.descender(), -0.288 * 14.5, 0.01);
  EXPECT_EQ(cjk.leading(), 0);
  EXPECT_NEAR(cjk.lineHeight(), 1.448 * 14.5, 0.01);
  // DejaVu Sans: ascender 1901, descender -483 per 2048 units.
  Font dejavu = Font::named("DejaVu Sans", 20);
  EXPECT_NEAR(dejavu.ascender(), 1901.0 / 2048 * 20, 0.01);
  EXPECT_NEAR(dejavu.descender(), -483.0 / 2048 * 20, 0.01);
}

class FontRegistration : public kvtest::TestEnvironment {};

TEST_F(FontRegistration, RegisteredFileIsUsableByFamilyName) {
  auto path = kvtest::makeRenamedFont(scratch("fonts"), "KvTest");
  ASSERT_FALSE(path.empty());
  EXPECT_FALSE(Font::isAvailable("KvTest Sans"));
  gfx::AttributedString probe("Kavelin", {Font::systemFont(20), {}, {}, {}});
  gfx::singleLineWidth(probe);
  ASSERT_GT(gfx::TextMeasureCache::size(), 0u);

  ASSERT_TRUE(Font::registerFontFile(path).ok());
  EXPECT_TRUE(Font::registerFontFile(path).ok());  // again: harmless
  // Measurements made before may have fallen back for a name that now exists.
  EXPECT_EQ(gfx::TextMeasureCache::size(), 0u);

  Font registered = Font::named("KvTest Sans", 20);
  EXPECT_EQ(registered.familyName(), "KvTest Sans");
  EXPECT_EQ(Font::named("KvTestSans", 20).familyName(), "KvTest Sans");
  // The text is laid out with the registered design, not the system font.
  auto width = [](Font f) { return gfx::singleLineWidth(gfx::AttributedString("Kavelin", {f, {}, {}, {}})); };
  EXPECT_DOUBLE_EQ(width(registered), width(Font::named("DejaVu Sans", 20)));
  EXPECT_NE(width(registered), width(Font::systemFont(20)));
  // Characters the registered font lacks come from the CJK system font.
  gfx::AttributedString chinese("善物", {registered, {}, {}, {}});
  EXPECT_DOUBLE_EQ(gfx::singleLineWidth(chinese), 40);
}

TEST_F(FontRegistration, FontLineGapAddsLeadingBetweenLines) {
  // A line gap of 410 units at 20 points is 4.00 points of leading on every line.
  auto path = kvtest::makeRenamedFont(scratch("fonts"), "KvGaps", 410);
  ASSERT_TRUE(Font::registerFontFile(path).ok());
  Font f = Font::named("KvGaps Sans", 20);
  EXPECT_NEAR(f.leading(), 410.0 / 2048 * 20, 0.01);
  EXPECT_NEAR(f.lineHeight(), (1901.0 + 483 + 410) / 2048 * 20, 0.01);
  auto m = gfx::measureText(gfx::AttributedString("one\ntwo", {f, {}, {}, {}}), {0, 0});
  EXPECT_EQ(m.lineCount, 2);
  EXPECT_NEAR(m.size.height, 2 * f.lineHeight(), 0.01);
}

TEST_F(FontRegistration, BadFilesAreRefusedWithAReason) {
  auto dir = scratch("fonts");
  std::ofstream(dir / "notes.ttf") << "not a font at all";
  std::ofstream(dir / "empty.otf");
  for (auto path : {dir / "missing.ttf", dir / "notes.ttf", dir / "empty.otf", dir}) {
    SCOPED_TRACE(path.string());
    auto status = Font::registerFontFile(path);
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error().message.find(path.string()), std::string::npos);
  }
  EXPECT_EQ(Font::named("notes", 12), Font::systemFont(12));
}

}  // namespace
