// Every bundled and sample-pack template as the camera will merge it over a photo, at 320 and
// 375 points wide: one sheet per template and width with three panels (the camera's default
// text; a typed text mixing Chinese, Latin letters and digits; a long typed text), and the edit
// outline caught mid-flash. The PNGs are written to the sandbox and kept in $KV_SNAPSHOT_DIR
// when set, for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/foundation/files.h"
#include "platform/foundation/zip_extract.h"
#include "platform/graphics/bitmap_context.h"
#include "platform/graphics/font.h"
#include "platform/render/window_renderer.h"
#include "platform/ui/controls/image_view.h"
#include "tests/app/watermark/watermark_test_env.h"
#include "tests/support/image_fixtures.h"

namespace {

namespace fs = std::filesystem;
using kv::WatermarkCanvasView;
using kvtest::Templates;

constexpr char kDefaultHint[] = "标记物品特点";
constexpr char kMixedText[] = "手冲V60 咖啡3杯";
constexpr char kLongText[] = "人间有味是清欢Kavelin2026此心安处是吾乡";

class WatermarkCanvasSnapshot : public kvtest::CanvasTestEnvironment {
 protected:
  void SetUp() override {
    CanvasTestEnvironment::SetUp();
    // The font pack's family, as the app registers it at launch.
    const fs::path fonts = scratch("fonts");
    ASSERT_TRUE(fnd::extractZip(*fnd::Bundle::main().pathForResource("FontFile", "zip"), fonts).ok());
    const auto fontFiles = fnd::files::list(fonts);
    ASSERT_TRUE(fontFiles.ok());
    for (const auto& name : *fontFiles) ASSERT_TRUE(gfx::Font::registerFontFile(fonts / name).ok());
  }

  // Our templates: the bundle's two folders, then the sample packs unzipped.
  Templates ourTemplates() {
    Templates all = kvtest::templatesIn(kvtest::bundleDir() / "watermark_default.bundle");
    for (const auto& t : kvtest::templatesIn(kvtest::bundleDir() / "watermark_classic.bundle")) all.push_back(t);
    const fs::path packs = KV_DEVSERVER_PACKS_DIR;
    for (const auto& pack : fnd::Value::parse(fnd::files::read(packs / "packs.json").value())) {
      const fs::path folder = scratch("pack-" + pack["id"].dump());
      EXPECT_TRUE(fnd::extractZip(packs / pack["download"].get<std::string>(), folder).ok());
      for (const auto& t : kvtest::templatesIn(folder)) all.push_back(t);
    }
    return all;
  }

  static gfx::ImagePtr photo(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "photo-%02d.jpg", n);
    return gfx::Image::fromFile(fs::path(KV_DEVSERVER_IMAGES_DIR) / name).value();
  }

  // The photo with the canvas drawn over it, as the merge lays it.
  static void drawPanel(gfx::DrawingContext& c, const gfx::Image& picture, WatermarkCanvasView& canvas, double x) {
    const double w = canvas.bounds().width();
    c.drawImage(picture, {x, 0, w, w});
    auto mark = canvas.snapshotImage();
    ASSERT_TRUE(mark.ok()) << mark.error().message;
    c.drawImage(**mark, {x, 0, w, w});
  }

  // Writes `image` as `name` (a photo sheet as JPEG, anything else as PNG) into the sandbox,
  // and a copy into $KV_SNAPSHOT_DIR when set.
  fs::path keep(const gfx::Image& image, const std::string& name) {
    const fs::path file = scratch("snapshots") / name;
    if (file.extension() == ".jpg") {
      auto jpeg = image.jpegData(0.9);
      EXPECT_TRUE(jpeg.ok() && fnd::files::writeAtomically(
                                   file, std::string_view(reinterpret_cast<const char*>(jpeg->data()), jpeg->size()))
                                   .ok());
    } else {
      EXPECT_TRUE(image.writePNG(file).ok());
    }
    if (const char* dir = std::getenv("KV_SNAPSHOT_DIR"))
      fs::copy_file(file, fs::path(dir) / name, fs::copy_options::overwrite_existing);
    return file;
  }
};

class WatermarkCanvasSheets : public WatermarkCanvasSnapshot, public testing::WithParamInterface<ui::ScreenModel> {};

TEST_P(WatermarkCanvasSheets, EveryTemplateOverAPhoto) {
  useScreen(GetParam());
  const double w = screenWidth();
  int n = 0;
  for (const auto& info : ourTemplates()) {
    SCOPED_TRACE(*info->name);
    const auto picture = photo(1 + n++ % 20);
    auto sheet = gfx::BitmapContext::create({3 * w + 20, w}, 2, true);
    ASSERT_TRUE(sheet.ok());
    sheet->context().setFillColor(gfx::Color::rgb(22, 18, 17));
    sheet->context().fillRect({0, 0, 3 * w + 20, w});

    const char* texts[] = {nullptr, kMixedText, kLongText};
    for (int panel = 0; panel < 3; ++panel) {
      // As the camera applies a template and its hint, then the user types and closes the
      // keyboard.
      auto canvas = makeCanvas();
      canvas->resetPositionCenter();
      canvas->setInfoModel(info);
      canvas->setDefaultText(std::string(kDefaultHint));
      if (texts[panel]) {
        type(texts[panel]);
        canvas->formatVerticalText();
      }
      // The typed text shows in a main text.
      const auto shown = canvas->containerView()->viewWithTag(WatermarkCanvasView::kMainTextTag);
      ASSERT_TRUE(shown);
      nlohmann::json dump;
      shown->addDumpFields(dump);
      EXPECT_EQ(dump.value("text", ""), texts[panel] ? texts[panel] : kDefaultHint);
      drawPanel(sheet->context(), *picture, *canvas, panel * (w + 10));
      canvas->removeFromSuperview();
    }
    keep(*sheet->image(), "canvas-" + std::to_string(int(w)) + "-" + *info->name + ".jpg");
  }
}

// Vertical text reads from the right-hand column leftwards, so a typed text too long for one
// column must keep its right edge, where it begins, on the photo.
TEST_P(WatermarkCanvasSheets, ALongVerticalTextBeginsOnThePhoto) {
  useScreen(GetParam());
  const std::string longText = "晚来天欲雪能饮一杯无绿蚁新醅酒红泥小火炉山中何所有岭上多白云";
  for (const auto& info : ourTemplates()) {
    auto canvas = makeCanvas();
    canvas->resetPositionCenter();
    canvas->setInfoModel(info);
    canvas->setDefaultText(std::string(kDefaultHint));
    if (canvas->isTextVertical()) {
      type(longText);
      const auto shown = canvas->containerView()->viewWithTag(WatermarkCanvasView::kMainTextTag);
      ASSERT_TRUE(shown);
      const gfx::Rect onPhoto = shown->convertRect(shown->bounds(), canvas.get());
      EXPECT_LE(onPhoto.maxX(), canvas->bounds().width()) << *info->name << " at " << screenWidth();
      EXPECT_GT(onPhoto.width(), 30) << *info->name << ": the text takes several columns";
    }
    canvas->removeFromSuperview();
  }
}

INSTANTIATE_TEST_SUITE_P(At, WatermarkCanvasSheets,
                         testing::Values(ui::ScreenModel::Phone320x568, ui::ScreenModel::Phone375x667),
                         [](const auto& info) {
                           return info.param == ui::ScreenModel::Phone320x568 ? std::string("320") : std::string("375");
                         });

// White template texts, across and down, with emoji typed in: the emoji come out in colour in
// what the merge lays over the photo.
TEST_F(WatermarkCanvasSnapshot, TypedEmojiAreDrawnInColourAcrossAndDown) {
  const auto defaults = kvtest::templatesIn(kvtest::bundleDir() / "watermark_default.bundle");
  for (const std::string name : {"default01", "default03"}) {
    SCOPED_TRACE(name);
    auto info = std::find_if(defaults.begin(), defaults.end(), [&](const auto& t) { return *t->name == name; });
    ASSERT_NE(info, defaults.end());
    auto canvas = makeCanvas();
    canvas->setInfoModel(*info);
    canvas->setDefaultText(std::string(kDefaultHint));
    type("好物\U0001F600\u2615");
    const auto text = canvas->containerView()->viewWithTag(WatermarkCanvasView::kMainTextTag);
    ASSERT_TRUE(text);
    auto mark = canvas->snapshotImage();
    ASSERT_TRUE(mark.ok()) << mark.error().message;
    const gfx::Rect shown = text->convertRect(text->bounds(), canvas.get());
    EXPECT_GT(kvtest::colouredPixels(**mark, shown), 150)
        << "in " << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
    keep(**mark, "canvas-emoji-" + name + ".png");
    canvas->removeFromSuperview();
  }
}

TEST_F(WatermarkCanvasSnapshot, TheOutlineMidFlash) {
  // default01 over a photo, as the camera shows it right after applying it.
  auto info = kvtest::templatesIn(kvtest::bundleDir() / "watermark_default.bundle").at(0);
  const double w = screenWidth();
  auto photoView = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, w, w));
  photoView->setImage(photo(5));
  window->addSubview(photoView);
  auto canvas = makeCanvas();
  canvas->setInfoModel(info);
  canvas->setDefaultText(std::string(kDefaultHint));
  // Halfway through the first flash the outlines show at half strength; the snapshot draws
  // what is shown then.
  loop.runFor(0.15);
  int outlines = 0;
  for (const auto& layer : canvas->containerView()->layer().sublayers()) {
    const auto shown = layer->presentationValue("opacity");
    if (auto* shape = dynamic_cast<ui::ShapeLayer*>(layer.get()); shape && shown) {
      EXPECT_NEAR(std::get<double>(*shown), 0.5, 0.05);
      shape->setOpacity(std::get<double>(*shown));
      ++outlines;
    }
  }
  EXPECT_EQ(outlines, 2);
  auto shot = render::renderWindow(*window);
  ASSERT_TRUE(shot.ok());
  keep(**shot, "canvas-outline-mid-flash.png");
}

}  // namespace
