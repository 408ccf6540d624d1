#pragma once
// Immutable bitmap images: a Cairo image surface (ARGB32, premultiplied) with a size in points,
// a scale and a photo orientation. Images are shared as `ImagePtr`; nothing changes an image
// once made, so one may be read and drawn from any thread.
#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"
#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"

namespace gfx {

// How the stored pixels are turned to be seen upright (the 8 EXIF orientations). Left means the
// stored picture must be turned 90 degrees anticlockwise to be seen upright (EXIF 8), Right
// clockwise (EXIF 6); the mirrored forms are also flipped (EXIF 2, 4, 5, 7).
enum class ImageOrientation { Up, Down, Left, Right, UpMirrored, DownMirrored, LeftMirrored, RightMirrored };

// Left, Right and their mirrored forms swap width and height when shown.
bool isTransposed(ImageOrientation o);

// The transform (y down) that takes the stored bitmap, drawn at (0, 0) with the stored aspect
// (width and height of `displaySize` swapped when transposed), to the upright picture filling
// (0, 0, displaySize).
AffineTransform orientationTransform(ImageOrientation o, Size displaySize);

// How a bar (tab bar, navigation bar, tool bar) draws an image it shows: Automatic lets the bar
// choose (bars use it as a template), AlwaysOriginal draws its own colours, AlwaysTemplate draws
// only its shape (its alpha) in the bar's tint colour. Views other than bars draw every image
// as it is.
enum class ImageRenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate };

// Resampling used when an image is drawn at another size.
enum class InterpolationQuality { Default, None, Low, Medium, High };

// One un-premultiplied pixel.
struct RGBA {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const RGBA&, const RGBA&) = default;
};

// The screen scale (points to pixels) used for named images and for bitmaps "at the device's
// screen scale". Default 2; the screen sets it (setting up the environment does not reset it).
// Any thread.
double deviceScale();
// Sets the screen scale; values <= 0 are ignored. Any thread.
void setDeviceScale(double scale);

// The errors of decoding and encoding images; a picture too large to hold (or over the pixels
// a caller allowed) has its own code.
inline constexpr const char* kImageErrorDomain = "gfx.image";
inline constexpr long kImageTooLarge = 4;

class Image;
using ImagePtr = std::shared_ptr<const Image>;

class Image : public std::enable_shared_from_this<Image> {
  struct Passkey {};

 public:
  // Use the factories; public only for std::make_shared.
  Image(Passkey, cairo_surface_t* surface, double scale, ImageOrientation orientation, EdgeInsets caps);
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // An image over `surface` (an ARGB32 image surface; a reference is taken, the caller keeps
  // its own). The surface must not be drawn into afterwards. Null for a surface of another
  // format, in error or empty, or for scale <= 0. Any thread.
  static ImagePtr fromSurface(cairo_surface_t* surface, double scale = 1,
                              ImageOrientation orientation = ImageOrientation::Up);

  // Decodes PNG, JPEG, GIF (its first frame) or WebP (the first frame of an animated one) bytes,
  // told apart by their signature. A JPEG's EXIF orientation becomes the image's orientation;
  // pixels stay as stored. A CMYK JPEG is turned to RGB (inverted CMYK when it carries Adobe's
  // marker, as Adobe's applications write it). An error for any other format, corrupt or
  // truncated data, or a picture too large to hold (kImageTooLarge).
  //
  // `maxPixels` > 0 bounds the stored pixels of the result, for pictures from outside: a larger
  // JPEG is decoded scaled down while it is read, by the largest of 7/8, 6/8 ... 1/8 that fits,
  // a larger WebP by libwebp to the largest size of its shape that fits; a larger PNG or GIF,
  // or a JPEG too large even at 1/8, is refused from its header (kImageTooLarge) before its
  // pixels are made. So is a picture whose reading would hold more of the whole picture than a
  // phone camera's original of about 24 megapixels needs (a progressive JPEG's coefficients, 3
  // bytes a pixel at 4:2:0; a lossless WebP's pixels). 0 takes pictures at full size up to the
  // library's own limit. Any thread.
  static fnd::Result<ImagePtr> decode(std::span<const uint8_t> bytes, double scale = 1, std::int64_t maxPixels = 0);
  // Reads and decodes a file, as decode() does. Scale 0 takes it from an "@2x"/"@3x" name
  // suffix (else 1).
  static fnd::Result<ImagePtr> fromFile(const std::filesystem::path& file, double scale = 0,
                                        std::int64_t maxPixels = 0);

  // The bundle image "name": images/<name>@<s>x.png in the main bundle, trying the device
  // scale first, then the larger scales, then the smaller ones. A trailing ".png" in the name
  // is ignored. Cached per name and scale until the environment is set up again. Null when no
  // such file decodes or the name leaves the images folder. Any thread.
  static ImagePtr named(const std::string& name);

  // An image of `size` points at `scale` filled with `color`; null for an empty size. Any thread.
  static ImagePtr withColor(Color color, Size size, double scale = 1);

  // Size in points as shown (stored size / scale, width and height swapped when transposed).
  Size size() const;
  double scale() const { return scale_; }
  ImageOrientation orientation() const { return orientation_; }
  // The stored bitmap's size in pixels.
  int pixelWidth() const;
  int pixelHeight() const;
  // Stretchable caps in points (all zero: not stretchable).
  const EdgeInsets& capInsets() const { return caps_; }
  bool isStretchable() const;
  // The stored pixels. Read only: never draw into it.
  cairo_surface_t* surface() const { return surface_; }
  // The name `named` loaded this image by (without ".png"; withCapInsets keeps it), so views
  // can tell which bundle image they show; "" for every other image.
  const std::string& bundleName() const { return bundleName_; }

  // The un-premultiplied pixel (x, y) of the stored bitmap; all zero outside it.
  RGBA pixel(int x, int y) const;

  // How a PNG is compressed: Small for files that are kept or sent; Fast for pictures written
  // while someone waits for them (a screen snapshot), several times quicker and somewhat larger.
  // Both decode to the same pixels.
  enum class PNGCompression { Small, Fast };
  // PNG bytes of the upright picture (PNG keeps no orientation). Any thread.
  fnd::Result<fnd::Data> pngData(PNGCompression compression = PNGCompression::Small) const;
  // JPEG bytes of the stored pixels at `quality` 0-1 (clamped), with the orientation written
  // as EXIF when it is not Up. Transparent areas come out black. Any thread.
  fnd::Result<fnd::Data> jpegData(double quality) const;
  // Writes pngData() to `file`; an error when encoding or writing fails.
  fnd::Status writePNG(const std::filesystem::path& file) const;

  // The same pixels with other caps: drawing stretches the middle and keeps the caps.
  ImagePtr withCapInsets(const EdgeInsets& caps) const;
  // The same pixels with another scale and orientation (scale <= 0 keeps the scale).
  ImagePtr withOrientation(ImageOrientation orientation, double scale = 0) const;

  // How bars draw this image; Automatic unless made with withRenderingMode. The other ways of
  // deriving an image with the same pixels (caps, orientation) keep it.
  ImageRenderingMode renderingMode() const { return renderingMode_; }
  // The same pixels, caps, orientation and bundle name with another rendering mode. Any thread.
  ImagePtr withRenderingMode(ImageRenderingMode mode) const;

  // The stored pixels inside `pixelRect`, rounded outwards to whole pixels and clamped to the
  // bitmap, as a new image (scale 1, Up). Null when nothing of the bitmap is inside.
  ImagePtr cropped(const Rect& pixelRect) const;
  // The stored bitmap redrawn to exactly width x height pixels; the orientation is kept (the
  // pixels are not turned), scale 1. Null for a size under 1 pixel or too large.
  ImagePtr scaled(int width, int height, InterpolationQuality quality) const;
  // The picture redrawn upright (orientation Up) at the same scale; this image when already Up.
  ImagePtr upright() const;
  // A new image of `pixelSize` (scale 1, Up, transparent) in which `transform` is applied and
  // then the stored bitmap is drawn, unturned, into `bitmapRect`. Null for an empty or too
  // large size.
  ImagePtr drawnWithTransform(Size pixelSize, const AffineTransform& transform, const Rect& bitmapRect,
                              InterpolationQuality quality) const;
  // `base` at its own size with `overlay` stretched over its whole rectangle, as a new
  // transparent-backed image at `scale`. Null when base is empty.
  static ImagePtr merge(const Image& base, const Image& overlay, double scale);

 private:
  cairo_surface_t* surface_;
  double scale_;
  ImageOrientation orientation_;
  EdgeInsets caps_;
  std::string bundleName_;
  ImageRenderingMode renderingMode_ = ImageRenderingMode::Automatic;
};

}  // namespace gfx
