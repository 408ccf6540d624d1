#include "platform/graphics/box_convolve.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/dispatch_queue.h"
#include "platform/graphics/pixels.h"

namespace gfx {
namespace {

fnd::Error boxError(long code, std::string message) { return {"gfx.boxConvolve", code, std::move(message)}; }

// The bytes a buffer spans, first pixel to last.
std::pair<const uint8_t*, const uint8_t*> span(const PixelBuffer& b) {
  return {b.data, b.data + b.rowBytes * size_t(b.height - 1) + size_t(b.width) * 4};
}

// Rounded division of box sums by the box area d above 1: floor((sum + d / 2) / d), exact for
// every sum up to 255 d. Three forms, the fastest that is exact for the area.

// Single-precision floats (IEEE, no fast-math) for areas under 2^14, up to a 127-pixel square:
// x = sum + d / 2 + 0.5 is below 2^23, so an exact float; x / d lies at least 0.5 / d from every
// integer; rounding 1 / d and the product moves it by under 256 x 2^-23 = 2^-15, less than
// 0.5 / d; so truncation gives the exact quotient (also checked for every sum of every such
// area). Vectorises best.
class FloatDivider {
 public:
  static constexpr uint32_t kLargestArea = (1u << 14) - 1;
  explicit FloatDivider(uint32_t d) : bias_(float(d / 2) + 0.5f), reciprocal_(1.0f / float(d)) {}
  uint8_t operator()(uint32_t sum) const { return uint8_t(int32_t((float(int32_t(sum)) + bias_) * reciprocal_)); }

 private:
  float bias_, reciprocal_;
};

// A 32 x 32 -> 64-bit multiply and a shift, which vectorises too. With m = ceil(2^k / d) and
// e = m d - 2^k, floor(n m / 2^k) = floor(n / d) for every n up to N when N e < 2^k; such an m
// below 2^32 exists for every area of the 32-bit sums up to about 11.8 million (a 3400-pixel
// square).
class ReciprocalDivider32 {
 public:
  static std::optional<ReciprocalDivider32> make(uint32_t d) {
    __extension__ using u128 = unsigned __int128;
    const u128 largest = u128(d) * 255 + d / 2;
    for (unsigned k = 32; k < 64; ++k) {
      const u128 power = u128(1) << k;
      const u128 m = (power + d - 1) / d;
      if (m > std::numeric_limits<uint32_t>::max()) break;
      if (largest * (m * d - power) < power) return ReciprocalDivider32(d / 2, uint32_t(m), k);
    }
    return std::nullopt;
  }
  uint8_t operator()(uint32_t sum) const { return uint8_t((uint64_t(sum + half_) * m_) >> shift_); }

 private:
  ReciprocalDivider32(uint32_t half, uint32_t m, unsigned shift) : half_(half), m_(m), shift_(shift) {}
  uint32_t half_;
  uint32_t m_;
  unsigned shift_;
};

// A 64-bit reciprocal and a multiply-high: exact for any 32-bit numerator; sample by sample.
class RoundedDivider32 {
 public:
  explicit RoundedDivider32(uint32_t d) : half_(d / 2), m_(std::numeric_limits<uint64_t>::max() / d + 1) {}
  uint8_t operator()(uint32_t sum) const {
    __extension__ using u128 = unsigned __int128;
    return uint8_t((u128(m_) * (sum + half_)) >> 64);
  }

 private:
  uint32_t half_;
  uint64_t m_;
};

class RoundedDivider64 {
 public:
  explicit RoundedDivider64(uint64_t d) : d_(d) {}
  uint8_t operator()(uint64_t sum) const { return uint8_t((sum + d_ / 2) / d_); }

 private:
  uint64_t d_;
};

// On x86-64 the filter is compiled three times, for the baseline (16-byte vectors), AVX2
// (32-byte vectors, twice the samples per instruction) and AVX-512 (x86-64-v4), and the loader
// picks the best the processor runs. Elsewhere the compiler's own target is used.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__linux__)
#define KV_WIDE_VECTORS __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define KV_WIDE_VECTORS
#endif

// The inner loops, apart so that the compiler knows the arrays do not overlap and vectorises
// them. Sums are unsigned and wrap: every column and box sum fits its type, so sums and
// differences of wrapped values are exact.

// A row entering the vertical window and one leaving it.
template <class Column>
void slide(Column* __restrict columns, const uint8_t* __restrict in, const uint8_t* __restrict out, size_t n) {
  for (size_t i = 0; i < n; ++i) columns[i] += Column(in[i] - out[i]);
}

template <class Column>
void addRow(Column* __restrict columns, const uint8_t* __restrict row, size_t n) {
  for (size_t i = 0; i < n; ++i) columns[i] += row[i];
}

template <class Column>
void setRows(Column* __restrict columns, const uint8_t* __restrict first, Column firstCount,
             const uint8_t* __restrict last, Column lastCount, size_t n) {
  for (size_t i = 0; i < n; ++i) columns[i] = Column(firstCount * first[i] + lastCount * last[i]);
}

// N values in one vector (GCC and Clang vector extensions): the four channels of a pixel side
// by side for the running sums along a row, which the compiler does not find by itself.
template <class T, int N>
struct Lanes {
  typedef T type __attribute__((vector_size(N * sizeof(T))));
};

// sums[i + 4] = sums[i] + columns[i]: per channel, the running sum along the row. Two pixels a
// step: widening eight column sums at once is one instruction.
template <class Sum, class Column>
void prefixSums(Sum* __restrict sums, const Column* __restrict columns, size_t n) {
  using Pixel = typename Lanes<Sum, 4>::type;
  using TwoColumns = typename Lanes<Column, 8>::type;
  using TwoPixels = typename Lanes<Sum, 8>::type;
  Pixel running{};
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    TwoColumns narrow;
    std::memcpy(&narrow, columns + i, sizeof narrow);
    const TwoPixels wide = __builtin_convertvector(narrow, TwoPixels);
    Pixel first, second;
    std::memcpy(&first, &wide, sizeof first);
    std::memcpy(&second, reinterpret_cast<const char*>(&wide) + sizeof first, sizeof second);
    running += first;
    std::memcpy(sums + i + 4, &running, sizeof running);
    running += second;
    std::memcpy(sums + i + 8, &running, sizeof running);
  }
  for (; i < n; ++i) sums[i + 4] = sums[i] + columns[i];
}

template <class Sum, class Divider>
void divideDifferences(uint8_t* __restrict out, const Sum* __restrict high, const Sum* __restrict low, size_t n,
                       Divider divide) {
  for (size_t i = 0; i < n; ++i) out[i] = divide(Sum(high[i] - low[i]));
}

template <class Sum, class Divider>
void divideSums(uint8_t* __restrict out, const Sum* __restrict sums, size_t n, Divider divide) {
  for (size_t i = 0; i < n; ++i) out[i] = divide(sums[i]);
}

template <class Pixel, class Column>
void widenPixel(Pixel& out, const Column* p) {
  for (int c = 0; c < 4; ++c) out[c] = p[c];
}

// The running sums of the row continued past its ends by rx copies of its edge pixels:
// sums[4j] for j in [-rx, 0) and (w, w + rx], given those in [0, w].
template <class Sum, class Column>
void extendRow(Sum* sums, const Column* left, const Column* right, int64_t rx, int64_t w) {
  using Pixel = typename Lanes<Sum, 4>::type;
  Pixel l, r;
  widenPixel(l, left);
  widenPixel(r, right);
  Pixel running{};
  for (int64_t j = -1; j >= -rx; --j) {
    running -= l;
    std::memcpy(sums + 4 * j, &running, sizeof running);
  }
  std::memcpy(&running, sums + 4 * w, sizeof running);
  for (int64_t j = w + 1; j <= w + rx; ++j) {
    running += r;
    std::memcpy(sums + 4 * j, &running, sizeof running);
  }
}

// The box sums of a row whose every box covers it whole (rx >= w; Q as in convolveRows):
// out[4x] = Q(w) + (x + rx + 1 - w) x right + (rx - x) x left.
template <class Sum, class Column>
void outerSums(Sum* __restrict out, const Sum* total, const Column* left, const Column* right, int64_t rx, int64_t w) {
  using Pixel = typename Lanes<Sum, 4>::type;
  Pixel l, r;
  widenPixel(l, left);
  widenPixel(r, right);
  Pixel running;
  std::memcpy(&running, total, sizeof running);
  running += Sum(rx + 1 - w) * r + Sum(rx) * l;
  for (int64_t x = 0; x < w; ++x, running += r - l) std::memcpy(out + 4 * x, &running, sizeof running);
}

// The memory of one band, in sums: `extended` (below) first, then the column sums, rounded up
// to whole cache lines so that bands side by side do not share one.
template <class Column, class Sum>
size_t scratchSize(int width) {
  const size_t bytes = (size_t(width) * 12 + 4) * sizeof(Sum) + size_t(width) * 4 * sizeof(Column);
  return (bytes + 63) / 64 * 64 / sizeof(Sum);
}

// Source rows summed in blocks of `rows` rows (the last one shorter), n sums each: a band's
// first window is then a few block sums and at most 2 x rows single rows.
template <class Sum>
struct RowBlocks {
  const Sum* sums = nullptr;
  int64_t rows = 0;
};

template <class Sum>
KV_WIDE_VECTORS void sumBlock(const PixelBuffer& src, int64_t y0, int64_t y1, Sum* out) {
  const size_t n = size_t(src.width) * 4;
  std::fill(out, out + n, Sum(0));
  for (int64_t y = y0; y < y1; ++y) addRow(out, src.data + src.rowBytes * size_t(y), n);
}

template <class Column, class Sum>
void addSums(Column* __restrict columns, const Sum* __restrict sums, size_t n) {
  for (size_t i = 0; i < n; ++i) columns[i] += Column(sums[i]);
}

// The filter for output rows [y0, y1).
//
// Vertical first: the column sums of the kernelHeight source rows around the current row slide
// down one row at a time, straight from the source bytes. Then along the row, through the
// running sum Q of the column sums of the row extended by rx copies of its edge pixels on each
// side: the box of pixel x is Q(x + rx + 1) - Q(x - rx). Q is laid out in `extended`, index
// j + rx for Q(j), and taken less the constant rx x (left edge):
//   Q(j) = j x left                    for j <= 0
//   Q(j) = prefix sum up to j          for 0 <= j <= w
//   Q(j) = Q(w) + (j - w) x right      for j >= w
// No step costs more for a larger box, save the rx-long ends. When every box covers the whole
// row (rx >= w), only the ends are used and the sums are written straight into `extended`.
template <class Column, class Sum, class Divider>
KV_WIDE_VECTORS void convolveRows(const PixelBuffer& src, const PixelBuffer& dst, int kw, int kh, int64_t y0,
                                  int64_t y1, Divider divide, Sum* scratch, RowBlocks<Sum> blocks) {
  const int64_t w = src.width, h = src.height, rx = kw / 2, ry = kh / 2;
  const size_t n = size_t(w) * 4;
  Sum* const extended = scratch;
  Column* const columns = reinterpret_cast<Column*>(extended + n * 3 + 4);
  auto row = [&](int64_t y) { return src.data + src.rowBytes * size_t(std::clamp<int64_t>(y, 0, h - 1)); };

  // The window of the first row: rows above the picture repeat row 0, rows below it the last.
  const int64_t top = y0 - ry, bottom = y0 + ry;
  const int64_t first = std::max<int64_t>(top, 0), last = std::min(bottom, h - 1);
  setRows<Column>(columns, row(0), Column(first - top), row(h - 1), Column(bottom - last), n);
  for (int64_t y = first; y <= last;) {
    if (blocks.sums && y % blocks.rows == 0 && y + blocks.rows - 1 <= last) {
      addSums(columns, blocks.sums + n * size_t(y / blocks.rows), n);
      y += blocks.rows;
    } else {
      addRow(columns, row(y++), n);
    }
  }

  const bool boxesCoverRow = rx >= w;
  Sum* const sums = extended + 4 * (boxesCoverRow ? 0 : rx);  // Q(0)
  const Column* left = columns;
  const Column* right = columns + 4 * (w - 1);
  for (int64_t y = y0; y < y1; ++y) {
    if (y > y0) slide(columns, row(y + ry), row(y - ry - 1), n);
    for (int c = 0; c < 4; ++c) sums[c] = 0;
    prefixSums(sums, columns, n);
    uint8_t* out = dst.data + dst.rowBytes * size_t(y);
    if (boxesCoverRow) {
      outerSums(extended, sums + 4 * w, left, right, rx, w);
      divideSums(out, extended, n, divide);
    } else {
      extendRow(sums, left, right, rx, w);
      divideDifferences(out, extended + 4 * (2 * rx + 1), extended, n, divide);
    }
  }
}

// Rows go to bands convolved side by side, two per thread so that a worker that starts late
// leaves less undone; each band starts its column sums afresh and waking a worker costs some
// tens of microseconds, so a band is worth it only with enough pixels.
constexpr int64_t kBandsPerThread = 2;
constexpr int64_t kBandPixels = 1 << 15;
constexpr int64_t kBandRows = 8;
// Row blocks: at least this many rows, and at most this many blocks.
constexpr int64_t kBlockRows = 16;
constexpr int64_t kMostBlocks = 64;

template <class Column, class Sum, class Divider>
void convolveBands(const PixelBuffer& src, const PixelBuffer& dst, int kw, int kh, Divider divide) {
  const int64_t h = src.height, pixels = int64_t(src.width) * h;
  const int64_t bands = std::max<int64_t>(
      1, std::min({kBandsPerThread * (int64_t(fnd::DispatchQueue::globalWorkerCount()) + 1), pixels / kBandPixels,
                   h / kBandRows}));
  // Starting every band from single rows costs each as many row additions as the window has
  // rows; blocks cost every band a share of one addition per row, plus a few blocks and at most
  // two blocks' worth of single rows. Blocks when that is clearly less.
  const int64_t windowRows = std::min<int64_t>(kh, h);
  const int64_t blockRows = std::max(kBlockRows, (h + kMostBlocks - 1) / kMostBlocks);
  const int64_t blockCount = (h + blockRows - 1) / blockRows;
  const bool useBlocks = bands > 1 && windowRows > 2 * (h / bands + 2 * blockRows + blockCount);

  // All memory first: running out of it leaves the destination untouched.
  const size_t n = size_t(src.width) * 4, bandScratch = scratchSize<Column, Sum>(src.width);
  std::vector<Sum> scratch(bandScratch * size_t(bands));
  std::vector<Sum> blockSums(useBlocks ? n * size_t(blockCount) : 0);
  RowBlocks<Sum> blocks;
  if (useBlocks) {
    fnd::DispatchQueue::concurrentPerform(size_t(blockCount), [&](size_t b) {
      sumBlock(src, int64_t(b) * blockRows, std::min(h, int64_t(b + 1) * blockRows), blockSums.data() + n * b);
    });
    blocks = {blockSums.data(), blockRows};
  }
  auto band = [&](size_t i) {
    convolveRows<Column, Sum>(src, dst, kw, kh, h * int64_t(i) / bands, h * int64_t(i + 1) / bands, divide,
                              scratch.data() + bandScratch * i, blocks);
  };
  if (bands == 1) band(0);
  else fnd::DispatchQueue::concurrentPerform(size_t(bands), band);
}

// Column sums in 16 bits when a column of 255s fits, which halves the work of sliding them.
template <class Sum, class Divider>
void convolve(const PixelBuffer& src, const PixelBuffer& dst, int kw, int kh, Divider divide) {
  if (int64_t(kh) * 255 <= std::numeric_limits<uint16_t>::max()) convolveBands<uint16_t, Sum>(src, dst, kw, kh, divide);
  else convolveBands<Sum, Sum>(src, dst, kw, kh, divide);
}

}  // namespace

fnd::Status boxConvolve(const PixelBuffer& source, const PixelBuffer& destination, int kernelWidth, int kernelHeight) {
  if (!source.isValid() || !destination.isValid())
    return boxError(kBoxConvolveInvalidBuffer, "pixel buffer without data, empty, or with rows too short");
  if (kernelWidth < 1 || kernelHeight < 1 || kernelWidth % 2 == 0 || kernelHeight % 2 == 0)
    return boxError(kBoxConvolveInvalidKernelSize, "box kernel " + std::to_string(kernelWidth) + " x " +
                                                       std::to_string(kernelHeight) + " is not odd and positive");
  if (source.width != destination.width || source.height != destination.height)
    return boxError(kBoxConvolveSizeMismatch, "source and destination sizes differ");
  const auto [s0, s1] = span(source);
  const auto [d0, d1] = span(destination);
  if (s0 < d1 && d0 < s1) return boxError(kBoxConvolveBuffersOverlap, "destination overlaps the source");

  const uint64_t area = uint64_t(kernelWidth) * uint64_t(kernelHeight);
  if (area == 1) {  // a 1 x 1 box copies
    for (int y = 0; y < source.height; ++y)
      std::memcpy(destination.data + destination.rowBytes * size_t(y), source.data + source.rowBytes * size_t(y),
                  size_t(source.width) * 4);
    return {};
  }
  try {
    // 32-bit sums while the largest one (255 per sample, plus half the area for rounding)
    // fits; 64-bit beyond.
    if (area * 255 + area / 2 > std::numeric_limits<uint32_t>::max())
      convolve<uint64_t>(source, destination, kernelWidth, kernelHeight, RoundedDivider64(area));
    else if (area <= FloatDivider::kLargestArea)
      convolve<uint32_t>(source, destination, kernelWidth, kernelHeight, FloatDivider(uint32_t(area)));
    else if (auto divider = ReciprocalDivider32::make(uint32_t(area)))
      convolve<uint32_t>(source, destination, kernelWidth, kernelHeight, *divider);
    else convolve<uint32_t>(source, destination, kernelWidth, kernelHeight, RoundedDivider32(uint32_t(area)));
  } catch (const std::bad_alloc&) {
    return boxError(kBoxConvolveOutOfMemory, "out of memory for the box sums");
  }
  return {};
}

fnd::Result<ImagePtr> boxBlurredImage(const Image& image, int boxSize, int passes) {
  return boxBlurredImage(image, boxSize, passes, nullptr, nullptr);
}

fnd::Result<ImagePtr> boxBlurredImage(const Image& image, int boxSize, int passes, ImagePtr&& spareImage,
                                      std::vector<uint8_t>* scratch) {
  const int w = image.pixelWidth(), h = image.pixelHeight();
  const int box = std::max(1, boxSize | 1);
  const int blurs = box > 1 ? std::max(0, passes) : 0;
  auto noMemory = [&] {
    return boxError(kBoxConvolveOutOfMemory,
                    "no memory for a " + std::to_string(w) + " x " + std::to_string(h) + " blur");
  };
  cairo_surface_t* surface = detail::reclaimPixels(std::move(spareImage), w, h);
  if (!surface) surface = detail::newSurface(w, h);
  if (!surface) return noMemory();
  const PixelBuffer result{cairo_image_surface_get_data(surface), w, h,
                           size_t(cairo_image_surface_get_stride(surface))};
  // The first pass reads the picture itself and the last writes the result; passes between go
  // back and forth through a spare buffer (not cleared: every pass writes all of it).
  std::unique_ptr<uint8_t[]> spareBytes;
  uint8_t* between = nullptr;
  if (blurs >= 2) {
    const size_t bytes = result.rowBytes * size_t(h);
    try {
      if (scratch && scratch->size() < bytes) scratch->resize(bytes);
    } catch (const std::bad_alloc&) {
      scratch = nullptr;
    }
    if (scratch) {
      between = scratch->data();
    } else {
      spareBytes.reset(new (std::nothrow) uint8_t[bytes]);
      between = spareBytes.get();
    }
    if (!between) {
      cairo_surface_destroy(surface);
      return noMemory();
    }
  }
  const PixelBuffer spare{between, w, h, result.rowBytes};

  cairo_surface_t* original = image.surface();
  cairo_surface_flush(original);
  PixelBuffer from{cairo_image_surface_get_data(original), w, h, size_t(cairo_image_surface_get_stride(original))};
  if (blurs == 0) {
    for (int y = 0; y < h; ++y)
      std::memcpy(result.data + result.rowBytes * size_t(y), from.data + from.rowBytes * size_t(y), size_t(w) * 4);
  }
  for (int i = 0; i < blurs; ++i) {
    const PixelBuffer to = (blurs - 1 - i) % 2 == 0 ? result : spare;
    if (auto status = boxConvolve(from, to, box, box); !status.ok()) {
      cairo_surface_destroy(surface);
      return status.error();
    }
    from = to;
  }
  cairo_surface_mark_dirty(surface);
  ImagePtr blurred = detail::adopt(surface, image.scale(), image.orientation());
  if (!blurred) return boxError(kBoxConvolveOutOfMemory, "could not make the blurred image");
  return blurred;
}

}  // namespace gfx
