/*
 * Reads colour looks from JSON files and turns them into pixel tables. Fields checks each value
 * and records the first error, naming the file and field. A Look applies contrast, per-channel and
 * master curves, saturation and split toning. haldPixels samples that mapping into a 64-level
 * lookup table, and vignettePixels builds a multiplier mask. readLooks requires unique names and
 * types running 0, 1, 2 and so on without gaps.
 */
#include "tools/looks/look.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

namespace looks {

namespace {

using nlohmann::json;

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
// Returns 0 at or below e0 and 1 at or above e1, with a smooth cubic in between. For e0 0.45, e1 1
// and x 0.725, t is 0.5 and the result is 0.5.
double smoothstep(double e0, double e1, double x) {
  const double t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
// Rec. 709 luma weights, applied to channels in 0 to 1.
double luma(const Colour& c) { return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]; }

// Reading with errors that name the field.
struct Fields {
  const json& object;
  std::string where;
  std::string* error;

  // Only the first failure is kept. Returning false lets the reader chains below stop at it with
  // &&.
  bool fail(const std::string& what) const {
    if (error->empty()) *error = where + ": " + what;
    return false;
  }
  // An absent key is accepted and leaves out at its default. A present one must be a number within
  // [lo, hi].
  bool number(const char* key, double& out, double lo, double hi) const {
    if (!object.contains(key)) return true;
    const json& v = object[key];
    if (!v.is_number() || v.get<double>() < lo || v.get<double>() > hi)
      return fail(std::string("\"") + key + "\" must be a number from " + std::to_string(lo) + " to " +
                  std::to_string(hi));
    out = v.get<double>();
    return true;
  }
  // A present value must be a non-empty string. Absent values fail only when required.
  bool text(const char* key, std::string& out, bool required) const {
    if (!object.contains(key)) return required ? fail(std::string("\"") + key + "\" is missing") : true;
    if (!object[key].is_string() || object[key].get<std::string>().empty())
      return fail(std::string("\"") + key + "\" must be a text");
    out = object[key].get<std::string>();
    return true;
  }
  // Converts 0 to 255 into 0 to 1. On failure, channels already read stay written into out.
  bool colour(const json& v, Colour& out, const std::string& key) const {
    if (!v.is_array() || v.size() != 3) return fail("\"" + key + "\" must be [red, green, blue] in 0..255");
    for (size_t i = 0; i < 3; ++i) {
      if (!v[i].is_number() || v[i].get<double>() < 0 || v[i].get<double>() > 255)
        return fail("\"" + key + "\" must be [red, green, blue] in 0..255");
      out[i] = v[i].get<double>() / 255;
    }
    return true;
  }
  bool tint(const char* key, Tint& out) const {
    if (!object.contains(key)) return true;
    const json& v = object[key];
    if (!v.is_object() || !v.contains("colour"))
      return fail(std::string("\"") + key + "\" must be {\"colour\", \"amount\"}");
    // inner's location adds the key, so an error in amount is reported under "file.shadows".
    Fields inner{v, where + "." + key, error};
    return colour(v["colour"], out.colour, std::string(key) + ".colour") && inner.number("amount", out.amount, 0, 1);
  }
  bool curve(const char* key, Curve& out) const {
    if (!object.contains(key)) return true;
    const json& v = object[key];
    std::vector<Point> points;
    if (!v.is_array() || v.size() < 2) return fail(std::string("curve \"") + key + "\" needs two points or more");
    for (const json& p : v) {
      if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number() || p[0].get<double>() < 0 ||
          p[0].get<double>() > 255 || p[1].get<double>() < 0 || p[1].get<double>() > 255)
        return fail(std::string("curve \"") + key + "\" points are [in, out] in 0..255");
      // Inputs must strictly rise; an equal input would divide by zero in the secants.
      if (!points.empty() && p[0].get<double>() <= points.back().x)
        return fail(std::string("curve \"") + key + "\" points must rise in their first value");
      points.push_back({p[0].get<double>(), p[1].get<double>()});
    }
    // out is replaced only after every point passed, so a bad curve keeps its previous value.
    out = Curve(std::move(points));
    return true;
  }
};

}  // namespace

// --- Curve: Fritsch-Carlson monotone cubic interpolation ---

Curve::Curve(std::vector<Point> points) : points_(std::move(points)) {
  // Needs at least two points, because secants has n - 1 entries and n - 2 is indexed; the curve
  // reader guarantees this.
  const size_t n = points_.size();
  std::vector<double> secants(n - 1);
  for (size_t i = 0; i + 1 < n; ++i) secants[i] = (points_[i + 1].y - points_[i].y) / (points_[i + 1].x - points_[i].x);
  slopes_.assign(n, 0);
  slopes_[0] = secants[0];
  slopes_[n - 1] = secants[n - 2];
  // An interior slope is zero where the neighbouring secants change sign or either is flat;
  // otherwise it is their mean. This keeps peaks and valleys from overshooting.
  for (size_t i = 1; i + 1 < n; ++i)
    slopes_[i] = secants[i - 1] * secants[i] <= 0 ? 0 : (secants[i - 1] + secants[i]) / 2;
  for (size_t i = 0; i + 1 < n; ++i) {
    // A flat segment gets zero slopes at both ends, so it stays flat.
    if (secants[i] == 0) {
      slopes_[i] = slopes_[i + 1] = 0;
      continue;
    }
    const double a = slopes_[i] / secants[i], b = slopes_[i + 1] / secants[i];
    const double h = std::hypot(a, b);
    // When the slope ratios lie outside the radius-3 circle they are pulled onto it, which keeps
    // the segment monotone. a = b = 3 gives h ≈ 4.24, and each slope becomes about 2.12 secants.
    if (h > 3) {
      slopes_[i] = 3 * a / h * secants[i];
      slopes_[i + 1] = 3 * b / h * secants[i];
    }
  }
}

// Takes and returns values in 0 to 1, working in 0 to 255 inside. An empty curve returns its input
// unchanged.
double Curve::operator()(double v) const {
  if (points_.empty()) return v;
  const double x = v * 255;
  if (x <= points_.front().x) return points_.front().y / 255;
  if (x >= points_.back().x) return points_.back().y / 255;
  // Walks to the segment with p_i.x < x ≤ p_{i+1}.x. The end checks above guarantee the walk stops
  // inside the points.
  size_t i = 0;
  while (x > points_[i + 1].x) ++i;
  const Point& p0 = points_[i];
  const Point& p1 = points_[i + 1];
  const double h = p1.x - p0.x, t = (x - p0.x) / h;
  const double t2 = t * t, t3 = t2 * t;
  // Cubic Hermite form, with slopes scaled by the segment width. The result is clamped to 0 to 255
  // before scaling back.
  const double y = (2 * t3 - 3 * t2 + 1) * p0.y + (t3 - 2 * t2 + t) * h * slopes_[i] + (-2 * t3 + 3 * t2) * p1.y +
                   (t3 - t2) * h * slopes_[i + 1];
  return std::clamp(y, 0.0, 255.0) / 255;
}

// --- Look ---

bool Look::changesColours() const {
  // Contrast and saturation of 1, identity curves and zero tint amounts leave colours unchanged.
  // The vignette is not counted here.
  return contrast != 1 || saturation != 1 || !master.identity() || !red.identity() || !green.identity() ||
         !blue.identity() || shadows.amount > 0 || highlights.amount > 0;
}

Colour Look::apply(Colour c) const {
  // A contrast that keeps black and white: each half of the range bent by a power around mid
  // grey.
  if (contrast != 1)
    for (double& v : c) v = v < 0.5 ? 0.5 * std::pow(2 * v, contrast) : 1 - 0.5 * std::pow(2 * (1 - v), contrast);
  // Curves: each channel's own, then the master over all three.
  c = {master(red(c[0])), master(green(c[1])), master(blue(c[2]))};
  // Saturation around the colour's own luma.
  const double y = luma(c);
  // Saturation 0 turns the colour into grey at its luma; values above 1 push channels away from
  // it, clamped to 0 to 1.
  for (double& v : c) v = clamp01(y + (v - y) * saturation);
  // Split toning: the tints' hue (their difference from their own grey) added where the picture
  // is dark or light.
  const double l = luma(c);
  // Shadow weight falls from 1 at black to 0 at luma 0.55. Highlight weight rises from 0 at 0.45
  // to 1 at white, so both act between 0.45 and 0.55.
  const double inShadow = 1 - smoothstep(0.0, 0.55, l), inLight = smoothstep(0.45, 1.0, l);
  const double shadowGrey = luma(shadows.colour), lightGrey = luma(highlights.colour);
  // Only each tint's difference from its own luma is added, so a grey tint changes nothing.
  for (int i = 0; i < 3; ++i)
    c[i] = clamp01(c[i] + shadows.amount * inShadow * (shadows.colour[i] - shadowGrey) +
                   highlights.amount * inLight * (highlights.colour[i] - lightGrey));
  return c;
}

LookResult readLook(const std::filesystem::path& file) {
  LookResult result;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    result.error = file.string() + ": cannot read";
    return result;
  }
  json root = json::parse(std::string(std::istreambuf_iterator<char>(in), {}), nullptr, false);
  const std::string where = file.filename().string();
  if (!root.is_object()) {
    result.error = where + ": not a JSON object";
    return result;
  }
  Look look;
  std::string error;
  Fields f{root, where, &error};
  // type starts at -1, so a missing type and a fractional one both fail. Present values must lie
  // in 0 to 1000.
  double type = -1;
  f.number("type", type, 0, 1000);
  if (!root.contains("type") || type != std::floor(type)) f.fail("\"type\" must be a whole number");
  look.type = int(type);
  // Required texts are read in order, and the first missing one ends the chain.
  f.text("name", look.name, true) && f.text("title", look.title, true) && f.text("thumbnail", look.thumbnail, true) &&
      f.text("character", look.character, false);
  // name may use uppercase letters, while thumbnail allows only lowercase letters, digits and "_".
  if (look.name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") !=
          std::string::npos ||
      look.thumbnail.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
    f.fail("\"name\" and \"thumbnail\" are made of letters, digits and \"_\"");
  f.number("contrast", look.contrast, 0.25, 4) && f.number("saturation", look.saturation, 0, 3);
  if (root.contains("curves")) {
    const json& curves = root["curves"];
    if (!curves.is_object()) f.fail("\"curves\" must be an object of \"rgb\", \"red\", \"green\", \"blue\"");
    Fields c{curves, where + ".curves", &error};
    for (const auto& [key, value] : curves.items())
      if (key != "rgb" && key != "red" && key != "green" && key != "blue") c.fail("unknown curve \"" + key + "\"");
    c.curve("rgb", look.master) && c.curve("red", look.red) && c.curve("green", look.green) &&
        c.curve("blue", look.blue);
  }
  f.tint("shadows", look.shadows) && f.tint("highlights", look.highlights);
  if (root.contains("vignette")) {
    const json& v = root["vignette"];
    Vignette vignette;
    Fields vf{v, where + ".vignette", &error};
    if (!v.is_object()) {
      f.fail("\"vignette\" must be an object");
    } else {
      vf.number("amount", vignette.amount, 0, 1) && vf.number("radius", vignette.radius, 0, 1.5) &&
          vf.number("softness", vignette.softness, 0.05, 2);
      if (v.contains("colour")) vf.colour(v["colour"], vignette.colour, "colour");
      // A vignette is kept only when its amount is above 0.
      if (vignette.amount > 0) look.vignette = vignette;
    }
  }
  static const std::set<std::string> kKnown = {"type",       "name",   "title",   "thumbnail",  "character", "contrast",
                                               "saturation", "curves", "shadows", "highlights", "vignette"};
  // Unknown top-level keys are errors, so a misspelt field is reported rather than ignored.
  for (const auto& [key, value] : root.items())
    if (!kKnown.count(key)) f.fail("unknown field \"" + key + "\"");
  // All checks run first, and the earliest failure recorded is the one returned.
  if (!error.empty()) {
    result.error = error;
    return result;
  }
  result.look = std::move(look);
  return result;
}

LooksResult readLooks(const std::filesystem::path& folder) {
  LooksResult result;
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // Files are read in sorted path order, and the first invalid file ends the read with its error.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  if (ec) {
    result.error = folder.string() + ": " + ec.message();
    return result;
  }
  std::sort(files.begin(), files.end());
  std::map<int, Look> byType;
  std::set<std::string> names;
  for (const auto& file : files) {
    auto read = readLook(file);
    if (!read.look) {
      result.error = read.error;
      return result;
    }
    // A repeated type or name is rejected whichever file came first.
    if (byType.count(read.look->type) || !names.insert(read.look->name).second) {
      result.error = file.filename().string() + ": its type or name is taken by another look";
      return result;
    }
    byType.emplace(read.look->type, std::move(*read.look));
  }
  int expected = 0;
  // The map is ordered by type, so types must be exactly 0 to n-1. Types 0, 1 and 3 report "2 is
  // missing".
  for (auto& [type, look] : byType) {
    if (type != expected++) {
      result.error = "the looks' types must be 0, 1, 2, ... without gaps (" + std::to_string(expected - 1) +
                     " is missing)";
      return result;
    }
    result.looks.push_back(std::move(look));
  }
  // An empty folder is an error even though no file failed.
  if (result.looks.empty()) result.error = folder.string() + ": no looks";
  return result;
}

std::vector<uint32_t> haldPixels(const Look& look) {
  constexpr int kSize = 64;  // level 8
  // Holds 64³ = 262144 entries. Red changes fastest, then green, then blue.
  std::vector<uint32_t> pixels(size_t(kSize) * kSize * kSize);
  auto byte = [](double v) { return uint32_t(std::lround(clamp01(v) * 255)); };
  size_t k = 0;
  for (int b = 0; b < kSize; ++b)
    for (int g = 0; g < kSize; ++g)
      for (int r = 0; r < kSize; ++r) {
        const Colour out = look.apply({r / 63.0, g / 63.0, b / 63.0});
        // Each entry is packed as 0xRRGGBB with the top byte zero; channel inputs are r / 63 and
        // so on.
        pixels[k++] = byte(out[0]) << 16 | byte(out[1]) << 8 | byte(out[2]);
      }
  return pixels;
}

std::vector<uint32_t> vignettePixels(const Vignette& v, int side) {
  std::vector<uint32_t> pixels(size_t(side) * side);
  const double half = side / 2.0, halfDiagonal = std::sqrt(2.0) * half;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // Distance from pixel centre to image centre, scaled so the corners come to about 1.
      const double d = std::hypot(x + 0.5 - half, y + 0.5 - half) / halfDiagonal;
      // t is 0 inside the radius and rises to amount beyond radius + softness. The softness
      // minimum of 0.05 keeps smoothstep's range nonzero.
      const double t = v.amount * smoothstep(v.radius, v.radius + v.softness, d);
      uint32_t word = 0;
      // Each channel's multiplier is 1 - t + t * colour. A black colour darkens by t and a white
      // one changes nothing. Words are packed 0xRRGGBB, row by row.
      for (int c = 0; c < 3; ++c) word = word << 8 | uint32_t(std::lround(255 * (1 - t + t * v.colour[size_t(c)])));
      pixels[size_t(y) * side + x] = word;
    }
  return pixels;
}

}  // namespace looks
