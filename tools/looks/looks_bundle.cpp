/*
 * Turns each look into a filter program and its lookup images, writes them with a menu thumbnail
 * and a property-list index into a bundle folder, and can also lay every look out on a contact
 * sheet. make() builds a Made from a Look. fromWords() turns its pixel words into cairo surfaces,
 * which writeLooks saves as PNGs and filter() hands to the filter engine, which runs the program
 * over a scene picture in place. Both writers build every Made on a thread of its own and join
 * those threads before any shared drawing. Errors travel as strings, empty meaning success.
 */
#include "tools/looks/looks_bundle.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/graphics/filter_program.h"
#include "tools/sampleart/scenes.h"

namespace looks {

namespace {

namespace fs = std::filesystem;

// A level-8 Hald image holds 8^6 = 262144 colours (64 steps per channel), which fill exactly 512 x
// 512.
constexpr int kHaldSide = 512;      // level 8
constexpr int kVignetteSide = 256;  // smooth: stretched over any photo without showing its pixels
constexpr int kThumbnailSide = 200;
// On libjpeg's 0..100 quality scale, handed to sampleart::writeJpeg.
constexpr int kJpegQuality = 92;

// The lookup images of a look and the program that uses them.
struct Image {
  std::string name;  // resource name, without ".png"
  // Both width and height; pixels holds side * side words, row after row.
  int side;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB
};
// The images are numbered by the program from 1, in the order of this vector, and filter() passes
// them to the engine in that same order.
struct Made {
  std::string program;
  std::vector<Image> images;
};

// Each input number is the image count just after its push. A look with a colour change and a
// vignette gets "lookup 1" and "map 2 multiply 1". A look with only a vignette gets "map 1
// multiply 1".
Made make(const Look& look) {
  Made made;
  // The first line names the look, and adds its character text only when that text is not empty.
  made.program = "# " + look.title + " (" + look.name + ")" + (look.character.empty() ? "" : ": " + look.character) +
                 "\n";
  if (look.changesColours()) {
    made.images.push_back({look.name + "_lookup", kHaldSide, haldPixels(look)});
    made.program += "lookup " + std::to_string(made.images.size()) + "\n";
  }
  if (look.vignette) {
    made.images.push_back({look.name + "_vignette", kVignetteSide, vignettePixels(*look.vignette, kVignetteSide)});
    made.program += "map " + std::to_string(made.images.size()) + " multiply 1\n";
  }
  return made;
}

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
// Takes ownership of a cairo surface, so it is destroyed when the Surface goes out of scope.
Surface surface(cairo_surface_t* s) { return Surface(s, &cairo_surface_destroy); }

// An opaque surface of `side` x `side` words.
Surface fromWords(const std::vector<uint32_t>& words, int side, cairo_format_t format) {
  Surface s = surface(cairo_image_surface_create(format, side, side));
  // Flush before touching the memory directly, and mark the surface dirty afterwards, so cairo
  // neither loses its own pending drawing nor keeps stale copies of ours.
  cairo_surface_flush(s.get());
  unsigned char* data = cairo_image_surface_get_data(s.get());
  const int stride = cairo_image_surface_get_stride(s.get());
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // Setting the top byte to full alpha makes the word valid even for ARGB32, whose
      // premultiplied colours equal plain ones only at alpha 255. memcpy stores the native-endian
      // word, which is how cairo lays out its 32-bit pixels.
      const uint32_t w = words[size_t(y) * side + x] | 0xFF000000u;
      // Rows are addressed by stride, which may be wider than side * 4 bytes.
      std::memcpy(data + size_t(y) * stride + size_t(x) * 4, &w, 4);
    }
  cairo_surface_mark_dirty(s.get());
  return s;
}

// `picture` redrawn at side x side.
Surface scaled(cairo_surface_t* picture, int side) {
  Surface out = surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side));
  cairo_t* cr = cairo_create(out.get());
  // One factor, taken from the width, scales both axes, so the aspect ratio is kept. Scaling a
  // 200-wide scene to 200 gives a factor of 1, a plain copy.
  const double s = double(side) / cairo_image_surface_get_width(picture);
  cairo_scale(cr, s, s);
  cairo_set_source_surface(cr, picture, 0, 0);
  // The best filter averages many source pixels, which matters when a large render is shrunk to
  // thumbnail size.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(out.get());
  return out;
}

// The flush puts pending cairo drawing into memory before the engine reads the surface's data
// through its pointer, width, height and stride.
gfx::PixelBuffer pixels(cairo_surface_t* s) {
  cairo_surface_flush(s);
  return {cairo_image_surface_get_data(s), cairo_image_surface_get_width(s), cairo_image_surface_get_height(s),
          size_t(cairo_image_surface_get_stride(s))};
}

// The look run by the filter engine over `picture`, in place, as the app runs it: its program
// text read back and its images as inputs.
std::string filter(const Made& made, cairo_surface_t* picture) {
  auto program = gfx::FilterProgram::parse(made.program);
  if (!program) return program.error().message;
  std::vector<Surface> held;
  // Slot 0 stays default for the picture, so the images take slots 1..n, matching the numbers
  // make() wrote into the program.
  std::vector<gfx::FilterProgram::Input> inputs(1);
  for (const Image& image : made.images) {
    // held keeps every input surface alive until the run is over. Moving the unique_ptrs when the
    // vector grows leaves the cairo pixel memory where it was.
    held.push_back(fromWords(image.pixels, image.side, CAIRO_FORMAT_ARGB32));
    inputs.push_back({pixels(held.back().get()), nullptr});
  }
  // The program is prepared with the inputs and then run over the picture. Either step stops the
  // filter with the engine's message on failure.
  if (auto prepared = program->prepare(inputs); !prepared) return prepared.error().message;
  if (auto ran = program->run(pixels(picture), inputs); !ran) return ran.error().message;
  // The engine has written into the picture's memory, so cairo has to be told its contents
  // changed.
  cairo_surface_mark_dirty(picture);
  return {};
}

// Binary mode keeps "\n" as written. The stream is checked after close() so that a failed final
// flush is reported too.
std::string writeText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
  out.close();
  return out ? std::string() : file.string() + ": cannot write";
}

// made[i] belongs to looks[i]. A look with a lookup and a vignette gets count 3 and the images
// <name>_lookup and <name>_vignette. A look with no images gets count 1 and no "images" key.
std::string filterList(const std::vector<Look>& looks, const std::vector<Made>& made) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<dict>\n";
  for (size_t i = 0; i < looks.size(); ++i) {
    xml += "\t<key>" + looks[i].name + "</key>\n\t<dict>\n\t\t<key>count</key>\n\t\t<integer>" +
           std::to_string(1 + made[i].images.size()) + "</integer>\n";
    if (!made[i].images.empty()) {
      xml += "\t\t<key>images</key>\n\t\t<array>\n";
      for (const Image& image : made[i].images) xml += "\t\t\t<string>" + image.name + "</string>\n";
      xml += "\t\t</array>\n";
    }
    xml += "\t</dict>\n";
  }
  return xml + "</dict>\n</plist>\n";
}

// The scenes the looks are shown over, drawn side by side: the plant by the window (the
// thumbnails' scene), the cutting board, the mug and the spice shelf.
std::vector<Surface> drawScenes() {
  const auto& photos = sampleart::photos();
  // Indices into sampleart::photos(). The first one, 4, is the scene writeLooks renders for the
  // thumbnails.
  const int picked[] = {4, 19, 0, 13};
  std::vector<cairo_surface_t*> drawn(std::size(picked), nullptr);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < std::size(picked); ++i)
    threads.emplace_back([&, i] { drawn[i] = sampleart::render(photos[size_t(picked[i])]); });
  for (auto& t : threads) t.join();
  std::vector<Surface> scenes;
  for (cairo_surface_t* s : drawn) scenes.push_back(surface(s));
  return scenes;
}

}  // namespace

std::string writeLooks(const std::vector<Look>& looks, const fs::path& bundle) {
  std::error_code ec;
  // Parent folders are created as needed, and an existing folder is not an error.
  fs::create_directories(bundle, ec);
  if (ec) return bundle.string() + ": " + ec.message();
  // Each look on a thread of its own, the thumbnails' scene on one more: every file is made
  // from its look alone, so the bytes do not depend on the order they finish in.
  cairo_surface_t* picture = nullptr;
  // The thumbnail scene is rendered while the looks are made and written, and it is joined before
  // first use.
  std::thread drawing([&] { picture = sampleart::render(sampleart::photos()[4]); });
  std::vector<Made> made(looks.size());
  std::vector<std::string> errors(looks.size());
  {
    std::vector<std::thread> threads;
    for (size_t i = 0; i < looks.size(); ++i)
      threads.emplace_back([&, i] {
        made[i] = make(looks[i]);
        errors[i] = writeText(bundle / (looks[i].name + ".fsh"), made[i].program);
        for (const Image& image : made[i].images) {
          // Once the program or an earlier PNG has failed, the remaining images of that look are
          // not written, and the first error is kept.
          if (!errors[i].empty()) return;
          // RGB24 ignores the top byte, so the PNG gets no alpha channel.
          const Surface s = fromWords(image.pixels, image.side, CAIRO_FORMAT_RGB24);
          errors[i] = sampleart::writePng(s.get(), (bundle / (image.name + ".png")).string());
        }
      });
    for (auto& t : threads) t.join();
  }
  drawing.join();
  const Surface scene = scaled(picture, kThumbnailSide);
  // Only the 200-pixel copy is needed from here on, so the full-size render is freed.
  cairo_surface_destroy(picture);
  for (size_t i = 0; i < looks.size(); ++i) {
    // Errors are reported in menu order, and only after every thread has finished. A failing look
    // stops the thumbnails of later looks and the filter list.
    if (!errors[i].empty()) return errors[i];
    // filter() changes the picture in place, so each look runs over a fresh copy (factor 1) and
    // scene stays unfiltered for the next look.
    Surface thumbnail = scaled(scene.get(), kThumbnailSide);
    if (auto e = filter(made[i], thumbnail.get()); !e.empty()) return looks[i].name + ": " + e;
    if (auto e = sampleart::writeJpeg(thumbnail.get(), (bundle / (looks[i].thumbnail + ".jpg")).string(), kJpegQuality);
        !e.empty())
      return e;
  }
  // Written last, so the list exists only when every look and thumbnail was written.
  return writeText(bundle / "FilterList.plist", filterList(looks, made));
}

std::string writeContactSheet(const std::vector<Look>& looks, const fs::path& file) {
  constexpr int kScene = 200, kGap = 10, kTitle = 44, kColumns = 6;
  // A cell holds 2 x 2 scenes of 200 px, and the row count is rounded up. For 14 looks: rows = (14
  // + 5) / 6 = 3, width = 6 * 410 + 10 = 2470, height = 3 * 454 + 10 = 1372.
  const int cell = 2 * kScene, rows = int((looks.size() + kColumns - 1) / kColumns);
  const int width = kColumns * (cell + kGap) + kGap, height = rows * (cell + kTitle + kGap) + kGap;
  std::vector<Made> made(looks.size());
  std::vector<Surface> scenes;
  {
    std::vector<std::thread> threads;
    for (size_t i = 0; i < looks.size(); ++i) threads.emplace_back([&, i] { made[i] = make(looks[i]); });
    // The four scenes are drawn and shrunk on this thread while the make() threads run. Everything
    // is joined at the end of the block.
    for (Surface& s : drawScenes()) scenes.push_back(scaled(s.get(), kScene));
    for (auto& t : threads) t.join();
  }

  Surface sheet = surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  cairo_t* cr = cairo_create(sheet.get());
  // A dark warm background, which also shows in the gaps and under titles.
  cairo_set_source_rgb(cr, 22 / 255.0, 18 / 255.0, 17 / 255.0);
  cairo_paint(cr);
  for (size_t i = 0; i < looks.size(); ++i) {
    // Look 7 goes to column 1, row 1: x = 10 + 410 = 420, y = 10 + 454 = 464.
    const double x = kGap + double(i % kColumns) * (cell + kGap),
                 y = kGap + double(i / kColumns) * (cell + kTitle + kGap);
    for (size_t s = 0; s < scenes.size(); ++s) {
      // A copy at factor 1, since filter() works in place and the same scene is reused for every
      // look.
      Surface picture = scaled(scenes[s].get(), kScene);
      if (auto e = filter(made[i], picture.get()); !e.empty()) {
        // The context is released by hand. The sheet surface is freed by its Surface.
        cairo_destroy(cr);
        return looks[i].name + ": " + e;
      }
      // s % 2 picks the column and s / 2 the row: scene 0 top left, 1 top right, 2 bottom left, 3
      // bottom right.
      cairo_set_source_surface(cr, picture.get(), x + double(s % 2) * kScene, y + double(s / 2) * kScene);
      cairo_paint(cr);
    }
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Noto Sans CJK SC");
    // Absolute size, 20 pixels, whatever the surface's resolution.
    pango_font_description_set_absolute_size(font, 20 * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    const std::string title = std::to_string(looks[i].type) + "  " + looks[i].title + "  " + looks[i].name;
    pango_layout_set_text(layout, title.c_str(), -1);
    cairo_set_source_rgb(cr, 180 / 255.0, 170 / 255.0, 163 / 255.0);
    // The title sits 8 px below the scenes, inside the 44-pixel band kept for it.
    cairo_move_to(cr, x, y + cell + 8);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
  }
  cairo_destroy(cr);
  return sampleart::writePng(sheet.get(), file.string());
}

}  // namespace looks
