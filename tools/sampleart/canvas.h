#pragma once
// Drawing helpers shared by the sample pictures: the palette, a seeded random source (so every
// run draws the same bytes), soft shadows, surface textures (plaster, wood, cloth, tiles) and
// the photographic finish (vignette and grain).
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>

namespace sampleart {

constexpr double kPi = 3.14159265358979323846;

struct RGB {
  double r, g, b;
};
constexpr RGB rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }
RGB mix(RGB a, RGB b, double t);
inline RGB lighter(RGB c, double t) { return mix(c, {1, 1, 1}, t); }
inline RGB darker(RGB c, double t) { return mix(c, {0, 0, 0}, t); }

// The app's palette.
constexpr RGB kBackground = rgb(226, 224, 220);
constexpr RGB kAccent = rgb(187, 94, 78);
constexpr RGB kText = rgb(91, 77, 74);
constexpr RGB kSecondary = rgb(152, 144, 138);
constexpr RGB kBorder = rgb(180, 170, 163);
constexpr RGB kGreen = rgb(147, 186, 100);
constexpr RGB kLight = rgb(244, 242, 239);
constexpr RGB kWhite = rgb(255, 255, 255);

// Natural colours the objects need, kept soft.
constexpr RGB kOak = rgb(196, 150, 104);
constexpr RGB kWalnut = rgb(132, 92, 66);
constexpr RGB kPine = rgb(214, 180, 136);
constexpr RGB kBrass = rgb(201, 162, 86);
constexpr RGB kSteel = rgb(176, 180, 184);
constexpr RGB kGlassGreen = rgb(120, 158, 118);
constexpr RGB kAmber = rgb(184, 118, 58);
constexpr RGB kSky = rgb(200, 214, 222);
constexpr RGB kTerracotta = rgb(190, 110, 80);
constexpr RGB kLeaf = rgb(104, 150, 84);
constexpr RGB kMustard = rgb(214, 170, 84);
constexpr RGB kDenim = rgb(104, 126, 150);
constexpr RGB kCream = rgb(238, 228, 208);
constexpr RGB kInk = rgb(58, 52, 52);

// A small deterministic generator (splitmix64): the same seed gives the same picture on every
// machine, which std's distributions do not promise.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t next();
  double uniform();  // [0, 1)
  double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  int below(int n) { return static_cast<int>(uniform() * n); }

 private:
  uint64_t state_;
};

void setColor(cairo_t* cr, RGB c, double alpha = 1);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry);
void fillEllipse(cairo_t* cr, double cx, double cy, double rx, double ry, RGB c, double alpha = 1);

// A horizontal gradient over [x0, x1] that makes a flat shape read as a lit cylinder: light
// from the left, a highlight, a darker right side. Set as the source.
void cylinderSource(cairo_t* cr, double x0, double x1, RGB base, double highlight = 0.35);
// A vertical gradient from `top` to `bottom` over [y0, y1], set as the source.
void verticalSource(cairo_t* cr, double y0, double y1, RGB top, RGB bottom);
// A radial gradient lit from the upper left, for round bodies, set as the source.
void sphereSource(cairo_t* cr, double cx, double cy, double r, RGB base);

// Draws `draw` (in the current user space) into a layer, blurs it by `radius` device pixels
// and paints it over the picture at `alpha`. Soft shadows and glows.
void blurredLayer(cairo_t* cr, double radius, double alpha, const std::function<void(cairo_t*)>& draw);
// A soft shadow of the shape `path` traces, offset by (dx, dy).
void softShadow(cairo_t* cr, double radius, double alpha, double dx, double dy,
                const std::function<void(cairo_t*)>& path);
// The dark, soft patch where an object meets the surface it stands on.
void contactShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha);

// Surfaces, each filling the rectangle (x, y, w, h).
void plasterWall(cairo_t* cr, Rng& rng, double x, double y, double w, double h, RGB base);
// Planks running across, growing towards the viewer from `y` (the far edge) when `perspective`.
void woodSurface(cairo_t* cr, Rng& rng, double x, double y, double w, double h, RGB base, double plank,
                 bool perspective, bool vertical = false);
void clothSurface(cairo_t* cr, Rng& rng, double x, double y, double w, double h, RGB base, double thread);
void tiledWall(cairo_t* cr, Rng& rng, double x, double y, double w, double h, RGB base, double tileW, double tileH);
// The front edge of a table top or shelf: a lit lip and a shadowed face.
void boardEdge(cairo_t* cr, double x, double y, double w, double h, RGB base);
// Warm light falling through a window onto a wall: a soft slanted patch.
void windowLight(cairo_t* cr, double x, double y, double w, double h, double slant, double alpha);

// The photographic finish over the whole surface: a gentle vignette and fine grain.
void finish(cairo_surface_t* surface, Rng& rng, double vignette = 0.22, int grain = 3);

// Writers. Each writes to "<file>.part" and renames, so no half file is left under the name;
// returns "" or a readable error.
std::string writeJpeg(cairo_surface_t* surface, const std::string& file, int quality);
std::string writePng(cairo_surface_t* surface, const std::string& file);

}  // namespace sampleart
