#pragma once
// Colour kernels for photo filters: a 3D colour lookup through a Hald table with trilinear
// interpolation, and a map stretched over a picture and blended into it. They work on bitmaps in
// Cairo's ARGB32 layout (pixel_buffer.h), split their rows over the global queue's workers
// (fnd::parallelFor) and use the processor's vector unit when it has one worth using (AVX-512
// or AVX2, picked at run time), with a portable path otherwise. Every path gives the same bytes, on one
// thread or many.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/graphics/image.h"
#include "platform/graphics/pixel_buffer.h"

namespace gfx {

// Error codes of the kernels (domain "gfx.colorKernels").
enum ColorKernelError : long {
  kColorKernelInvalidBuffer = -1,  // no data, a size under 1, or rows shorter than width x 4
  kColorKernelSizeMismatch = -2,   // source and destination of different sizes
  kColorKernelNotAHaldImage = -3,  // a table image that is not a Hald square of level 2 to 16
};

// A 3D colour table: for each of size() x size() x size() evenly spaced red, green and blue
// levels, the colour it becomes. Read from a Hald image of level L: a square of L^3 pixels on a
// side whose pixels, row by row, list the table with red changing fastest, then green, then
// blue (size L^2; level 8 is a 512 x 512 image of a 64-level cube). Immutable; share freely.
class HaldTable {
 public:
  // The table of a Hald image's stored pixels (alpha ignored; pixels are un-premultiplied
  // first). An error for a picture that is not a square of side L^3 with L from 2 to 16.
  static fnd::Result<HaldTable> fromPixels(const PixelBuffer& hald);
  static fnd::Result<HaldTable> fromImage(const Image& image);
  // The table that changes nothing, at `level` (clamped to 2..16): entry i of each axis is
  // i x 255 / (size - 1), rounded.
  static HaldTable identity(int level);

  int level() const { return level_; }
  int size() const { return size_; }
  // The entry at red, green and blue levels (each 0 to size() - 1), alpha 255.
  RGBA entry(int r, int g, int b) const;
  // The packed entries (0x00RRGGBB), red fastest, and one zero entry after them (the kernels
  // read entries in pairs along red): what the kernels read.
  const std::vector<uint32_t>& entries() const { return entries_; }

 private:
  HaldTable(int level, std::vector<uint32_t> entries);
  int level_ = 0, size_ = 0;
  std::vector<uint32_t> entries_;
};

// Writes into `destination` every pixel of `source` looked up in `table`: each channel value v
// sits at v x (size - 1) / 255 on its axis, between two levels, and the colour is the trilinear
// interpolation of the eight entries around it, rounded to nearest. Alpha is kept; translucent
// pixels are looked up by their un-premultiplied colour. The buffers are the same size and
// either the same memory (in place) or apart. An error, the destination untouched, for an
// invalid buffer or sizes that differ. Any thread.
fnd::Status applyHaldTable(const PixelBuffer& source, const PixelBuffer& destination, const HaldTable& table);

// How a map's colour m combines with the picture's colour d (per channel, 0 to 1).
enum class BlendMode {
  Normal,     // m
  Multiply,   // d m: darkens (vignettes)
  Screen,     // 1 - (1 - d)(1 - m): lightens (glows)
  Overlay,    // multiply in the shadows, screen in the highlights, by d
  SoftLight,  // (1 - 2m) d^2 + 2 m d: a gentle overlay
};
// The mode named "normal", "multiply", "screen", "overlay" or "softlight"; none otherwise.
std::optional<BlendMode> blendModeNamed(const std::string& name);

// Blends `map` stretched over the whole of `picture` (sampled bilinearly, pixel centres
// matched, edges extended) into it with `mode`, weighted by `opacity` (clamped to 0..1) times
// the map's own alpha. The picture's alpha is kept; on translucent pixels the colour is blended
// as stored and held within the alpha. An error, the picture untouched, for an invalid buffer.
// Any thread.
fnd::Status blendStretchedMap(const PixelBuffer& picture, const PixelBuffer& map, BlendMode mode, double opacity);

// Which code the kernels run: "avx512" (the lookup on AVX-512, the rest on AVX2), "avx2" or
// "portable". Any thread.
std::string colorKernelPath();
// Makes the kernels take the portable path even where the vector unit is there (true), or go
// back to picking by the processor (false): for tests and benchmarks that compare the paths.
// Not while a kernel runs.
void forcePortableColorKernels(bool portable);
// The same for AVX2 where AVX-512 is there: the kernels stop at AVX2 (true) or not (false).
void forceAvx2ColorKernels(bool avx2);

}  // namespace gfx
