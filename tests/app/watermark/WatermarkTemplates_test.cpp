// Our own templates: the bundle's two template folders and the development server's sample
// packs, as the bundle tool makes them. Every template reads, every image it names loads, and
// together they use everything the canvas lays out.
#include <fstream>
#include <set>

#include "platform/foundation/bundle.h"
#include "platform/foundation/files.h"
#include "platform/foundation/zip_extract.h"
#include "platform/graphics/font.h"
#include "tests/app/watermark/watermark_test_env.h"
#include "tests/support/test_env.h"
#include "watermark/WatermarkImage.h"
#include "watermark/WatermarkManager.h"

namespace {

namespace fs = std::filesystem;
using fnd::Value;
using kv::WatermarkInfoModel;
using kvtest::Templates;
using kvtest::templatesIn;

std::vector<std::string> namesOf(const Templates& templates) {
  std::vector<std::string> names;
  // A template without a name becomes an empty string, so it still keeps its place in the order
  // being compared.
  for (const auto& t : templates) names.push_back(t->name.value_or(""));
  return names;
}

// Every image a template names loads through the template image rule, in its own proportions,
// and its thumbnail is 100 x 100 points.
void expectImagesLoad(const Templates& templates) {
  for (const auto& t : templates) {
    // The preview image named by preview_img has to load at exactly 100 by 100.
    const auto preview = kv::watermarkImageNamed(*t, t->preview_img);
    ASSERT_TRUE(preview) << *t->name;
    EXPECT_EQ(preview->size(), gfx::Size(100, 100)) << *t->name;
    for (const auto& image : t->img) {
      const auto loaded = kv::watermarkImageNamed(*t, image->file_name);
      ASSERT_TRUE(loaded) << *t->name << " " << image->file_name.value_or("");
      // The loaded proportions must match the declared size within 0.02; a declared 200 by 100
      // accepts ratios from 1.98 to 2.02.
      EXPECT_NEAR(loaded->size().width / loaded->size().height, image->size.width / image->size.height, 0.02)
          << *image->file_name;
      // The half-point allowance lets rounding pass but fails an image narrower than the width the
      // template declares.
      EXPECT_GE(loaded->size().width, image->size.width - 0.5) << *image->file_name;
    }
  }
}

class WatermarkTemplatesTest : public kvtest::TestEnvironment {
 protected:
  static fs::path bundleFolder(const char* name) { return kvtest::bundleDir() / name; }
};

TEST_F(WatermarkTemplatesTest, TheDefaultFolderListsEverydayTemplatesThenTheMonthsAndClassicHasSixOrMore) {
  // The default folder lists three everyday templates first and then month01 through month12, in
  // exactly this order.
  const auto defaults = templatesIn(bundleFolder("watermark_default.bundle"));
  EXPECT_EQ(namesOf(defaults), (std::vector<std::string>{"default01", "default02", "default03", "month01", "month02",
                                                         "month03", "month04", "month05", "month06", "month07",
                                                         "month08", "month09", "month10", "month11", "month12"}));
  const auto classic = templatesIn(bundleFolder("watermark_classic.bundle"));
  EXPECT_GE(classic.size(), 6u);
  std::set<std::string> distinct;
  for (const auto& name : namesOf(defaults)) distinct.insert(name);
  // set::insert returns false as its second value for a name already present, so a classic name
  // repeating a default or another classic name is reported.
  for (const auto& name : namesOf(classic)) EXPECT_TRUE(distinct.insert(name).second) << name << " twice";
  expectImagesLoad(defaults);
  expectImagesLoad(classic);
}

TEST_F(WatermarkTemplatesTest, OurTemplatesTogetherUseEverythingTheCanvasLaysOut) {
  Templates all = templatesIn(bundleFolder("watermark_default.bundle"));
  for (const auto& t : templatesIn(bundleFolder("watermark_classic.bundle"))) all.push_back(t);
  // The sample packs are ours too (a one-column vertical text cut to its container is one of
  // theirs).
  const fs::path packs = KV_DEVSERVER_PACKS_DIR;
  // Each pack listed in packs.json has its download zip extracted into its own scratch folder,
  // named from the id's JSON text. Its templates are then added to the ones from the bundle.
  for (const auto& pack : Value::parse(fnd::files::read(packs / "packs.json").value())) {
    const fs::path folder = scratch("pack-" + pack["id"].dump());
    ASSERT_TRUE(fnd::extractZip(packs / pack["download"].get<std::string>(), folder).ok());
    for (const auto& t : templatesIn(folder)) all.push_back(t);
  }

  // The font pack's family, as the app registers it at launch.
  const fs::path fonts = scratch("fonts");
  // The font pack is registered so that isAvailable can tell its fonts apart from names that no
  // font provides.
  ASSERT_TRUE(fnd::extractZip(*fnd::Bundle::main().pathForResource("FontFile", "zip"), fonts).ok());
  const auto fontFiles = fnd::files::list(fonts);
  ASSERT_TRUE(fontFiles.ok());
  for (const auto& name : *fontFiles) ASSERT_TRUE(gfx::Font::registerFontFile(fonts / name).ok());

  std::set<std::string> seen;
  for (const auto& t : all) {
    const auto& c = *t->container;
    // Each property a template uses becomes a feature string, and the loop at the end requires
    // every listed string to appear at least once.
    seen.insert(c.move ? "container move YES" : "container move NO");
    for (const auto& image : t->img) {
      if (!image->fixed) seen.insert("image in the container");
      else seen.insert(image->size == gfx::Size(320, 320) ? "full-canvas fixed image" : "movable fixed image");
    }
    for (const auto& text : t->text) {
      if (text->shadow) seen.insert("shadow");
      const std::string font = text->font_name.value_or("");
      // The name "system" is checked first, and other names are sorted by whether a registered
      // font answers to them.
      if (font == "system") seen.insert("font system");
      else if (gfx::Font::isAvailable(font)) seen.insert("font of the font pack");
      else seen.insert("missing font");
      if (text->isVertical()) {
        // Columns as tall as the container: a text longer than that takes several.
        const double column = c.size.height,
                     length = text->default_text->size() / 3.0 * (text->font_size + text->textKern);
        seen.insert("vertical text_line " + std::to_string(text->text_line) +
                    (length > column ? " several columns" : " one column"));
      } else {
        seen.insert("horizontal align " + std::to_string(text->text_align));
        if (text->text_align == 1 && text->text_align_y == 1) seen.insert("centred vertically");
      }
      if (const auto& o = text->official) {
        // Official type 1 is the city and type 2 a date, recorded with its time_style; any other
        // type counts as no automatic text.
        seen.insert(o->type == 1   ? "city"
                    : o->type == 2 ? "date style " + std::to_string(o->time_style)
                                   : "no automatic text");
        seen.insert(kv::watermarkFixedIsTrue(o->fixed) ? "sub-text on the canvas" : "sub-text in the container");
      }
    }
  }
  // A feature no template uses fails here, and the message names it.
  for (const char* feature : {"container move YES",
                              "container move NO",
                              "image in the container",
                              "full-canvas fixed image",
                              "movable fixed image",
                              "shadow",
                              "font system",
                              "font of the font pack",
                              "missing font",
                              "vertical text_line 1 one column",
                              "vertical text_line 1 several columns",
                              "vertical text_line 0 several columns",
                              "horizontal align 0",
                              "horizontal align 1",
                              "horizontal align 2",
                              "centred vertically",
                              "city",
                              "date style 0",
                              "date style 3",
                              "date style 1",
                              "sub-text on the canvas",
                              "sub-text in the container"})
    EXPECT_TRUE(seen.count(feature)) << feature;
}

TEST_F(WatermarkTemplatesTest, SamplePacksAreZipsOfTemplatesWithAnIconAndThreePreviews) {
  const fs::path packs = KV_DEVSERVER_PACKS_DIR;
  auto listText = fnd::files::read(packs / "packs.json");
  ASSERT_TRUE(listText.ok());
  const Value list = Value::parse(*listText);
  // At least three packs have to be listed.
  ASSERT_GE(list.size(), 3u);
  bool vertical = false;
  for (const auto& pack : list) {
    const std::string id = pack["id"].dump();
    EXPECT_FALSE(pack["title"].get<std::string>().empty());
    EXPECT_FALSE(pack["desc"].get<std::string>().empty());

    const fs::path folder = scratch("pack-" + id);
    ASSERT_TRUE(fnd::extractZip(packs / pack["download"].get<std::string>(), folder).ok()) << id;
    const auto templates = templatesIn(folder);
    EXPECT_GE(templates.size(), 2u) << id;
    expectImagesLoad(templates);
    for (const auto& t : templates)
      for (const auto& text : t->text) vertical = vertical || text->isVertical();

    const auto icon = gfx::Image::fromFile(packs / pack["icon"].get<std::string>());
    ASSERT_TRUE(icon.ok()) << id;
    // Each pack needs a 160 by 160 icon and exactly three preview photos of 640 by 640.
    EXPECT_EQ(icon.value()->size(), gfx::Size(160, 160));
    ASSERT_EQ(pack["pics"].size(), 3u);
    for (const auto& pic : pack["pics"]) {
      const auto photo = gfx::Image::fromFile(packs / pic.get<std::string>());
      ASSERT_TRUE(photo.ok()) << pic;
      EXPECT_EQ(photo.value()->size(), gfx::Size(640, 640));
    }
  }
  EXPECT_TRUE(vertical) << "one pack sets its texts vertically";
}

}  // namespace
