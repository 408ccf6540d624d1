#pragma once
// The app's named icons, drawn with Cairo. Each icon has a size in points; it is rendered at a
// scale (2 for the "@2x" files the bundle ships) onto a transparent ARGB32 surface.
#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

namespace kvtools {

struct Icon {
  std::string name;  // the name the app loads it by (file "<name>@2x.png")
  double width;      // size in points
  double height;
  std::function<void(cairo_t*)> draw;  // draws in points, origin top left
};

// Every icon, in a stable order.
const std::vector<Icon>& icons();

// A new ARGB32 surface with `icon` drawn at `scale` (pixels per point), or a surface in error
// when Cairo cannot make one. The caller destroys it.
cairo_surface_t* renderIcon(const Icon& icon, double scale);

// Writes every icon as "<name>@<scale>x.png" into `folder` (which must exist). Returns an
// empty string, or a readable error for the first icon that could not be written.
std::string writeIcons(const std::string& folder, int scale);

// Writes a PNG showing every icon at `scale`, on white and on the app's grey background, each
// with its name, for looking at them. Returns "" or a readable error.
std::string writeContactSheet(const std::string& file, int scale);

}  // namespace kvtools
