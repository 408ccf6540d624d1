#include "platform/graphics/drawing_context.h"
#include "platform/graphics/text_layout.h"
#include "platform/graphics/vertical_text.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <numbers>
#include <utility>

#include "platform/graphics/pixels.h"
#include "platform/graphics/spare_pixels.h"

namespace gfx {

// --- Path ------------------------------------------------------------------------------------

Path Path::rect(const Rect& r) {
  Path p;
  p.addRect(r);
  return p;
}

Path Path::roundedRect(const Rect& r, double radius) {
  Path p;
  p.addRoundedRect(r, radius);
  return p;
}

void Path::moveTo(Point p) { elements_.push_back({Op::Move, {p.x, p.y}}); }
void Path::lineTo(Point p) { elements_.push_back({Op::Line, {p.x, p.y}}); }
void Path::curveTo(Point c1, Point c2, Point e) {
  elements_.push_back({Op::Curve, {c1.x, c1.y, c2.x, c2.y, e.x, e.y}});
}

void Path::arc(Point c, double radius, double start, double end, bool clockwise) {
  // With y down, growing angles turn clockwise on screen.
  elements_.push_back({clockwise ? Op::Arc : Op::ArcNegative, {c.x, c.y, radius, start, end}});
}

void Path::close() { elements_.push_back({Op::Close, {}}); }

void Path::addRect(const Rect& r) {
  moveTo({r.minX(), r.minY()});
  lineTo({r.maxX(), r.minY()});
  lineTo({r.maxX(), r.maxY()});
  lineTo({r.minX(), r.maxY()});
  close();
}

void Path::addRoundedRect(const Rect& r, double radius) {
  const double rad = std::clamp(radius, 0.0, std::min(std::abs(r.width()), std::abs(r.height())) / 2);
  if (rad <= 0) return addRect(r);
  constexpr double pi = std::numbers::pi;
  const double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
  moveTo({x0 + rad, y0});
  arc({x1 - rad, y0 + rad}, rad, -pi / 2, 0, true);
  arc({x1 - rad, y1 - rad}, rad, 0, pi / 2, true);
  arc({x0 + rad, y1 - rad}, rad, pi / 2, pi, true);
  arc({x0 + rad, y0 + rad}, rad, pi, 3 * pi / 2, true);
  close();
}

Rect Path::boundingBox() const {
  if (elements_.empty()) return Rect();
  // Cairo measures the path on a 1 x 1 scratch context, one per thread and kept: layers ask
  // for their paths' boxes on every frame.
  struct Scratch {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    ~Scratch() {
      cairo_destroy(cr);
      cairo_surface_destroy(surface);
    }
  };
  thread_local Scratch scratch;
  cairo_t* cr = scratch.cr;
  cairo_new_path(cr);
  appendTo(cr);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  cairo_path_extents(cr, &x0, &y0, &x1, &y1);
  cairo_new_path(cr);
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

std::optional<Rect> Path::asRect() const {
  const auto& e = elements_;
  if (e.size() != 5 || e[0].op != Op::Move || e[1].op != Op::Line || e[2].op != Op::Line || e[3].op != Op::Line ||
      e[4].op != Op::Close)
    return std::nullopt;
  auto x = [&](int i) { return e[size_t(i)].v[0]; };
  auto y = [&](int i) { return e[size_t(i)].v[1]; };
  const bool across = y(0) == y(1) && x(1) == x(2) && y(2) == y(3) && x(3) == x(0);  // along the top first
  const bool down = x(0) == x(1) && y(1) == y(2) && x(2) == x(3) && y(3) == y(0);    // down the side first
  if (!across && !down) return std::nullopt;
  const double x0 = std::min(x(0), x(2)), x1 = std::max(x(0), x(2));
  const double y0 = std::min(y(0), y(2)), y1 = std::max(y(0), y(2));
  if (!std::isfinite(x1 - x0) || !std::isfinite(y1 - y0)) return std::nullopt;
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool operator==(const Path& a, const Path& b) {
  return std::equal(a.elements_.begin(), a.elements_.end(), b.elements_.begin(), b.elements_.end(),
                    [](const Path::Element& x, const Path::Element& y) {
                      return x.op == y.op && std::equal(std::begin(x.v), std::end(x.v), std::begin(y.v));
                    });
}

void Path::appendTo(cairo_t* cr) const {
  for (const Element& e : elements_) {
    const double* v = e.v;
    switch (e.op) {
      case Op::Move: cairo_move_to(cr, v[0], v[1]); break;
      case Op::Line: cairo_line_to(cr, v[0], v[1]); break;
      case Op::Curve: cairo_curve_to(cr, v[0], v[1], v[2], v[3], v[4], v[5]); break;
      case Op::Arc: cairo_arc(cr, v[0], v[1], v[2], v[3], v[4]); break;
      case Op::ArcNegative: cairo_arc_negative(cr, v[0], v[1], v[2], v[3], v[4]); break;
      case Op::Close: cairo_close_path(cr); break;
    }
  }
}

// --- Kept work ------------------------------------------------------------------------------

namespace {

std::atomic<bool> cachesEnabled{true};

// A picture drawn smaller than its pixels is resampled (Cairo's GOOD and BEST filters are a
// convolution over many source pixels per drawn pixel) once for the way it is drawn, and the
// result is copied pixel for pixel afterwards. The key holds everything the resampled pixels
// depend on: the source rect, the scale to device pixels and where the picture falls within a
// device pixel (a move by whole pixels keeps the entry, as when a list scrolls). Pictures never
// change, so entries live on the picture's surface and go with it.
struct ScaledKey {
  double sourceX, sourceY, sourceWidth, sourceHeight;
  double scaleX, scaleY, phaseX, phaseY;
  int width, height;
  cairo_filter_t filter;
  friend bool operator==(const ScaledKey&, const ScaledKey&) = default;
};

struct ScaledPictures {
  struct Entry {
    ScaledKey key;
    cairo_surface_t* pixels;
  };
  std::vector<Entry> entries;  // the most recently used last
  ~ScaledPictures() {
    for (const Entry& e : entries) cairo_surface_destroy(e.pixels);
  }
};

// A picture shown at two sizes at once (a list and its detail) keeps both.
constexpr size_t kScaledPerPicture = 2;
// Above this many pixels the picture is drawn directly each time, nothing kept.
constexpr int64_t kMaxScaledPixels = int64_t(4096) * 4096;

cairo_user_data_key_t scaledPicturesKey;
std::mutex scaledMutex;  // pictures are drawn from any thread

void destroyScaledPictures(void* data) { delete static_cast<ScaledPictures*>(data); }

// `picture` (ARGB32 or RGB24) at half its size, each pixel the rounded mean of a 2 x 2 block
// (the last row and column repeated for an odd size); null when it cannot be made.
cairo_surface_t* halved(cairo_surface_t* picture) {
  cairo_surface_flush(picture);
  const int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
  const int hw = (w + 1) / 2, hh = (h + 1) / 2;
  cairo_surface_t* half = takeSparePixels(cairo_image_surface_get_format(picture), hw, hh);
  if (!half) return nullptr;
  const uint8_t* from = cairo_image_surface_get_data(picture);
  uint8_t* to = cairo_image_surface_get_data(half);
  const int fromStride = cairo_image_surface_get_stride(picture), toStride = cairo_image_surface_get_stride(half);
  for (int y = 0; y < hh; ++y) {
    const uint8_t* top = from + size_t(2 * y) * size_t(fromStride);
    const uint8_t* bottom = from + size_t(std::min(2 * y + 1, h - 1)) * size_t(fromStride);
    uint8_t* out = to + size_t(y) * size_t(toStride);
    for (int x = 0; x < hw; ++x) {
      const int left = 8 * x, right = 4 * std::min(2 * x + 1, w - 1);
      for (int c = 0; c < 4; ++c)
        out[4 * x + c] = uint8_t((top[left + c] + top[right + c] + bottom[left + c] + bottom[right + c] + 2) >> 2);
    }
  }
  cairo_surface_mark_dirty(half);
  return half;
}

// The resampled pixels for `key` (a reference the caller releases), made and kept when missing
// (made afresh when caches are off); null when they cannot be made.
cairo_surface_t* scaledPicture(cairo_surface_t* picture, const ScaledKey& key) {
  const bool keeping = cachesEnabled;
  if (keeping) {
    std::lock_guard lock(scaledMutex);
    if (auto* kept = static_cast<ScaledPictures*>(cairo_surface_get_user_data(picture, &scaledPicturesKey))) {
      auto& entries = kept->entries;
      for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (!(it->key == key)) continue;
        std::rotate(it, it + 1, entries.end());
        return cairo_surface_reference(entries.back().pixels);
      }
    }
  }
  // In memory used before where there is some (see spare_pixels.h).
  cairo_surface_t* pixels = takeSparePixels(CAIRO_FORMAT_ARGB32, key.width, key.height);
  if (!pixels) return nullptr;
  // The filter weighs more source pixels per drawn pixel the more the picture shrinks: a whole
  // picture shrunk to half or less is first halved by 2 x 2 means (as many times as that
  // holds), which costs a fraction of the filter's work over the pixels it saves it.
  double scaleX = key.scaleX, scaleY = key.scaleY;
  cairo_surface_t* source = cairo_surface_reference(picture);
  const cairo_format_t format = cairo_image_surface_get_format(picture);
  if (key.sourceX == 0 && key.sourceY == 0 && (format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24) &&
      key.sourceWidth == cairo_image_surface_get_width(picture) &&
      key.sourceHeight == cairo_image_surface_get_height(picture)) {
    while (scaleX <= 0.5 && scaleY <= 0.5 && cairo_image_surface_get_width(source) > 1 &&
           cairo_image_surface_get_height(source) > 1) {
      cairo_surface_t* half = halved(source);
      if (!half) break;
      cairo_surface_destroy(source);
      source = half;
      scaleX *= 2;
      scaleY *= 2;
    }
  }
  // The whole picture is drawn from itself: padding past a sub-surface's edges takes Cairo's
  // slower path.
  const bool whole = key.sourceX == 0 && key.sourceY == 0 &&
                     key.sourceWidth == cairo_image_surface_get_width(picture) &&
                     key.sourceHeight == cairo_image_surface_get_height(picture);
  cairo_surface_t* part = source == picture && !whole
                              ? cairo_surface_create_for_rectangle(picture, key.sourceX, key.sourceY, key.sourceWidth,
                                                                   key.sourceHeight)
                              : cairo_surface_reference(source);
  cairo_surface_destroy(source);
  cairo_t* cr = cairo_create(pixels);
  cairo_matrix_t m;
  cairo_matrix_init(&m, scaleX, 0, 0, scaleY, key.phaseX, key.phaseY);
  cairo_set_matrix(cr, &m);
  cairo_set_source_surface(cr, part, 0, 0);
  // Cairo's GOOD filter is meant to match the bilinear one from three quarters of the size up,
  // but runs its general convolution there all the same: the bilinear filter does that part.
  const bool nearSize = scaleX >= 0.75 && scaleY >= 0.75;
  cairo_pattern_set_filter(cairo_get_source(cr),
                           key.filter == CAIRO_FILTER_GOOD && nearSize ? CAIRO_FILTER_BILINEAR : key.filter);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_destroy(part);
  if (!ok) {
    cairo_surface_destroy(pixels);
    return nullptr;
  }
  cairo_surface_flush(pixels);
  if (!keeping) return pixels;

  std::lock_guard lock(scaledMutex);
  auto* kept = static_cast<ScaledPictures*>(cairo_surface_get_user_data(picture, &scaledPicturesKey));
  if (!kept) {
    kept = new ScaledPictures;
    if (cairo_surface_set_user_data(picture, &scaledPicturesKey, kept, destroyScaledPictures) != CAIRO_STATUS_SUCCESS) {
      delete kept;
      return pixels;  // drawn this once, not kept
    }
  }
  if (kept->entries.size() >= kScaledPerPicture) {
    cairo_surface_destroy(kept->entries.front().pixels);
    kept->entries.erase(kept->entries.begin());
  }
  kept->entries.push_back({key, cairo_surface_reference(pixels)});
  return pixels;
}

}  // namespace

void setDrawingCachesEnabled(bool enabled) { cachesEnabled = enabled; }
bool drawingCachesEnabled() { return cachesEnabled; }

void forgetDrawnWork(cairo_surface_t* surface) { detail::forgetKeptWork(surface); }

namespace detail {

void forgetKeptWork(cairo_surface_t* surface) {
  std::lock_guard lock(scaledMutex);
  cairo_surface_set_user_data(surface, &scaledPicturesKey, nullptr, nullptr);
}

}  // namespace detail

// --- DrawingContext --------------------------------------------------------------------------

DrawingContext::DrawingContext(cairo_t* cr) : cr_(cairo_reference(cr)) {}

DrawingContext::~DrawingContext() {
  if (cr_) cairo_destroy(cr_);
}

DrawingContext::DrawingContext(DrawingContext&& o) noexcept
    : cr_(std::exchange(o.cr_, nullptr)), state_(o.state_), saved_(std::move(o.saved_)) {}

DrawingContext& DrawingContext::operator=(DrawingContext&& o) noexcept {
  if (this != &o) {
    if (cr_) cairo_destroy(cr_);
    cr_ = std::exchange(o.cr_, nullptr);
    state_ = o.state_;
    saved_ = std::move(o.saved_);
  }
  return *this;
}

void DrawingContext::save() {
  cairo_save(cr_);
  saved_.push_back(state_);
}

void DrawingContext::restore() {
  if (saved_.empty()) return;
  cairo_restore(cr_);
  state_ = saved_.back();
  saved_.pop_back();
}

void DrawingContext::setAlpha(double alpha) { state_.alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0; }

void DrawingContext::setLineWidth(double width) { cairo_set_line_width(cr_, std::max(0.0, width)); }

void DrawingContext::setLineDash(const std::vector<double>& lengths, double phase) {
  // Cairo refuses negative lengths and an all-zero pattern; such a pattern draws solid.
  bool usable = std::all_of(lengths.begin(), lengths.end(), [](double v) { return v >= 0 && std::isfinite(v); }) &&
                std::any_of(lengths.begin(), lengths.end(), [](double v) { return v > 0; });
  if (!usable) return cairo_set_dash(cr_, nullptr, 0, 0);
  cairo_set_dash(cr_, lengths.data(), int(lengths.size()), phase);
}

void DrawingContext::setSource(Color c) {
  auto unit = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
  cairo_set_source_rgba(cr_, unit(c.red), unit(c.green), unit(c.blue), unit(c.alpha) * state_.alpha);
}

void DrawingContext::fillRect(const Rect& r) {
  cairo_new_path(cr_);
  cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
  setSource(state_.fill);
  cairo_fill(cr_);
}

void DrawingContext::strokeRect(const Rect& r) {
  cairo_new_path(cr_);
  cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
  setSource(state_.stroke);
  cairo_stroke(cr_);
}

void DrawingContext::fill(const Path& path) {
  cairo_new_path(cr_);
  path.appendTo(cr_);
  setSource(state_.fill);
  cairo_fill(cr_);
}

void DrawingContext::stroke(const Path& path) {
  cairo_new_path(cr_);
  path.appendTo(cr_);
  setSource(state_.stroke);
  cairo_stroke(cr_);
}

// Paints the `source` pixels of `surface` stretched onto `dest` (user space).
void DrawingContext::paintSurface(cairo_surface_t* surface, const Rect& source, const Rect& dest) {
  if (source.width() <= 0 || source.height() <= 0 || dest.width() <= 0 || dest.height() <= 0) return;
  const cairo_filter_t filter = detail::filterFor(state_.quality);
  cairo_save(cr_);
  cairo_new_path(cr_);
  cairo_rectangle(cr_, dest.x(), dest.y(), dest.width(), dest.height());
  cairo_clip(cr_);
  cairo_translate(cr_, dest.x(), dest.y());
  cairo_scale(cr_, dest.width() / source.width(), dest.height() / source.height());

  // Source pixels to device pixels. Shrunk on an axis, or enlarged up to twice (a picture served
  // a little smaller than its place), upright, with a resampling filter: the picture is
  // resampled onto the device pixel grid first (and that kept, see ScaledKey), then copied pixel
  // for pixel through the clip and alpha; the same steps whether kept or not, so the two look
  // the same to the last bit.
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  const bool upright = m.xy == 0 && m.yx == 0 && m.xx > 0 && m.yy > 0;
  const bool shrunk = upright && (m.xx < 1 || m.yy < 1);
  const bool enlarged = upright && (m.xx > 1 || m.yy > 1) && m.xx <= 2 && m.yy <= 2;
  if ((shrunk || enlarged) && (filter == CAIRO_FILTER_GOOD || filter == CAIRO_FILTER_BEST)) {
    const double x0 = std::floor(m.x0), y0 = std::floor(m.y0);
    const double x1 = std::ceil(m.x0 + m.xx * source.width()), y1 = std::ceil(m.y0 + m.yy * source.height());
    const double w = x1 - x0, h = y1 - y0;
    if (std::isfinite(w) && std::isfinite(h) && w >= 1 && h >= 1 && w * h <= double(kMaxScaledPixels)) {
      const ScaledKey key{source.x(), source.y(), source.width(), source.height(), m.xx,  m.yy,
                          m.x0 - x0,  m.y0 - y0,  int(w),         int(h),          filter};
      if (cairo_surface_t* scaled = scaledPicture(surface, key)) {
        cairo_identity_matrix(cr_);
        cairo_set_source_surface(cr_, scaled, x0, y0);
        cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
        cairo_paint_with_alpha(cr_, state_.alpha);
        cairo_restore(cr_);
        cairo_surface_destroy(scaled);
        return;
      }
    }
  }

  // A sub-surface makes the edge padding below stop at the source rect, so neighbouring caps
  // do not bleed into a stretched middle.
  cairo_surface_t* part = cairo_surface_create_for_rectangle(surface, source.x(), source.y(), source.width(),
                                                             source.height());
  cairo_set_source_surface(cr_, part, 0, 0);
  cairo_pattern_t* pattern = cairo_get_source(cr_);
  cairo_pattern_set_filter(pattern, filter);
  // Padding keeps the edges solid when scaling (no fade into transparency at the border).
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_paint_with_alpha(cr_, state_.alpha);
  cairo_restore(cr_);
  cairo_surface_destroy(part);
}

void DrawingContext::drawBitmap(const Image& image, const Rect& rect) {
  paintSurface(image.surface(), Rect(0, 0, image.pixelWidth(), image.pixelHeight()), rect);
}

void DrawingContext::drawImage(const Image& image, const Rect& rect) {
  if (rect.width() <= 0 || rect.height() <= 0) return;
  if (!image.isStretchable()) {
    const bool t = isTransposed(image.orientation());
    cairo_save(cr_);
    cairo_translate(cr_, rect.x(), rect.y());
    cairo_matrix_t m = detail::toCairo(orientationTransform(image.orientation(), rect.size));
    cairo_transform(cr_, &m);
    drawBitmap(image, Rect(0, 0, t ? rect.height() : rect.width(), t ? rect.width() : rect.height()));
    cairo_restore(cr_);
    return;
  }

  // Nine parts: the caps keep their size (shrunk in proportion when the rect is smaller than
  // both caps together), the middle row and column stretch.
  ImagePtr up = image.upright();
  if (!up) return;
  const EdgeInsets& caps = image.capInsets();
  const double s = up->scale();
  const double pw = up->pixelWidth(), ph = up->pixelHeight();
  // Caps in source pixels, limited to the bitmap.
  double sl = std::min(caps.left * s, pw), sr = std::min(caps.right * s, pw - sl);
  double st = std::min(caps.top * s, ph), sb = std::min(caps.bottom * s, ph - st);
  // Caps in the destination, in points.
  double dl = sl / s, dr = sr / s, dt = st / s, db = sb / s;
  if (dl + dr > rect.width()) {
    double k = rect.width() / (dl + dr);
    dl *= k, dr *= k;
  }
  if (dt + db > rect.height()) {
    double k = rect.height() / (dt + db);
    dt *= k, db *= k;
  }
  const double sx[4] = {0, sl, pw - sr, pw}, sy[4] = {0, st, ph - sb, ph};
  const double dx[4] = {rect.minX(), rect.minX() + dl, rect.maxX() - dr, rect.maxX()};
  const double dy[4] = {rect.minY(), rect.minY() + dt, rect.maxY() - db, rect.maxY()};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      paintSurface(up->surface(), Rect(sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]),
                   Rect(dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]));
}

void DrawingContext::concatTransform(const AffineTransform& t) {
  cairo_matrix_t m = detail::toCairo(t);
  // A singular matrix would put the cairo context in an error state for good.
  if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) return;
  m = detail::toCairo(t);
  cairo_transform(cr_, &m);
}

void DrawingContext::translate(double x, double y) { cairo_translate(cr_, x, y); }
void DrawingContext::scale(double sx, double sy) {
  if (sx != 0 && sy != 0 && std::isfinite(sx) && std::isfinite(sy)) cairo_scale(cr_, sx, sy);
}
void DrawingContext::rotate(double radians) { cairo_rotate(cr_, radians); }

AffineTransform DrawingContext::currentTransform() const {
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

void DrawingContext::clipToRect(const Rect& r) {
  cairo_new_path(cr_);
  cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
  cairo_clip(cr_);
}

void DrawingContext::clip(const Path& path) {
  cairo_new_path(cr_);
  path.appendTo(cr_);
  cairo_clip(cr_);
}

void DrawingContext::drawText(const AttributedString& text, const Rect& rect, int numberOfLines) {
  withAlpha([&] { gfx::drawText(cr_, text, rect, numberOfLines); });
}

void DrawingContext::drawVerticalText(const AttributedString& text, const Rect& rect) {
  withAlpha([&] { gfx::drawVerticalText(cr_, text, rect); });
}

void DrawingContext::withAlpha(const std::function<void()>& draw) {
  if (state_.alpha >= 1) return draw();
  cairo_push_group(cr_);
  draw();
  cairo_pop_group_to_source(cr_);
  cairo_paint_with_alpha(cr_, state_.alpha);
}

}  // namespace gfx
