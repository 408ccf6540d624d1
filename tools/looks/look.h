#pragma once
// A photo look as we write it by hand (tools/looks/looks/<name>.json): what it does to colours
// (contrast, tone curves, saturation, shadow and highlight tints) and an optional vignette, and
// the lookup images made from it: a Hald table of the colour change and a vignette map.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace looks {

struct Point {
  double x, y;  // 0..255
};

// A tone curve through control points: monotone cubic between them (it never overshoots, so a
// rising curve keeps tones in order), flat beyond the ends. No points: the identity.
class Curve {
 public:
  Curve() = default;
  explicit Curve(std::vector<Point> points);
  // v and the result in 0..1.
  double operator()(double v) const;
  bool identity() const { return points_.empty(); }

 private:
  std::vector<Point> points_;
  std::vector<double> slopes_;
};

using Colour = std::array<double, 3>;  // red, green, blue, 0..1

struct Tint {
  Colour colour{0.5, 0.5, 0.5};
  double amount = 0;  // 0..1
};

struct Vignette {
  double amount = 0;       // how dark the corners get, 0..1
  double radius = 0.6;     // where darkening starts, as a fraction of the half diagonal
  double softness = 0.4;   // over what further fraction it reaches its full amount
  Colour colour{0, 0, 0};  // what the edges turn towards (black: plain darkening)
};

struct Look {
  int type = 0;           // place in the menu
  std::string name;       // resource name: <name>.fsh, the key of the filter list
  std::string title;      // the menu's title
  std::string thumbnail;  // the menu thumbnail's resource name
  std::string character;  // what it should feel like, in words
  double contrast = 1;    // around mid grey, 1 none
  double saturation = 1;  // 0 grey, 1 unchanged
  Curve master, red, green, blue;
  Tint shadows, highlights;
  std::optional<Vignette> vignette;

  // Whether the look changes colours at all (else it makes no Hald table).
  bool changesColours() const;
  // A colour through the look (without the vignette).
  Colour apply(Colour c) const;
};

// The look of one description file; an error text naming the file and the field.
struct LookResult {
  std::optional<Look> look;
  std::string error;
};
LookResult readLook(const std::filesystem::path& file);
// Every *.json of `folder`, in menu order; an error for a bad file, a repeated type or name, or
// types that are not 0, 1, 2, ... without gaps.
struct LooksResult {
  std::vector<Look> looks;
  std::string error;
};
LooksResult readLooks(const std::filesystem::path& folder);

// The Hald image of the look's colours at level 8 (512 x 512), as opaque RGB24 pixels rows of
// 512 words (0x00RRGGBB).
std::vector<uint32_t> haldPixels(const Look& look);
// The vignette map, `side` pixels square, as opaque 0x00RRGGBB words: white in the middle, the
// vignette's colour mixed in towards the corners; blended by multiplying.
std::vector<uint32_t> vignettePixels(const Vignette& vignette, int side);

}  // namespace looks
