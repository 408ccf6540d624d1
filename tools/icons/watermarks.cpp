/*
 * Builds watermark template folders and sample packs from JSON template sources. readTemplates
 * loads a folder's templates. writeTemplateFolder draws every image they name at three pixels per
 * design unit, copies each template and draws its thumbnail with TemplateRenderer.
 * writeWatermarkPacks repeats this for each pack in packs.json inside a staging folder, then zips
 * the result and adds an icon, three preview photos and a manifest entry. Every step returns "" or
 * a readable error, and the first error ends the run.
 */
#include "tools/icons/watermarks.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "tools/icons/fontpack.h"
#include "tools/icons/watermark_art.h"
#include "tools/sampleart/canvas.h"

namespace kvtools {

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Template coordinates live in a 320-unit square, and TemplateRenderer multiplies them by side /
// 320. A 200-pixel thumbnail therefore draws 0.625 pixels per unit, and a 640-pixel preview draws
// 2.
constexpr double kDesign = 320;         // the templates' design space
// An image whose largest use is 40 x 20 units is written as a 120 x 60 pixel PNG, which matches
// its "@3x" name.
constexpr double kImageScale = 3;       // pixels a design unit in the template images
constexpr double kThumbnailSide = 200;  // pixels of a thumbnail ("@2x", 100 points)
constexpr double kPhotoSide = 640;      // pixels of a pack's preview photo
constexpr double kIconSide = 160;
constexpr int kPreviewQuality = 85;

// What the automatic texts show on thumbnails and previews.
constexpr char kSampleCity[] = "上海";
constexpr char kSampleCityLatin[] = "SHANG HAI";

// Lets Surface release cairo image surfaces automatically on every early return below.
struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// Sizes are rounded to whole pixels, so 33.4 becomes 33. A failed creation is not checked here;
// writePng reports the surface's status instead.
Surface newSurface(double width, double height) {
  return Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(std::lround(width)),
                                            static_cast<int>(std::lround(height))));
}

// A surface in an error state yields "path: cairo message" and is never handed to the writer.
std::string writePng(cairo_surface_t* surface, const fs::path& file) {
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    return file.string() + ": " + cairo_status_to_string(cairo_surface_status(surface));
  return sampleart::writePng(surface, file.string());
}

// Returns whatever bytes were read. error is set only when the stream failed without reaching end
// of file, so a caller's earlier error is otherwise left alone.
std::string readFile(const fs::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  if (!in && !in.eof()) error = file.string() + ": cannot be read";
  return text;
}

// A missing key or a non-number reads as 0, so absent positions, sizes and colour channels
// collapse to zero.
double number(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_number() ? it->get<double>() : 0;
}

std::string text(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Booleans count as themselves and numbers count when nonzero. Strings count when they start with
// Y, y, T, t or a digit 1 to 9. "0", "no", "" and any other JSON type read as false.
bool flag(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0;
  if (it->is_string()) {
    const auto& s = it->get_ref<const std::string&>();
    return !s.empty() && (s[0] == 'Y' || s[0] == 'y' || s[0] == 'T' || s[0] == 't' || (s[0] >= '1' && s[0] <= '9'));
  }
  return false;
}

// Maps "center" to 1 and "right" to 2; anything else, including a missing key, gives 0, which the
// renderer treats as left.
int alignment(const json& object, const char* key) {
  const std::string a = text(object, key);
  return a == "center" ? 1 : a == "right" ? 2 : 0;
}

struct Box {
  double x = 0, y = 0, width = 0, height = 0;
};

// A missing "position" or "size" object falls back to an empty object, so the box gets zero
// fields.
Box box(const json& entry) {
  const json position = entry.value("position", json::object()), size = entry.value("size", json::object());
  return {number(position, "x"), number(position, "y"), number(size, "width"), number(size, "height")};
}

// The family a template's font name is drawn with: the system font for "system", the name
// itself otherwise (fontconfig falls back when it is not installed, as the app does).
std::string family(const json& textEntry) {
  const std::string name = text(textEntry, "font_name");
  return name.empty() || name == "system" ? "Noto Sans CJK SC" : name;
}

// JSON channels are 0 to 255 and cairo takes 0 to 1; an absent colour object draws black.
void setColor(cairo_t* cr, const json& entry, const char* key) {
  const json c = entry.value(key, json::object());
  cairo_set_source_rgb(cr, number(c, "red") / 255, number(c, "green") / 255, number(c, "blue") / 255);
}

// What an official sub-text shows on a sample day.
std::string officialText(const json& official) {
  // Type 1 shows the sample city and type 2 a date whose format depends on time_style (0, 3 or
  // anything else). Other types produce empty content. With a default_text prefix, a city sub-text
  // switches to the Latin spelling.
  const int type = static_cast<int>(number(official, "type"));
  std::string content;
  if (type == 1) content = kSampleCity;
  if (type == 2) {
    const int style = static_cast<int>(number(official, "time_style"));
    content = style == 0 ? "2026-05-20" : style == 3 ? "- May 20, 2026 -" : "May 20, 2026";
  }
  const std::string prefix = text(official, "default_text");
  if (!prefix.empty()) return prefix + (type == 1 ? kSampleCityLatin : content);
  return content;
}

// The UTF-8 characters of `s`.
std::vector<std::string> characters(const std::string& s) {
  // Sequence length comes from the lead byte alone: one byte below 0x80, two below 0xE0, three
  // below 0xF0, otherwise four. Continuation bytes are not checked, and substr clamps a truncated
  // last character.
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

// Draws a template over a `side` x `side` square as the canvas lays it out, closely enough for
// a thumbnail: images from `images` (the folder they were written to), texts with their
// default texts and shadows, vertical texts in columns from the right, official sub-texts with
// a sample city and date.
class TemplateRenderer {
 public:
  // k_ is pixels per design unit, and side_ is kept for right-aligned sub-texts measured from the
  // canvas edge.
  TemplateRenderer(cairo_t* cr, const json& tmpl, double side, fs::path images)
      : cr_(cr), tmpl_(tmpl), k_(side / kDesign), side_(side), images_(std::move(images)) {}

  // Returns "" or the first image error. Texts are still drawn after an image fails, because
  // drawImage simply returns the stored error.
  std::string draw() {
    const json containerJson = tmpl_.value("container", json::object());
    container_ = box(containerJson);
    move_ = flag(containerJson, "move");
    // From here container_ is in pixels. drawText widens its width as texts are laid out, so later
    // texts centre on the width earlier ones left.
    const Box origin = scaled(container_);
    container_ = origin;

    // The container's images and texts first; fixed images and sub-texts lie above them.
    for (const auto& image : tmpl_.value("img", json::array()))
      if (!flag(image, "fixed")) error_ = drawImage(image, origin.x, origin.y);
    for (const auto& entry : tmpl_.value("text", json::array())) drawText(entry);
    for (const auto& image : tmpl_.value("img", json::array()))
      if (flag(image, "fixed")) error_ = drawImage(image, 0, 0);
    // Sub-texts fixed to the canvas are gathered while texts are drawn and painted last, above
    // fixed images.
    for (const auto& [label, x, y] : canvasLabels_) drawLabel(label, x, y);
    return error_;
  }

 private:
  struct Label {
    json entry;
    std::string text;
  };
  struct Placed {
    Label label;
    double x, y;
  };

  Box scaled(const Box& b) const { return {b.x * k_, b.y * k_, b.width * k_, b.height * k_}; }

  // The PNG is read from images_ and stretched to fill its scaled box, whatever its own pixel
  // size. ox and oy give the origin the box is relative to.
  std::string drawImage(const json& image, double ox, double oy) {
    if (!error_.empty()) return error_;
    const Box b = scaled(box(image));
    const fs::path file = images_ / text(image, "file_name");
    Surface surface(cairo_image_surface_create_from_png(file.c_str()));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return file.string() + ": not drawn";
    cairo_save(cr_);
    cairo_translate(cr_, ox + b.x, oy + b.y);
    cairo_scale(cr_, b.width / cairo_image_surface_get_width(surface.get()),
                b.height / cairo_image_surface_get_height(surface.get()));
    cairo_set_source_surface(cr_, surface.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
    cairo_paint(cr_);
    cairo_restore(cr_);
    return {};
  }

  // One line with the template's shadow under it.
  void drawLine(const json& entry, const std::string& line, double x, double y) {
    // The shadow goes down first, in dark grey at 90% opacity and offset by shadow.position in
    // design units, so the coloured line covers it.
    const double size = number(entry, "font_size") * k_;
    if (auto shadow = entry.find("shadow"); shadow != entry.end() && shadow->is_object()) {
      const json offset = shadow->value("position", json::object());
      cairo_set_source_rgba(cr_, 0.17, 0.17, 0.17, 0.9);
      drawTextAt(cr_, line, family(entry), size, x + number(offset, "x") * k_, y + number(offset, "y") * k_);
    }
    setColor(cr_, entry, "color");
    drawTextAt(cr_, line, family(entry), size, x, y);
  }

  void drawLabel(const Label& label, double x, double y) { drawLine(label.entry, label.text, x, y); }

  void drawText(const json& entry) {
    const Box p = scaled(box(entry));
    const std::string content = text(entry, "default_text");
    const double size = number(entry, "font_size") * k_;
    // Texts with typeset "y" are laid out in vertical columns and skip the horizontal layout
    // below.
    if (text(entry, "typeset") == "y") return drawVertical(entry, content, p, size);

    double lw = 0, lh = 0;
    measureText(cr_, content, family(entry), size, &lw, &lh);
    double x = p.x, y = p.y;
    // A centred text widens the container to fit itself and is centred in it. It is also centred
    // vertically when text_align_y is center.
    if (alignment(entry, "text_align") == 1) {
      container_.width = std::max(container_.width, lw);
      x = (container_.width - lw) / 2;
      if (alignment(entry, "text_align_y") == 1) y = (container_.height - lh) / 2;
    } else if (box(entry).x > 10 && alignment(entry, "text_align") == 0) {
      container_.width += lw;
      if (move_) y = (container_.height - lh) / 2;
    } else {
      container_.width = std::max(container_.width, lw);
    }
    drawLine(entry, content, container_.x + x, container_.y + y);

    if (auto official = entry.find("official"); official != entry.end() && official->is_object()) {
      const std::string sub = officialText(*official);
      double ow = 0, oh = 0;
      measureText(cr_, sub, family(*official), number(*official, "font_size") * k_, &ow, &oh);
      const Box o = scaled(box(*official));
      const bool onCanvas = flag(*official, "fixed");
      const int align = alignment(*official, "text_align");
      // Centred sub-texts use the container width as widened above. Right-aligned canvas sub-texts
      // end at the canvas's right edge (side_ - x - width). All others keep their own x.
      const double ox = align == 1 ? (container_.width - ow) / 2 : align == 2 && onCanvas ? side_ - o.x - ow : o.x;
      // Canvas sub-texts are stored for later with canvas coordinates. The rest are drawn now,
      // relative to the container.
      if (onCanvas) canvasLabels_.push_back({{*official, sub}, ox, o.y});
      else drawLine(*official, sub, container_.x + ox, container_.y + o.y);
    }
  }

  // Columns top to bottom, the first at the right; a text_line 1 text is cut at the
  // container's foot.
  void drawVertical(const json& entry, const std::string& content, const Box& p, double size) {
    // textKern is floored before scaling. Each character then advances by size plus kern, and
    // columns are 1.35 font sizes wide.
    const double kern = std::floor(number(entry, "textKern")) * k_;
    const double advance = size + kern, columnWidth = size * 1.35;
    const auto chars = characters(content);
    // Characters per column come from the container height, never fewer than one. With a 100 px
    // container and a 20 px advance there are 5 per column, so 12 characters make 3 columns.
    const size_t perColumn = std::max<size_t>(1, static_cast<size_t>(container_.height / advance));
    const size_t columns = (chars.size() + perColumn - 1) / perColumn;
    const double vw = columns * columnWidth;
    double x = p.x;
    double height = std::min(chars.size(), perColumn) * advance;
    const int align = alignment(entry, "text_align");
    // With text_line 1 the visible height stops at the container's foot below p.y, and a centred
    // text is centred across the container width.
    if (static_cast<int>(number(entry, "text_line")) == 1) {
      height = std::min(height, container_.height - p.y);
      if (align == 1) x = container_.width / 2 - vw / 2;
    } else if (columns < 2) {
      if (align == 1) x = container_.width / 2 - vw / 2;
    } else if (align != 0) {
      x = p.x - vw + size;
    }
    for (size_t i = 0; i < chars.size(); ++i) {
      const size_t column = i / perColumn, row = i % perColumn;
      const double cy = p.y + row * advance;
      // Characters whose foot passes the allowed height, with half a pixel of slack, are skipped
      // rather than clipped.
      if (cy + size > p.y + height + 0.5) continue;
      double cw = 0, ch = 0;
      measureText(cr_, chars[i], family(entry), size, &cw, &ch);
      // Column 0 is the rightmost. Each glyph is centred in its column, and the next line shifts
      // it up by half of its height beyond the font size.
      const double cx = x + vw - (column + 1) * columnWidth + (columnWidth - cw) / 2;
      drawLine(entry, chars[i], container_.x + cx, container_.y + cy - (ch - size) / 2);
    }
  }

  cairo_t* cr_;
  // Held by reference, so the JSON must outlive the renderer; every caller builds and uses the
  // renderer within one statement.
  const json& tmpl_;
  double k_, side_;
  fs::path images_;
  Box container_;
  bool move_ = false;
  std::vector<Placed> canvasLabels_;
  std::string error_;
};

struct Template {
  fs::path source;
  json content;
};

// The templates of a source folder, by file name.
std::vector<Template> readTemplates(const fs::path& folder, std::string& error) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  if (ec) error = folder.string() + ": " + ec.message();
  std::sort(files.begin(), files.end());
  std::vector<Template> templates;
  for (const auto& file : files) {
    const std::string bytes = readFile(file, error);
    json content = json::parse(bytes, nullptr, false);
    if (!content.is_object()) error = file.string() + ": not a JSON object";
    if (!error.empty()) return {};
    templates.push_back({file, std::move(content)});
  }
  if (templates.empty() && error.empty()) error = folder.string() + ": no templates";
  return templates;
}

// The stem of an image name "<stem>@<n>x.png".
std::string stemOf(const std::string& name, const std::string& suffix) {
  return name.size() > suffix.size() && name.ends_with(suffix) ? name.substr(0, name.size() - suffix.size()) : "";
}

// Writes the templates of `source` into `destination` with their images and thumbnails;
// the written files' names come back in `files`.
std::string writeTemplateFolder(const fs::path& source, const fs::path& destination, std::vector<fs::path>* files,
                                std::vector<Template>* read = nullptr) {
  std::string error;
  const auto templates = readTemplates(source, error);
  if (!error.empty()) return error;
  std::error_code ec;
  fs::create_directories(destination, ec);
  if (ec) return destination.string() + ": " + ec.message();

  // Each image at the largest size a template of the folder shows it.
  std::map<std::string, std::pair<double, double>> images;
  for (const auto& t : templates) {
    for (const auto& image : t.content.value("img", json::array())) {
      const std::string name = text(image, "file_name");
      if (stemOf(name, "@3x.png").empty()) return t.source.string() + ": image " + name + " is not <name>@3x.png";
      auto& size = images[name];
      const Box b = box(image);
      size = {std::max(size.first, b.width), std::max(size.second, b.height)};
    }
  }
  for (const auto& [name, size] : images) {
    Surface surface = newSurface(size.first * kImageScale, size.second * kImageScale);
    cairo_t* cr = cairo_create(surface.get());
    // The scale lets the drawing work in design units at three pixels each.
    cairo_scale(cr, kImageScale, kImageScale);
    const bool drawn = drawWatermarkImage(cr, stemOf(name, "@3x.png"), size.first, size.second);
    cairo_destroy(cr);
    // The context is destroyed before this check, so the failing path releases it too.
    if (!drawn) return name + ": no drawing of that name";
    if (error = writePng(surface.get(), destination / name); !error.empty()) return error;
    if (files) files->push_back(destination / name);
  }

  for (const auto& t : templates) {
    const fs::path copy = destination / t.source.filename();
    fs::copy_file(t.source, copy, fs::copy_options::overwrite_existing, ec);
    if (ec) return copy.string() + ": " + ec.message();
    if (files) files->push_back(copy);

    const std::string preview = text(t.content, "preview_img");
    if (stemOf(preview, "@2x.png").empty()) return t.source.string() + ": preview_img is not <name>@2x.png";
    Surface surface = newSurface(kThumbnailSide, kThumbnailSide);
    cairo_t* cr = cairo_create(surface.get());
    // The thumbnail reads its images back from destination, so the image loop above must run
    // first.
    error = TemplateRenderer(cr, t.content, kThumbnailSide, destination).draw();
    cairo_destroy(cr);
    if (!error.empty()) return error;
    if (error = writePng(surface.get(), destination / preview); !error.empty()) return error;
    if (files) files->push_back(destination / preview);
  }
  // Templates are handed back only when every file was written.
  if (read) *read = templates;
  return {};
}

// The pack's icon: a tile in its colour with one of its drawings (packs.json "icon") and its
// title.
std::string writeIcon(const json& pack, const fs::path& file) {
  Surface surface = newSurface(kIconSide, kIconSide);
  cairo_t* cr = cairo_create(surface.get());
  // The tile's corners are rounded by 16% of its side.
  sampleart::roundedRect(cr, 0, 0, kIconSide, kIconSide, kIconSide * 0.16);
  setColor(cr, pack, "color");
  cairo_fill(cr);
  // The drawing, made for a 32-unit square, in an 84-pixel one above the title.
  const std::string stem = text(pack, "icon");
  const double side = 84;
  cairo_save(cr);
  // The drawing sits 18 px from the top, centred horizontally, and is scaled by 84 / 32 = 2.625.
  cairo_translate(cr, (kIconSide - side) / 2, 18);
  cairo_scale(cr, side / 32, side / 32);
  const bool drawn = drawWatermarkImage(cr, stem, 32, 32);
  cairo_restore(cr);
  const std::string title = text(pack, "title");
  double w = 0, h = 0;
  measureText(cr, title, "Noto Sans CJK SC", 19, &w, &h);
  // White on a dark tile, the app's body text on a light one.
  const json c = pack.value("color", json::object());
  // Weighted brightness from 0 to 1. Above 0.6 the title is drawn dark, otherwise white. Yellow
  // (255, 255, 0) gives 0.89 and gets dark text.
  const double light = (0.3 * number(c, "red") + 0.59 * number(c, "green") + 0.11 * number(c, "blue")) / 255;
  if (light > 0.6) cairo_set_source_rgb(cr, 91 / 255.0, 77 / 255.0, 74 / 255.0);
  else cairo_set_source_rgb(cr, 1, 1, 1);
  drawTextAt(cr, title, "Noto Sans CJK SC", 19, (kIconSide - w) / 2, kIconSide - 20 - h);
  cairo_destroy(cr);
  // Checked only after the context is destroyed, so the tile is released either way.
  if (!drawn) return "packs.json: icon " + stem + " has no drawing";
  return writePng(surface.get(), file);
}

// Draws sample scene `scene`, lays the template over it with images from `images`, and writes a
// JPEG.
std::string writePreview(int scene, const Template& shown, const fs::path& images, const fs::path& file) {
  Surface surface = newSurface(kPhotoSide, kPhotoSide);
  cairo_t* cr = cairo_create(surface.get());
  drawSamplePhoto(cr, scene, kPhotoSide);
  std::string error = TemplateRenderer(cr, shown.content, kPhotoSide, images).draw();
  cairo_destroy(cr);
  if (!error.empty()) return error;
  return sampleart::writeJpeg(surface.get(), file.string(), kPreviewQuality);
}

}  // namespace

std::string writeWatermarkBundles(const std::string& bundle, const std::string& sources) {
  for (const auto& [folder, name] :
       {std::pair{"default", "watermark_default.bundle"}, std::pair{"classic", "watermark_classic.bundle"}}) {
    // Folders are written in order, and the first failure stops before the next one.
    if (auto error = writeTemplateFolder(fs::path(sources) / folder, fs::path(bundle) / name, nullptr); !error.empty())
      return error;
  }
  return {};
}

std::string writeWatermarkPacks(const std::string& folder, const std::string& sources) {
  std::string error;
  const json packs = json::parse(readFile(fs::path(sources) / "packs.json", error), nullptr, false);
  if (!error.empty()) return error;
  if (!packs.is_array() || packs.empty()) return sources + "/packs.json: not a list of packs";
  const fs::path out(folder);
  std::error_code ec;
  fs::create_directories(out, ec);
  if (ec) return folder + ": " + ec.message();

  json manifest = json::array();
  for (const auto& pack : packs) {
    // dump() turns the number 12 into "12". A string id dumps with quotes and fails the digit
    // test, as do negative and fractional numbers.
    const std::string id = pack.contains("id") ? pack["id"].dump() : "";
    if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos)
      return "packs.json: a pack without a numeric id";
    // The pack's files are made in a staging folder, zipped from there and dropped.
    const fs::path staging = out / (".pack-" + id);
    // Clears staging left by an earlier run; a failure here is ignored.
    fs::remove_all(staging, ec);
    std::vector<fs::path> files;
    std::vector<Template> templates;
    // A failure does not return yet: the later steps are skipped and the staging folder is still
    // removed before returning.
    error = writeTemplateFolder(fs::path(sources) / text(pack, "folder"), staging, &files, &templates);
    std::vector<ZipSource> entries;
    for (const auto& file : files) entries.emplace_back(file.filename().string(), file.string());
    // Archive entries are named by bare file name, so the pack's files sit at the zip's root.
    if (error.empty()) error = writeZip((out / (id + ".zip")).string(), entries);
    if (error.empty()) error = writeIcon(pack, out / (id + "_icon.png"));
    json pics = json::array();
    for (int i = 0; error.empty() && i < 3; ++i) {
      const std::string pic = id + "_preview" + std::to_string(i + 1) + ".jpg";
      // Previews use scenes 0 to 2 and cycle through the templates, so two templates give 0, 1, 0.
      // templates is non-empty whenever error is empty here.
      error = writePreview(i, templates[static_cast<size_t>(i) % templates.size()], staging, out / pic);
      pics.push_back(pic);
    }
    fs::remove_all(staging, ec);
    if (!error.empty()) return error;
    // The manifest keeps the pack's original id value rather than its dumped text.
    manifest.push_back({{"id", pack["id"]},
                        {"title", text(pack, "title")},
                        {"author", text(pack, "author")},
                        {"desc", text(pack, "desc")},
                        {"icon", id + "_icon.png"},
                        {"pics", pics},
                        {"download", id + ".zip"}});
  }
  // The manifest is written only after every pack succeeded.
  std::ofstream list(out / "packs.json", std::ios::binary);
  list << manifest.dump(2) << "\n";
  if (!list) return folder + "/packs.json: cannot be written";
  return {};
}

}  // namespace kvtools
