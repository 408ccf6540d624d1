/*
 * Builds immutable images over shared Cairo ARGB32 surfaces and derives new images from them. Each
 * Image holds one reference to its surface, so cap, orientation and rendering-mode variants and
 * cached named images are new Image objects over the same pixels. Cropping copies rows, while
 * colour fills, merges and redraws paint through render into a fresh surface. Named bundle images
 * go through a process-wide cache guarded by a mutex, which an environment reset hook empties; the
 * hook is registered on first use. The device scale is an atomic so any thread may read or set it.
 */
#include "platform/graphics/image.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <vector>

#include "platform/foundation/bundle.h"
#include "platform/foundation/environment.h"
#include "platform/graphics/bitmap_context.h"
#include "platform/graphics/drawing_context.h"
#include "platform/graphics/pixels.h"

namespace gfx {
namespace {

// Read by named() to pick the file scale; setDeviceScale stores only positive finite values, so
// readers never see zero, negative or NaN.
std::atomic<double> g_deviceScale{2.0};

// Draws through `draw` into a new transparent image of w x h pixels whose user space is
// in points at `scale`.
template <class Draw>
ImagePtr render(int64_t w, int64_t h, double scale, ImageOrientation orientation, Draw&& draw) {
  // A null surface from newSurface is passed on, so withColor, drawnWithTransform and merge return
  // null when it fails.
  cairo_surface_t* surface = detail::newSurface(w, h);
  if (!surface) return nullptr;
  {
    cairo_t* cr = cairo_create(surface);
    // Scaling the context lets the drawing code work in points: at scale 2 a 10-point rectangle
    // covers 20 pixels.
    cairo_scale(cr, scale, scale);
    DrawingContext ctx(cr);
    cairo_destroy(cr);
    draw(ctx);
  }
  // Flushing before adopt makes Cairo finish pending drawing, so the pixel memory the image
  // exposes is complete.
  cairo_surface_flush(surface);
  return detail::adopt(surface, scale, orientation);
}

// The named-image cache: name and scale to image, dropped when the environment is set up anew.
struct NamedCache {
  std::mutex mutex;
  // Keys are the name without ".png", a "|" and the device scale, e.g. "icons/back|2"; each value
  // shares its surface with the decoded image.
  std::map<std::string, ImagePtr> images;
  // Set once under the mutex, so the reset hook is added only on the first named() call.
  bool hooked = false;
};

NamedCache& namedCache() {
  static NamedCache cache;
  return cache;
}

// A bundle image name stays inside the images folder: relative, without "." or ".." parts.
bool isSafeName(const std::string& name) {
  // Examples: "icons/back" passes; "/abs", "dir/", "a//b" (an empty part), "../x" and "a/./b"
  // fail.
  if (name.empty() || name.front() == '/' || name.back() == '/') return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

double deviceScale() { return g_deviceScale.load(); }

void setDeviceScale(double scale) {
  if (scale > 0 && std::isfinite(scale)) g_deviceScale.store(scale);
}

bool isTransposed(ImageOrientation o) {
  switch (o) {
    case ImageOrientation::Left:
    case ImageOrientation::Right:
    case ImageOrientation::LeftMirrored:
    case ImageOrientation::RightMirrored: return true;
    default: return false;
  }
}

// Example, Left with display size 100x50 (stored 50x100): stored (0,0) lands at (0,50) and stored
// (50,0) at (0,0), so the stored top edge becomes the left edge, an anticlockwise quarter turn.
AffineTransform orientationTransform(ImageOrientation o, Size d) {
  const double w = d.width, h = d.height;
  // Stored (x, y) to shown (x', y'): x' = a x + c y + tx, y' = b x + d y + ty.
  switch (o) {
    case ImageOrientation::Up: return {1, 0, 0, 1, 0, 0};
    case ImageOrientation::UpMirrored: return {-1, 0, 0, 1, w, 0};
    case ImageOrientation::Down: return {-1, 0, 0, -1, w, h};
    case ImageOrientation::DownMirrored: return {1, 0, 0, -1, 0, h};
    case ImageOrientation::Left: return {0, -1, 1, 0, 0, h};            // (y, h - x)
    case ImageOrientation::Right: return {0, 1, -1, 0, w, 0};           // (w - y, x)
    case ImageOrientation::LeftMirrored: return {0, 1, 1, 0, 0, 0};     // (y, x)
    case ImageOrientation::RightMirrored: return {0, -1, -1, 0, w, h};  // (w - y, h - x)
  }
  return {};
}

// Takes its own reference on the surface, so several Image objects may share one surface and each
// destructor drops only its own reference.
Image::Image(Passkey, cairo_surface_t* surface, double scale, ImageOrientation orientation, EdgeInsets caps)
    : surface_(cairo_surface_reference(surface)), scale_(scale), orientation_(orientation), caps_(caps) {}

Image::~Image() { cairo_surface_destroy(surface_); }

ImagePtr Image::fromSurface(cairo_surface_t* surface, double scale, ImageOrientation orientation) {
  // NaN fails !(scale > 0) and infinity fails isfinite, so only a positive finite scale gets past
  // this check.
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32 || cairo_image_surface_get_width(surface) <= 0 ||
      cairo_image_surface_get_height(surface) <= 0 || !(scale > 0) || !std::isfinite(scale))
    return nullptr;
  cairo_surface_flush(surface);
  return std::make_shared<Image>(Passkey{}, surface, scale, orientation, EdgeInsets{});
}

fnd::Result<ImagePtr> Image::fromFile(const std::filesystem::path& file, double scale, std::int64_t maxPixels) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return fnd::Error{"gfx.image", 1, "cannot open image file " + file.string()};
  // The whole file is read before decoding; reaching the end sets only eof/fail, so only bad()
  // counts as a read error.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fnd::Error{"gfx.image", 1, "cannot read image file " + file.string()};
  if (scale <= 0) {
    std::string stem = file.stem().string();
    scale = 1;
    if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0) scale = 2;
    if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@3x") == 0) scale = 3;
  }
  auto image = decode(bytes, scale, maxPixels);
  if (!image) {
    fnd::Error e = image.error();
    // The path is appended so the message names the file, while the domain and code from decode
    // stay.
    e.message += " (" + file.string() + ")";
    return e;
  }
  return image;
}

ImagePtr Image::named(const std::string& requested) {
  std::string name = requested;
  // "back.png" and "back" map to one cache key; ".png" alone is no longer than four characters and
  // keeps its text.
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) name.resize(name.size() - 4);
  if (!isSafeName(name)) return nullptr;

  // Example: a device scale of 2.6 rounds to 3 and 5 clamps to 3, so only @1x, @2x and @3x files
  // are looked for.
  const int device = std::clamp(int(std::lround(deviceScale())), 1, 3);
  const std::string key = name + "|" + std::to_string(device);
  NamedCache& cache = namedCache();
  {
    std::lock_guard lock(cache.mutex);
    if (!cache.hooked) {
      cache.hooked = true;
      // Clearing drops only the cache's references; images already handed out stay alive through
      // their callers' shared pointers.
      fnd::Environment::addResetHook([] {
        std::lock_guard lock(namedCache().mutex);
        namedCache().images.clear();
      });
    }
    auto it = cache.images.find(key);
    if (it != cache.images.end()) return it->second;
  }

  // Example: device 2 gives the order 2, 3, 1; device 1 gives 1, 2, 3.
  std::vector<int> order{device};
  for (int s = device + 1; s <= 3; ++s) order.push_back(s);
  for (int s = device - 1; s >= 1; --s) order.push_back(s);

  const fnd::Bundle bundle = fnd::Bundle::main();
  for (int s : order) {
    std::string file = s == 1 ? name : name + "@" + std::to_string(s) + "x";
    auto path = bundle.pathForResource(file, "png", "images");
    if (!path) continue;
    // The file's own scale s is passed, so a fallback @3x file on a 2x device still reports its
    // size in points correctly.
    auto image = fromFile(*path, s);
    if (!image) continue;
    // A new Image over the same surface is made because the decoded one is const; only this copy
    // gets bundleName_.
    auto remembered = std::make_shared<Image>(Passkey{}, (*image)->surface_, (*image)->scale_, (*image)->orientation_,
                                              (*image)->caps_);
    remembered->bundleName_ = name;
    // The lock is not held while files load, so two callers may both decode one name; the later
    // store replaces the earlier entry.
    std::lock_guard lock(cache.mutex);
    cache.images[key] = remembered;
    return remembered;
  }
  return nullptr;
}

ImagePtr Image::withColor(Color color, Size size, double scale) {
  if (!(scale > 0)) return nullptr;
  return render(detail::pixelsFor(size.width, scale), detail::pixelsFor(size.height, scale), scale,
                ImageOrientation::Up, [&](DrawingContext& ctx) {
                  ctx.setFillColor(color);
                  ctx.fillRect(Rect(0, 0, size.width, size.height));
                });
}

Size Image::size() const {
  // Example: a 200x100 pixel bitmap at scale 2 is 100x50 points, shown as 50x100 when Left or
  // Right.
  Size s{pixelWidth() / scale_, pixelHeight() / scale_};
  return isTransposed(orientation_) ? Size{s.height, s.width} : s;
}

int Image::pixelWidth() const { return cairo_image_surface_get_width(surface_); }
int Image::pixelHeight() const { return cairo_image_surface_get_height(surface_); }

bool Image::isStretchable() const { return caps_.top > 0 || caps_.left > 0 || caps_.bottom > 0 || caps_.right > 0; }

RGBA Image::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return {};
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  uint32_t px;
  // Reads the native 32-bit ARGB word at the row start plus 4 bytes per pixel; memcpy avoids any
  // alignment assumption.
  std::memcpy(&px, data + size_t(y) * stride + size_t(x) * 4, 4);
  const uint32_t a = px >> 24;
  if (a == 0) return {};
  // Undoes premultiplication with rounding, capped at 255: with a = 128, a stored 64 gives (16320
  // + 64) / 128 = 128.
  auto un = [a](uint32_t c) { return uint8_t(std::min<uint32_t>(255, (c * 255 + a / 2) / a)); };
  return {un((px >> 16) & 0xff), un((px >> 8) & 0xff), un(px & 0xff), uint8_t(a)};
}

fnd::Status Image::writePNG(const std::filesystem::path& file) const {
  auto data = pngData();
  if (!data) return data.error();
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data->data()), std::streamsize(data->size()));
  // Closing first flushes buffered bytes, so a failure during that flush also shows in the stream
  // state checked next.
  out.close();
  if (!out) return fnd::Error{"gfx.image", 2, "cannot write " + file.string()};
  return fnd::Status::success();
}

ImagePtr Image::withCapInsets(const EdgeInsets& caps) const {
  // Negative insets are raised to zero, so isStretchable and drawing only see non-negative caps.
  EdgeInsets c{std::max(0.0, caps.top), std::max(0.0, caps.left), std::max(0.0, caps.bottom),
               std::max(0.0, caps.right)};
  auto image = std::make_shared<Image>(Passkey{}, surface_, scale_, orientation_, c);
  image->bundleName_ = bundleName_;
  image->renderingMode_ = renderingMode_;
  return image;
}

ImagePtr Image::withOrientation(ImageOrientation orientation, double scale) const {
  // NaN, infinite or non-positive scales fall back to the current scale; unlike withCapInsets, the
  // bundle name is not carried over.
  if (!(scale > 0) || !std::isfinite(scale)) scale = scale_;
  auto image = std::make_shared<Image>(Passkey{}, surface_, scale, orientation, caps_);
  image->renderingMode_ = renderingMode_;
  return image;
}

ImagePtr Image::withRenderingMode(ImageRenderingMode mode) const {
  auto image = std::make_shared<Image>(Passkey{}, surface_, scale_, orientation_, caps_);
  image->bundleName_ = bundleName_;
  image->renderingMode_ = mode;
  return image;
}

ImagePtr Image::cropped(const Rect& r) const {
  // The rectangle is in stored pixels: (1.5, 2.2, 3 x 1) rounds out to x 1..5 and y 2..4, a 4 x 2
  // crop.
  double x0 = std::floor(r.minX()), y0 = std::floor(r.minY());
  double x1 = std::ceil(r.maxX()), y1 = std::ceil(r.maxY());
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return nullptr;
  x0 = std::max(x0, 0.0), y0 = std::max(y0, 0.0);
  x1 = std::min(x1, double(pixelWidth())), y1 = std::min(y1, double(pixelHeight()));
  if (x1 <= x0 || y1 <= y0) return nullptr;

  const int w = int(x1 - x0), h = int(y1 - y0);
  cairo_surface_t* out = detail::newSurface(w, h);
  if (!out) return nullptr;
  const unsigned char* src = cairo_image_surface_get_data(surface_);
  const int srcStride = cairo_image_surface_get_stride(surface_);
  unsigned char* dst = cairo_image_surface_get_data(out);
  const int dstStride = cairo_image_surface_get_stride(out);
  for (int row = 0; row < h; ++row)
    std::memcpy(dst + size_t(row) * dstStride, src + size_t(int(y0) + row) * srcStride + size_t(x0) * 4, size_t(w) * 4);
  // mark_dirty tells Cairo the pixel memory was written directly, outside its drawing calls.
  cairo_surface_mark_dirty(out);
  return detail::adopt(out);
}

ImagePtr Image::scaled(int width, int height, InterpolationQuality quality) const {
  auto image = drawnWithTransform(Size{double(width), double(height)}, AffineTransform::identity(),
                                  Rect(0, 0, width, height), quality);
  // The result is retagged with this image's orientation at scale 1, so the stored pixels are
  // resized but not turned.
  return image ? image->withOrientation(orientation_, 1) : nullptr;
}

ImagePtr Image::upright() const {
  if (orientation_ == ImageOrientation::Up) return shared_from_this();
  const int pw = pixelWidth(), ph = pixelHeight();
  const bool t = isTransposed(orientation_);
  // Transposed orientations swap the pixel sizes: a 40x30 bitmap tagged Right becomes 30x40.
  const Size shown{double(t ? ph : pw), double(t ? pw : ph)};
  // Quarter turns and flips land pixel on pixel, so nearest sampling copies them exactly.
  auto image = drawnWithTransform(shown, orientationTransform(orientation_, shown), Rect(0, 0, pw, ph),
                                  InterpolationQuality::None);
  return image ? image->withOrientation(ImageOrientation::Up, scale_) : nullptr;
}

ImagePtr Image::drawnWithTransform(Size pixelSize, const AffineTransform& transform, const Rect& bitmapRect,
                                   InterpolationQuality quality) const {
  // Scale 1 makes user space equal pixels, so the transform and bitmapRect are both in pixels.
  return render(detail::pixelsFor(pixelSize.width, 1), detail::pixelsFor(pixelSize.height, 1), 1, ImageOrientation::Up,
                [&](DrawingContext& ctx) {
                  ctx.concatTransform(transform);
                  ctx.setInterpolationQuality(quality);
                  ctx.drawBitmap(*this, bitmapRect);
                });
}

ImagePtr Image::merge(const Image& base, const Image& overlay, double scale) {
  if (!(scale > 0)) return nullptr;
  // The output takes base's shown size in points, so overlay is stretched to that rectangle
  // whatever its own size.
  const Size size = base.size();
  return render(detail::pixelsFor(size.width, scale), detail::pixelsFor(size.height, scale), scale,
                ImageOrientation::Up, [&](DrawingContext& ctx) {
                  const Rect all(0, 0, size.width, size.height);
                  ctx.drawImage(base, all);
                  ctx.drawImage(overlay, all);
                });
}

}  // namespace gfx
