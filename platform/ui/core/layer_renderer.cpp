#include "platform/ui/core/layer_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/foundation/parallel_for.h"
#include "platform/graphics/spare_pixels.h"
#include "platform/ui/core/layer_animations.h"

namespace ui {

namespace {

cairo_matrix_t toCairo(const gfx::AffineTransform& t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  return m;
}

bool usable(const gfx::AffineTransform& t) {
  const double det = t.a * t.d - t.b * t.c;
  return det != 0 && std::isfinite(det) && std::isfinite(t.tx) && std::isfinite(t.ty);
}

void setSource(cairo_t* cr, gfx::Color c, double alpha = 1) {
  auto unit = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
  cairo_set_source_rgba(cr, unit(c.red), unit(c.green), unit(c.blue), unit(c.alpha) * alpha);
}

// The animatable values a layer is drawn with: its model values, or what its animations show now.
LayerPresentation lookOf(const Layer& layer, LayerValues values) {
  if (values == LayerValues::Presentation) return layer.presentation();
  LayerPresentation p;
  p.bounds = layer.bounds();
  p.position = layer.position();
  p.anchorPoint = layer.anchorPoint();
  p.transform = layer.affineTransform();
  p.opacity = layer.opacity();
  p.backgroundColor = layer.backgroundColor();
  p.cornerRadius = layer.cornerRadius();
  p.borderWidth = layer.borderWidth();
  p.borderColor = layer.borderColor();
  p.shadowColor = layer.shadowColor();
  p.shadowOpacity = layer.shadowOpacity();
  p.shadowOffset = layer.shadowOffset();
  p.shadowRadius = layer.shadowRadius();
  return p;
}

gfx::Path outline(const LayerPresentation& look) {
  const gfx::Rect& b = look.bounds;
  return look.cornerRadius > 0 ? gfx::Path::roundedRect(b, look.cornerRadius) : gfx::Path::rect(b);
}

bool hasShadow(const LayerPresentation& look) { return look.shadowOpacity > 0 && !look.shadowColor.isClear(); }

gfx::Rect visualExtent(const Layer& layer, LayerValues values);

// The area the layer's shadow covers, in its bounds space.
gfx::Rect shadowExtent(const Layer& layer, LayerValues values) {
  const LayerPresentation look = lookOf(layer, values);
  const gfx::Rect shape = layer.shadowPath() ? layer.shadowPath()->boundingBox() : visualExtent(layer, values);
  const double spread = 3 * look.shadowRadius + 1;
  return shape.offsetBy(look.shadowOffset.width, look.shadowOffset.height).insetBy(-spread, -spread);
}

// The area the layer draws in, in its bounds space, its own shadow left out.
gfx::Rect visualExtent(const Layer& layer, LayerValues values) {
  if (layer.masksToBounds()) return lookOf(layer, values).bounds;
  gfx::Rect extent = layer.contentExtent();
  for (const auto& sub : layer.sublayers()) {
    if (sub->isHidden()) continue;
    const LayerPresentation look = lookOf(*sub, values);
    gfx::Rect r = visualExtent(*sub, values);
    if (hasShadow(look)) r = r.unionWith(shadowExtent(*sub, values));
    extent = extent.unionWith(look.transformToSuperlayer().apply(r));
  }
  return extent;
}

// Box sizes whose three passes approach a Gaussian of `sigma` (in pixels).
std::vector<int> boxesForGauss(double sigma, int passes) {
  const double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
  int lower = int(std::floor(ideal));
  if (lower % 2 == 0) --lower;
  const int upper = lower + 2;
  const double mIdeal = (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) /
                        (-4.0 * lower - 4);
  const int m = int(std::lround(mIdeal));
  std::vector<int> sizes;
  for (int i = 0; i < passes; ++i) sizes.push_back(i < m ? lower : upper);
  return sizes;
}

// The rounded mean of a window of `window` values from their sum, as a multiply and a shift
// (a division per value costs more than the rest of the blur); checked against the division
// for every sum a window of bytes can make.
struct WindowMean {
  explicit WindowMean(int window) : half(uint32_t(window / 2)), factor((uint32_t(1) << 24) / uint32_t(window) + 1) {
    for (uint32_t sum = 0; sum <= 255 * uint32_t(window); ++sum)
      if ((*this)(sum) != (sum + half) / uint32_t(window)) exact = false;
    divisor = uint32_t(window);
  }
  uint8_t operator()(uint32_t sum) const {
    return uint8_t(exact ? (uint64_t(sum + half) * factor) >> 24 : (sum + half) / divisor);
  }
  uint32_t half, factor, divisor = 1;
  bool exact = true;
};

// One box pass along each of the rows y0..y1 of `w` values, from `src` to `dst`; outside is
// transparent. A row equal to the one above it (most of a card's shape) gives the same result.
void boxRows(const uint8_t* src, uint8_t* dst, size_t stride, int w, int y0, int y1, int radius,
             const WindowMean& mean) {
  for (int y = y0; y < y1; ++y) {
    const uint8_t* in = src + size_t(y) * stride;
    uint8_t* out = dst + size_t(y) * stride;
    if (y > y0 && std::memcmp(in, in - stride, size_t(w)) == 0) {
      std::memcpy(out, out - stride, size_t(w));
      continue;
    }
    uint32_t sum = 0;
    for (int k = 0; k <= std::min(radius, w - 1); ++k) sum += in[k];
    for (int x = 0; x < w; ++x) {
      out[x] = mean(sum);
      if (x + radius + 1 < w) sum += in[x + radius + 1];
      if (x - radius >= 0) sum -= in[x - radius];
    }
  }
}

// The same pass down the `h` rows of the columns x0..x1, all of them a row at a time: a column
// at a time would touch a row's worth of memory for each value. Where the row entering the
// window equals the one leaving it, the sums and so the next row stay as they are.
void boxColumns(const uint8_t* src, uint8_t* dst, size_t stride, int x0, int x1, int h, int radius,
                const WindowMean& mean) {
  src += x0;
  dst += x0;
  const int w = x1 - x0;
  std::vector<uint32_t> sums(size_t(w), 0);
  uint32_t* sum = sums.data();
  for (int k = 0; k <= std::min(radius, h - 1); ++k) {
    const uint8_t* in = src + size_t(k) * stride;
    for (int x = 0; x < w; ++x) sum[x] += in[x];
  }
  bool same = false;  // the sums are those the row above was made from
  for (int y = 0; y < h; ++y) {
    uint8_t* out = dst + size_t(y) * stride;
    if (same) {
      std::memcpy(out, out - stride, size_t(w));
    } else if (mean.exact) {
      for (int x = 0; x < w; ++x) out[x] = uint8_t((uint64_t(sum[x] + mean.half) * mean.factor) >> 24);
    } else {
      for (int x = 0; x < w; ++x) out[x] = mean(sum[x]);
    }
    const uint8_t* entering = y + radius + 1 < h ? src + size_t(y + radius + 1) * stride : nullptr;
    const uint8_t* leaving = y - radius >= 0 ? src + size_t(y - radius) * stride : nullptr;
    same = entering && leaving && std::memcmp(entering, leaving, size_t(w)) == 0;
    if (same) continue;
    if (entering)
      for (int x = 0; x < w; ++x) sum[x] += entering[x];
    if (leaving)
      for (int x = 0; x < w; ++x) sum[x] -= leaving[x];
  }
}

// Blurs an A8 surface in place: three box passes each way.
void blurAlpha(cairo_surface_t* surface, double sigma) {
  if (sigma < 0.3) return;
  cairo_surface_flush(surface);
  uint8_t* data = cairo_image_surface_get_data(surface);
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  const size_t stride = size_t(cairo_image_surface_get_stride(surface));
  // Scratch kept for the next blur: fresh pages for it each time cost more than the blur.
  thread_local std::vector<uint8_t> tmp;
  if (tmp.size() < stride * size_t(h)) tmp.resize(stride * size_t(h));
  uint8_t* between = tmp.data();
  // Rows and columns are cut into bands blurred side by side, a band no smaller than waking a
  // worker is worth; each value is written by one band and does not depend on the cut.
  constexpr size_t kBandPixels = size_t(1) << 17;
  const size_t rowGrain = fnd::grainForWorkers(size_t(h), std::max<size_t>(16, kBandPixels / size_t(w)));
  const size_t columnGrain = fnd::grainForWorkers(size_t(w), std::max<size_t>(64, kBandPixels / size_t(h)));
  for (int size : boxesForGauss(sigma, 3)) {
    const int r = (size - 1) / 2;
    if (r <= 0) continue;
    const WindowMean mean(2 * r + 1);
    fnd::parallelFor(size_t(h), rowGrain, [&](size_t begin, size_t end) {
      boxRows(data, between, stride, w, int(begin), int(end), r, mean);
    });
    fnd::parallelFor(size_t(w), columnGrain, [&](size_t begin, size_t end) {
      boxColumns(between, data, stride, int(begin), int(end), h, r, mean);
    });
  }
  cairo_surface_mark_dirty(surface);
}

// How far, in pixels, the blur of blurAlpha moves anything: the radii of its passes added up.
int blurReach(double sigma) {
  if (sigma < 0.3) return 0;
  int reach = 0;
  for (int size : boxesForGauss(sigma, 3)) reach += std::max(0, (size - 1) / 2);
  return reach;
}

// The blur of blurAlpha along one line of `n` values whose first is at `from` in `line`, each
// value worked out from what lies up to the blur's reach beyond either end (the line must
// hold that much before and after).
std::vector<uint8_t> blurredLine(const std::vector<uint8_t>& line, int from, int n, double sigma) {
  std::vector<uint8_t> a = line, b(line.size());
  const int size = int(line.size());
  if (sigma >= 0.3) {
    for (int box : boxesForGauss(sigma, 3)) {
      const int r = (box - 1) / 2;
      if (r <= 0) continue;
      boxRows(a.data(), b.data(), 0, size, 0, 1, r, WindowMean(2 * r + 1));
      a.swap(b);
    }
  }
  return std::vector<uint8_t>(a.begin() + from, a.begin() + from + n);
}

// How much of each of `n` pixels from 0 the span [a, b) covers, as an alpha (0-255), with
// `margin` pixels more on either side.
std::vector<uint8_t> spanCoverage(double a, double b, int n, int margin) {
  std::vector<uint8_t> line(size_t(n + 2 * margin));
  for (int i = 0; i < int(line.size()); ++i) {
    const double p = i - margin;
    const double covered = std::clamp(std::min(b, p + 1) - std::max(a, p), 0.0, 1.0);
    line[size_t(i)] = uint8_t(std::lround(covered * 255));
  }
  return line;
}

// Writes into the A8 `mask` (transparent) the blur of blurAlpha of the rectangle [x0, x1) x
// [y0, y1) in its pixels, as the product of the blurs of its two spans (a rectangle's blur
// parts that way): a line each way instead of a pass over every pixel, the same pixels
// whatever part of the shadow the mask holds.
void blurredRect(cairo_surface_t* mask, double x0, double x1, double y0, double y1, double sigma) {
  cairo_surface_flush(mask);
  uint8_t* data = cairo_image_surface_get_data(mask);
  const int w = cairo_image_surface_get_width(mask), h = cairo_image_surface_get_height(mask);
  const size_t stride = size_t(cairo_image_surface_get_stride(mask));
  const int reach = blurReach(sigma) + 1;
  const std::vector<uint8_t> across = blurredLine(spanCoverage(x0, x1, w, reach), reach, w, sigma);
  const std::vector<uint8_t> down = blurredLine(spanCoverage(y0, y1, h, reach), reach, h, sigma);
  for (int y = 0; y < h; ++y) {
    const uint32_t k = down[size_t(y)];
    uint8_t* row = data + size_t(y) * stride;
    if (k == 0) continue;
    if (k == 255) {
      std::memcpy(row, across.data(), size_t(w));
      continue;
    }
    for (int x = 0; x < w; ++x) row[x] = uint8_t((uint32_t(across[size_t(x)]) * k + 127) / 255);
  }
  cairo_surface_mark_dirty(mask);
}

// The blurred shape of a shadow drawn from a shadow path, over the whole area the shadow can
// fall on, in device pixels: kept across frames, so a list of cards whose shadows are drawn from
// paths blurs each shape once. The key holds everything the pixels depend on (the path, the
// offset and radius, the transform to device pixels and where the shape falls within a pixel),
// so a layer whose shadow changes, or whose values come from an animation, simply misses.
struct ShadowKey {
  gfx::Path path;
  double offsetX, offsetY, radius;
  double xx, yx, xy, yy, phaseX, phaseY;
  int width, height;
  friend bool operator==(const ShadowKey&, const ShadowKey&) = default;
};

class ShadowMasks {
 public:
  // The kept mask for `key` (a reference the caller releases), or null.
  cairo_surface_t* find(const ShadowKey& key) {
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (!(it->key == key)) continue;
      std::rotate(it, it + 1, entries_.end());
      return cairo_surface_reference(entries_.back().mask);
    }
    return nullptr;
  }

  void keep(ShadowKey key, cairo_surface_t* mask) {
    const size_t bytes = size_t(cairo_image_surface_get_stride(mask)) * size_t(cairo_image_surface_get_height(mask));
    if (bytes > kBudget / 4) return;  // a shadow that big is drawn each time
    std::lock_guard lock(mutex_);
    while (!entries_.empty() && (bytes_ + bytes > kBudget || entries_.size() >= kMaxEntries)) {
      bytes_ -= entries_.front().bytes;
      cairo_surface_destroy(entries_.front().mask);
      entries_.erase(entries_.begin());
    }
    entries_.push_back({std::move(key), cairo_surface_reference(mask), bytes});
    bytes_ += bytes;
  }

  static ShadowMasks& shared() {
    static ShadowMasks* masks = new ShadowMasks;  // kept to the end: no order at exit to mind
    return *masks;
  }

 private:
  static constexpr size_t kBudget = size_t(32) << 20;
  static constexpr size_t kMaxEntries = 256;
  struct Entry {
    ShadowKey key;
    cairo_surface_t* mask;
    size_t bytes;
  };
  std::mutex mutex_;
  std::vector<Entry> entries_;  // the most recently used last
  size_t bytes_ = 0;
};

// --- What is kept per layer ------------------------------------------------------------------

// A layer's own content in device pixels: valid while the layer's content version, bounds and
// extent are the same and it is drawn with the same scale (and turn) at the same fraction of a
// pixel, so a layer that only moves by whole pixels (a list scrolling) reuses it.
struct ContentKey {
  uint64_t version;
  gfx::Rect bounds, extent;
  double xx, yx, xy, yy, phaseX, phaseY;
  friend bool operator==(const ContentKey&, const ContentKey&) = default;
};

// Everything the shape of a layer's body depends on (its own look and content, and its
// sublayers' placement, look and content), for a shadow drawn from that shape.
struct BodySignature {
  std::vector<double> values;
  std::vector<const void*> layers;
  std::vector<std::optional<gfx::Path>> shadowPaths;
  friend bool operator==(const BodySignature&, const BodySignature&) = default;
};

struct BodyShadowKey {
  BodySignature body;
  double offsetX, offsetY, radius;
  double xx, yx, xy, yy, phaseX, phaseY;
  int width, height;
  friend bool operator==(const BodyShadowKey&, const BodyShadowKey&) = default;
};

size_t surfaceBytes(cairo_surface_t* surface) {
  return surface ? size_t(cairo_image_surface_get_stride(surface)) * size_t(cairo_image_surface_get_height(surface))
                 : 0;
}

struct Kept {
  std::optional<ContentKey> contentKey;
  cairo_surface_t* content = nullptr;
  std::optional<BodyShadowKey> shadowKey;
  cairo_surface_t* shadow = nullptr;
  uint64_t lastUse = 0;

  size_t bytes() const { return surfaceBytes(content) + surfaceBytes(shadow); }
  void release() {
    gfx::giveSparePixels(content);
    gfx::giveSparePixels(shadow);
    content = shadow = nullptr;
  }
};

// The kept content of every layer, within kKeptContentBudget bytes: the layers drawn longest
// ago give theirs up first. Main thread, like the drawing.
class KeptContents {
 public:
  static KeptContents& shared() {
    static KeptContents* kept = new KeptContents;  // kept to the end: no order at exit to mind
    return *kept;
  }

  // What is kept for `layer` (marked as used now), or null.
  Kept* find(const Layer* layer) {
    auto it = entries_.find(layer);
    if (it == entries_.end()) return nullptr;
    it->second.lastUse = ++clock_;
    return &it->second;
  }

  // Keeps `pixels` (a reference is taken) as the content of `layer`, replacing its old one.
  void keepContent(const Layer* layer, const ContentKey& key, cairo_surface_t* pixels) {
    Kept& kept = slot(layer, surfaceBytes(pixels));
    if (kept.content) {
      bytes_ -= surfaceBytes(kept.content);
      gfx::giveSparePixels(kept.content);
    }
    kept.content = cairo_surface_reference(pixels);
    kept.contentKey = key;
    bytes_ += surfaceBytes(pixels);
  }

  // Keeps `mask` (a reference is taken) as the blurred shape of the layer's body.
  void keepShadow(const Layer* layer, BodyShadowKey key, cairo_surface_t* mask) {
    Kept& kept = slot(layer, surfaceBytes(mask));
    if (kept.shadow) {
      bytes_ -= surfaceBytes(kept.shadow);
      gfx::giveSparePixels(kept.shadow);
    }
    kept.shadow = cairo_surface_reference(mask);
    kept.shadowKey = std::move(key);
    bytes_ += surfaceBytes(mask);
  }

  // The layer's kept content pixels, taken out to be drawn over anew (null when there are none).
  cairo_surface_t* takeContent(Kept& kept) {
    cairo_surface_t* pixels = kept.content;
    if (!pixels) return nullptr;
    bytes_ -= surfaceBytes(pixels);
    kept.content = nullptr;
    kept.contentKey.reset();
    return pixels;
  }

  void forget(const Layer* layer) {
    auto it = entries_.find(layer);
    if (it == entries_.end()) return;
    bytes_ -= it->second.bytes();
    it->second.release();
    entries_.erase(it);
  }

  size_t bytes() const { return bytes_; }

 private:
  // The entry of `layer`, after making room for `more` bytes by dropping what other layers
  // drawn longest ago keep.
  Kept& slot(const Layer* layer, size_t more) {
    while (bytes_ + more > kKeptContentBudget) {
      auto oldest = entries_.end();
      for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->first != layer && it->second.bytes() > 0 &&
            (oldest == entries_.end() || it->second.lastUse < oldest->second.lastUse))
          oldest = it;
      if (oldest == entries_.end()) break;
      bytes_ -= oldest->second.bytes();
      oldest->second.release();
      entries_.erase(oldest);
    }
    Kept& kept = entries_[layer];
    kept.lastUse = ++clock_;
    return kept;
  }

  std::unordered_map<const Layer*, Kept> entries_;
  size_t bytes_ = 0;
  uint64_t clock_ = 0;
};

// A layer tree larger than this has its body's shadow drawn afresh each time.
constexpr int kMaxSignedLayers = 64;

void pushColor(std::vector<double>& v, gfx::Color c) { v.insert(v.end(), {c.red, c.green, c.blue, c.alpha}); }
void pushRect(std::vector<double>& v, const gfx::Rect& r) { v.insert(v.end(), {r.x(), r.y(), r.width(), r.height()}); }

class Renderer {
 public:
  // `keepContent`: each layer's own content is drawn through what is kept of it (into the
  // frame); off, it is drawn straight into `cr` (a shadow's shape, which is kept as a whole).
  // `ahead`: only the layers' own content is drawn into what is kept, for a picture to come
  // (whatever the clip), and nothing is laid on `cr`.
  Renderer(cairo_t* cr, LayerValues values, bool keepContent = true, bool ahead = false)
      : cr_(cr), values_(values), keepContent_(keepContent), ahead_(ahead) {}

  // The layer in its superlayer's space.
  void drawTree(Layer& layer) {
    const LayerPresentation look = lookOf(layer, values_);
    if (layer.isHidden() || look.opacity <= 0) return;
    const gfx::AffineTransform t = look.transformToSuperlayer();
    if (!usable(t)) return;
    cairo_save(cr_);
    cairo_matrix_t m = toCairo(t);
    cairo_transform(cr_, &m);
    drawInOwnSpace(layer);
    cairo_restore(cr_);
  }

  // The layer in its own bounds space, with its opacity, mask, clip and shadow.
  void drawInOwnSpace(Layer& layer) {
    const LayerPresentation look = lookOf(layer, values_);
    if (layer.isHidden() || look.opacity <= 0) return;
    const bool group = look.opacity < 1 || layer.mask();
    if (group) {
      cairo_save(cr_);
      // A group is as large as the clip: a masked layer's is cut to the whole device pixels its
      // mask draws in (nothing shows outside them), so a small masked picture does not
      // composite the whole window.
      if (const LayerPtr mask = layer.mask()) {
        const LayerPresentation maskLook = lookOf(*mask, values_);
        gfx::Rect shape = visualExtent(*mask, values_);
        if (hasShadow(maskLook)) shape = shape.unionWith(shadowExtent(*mask, values_));
        const gfx::Rect extent = maskLook.transformToSuperlayer().apply(shape);
        cairo_matrix_t ctm;
        cairo_get_matrix(cr_, &ctm);
        const gfx::Rect d = gfx::AffineTransform{ctm.xx, ctm.yx, ctm.xy, ctm.yy, ctm.x0, ctm.y0}.apply(extent);
        if (std::isfinite(d.width()) && std::isfinite(d.height())) {
          const double x0 = std::floor(d.minX()), y0 = std::floor(d.minY());
          cairo_identity_matrix(cr_);
          cairo_new_path(cr_);
          cairo_rectangle(cr_, x0, y0, std::ceil(d.maxX()) - x0, std::ceil(d.maxY()) - y0);
          cairo_clip(cr_);
          cairo_set_matrix(cr_, &ctm);
        }
      }
      cairo_push_group(cr_);
    }
    cairo_save(cr_);
    if (layer.masksToBounds()) {
      // The shadow falls outside the bounds, so masking to them clips it away too.
      cairo_new_path(cr_);
      outline(look).appendTo(cr_);
      cairo_clip(cr_);
    }
    if (hasShadow(look)) drawShadow(layer, look);
    drawBody(layer, look);
    cairo_restore(cr_);
    if (!group) return;

    cairo_pattern_t* body = cairo_pop_group(cr_);
    if (const LayerPtr mask = layer.mask()) {
      cairo_push_group(cr_);
      drawTree(*mask);
      cairo_pattern_t* alpha = cairo_pop_group(cr_);
      if (look.opacity < 1) cairo_push_group(cr_);
      cairo_set_source(cr_, body);
      cairo_mask(cr_, alpha);
      if (look.opacity < 1) {
        cairo_pop_group_to_source(cr_);
        cairo_paint_with_alpha(cr_, look.opacity);
      }
      cairo_pattern_destroy(alpha);
    } else {
      cairo_set_source(cr_, body);
      cairo_paint_with_alpha(cr_, look.opacity);
    }
    cairo_pattern_destroy(body);
    cairo_restore(cr_);
  }

 private:
  // Background, own content, sublayers, border.
  void drawBody(Layer& layer, const LayerPresentation& look) {
    const gfx::Rect& b = look.bounds;
    const gfx::Path shape = outline(look);
    if (!look.backgroundColor.isClear() && !b.isEmpty()) {
      cairo_new_path(cr_);
      shape.appendTo(cr_);
      setSource(cr_, look.backgroundColor);
      cairo_fill(cr_);
    }

    drawOwnContent(layer);

    const auto sublayers = layer.sublayers();  // content drawing may change the tree
    for (const auto& sub : sublayers) drawTree(*sub);

    const double maxWidth = std::min(std::abs(b.width()), std::abs(b.height())) / 2;
    const double width = std::min(look.borderWidth, maxWidth);
    if (width > 0 && !look.borderColor.isClear()) {
      // The border lies inside the bounds and follows the rounded corners.
      const gfx::Rect inner = b.insetBy(width / 2, width / 2);
      cairo_new_path(cr_);
      gfx::Path::roundedRect(inner, std::max(0.0, look.cornerRadius - width / 2)).appendTo(cr_);
      cairo_set_line_width(cr_, width);
      cairo_set_dash(cr_, nullptr, 0, 0);
      setSource(cr_, look.borderColor);
      cairo_stroke(cr_);
    }
  }

  void drawContentDirectly(Layer& layer) {
    cairo_save(cr_);
    {
      gfx::DrawingContext context(cr_);  // fresh drawing state for each layer's content
      layer.drawContent(context);
    }
    cairo_restore(cr_);
  }

  // The layer's own content, drawn into pixels of its own (kept between pictures while the
  // caches are on) that are then laid on the picture at a whole-pixel place: the same pixels
  // whether kept or drawn afresh.
  void drawOwnContent(Layer& layer) {
    if (ahead_ && (!keepContent_ || layer.redrawsEveryFrame() || !gfx::drawingCachesEnabled())) return;
    if (!keepContent_ || layer.redrawsEveryFrame()) return drawContentDirectly(layer);
    if (!layer.drawsContent()) return;
    cairo_matrix_t ctm;
    cairo_get_matrix(cr_, &ctm);
    for (double v : {ctm.xx, ctm.yx, ctm.xy, ctm.yy, ctm.x0, ctm.y0})
      if (!std::isfinite(v)) return ahead_ ? void() : drawContentDirectly(layer);
    const double wholeX = std::floor(ctm.x0), wholeY = std::floor(ctm.y0);
    const ContentKey key{layer.contentVersion(), layer.bounds(), layer.contentExtent(), ctm.xx, ctm.yx, ctm.xy, ctm.yy,
                         ctm.x0 - wholeX,        ctm.y0 - wholeY};
    // The device pixels the content may cover, from the whole-pixel origin of the layer's space.
    const gfx::Rect area = gfx::AffineTransform{key.xx, key.yx, key.xy, key.yy, key.phaseX, key.phaseY}.apply(
        key.extent);
    if (!std::isfinite(area.width()) || !std::isfinite(area.height()))
      return ahead_ ? void() : drawContentDirectly(layer);
    const double x0 = std::floor(area.minX()), y0 = std::floor(area.minY());
    const double w = std::ceil(area.maxX()) - x0, h = std::ceil(area.maxY()) - y0;
    if (!(w > 0 && h > 0)) return;
    if (w * h * 4 > double(kKeptContentBudget / 4))  // too big to keep
      return ahead_ ? void() : drawContentDirectly(layer);

    // Nothing of it can show within the clip: it would draw nothing.
    double cx0, cy0, cx1, cy1;
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_clip_extents(cr_, &cx0, &cy0, &cx1, &cy1);
    cairo_restore(cr_);
    if (!ahead_ &&
        gfx::Rect(wholeX + x0, wholeY + y0, w, h).intersection(gfx::Rect(cx0, cy0, cx1 - cx0, cy1 - cy0)).isEmpty())
      return;

    const bool keep = gfx::drawingCachesEnabled();
    Kept* kept = keep ? KeptContents::shared().find(&layer) : nullptr;
    cairo_surface_t* pixels = nullptr;
    if (kept && kept->content && kept->contentKey == key) {
      if (ahead_) return;
      pixels = cairo_surface_reference(kept->content);
    } else {
      // The old drawing's pixels go back to be reused: of the same size when only the
      // content changed (a reused cell's label).
      if (kept) gfx::giveSparePixels(KeptContents::shared().takeContent(*kept));
      pixels = gfx::takeSparePixels(CAIRO_FORMAT_ARGB32, int(w), int(h));
      if (!pixels) return drawContentDirectly(layer);
      cairo_t* pc = cairo_create(pixels);
      const cairo_matrix_t m{key.xx, key.yx, key.xy, key.yy, key.phaseX - x0, key.phaseY - y0};
      cairo_set_matrix(pc, &m);
      {
        gfx::DrawingContext context(pc);
        layer.drawContent(context);
      }
      cairo_destroy(pc);
      cairo_surface_flush(pixels);
      if (keep) KeptContents::shared().keepContent(&layer, key, pixels);
    }
    if (ahead_) return cairo_surface_destroy(pixels);
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_set_source_surface(cr_, pixels, wholeX + x0, wholeY + y0);
    cairo_paint(cr_);
    cairo_restore(cr_);
    cairo_surface_destroy(pixels);
  }

  // Adds `layer` and everything below it to `s`; false when the tree is too large or has
  // content that changes by itself.
  bool sign(const Layer& layer, const LayerPresentation& look, BodySignature& s, bool root, int& room) {
    if (--room < 0 || layer.redrawsEveryFrame()) return false;
    auto& v = s.values;
    s.layers.push_back(&layer);
    v.insert(v.end(), {double(layer.contentVersion()), double(layer.isHidden()), double(layer.masksToBounds()),
                       look.cornerRadius, look.borderWidth});
    pushRect(v, look.bounds);
    pushRect(v, layer.bounds());
    pushColor(v, look.backgroundColor);
    pushColor(v, look.borderColor);
    if (!root) {
      const gfx::AffineTransform& t = look.transform;
      v.insert(v.end(), {look.position.x, look.position.y, look.anchorPoint.x, look.anchorPoint.y, t.a, t.b, t.c, t.d,
                         t.tx, t.ty, look.opacity, look.shadowOpacity, look.shadowOffset.width,
                         look.shadowOffset.height, look.shadowRadius});
      pushColor(v, look.shadowColor);
      s.shadowPaths.push_back(layer.shadowPath());
    }
    if (const LayerPtr& mask = layer.mask()) {
      v.push_back(1);
      if (!sign(*mask, lookOf(*mask, values_), s, false, room)) return false;
    } else {
      v.push_back(0);
    }
    v.push_back(double(layer.sublayers().size()));
    for (const auto& sub : layer.sublayers())
      if (!sign(*sub, lookOf(*sub, values_), s, false, room)) return false;
    return true;
  }

  // The shadow: the shape (the shadow path, or the alpha of everything the layer draws)
  // moved by the offset, blurred by the radius, painted in the shadow colour.
  void drawShadow(Layer& layer, const LayerPresentation& look) {
    if (ahead_) return;
    cairo_matrix_t ctm;
    cairo_get_matrix(cr_, &ctm);
    const gfx::AffineTransform toDevice{ctm.xx, ctm.yx, ctm.xy, ctm.yy, ctm.x0, ctm.y0};
    // Blur radius in pixels: the radius in points times the scale of the current transform.
    const double sigma = look.shadowRadius * std::sqrt(std::abs(ctm.xx * ctm.yy - ctm.xy * ctm.yx));

    // The pixels to work on: where the shadow can fall, as far as it can show within the clip.
    // The shape is taken as far again as the blur reaches past the clip, so the blur near the
    // clip's edge is what it would be without the clip.
    double cx0, cy0, cx1, cy1;
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_clip_extents(cr_, &cx0, &cy0, &cx1, &cy1);
    cairo_restore(cr_);
    const gfx::Rect clip(cx0, cy0, cx1 - cx0, cy1 - cy0);
    const gfx::Rect extent = toDevice.apply(shadowExtent(layer, values_));
    if (extent.intersection(clip).isEmpty()) return;

    if (gfx::drawingCachesEnabled()) {
      const int x0 = int(std::floor(extent.minX())), y0 = int(std::floor(extent.minY()));
      const int w = int(std::ceil(extent.maxX())) - x0, h = int(std::ceil(extent.maxY())) - y0;
      if (w > 0 && h > 0 && int64_t(w) * h <= int64_t(4096) * 4096) {
        if (layer.shadowPath()) {
          ShadowKey key{*layer.shadowPath(),
                        look.shadowOffset.width,
                        look.shadowOffset.height,
                        look.shadowRadius,
                        ctm.xx,
                        ctm.yx,
                        ctm.xy,
                        ctm.yy,
                        ctm.x0 - x0,
                        ctm.y0 - y0,
                        w,
                        h};
          cairo_surface_t* mask = ShadowMasks::shared().find(key);
          if (!mask && (mask = shadowMask(layer, look, ctm, x0, y0, w, h, sigma)))
            ShadowMasks::shared().keep(std::move(key), mask);
          if (mask) paintShadow(look, mask, x0, y0);
          return;
        }
        // Without a path the shape is the layer's body: its blurred shape is kept with the
        // layer while nothing it is drawn from changes.
        BodyShadowKey key{{},
                          look.shadowOffset.width,
                          look.shadowOffset.height,
                          look.shadowRadius,
                          ctm.xx,
                          ctm.yx,
                          ctm.xy,
                          ctm.yy,
                          ctm.x0 - x0,
                          ctm.y0 - y0,
                          w,
                          h};
        int room = kMaxSignedLayers;
        if (size_t(w) * size_t(h) <= kKeptContentBudget / 4 && sign(layer, look, key.body, true, room)) {
          Kept* kept = KeptContents::shared().find(&layer);
          cairo_surface_t* mask = kept && kept->shadow && kept->shadowKey == key ? cairo_surface_reference(kept->shadow)
                                                                                 : nullptr;
          if (!mask && (mask = shadowMask(layer, look, ctm, x0, y0, w, h, sigma)))
            KeptContents::shared().keepShadow(&layer, std::move(key), mask);
          if (mask) paintShadow(look, mask, x0, y0);
          return;
        }
      }
    }

    const double reach = blurReach(sigma) + 1;
    const gfx::Rect area = extent.intersection(clip.insetBy(-reach, -reach));
    if (area.isEmpty()) return;
    const int x0 = int(std::floor(area.minX())), y0 = int(std::floor(area.minY()));
    const int w = int(std::ceil(area.maxX())) - x0, h = int(std::ceil(area.maxY())) - y0;
    if (w <= 0 || h <= 0 || int64_t(w) * h > int64_t(16384) * 16384) return;
    if (cairo_surface_t* mask = shadowMask(layer, look, ctm, x0, y0, w, h, sigma)) paintShadow(look, mask, x0, y0);
  }

  // The shape moved by the offset and blurred, as an A8 mask of the w x h device pixels from
  // (x0, y0); null when it cannot be made. The caller releases it.
  cairo_surface_t* shadowMask(Layer& layer, const LayerPresentation& look, const cairo_matrix_t& ctm, int x0, int y0,
                              int w, int h, double sigma) {
    cairo_surface_t* shape = gfx::takeSparePixels(CAIRO_FORMAT_A8, w, h);
    if (!shape) return nullptr;
    if (const auto& path = layer.shadowPath(); path && ctm.xy == 0 && ctm.yx == 0) {
      if (const std::optional<gfx::Rect> rect = path->asRect()) {
        const gfx::Rect& r = *rect;
        const double ax = ctm.xx * (r.minX() + look.shadowOffset.width) + ctm.x0 - x0;
        const double bx = ctm.xx * (r.maxX() + look.shadowOffset.width) + ctm.x0 - x0;
        const double ay = ctm.yy * (r.minY() + look.shadowOffset.height) + ctm.y0 - y0;
        const double by = ctm.yy * (r.maxY() + look.shadowOffset.height) + ctm.y0 - y0;
        blurredRect(shape, std::min(ax, bx), std::max(ax, bx), std::min(ay, by), std::max(ay, by), sigma);
        return shape;
      }
    }
    cairo_t* sc = cairo_create(shape);
    cairo_matrix_t m = ctm;
    m.x0 -= x0;
    m.y0 -= y0;
    cairo_set_matrix(sc, &m);
    cairo_translate(sc, look.shadowOffset.width, look.shadowOffset.height);
    if (layer.shadowPath()) {
      layer.shadowPath()->appendTo(sc);
      cairo_set_source_rgba(sc, 0, 0, 0, 1);
      cairo_fill(sc);
    } else {
      Renderer(sc, values_, /*keepContent=*/false).drawBody(layer, look);
    }
    cairo_destroy(sc);
    blurAlpha(shape, sigma);
    return shape;
  }

  // Paints the shadow colour through `mask` (device pixels from (x0, y0)) and releases the mask.
  void paintShadow(const LayerPresentation& look, cairo_surface_t* mask, int x0, int y0) {
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    setSource(cr_, look.shadowColor, look.shadowOpacity);
    cairo_mask_surface(cr_, mask, x0, y0);
    cairo_restore(cr_);
    gfx::giveSparePixels(mask);
  }

  cairo_t* cr_;
  LayerValues values_;
  bool keepContent_;
  bool ahead_;
};

}  // namespace

void drawAhead(Layer& layer, const gfx::AffineTransform& superlayerToDevice) {
  if (!gfx::drawingCachesEnabled()) return;
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(scratch);
  const cairo_matrix_t m = toCairo(superlayerToDevice);
  cairo_set_matrix(cr, &m);
  Renderer(cr, LayerValues::Model, true, true).drawTree(layer);
  cairo_destroy(cr);
  cairo_surface_destroy(scratch);
}

void drawLayerTree(gfx::DrawingContext& context, Layer& layer, LayerValues values) {
  Renderer(context.cairo(), values).drawTree(layer);
}

void Layer::renderInContext(gfx::DrawingContext& context) {
  Renderer(context.cairo(), LayerValues::Model).drawInOwnSpace(*this);
}

bool isAnimating(const Layer& layer) { return hasRunningAnimationsUnder(layer); }

size_t keptContentBytes() { return KeptContents::shared().bytes(); }

namespace detail {
void forgetKeptContent(const Layer* layer) { KeptContents::shared().forget(layer); }
}  // namespace detail

}  // namespace ui
