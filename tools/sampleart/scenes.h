#pragma once
// The sample pictures: each a scene drawn with Cairo at a fixed size, written as JPEG.
#include <cairo.h>

#include <string>
#include <vector>

#include "tools/sampleart/canvas.h"

namespace sampleart {

struct Picture {
  std::string file;  // "photo-01.jpg"
  int width, height;
  void (*draw)(cairo_t* cr, Rng& rng);
};

// photo-01 .. photo-20, 640 x 640, in their fixed order.
const std::vector<Picture>& photos();
// cover-01 .. cover-08, 750 x 500.
const std::vector<Picture>& covers();

// A new opaque surface with `picture` drawn and finished, its randomness seeded from the file
// name so every run gives the same pixels. The caller destroys it.
cairo_surface_t* render(const Picture& picture);

}  // namespace sampleart
