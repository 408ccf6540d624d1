#include "platform/graphics/color_kernels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/foundation/parallel_for.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KV_COLOR_KERNELS_X86 1
#endif

namespace gfx {
namespace {

fnd::Error kernelError(long code, std::string message) { return {"gfx.colorKernels", code, std::move(message)}; }

std::atomic<bool> forcedPortable{false}, forcedAvx2{false};

bool useAvx2() {
#ifdef KV_COLOR_KERNELS_X86
  static const bool available = __builtin_cpu_supports("avx2");
  return available && !forcedPortable.load(std::memory_order_relaxed);
#else
  return false;
#endif
}

bool useAvx512() {
#ifdef KV_COLOR_KERNELS_X86
  static const bool available = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                __builtin_cpu_supports("avx512dq");
  return available && !forcedAvx2.load(std::memory_order_relaxed) && useAvx2();
#else
  return false;
#endif
}

// Rows per chunk so that a chunk holds at least this many pixels: waking a worker costs some
// microseconds, a chunk of this size a few times that.
constexpr size_t kChunkPixels = 1 << 15;

size_t rowGrain(const PixelBuffer& b) {
  return fnd::grainForWorkers(size_t(b.height), std::max<size_t>(1, kChunkPixels / size_t(b.width)));
}

uint32_t* row(const PixelBuffer& b, int y) { return reinterpret_cast<uint32_t*>(b.data + b.rowBytes * size_t(y)); }

// c x 255 / a rounded, for 0 < a < 255 and c <= a (premultiplied to straight).
inline uint32_t unpremultiply(uint32_t c, uint32_t a) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); }
// The straight colour (0x00RRGGBB) of a translucent premultiplied pixel (0 < alpha < 255).
inline uint32_t straightColour(uint32_t w, uint32_t a) {
  return unpremultiply((w >> 16) & 0xFF, a) << 16 | unpremultiply((w >> 8) & 0xFF, a) << 8 | unpremultiply(w & 0xFF, a);
}
// Rounded c x a / 255.
inline uint32_t mul255(uint32_t c, uint32_t a) {
  const uint32_t t = c * a + 128;
  return (t + (t >> 8)) >> 8;
}

// --- Hald lookup ---

// Where a channel value v falls on an axis of `size` levels: level i0 and the fraction towards
// the next in 255ths, f. v (size - 1) / 255 split without division: floor(p / 255) =
// (p + 1 + p / 256) / 256 for every p up to 65534, and p is at most 255 x 255.
//
// The eight entries around a colour are weighed in integers and floats that hold them exactly
// but for the last step: along red, a (255 - f) + b f fits 16 bits; along green the same of
// those fits the 24 bits a float holds exactly; only the blend along blue and the division by
// 255^3 round, less than 1e-4 of a level, so a result is the nearest level but within 1e-4 of
// a tie. The vector paths do the same operations in the same order, so every path rounds alike.
struct AxisPoint {
  uint32_t i0, f;
};
inline AxisPoint axisPoint(uint32_t v, uint32_t last) {
  const uint32_t p = v * last;
  const uint32_t i0 = (p + 1 + (p >> 8)) >> 8;
  return {i0, p - i0 * 255};
}
constexpr float kInverse255Cubed = 1.0f / (255.0f * 255.0f * 255.0f);

struct Lookup {
  const uint32_t* table;
  uint32_t size;  // levels per axis
};

// The opaque colour (0x00RRGGBB) of a straight colour looked up.
inline uint32_t lookupColor(uint32_t rgb, const Lookup& t) {
  const uint32_t last = t.size - 1;
  const AxisPoint r = axisPoint((rgb >> 16) & 0xFF, last), g = axisPoint((rgb >> 8) & 0xFF, last),
                  b = axisPoint(rgb & 0xFF, last);
  const uint32_t sr = r.i0 < last ? 1 : 0, sg = g.i0 < last ? t.size : 0, sb = b.i0 < last ? t.size * t.size : 0;
  const uint32_t base = r.i0 + t.size * (g.i0 + t.size * b.i0);
  // Corners by (green, blue): 00, 10, 01, 11, each with its neighbour along red.
  const uint32_t at[4] = {base, base + sg, base + sb, base + sg + sb};
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    uint32_t x[4];
    for (int k = 0; k < 4; ++k)
      x[k] = ((t.table[at[k]] >> shift) & 0xFF) * (255 - r.f) + ((t.table[at[k] + sr] >> shift) & 0xFF) * r.f;
    const float y0 = float(x[0]) * float(255 - g.f) + float(x[1]) * float(g.f);
    const float y1 = float(x[2]) * float(255 - g.f) + float(x[3]) * float(g.f);
    const float z = y0 * float(255 - b.f) + y1 * float(b.f);
    out |= uint32_t(int32_t(z * kInverse255Cubed + 0.5f)) << shift;
  }
  return out;
}

inline uint32_t lookupPixel(uint32_t w, const Lookup& t) {
  const uint32_t a = w >> 24;
  if (a == 255) return 0xFF000000u | lookupColor(w, t);
  if (a == 0) return 0;
  const uint32_t c = lookupColor(straightColour(w, a), t);
  return a << 24 | mul255((c >> 16) & 0xFF, a) << 16 | mul255((c >> 8) & 0xFF, a) << 8 | mul255(c & 0xFF, a);
}

void lookupRowPortable(const uint32_t* src, uint32_t* dst, int n, const Lookup& t) {
  for (int i = 0; i < n; ++i) dst[i] = lookupPixel(src[i], t);
}

#ifdef KV_COLOR_KERNELS_X86
#define KV_AVX2 __attribute__((target("avx2"), always_inline)) inline

// Where eight channel values fall on an axis, as axisPoint does it; `step` is the stride to the
// next level, 0 on the last.
struct Axis8 {
  __m256i i0, f, step;
};
KV_AVX2 Axis8 axisPoints(__m256i v, __m256i last, __m256i stride) {
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i p = _mm256_mullo_epi32(v, last);
  const __m256i i0 = _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(p, one), _mm256_srli_epi32(p, 8)), 8);
  return {i0, _mm256_sub_epi32(p, _mm256_mullo_epi32(i0, _mm256_set1_epi32(255))),
          _mm256_and_si256(_mm256_cmpgt_epi32(last, i0), stride)};
}

// The entries at `index` and the next one for eight pixels whose indices come in the order
// 0, 1, 4, 5, 2, 3, 6, 7: `first` and `second` get them in pixel order.
KV_AVX2 void gatherPairs(const int* table, __m256i index, __m256i& first, __m256i& second) {
  const auto* pairs = reinterpret_cast<const long long*>(table);
  const __m256 a = _mm256_castsi256_ps(_mm256_i32gather_epi64(pairs, _mm256_castsi256_si128(index), 4));
  const __m256 b = _mm256_castsi256_ps(_mm256_i32gather_epi64(pairs, _mm256_extracti128_si256(index, 1), 4));
  first = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
  second = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
}

// Along red for the entry pairs `first`, `second`: red and blue as the two 16-bit halves of
// `redBlue`, green in `green`. w0 and w1 hold 255 - f and f in both halves.
KV_AVX2 void alongRed8(__m256i first, __m256i second, __m256i w0, __m256i w1, __m256i& redBlue, __m256i& green) {
  const __m256i bytes = _mm256_set1_epi32(0x00FF00FF), byte = _mm256_set1_epi32(0xFF);
  redBlue = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(first, bytes), w0),
                             _mm256_mullo_epi16(_mm256_and_si256(second, bytes), w1));
  green = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(first, 8), byte), w0),
                           _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(second, 8), byte), w1));
}
KV_AVX2 __m256 blend8(__m256i a, __m256i b, __m256 w0, __m256 w1) {
  return _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(a), w0), _mm256_mul_ps(_mm256_cvtepi32_ps(b), w1));
}

// Eight pixels at a time: each corner pair along red of the eight cells is two gathers.
__attribute__((target("avx2"))) void lookupRowAvx2(const uint32_t* src, uint32_t* dst, int n, const Lookup& t) {
  const __m256i byte = _mm256_set1_epi32(0xFF), opaque = _mm256_set1_epi32(int(0xFF000000u));
  const __m256i last = _mm256_set1_epi32(int(t.size - 1)), one = _mm256_set1_epi32(1),
                size = _mm256_set1_epi32(int(t.size)), plane = _mm256_set1_epi32(int(t.size * t.size)),
                k255 = _mm256_set1_epi32(255), halves = _mm256_set1_epi32(0x10001), low = _mm256_set1_epi32(0xFFFF);
  const __m256 scale = _mm256_set1_ps(kInverse255Cubed), half = _mm256_set1_ps(0.5f);
  const int* table = reinterpret_cast<const int*>(t.table);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(w, opaque), opaque)) != -1) {
      lookupRowPortable(src + i, dst + i, 8, t);
      continue;
    }
    const Axis8 r = axisPoints(_mm256_and_si256(_mm256_srli_epi32(w, 16), byte), last, one);
    const Axis8 g = axisPoints(_mm256_and_si256(_mm256_srli_epi32(w, 8), byte), last, size);
    const Axis8 b = axisPoints(_mm256_and_si256(w, byte), last, plane);
    const __m256i base = _mm256_add_epi32(
        r.i0, _mm256_mullo_epi32(size, _mm256_add_epi32(g.i0, _mm256_mullo_epi32(size, b.i0))));
    // The two entries along red are neighbours: one 64-bit read fetches both (on the last red
    // level the second is the next row's or the padding, weighted 0). Pixels 0, 1, 4, 5 go to
    // one read and 2, 3, 6, 7 to the other, so that splitting the pairs puts them back in order.
    const __m256i order = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
    const __m256i pairs = _mm256_permutevar8x32_epi32(base, order);
    const __m256i gs = _mm256_permutevar8x32_epi32(g.step, order), bs = _mm256_permutevar8x32_epi32(b.step, order);
    const __m256i wr0 = _mm256_mullo_epi32(_mm256_sub_epi32(k255, r.f), halves), wr1 = _mm256_mullo_epi32(r.f, halves);
    const __m256 wg0 = _mm256_cvtepi32_ps(_mm256_sub_epi32(k255, g.f)), wg1 = _mm256_cvtepi32_ps(g.f);
    const __m256 wb0 = _mm256_cvtepi32_ps(_mm256_sub_epi32(k255, b.f)), wb1 = _mm256_cvtepi32_ps(b.f);
    __m256 y[2][3];  // by blue level: red, green, blue along red and green
    for (int j = 0; j < 2; ++j) {
      const __m256i at = j ? _mm256_add_epi32(pairs, bs) : pairs;
      __m256i c0, c1, c2, c3, rb0, g0, rb1, g1;
      gatherPairs(table, at, c0, c1);
      gatherPairs(table, _mm256_add_epi32(at, gs), c2, c3);
      alongRed8(c0, c1, wr0, wr1, rb0, g0);
      alongRed8(c2, c3, wr0, wr1, rb1, g1);
      y[j][0] = blend8(_mm256_srli_epi32(rb0, 16), _mm256_srli_epi32(rb1, 16), wg0, wg1);
      y[j][1] = blend8(g0, g1, wg0, wg1);
      y[j][2] = blend8(_mm256_and_si256(rb0, low), _mm256_and_si256(rb1, low), wg0, wg1);
    }
    __m256i out = opaque;
    for (int c = 0; c < 3; ++c) {
      const __m256 z = _mm256_add_ps(_mm256_mul_ps(y[0][c], wb0), _mm256_mul_ps(y[1][c], wb1));
      const __m256i v = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(z, scale), half));
      out = _mm256_or_si256(out, _mm256_sll_epi32(v, _mm_cvtsi32_si128(16 - 8 * c)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
  }
  lookupRowPortable(src + i, dst + i, n - i, t);
}

// GCC's AVX-512 intrinsics pass _mm512_undefined_* as the unused merge source, which it then
// reports as maybe uninitialised.
#ifndef __clang__
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#define KV_AVX512 __attribute__((target("avx512f,avx512bw,avx512dq"), always_inline)) inline

struct Axis16 {
  __m512i i0, f, step;
};
KV_AVX512 Axis16 axisPoints16(__m512i v, __m512i last, __m512i stride) {
  const __m512i p = _mm512_mullo_epi32(v, last);
  const __m512i i0 = _mm512_srli_epi32(
      _mm512_add_epi32(_mm512_add_epi32(p, _mm512_set1_epi32(1)), _mm512_srli_epi32(p, 8)), 8);
  return {i0, _mm512_sub_epi32(p, _mm512_mullo_epi32(i0, _mm512_set1_epi32(255))),
          _mm512_maskz_mov_epi32(_mm512_cmpgt_epi32_mask(last, i0), stride)};
}
// The entries at `index` and the next one for sixteen pixels, in pixel order.
KV_AVX512 void gatherPairs16(const uint32_t* table, __m512i index, __m512i& first, __m512i& second) {
  const __m512i a = _mm512_i32gather_epi64(_mm512_castsi512_si256(index), table, 4);
  const __m512i b = _mm512_i32gather_epi64(_mm512_extracti64x4_epi64(index, 1), table, 4);
  first = _mm512_permutex2var_epi32(a, _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30), b);
  second = _mm512_permutex2var_epi32(a, _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31),
                                     b);
}
KV_AVX512 void alongRed16(__m512i first, __m512i second, __m512i w0, __m512i w1, __m512i& redBlue, __m512i& green) {
  const __m512i bytes = _mm512_set1_epi32(0x00FF00FF), byte = _mm512_set1_epi32(0xFF);
  redBlue = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_and_si512(first, bytes), w0),
                             _mm512_mullo_epi16(_mm512_and_si512(second, bytes), w1));
  green = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_and_si512(_mm512_srli_epi32(first, 8), byte), w0),
                           _mm512_mullo_epi16(_mm512_and_si512(_mm512_srli_epi32(second, 8), byte), w1));
}
KV_AVX512 __m512 blend16(__m512i a, __m512i b, __m512 w0, __m512 w1) {
  return _mm512_add_ps(_mm512_mul_ps(_mm512_cvtepi32_ps(a), w0), _mm512_mul_ps(_mm512_cvtepi32_ps(b), w1));
}

// The same sixteen pixels at a time, where the processor has AVX-512.
__attribute__((target("avx512f,avx512bw,avx512dq"))) void lookupRowAvx512(const uint32_t* src, uint32_t* dst, int n,
                                                                          const Lookup& t) {
  const __m512i byte = _mm512_set1_epi32(0xFF), opaque = _mm512_set1_epi32(int(0xFF000000u));
  const __m512i last = _mm512_set1_epi32(int(t.size - 1)), one = _mm512_set1_epi32(1),
                size = _mm512_set1_epi32(int(t.size)), plane = _mm512_set1_epi32(int(t.size * t.size)),
                k255 = _mm512_set1_epi32(255), halves = _mm512_set1_epi32(0x10001), low = _mm512_set1_epi32(0xFFFF);
  const __m512 scale = _mm512_set1_ps(kInverse255Cubed), half = _mm512_set1_ps(0.5f);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m512i w = _mm512_loadu_si512(src + i);
    if (_mm512_cmpneq_epi32_mask(_mm512_and_si512(w, opaque), opaque)) {
      lookupRowPortable(src + i, dst + i, 16, t);
      continue;
    }
    const Axis16 r = axisPoints16(_mm512_and_si512(_mm512_srli_epi32(w, 16), byte), last, one);
    const Axis16 g = axisPoints16(_mm512_and_si512(_mm512_srli_epi32(w, 8), byte), last, size);
    const Axis16 b = axisPoints16(_mm512_and_si512(w, byte), last, plane);
    const __m512i base = _mm512_add_epi32(
        r.i0, _mm512_mullo_epi32(size, _mm512_add_epi32(g.i0, _mm512_mullo_epi32(size, b.i0))));
    const __m512i wr0 = _mm512_mullo_epi32(_mm512_sub_epi32(k255, r.f), halves), wr1 = _mm512_mullo_epi32(r.f, halves);
    const __m512 wg0 = _mm512_cvtepi32_ps(_mm512_sub_epi32(k255, g.f)), wg1 = _mm512_cvtepi32_ps(g.f);
    const __m512 wb0 = _mm512_cvtepi32_ps(_mm512_sub_epi32(k255, b.f)), wb1 = _mm512_cvtepi32_ps(b.f);
    __m512 y[2][3];
    for (int j = 0; j < 2; ++j) {
      const __m512i at = j ? _mm512_add_epi32(base, b.step) : base;
      __m512i c0, c1, c2, c3, rb0, g0, rb1, g1;
      gatherPairs16(t.table, at, c0, c1);
      gatherPairs16(t.table, _mm512_add_epi32(at, g.step), c2, c3);
      alongRed16(c0, c1, wr0, wr1, rb0, g0);
      alongRed16(c2, c3, wr0, wr1, rb1, g1);
      y[j][0] = blend16(_mm512_srli_epi32(rb0, 16), _mm512_srli_epi32(rb1, 16), wg0, wg1);
      y[j][1] = blend16(g0, g1, wg0, wg1);
      y[j][2] = blend16(_mm512_and_si512(rb0, low), _mm512_and_si512(rb1, low), wg0, wg1);
    }
    __m512i out = opaque;
    for (int c = 0; c < 3; ++c) {
      const __m512 z = _mm512_add_ps(_mm512_mul_ps(y[0][c], wb0), _mm512_mul_ps(y[1][c], wb1));
      const __m512i v = _mm512_cvttps_epi32(_mm512_add_ps(_mm512_mul_ps(z, scale), half));
      out = _mm512_or_si512(out, _mm512_sll_epi32(v, _mm_cvtsi32_si128(16 - 8 * c)));
    }
    _mm512_storeu_si512(dst + i, out);
  }
  lookupRowPortable(src + i, dst + i, n - i, t);
}
#ifndef __clang__
#pragma GCC diagnostic pop
#endif
#endif

// --- Stretched map blend ---

// One channel of the picture (d) under the map (m), both 0..255.
template <BlendMode mode>
inline int blended(int d, int m) {
  switch (mode) {
    case BlendMode::Normal: return m;
    case BlendMode::Multiply: return int(mul255(uint32_t(d), uint32_t(m)));
    case BlendMode::Screen: return d + m - int(mul255(uint32_t(d), uint32_t(m)));
    case BlendMode::Overlay:
      return d < 128 ? int(mul255(uint32_t(2 * d), uint32_t(m)))
                     : 255 - int(mul255(uint32_t(2 * (255 - d)), uint32_t(255 - m)));
    case BlendMode::SoftLight:
      return std::min(
          255, int(mul255(uint32_t(d), uint32_t(d)) + mul255(uint32_t(2 * m), mul255(uint32_t(d), uint32_t(255 - d)))));
  }
  return d;
}

// Every byte of a row: the picture's byte moved towards its blend with the map's byte by the
// weight (0..256; 0 on alpha bytes). Plain loops the compiler vectorises.
template <BlendMode mode>
__attribute__((always_inline)) inline void blendBytes(uint8_t* p, const uint8_t* m, const uint16_t* w, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const int d = p[i];
    p[i] = uint8_t(d + (((blended<mode>(d, m[i]) - d) * int(w[i]) + 128) >> 8));
  }
}

__attribute__((always_inline)) inline void blendRowBody(BlendMode mode, uint8_t* p, const uint8_t* m, const uint16_t* w,
                                                        size_t n) {
  switch (mode) {
    case BlendMode::Normal: return blendBytes<BlendMode::Normal>(p, m, w, n);
    case BlendMode::Multiply: return blendBytes<BlendMode::Multiply>(p, m, w, n);
    case BlendMode::Screen: return blendBytes<BlendMode::Screen>(p, m, w, n);
    case BlendMode::Overlay: return blendBytes<BlendMode::Overlay>(p, m, w, n);
    case BlendMode::SoftLight: return blendBytes<BlendMode::SoftLight>(p, m, w, n);
  }
}

void blendRowPortable(BlendMode mode, uint8_t* p, const uint8_t* m, const uint16_t* w, size_t n) {
  blendRowBody(mode, p, m, w, n);
}

#ifdef KV_COLOR_KERNELS_X86
__attribute__((target("avx2"))) void blendRowAvx2(BlendMode mode, uint8_t* p, const uint8_t* m, const uint16_t* w,
                                                  size_t n) {
  blendRowBody(mode, p, m, w, n);
}
#endif

// Where output pixel i of n samples a source of `size` pixels: the two neighbours and the
// weight (0..256) of the second, pixel centres matched, edges extended.
struct Tap {
  int i0, i1;
  uint32_t f;
};
Tap tapFor(int i, int n, int size) {
  const double at = std::clamp((i + 0.5) * size / n - 0.5, 0.0, double(size - 1));
  const int i0 = int(at);
  return {i0, std::min(i0 + 1, size - 1), uint32_t(std::lround((at - i0) * 256))};
}

}  // namespace

// --- HaldTable ---

HaldTable::HaldTable(int level, std::vector<uint32_t> entries)
    : level_(level), size_(level * level), entries_(std::move(entries)) {
  entries_.push_back(0);
}

fnd::Result<HaldTable> HaldTable::fromPixels(const PixelBuffer& hald) {
  if (!hald.isValid()) return kernelError(kColorKernelInvalidBuffer, "the table image has no pixels");
  int level = 2;
  while (level <= 16 && level * level * level < hald.width) ++level;
  if (hald.width != hald.height || level > 16 || level * level * level != hald.width)
    return kernelError(kColorKernelNotAHaldImage, "a " + std::to_string(hald.width) + " x " +
                                                      std::to_string(hald.height) +
                                                      " image is not a Hald table (a square of side L^3, L 2 to 16)");
  std::vector<uint32_t> entries(size_t(hald.width) * size_t(hald.height));
  for (int y = 0; y < hald.height; ++y) {
    const uint32_t* src = row(hald, y);
    for (int x = 0; x < hald.width; ++x) {
      const uint32_t w = src[x], a = w >> 24;
      uint32_t rgb = w & 0xFFFFFF;
      if (a == 0) {
        rgb = 0;
      } else if (a < 255) {
        rgb = straightColour(w, a);
      }
      entries[size_t(y) * size_t(hald.width) + size_t(x)] = rgb;
    }
  }
  return HaldTable(level, std::move(entries));
}

fnd::Result<HaldTable> HaldTable::fromImage(const Image& image) {
  cairo_surface_t* surface = image.surface();
  cairo_surface_flush(surface);
  return fromPixels({cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
                     cairo_image_surface_get_height(surface), size_t(cairo_image_surface_get_stride(surface))});
}

HaldTable HaldTable::identity(int level) {
  level = std::clamp(level, 2, 16);
  const int n = level * level;
  std::vector<uint32_t> entries(size_t(n) * n * n);
  auto value = [n](int i) { return uint32_t(std::lround(i * 255.0 / (n - 1))); };
  size_t k = 0;
  for (int b = 0; b < n; ++b)
    for (int g = 0; g < n; ++g)
      for (int r = 0; r < n; ++r) entries[k++] = value(r) << 16 | value(g) << 8 | value(b);
  return HaldTable(level, std::move(entries));
}

RGBA HaldTable::entry(int r, int g, int b) const {
  const uint32_t e = entries_[size_t(r) + size_t(size_) * (size_t(g) + size_t(size_) * size_t(b))];
  return {uint8_t(e >> 16), uint8_t(e >> 8), uint8_t(e), 255};
}

// --- Kernels ---

fnd::Status applyHaldTable(const PixelBuffer& source, const PixelBuffer& destination, const HaldTable& table) {
  if (!source.isValid() || !destination.isValid())
    return kernelError(kColorKernelInvalidBuffer, "a buffer without pixels or with short rows");
  if (source.width != destination.width || source.height != destination.height)
    return kernelError(kColorKernelSizeMismatch, "the source and the destination differ in size");
  const Lookup lookup{table.entries().data(), uint32_t(table.size())};
  auto rowKernel = lookupRowPortable;
#ifdef KV_COLOR_KERNELS_X86
  if (useAvx512()) rowKernel = lookupRowAvx512;
  else if (useAvx2()) rowKernel = lookupRowAvx2;
#endif
  fnd::parallelFor(size_t(source.height), rowGrain(source), [&](size_t begin, size_t end) {
    for (size_t y = begin; y < end; ++y) rowKernel(row(source, int(y)), row(destination, int(y)), source.width, lookup);
  });
  return {};
}

std::optional<BlendMode> blendModeNamed(const std::string& name) {
  static const std::pair<const char*, BlendMode> kNames[] = {{"normal", BlendMode::Normal},
                                                             {"multiply", BlendMode::Multiply},
                                                             {"screen", BlendMode::Screen},
                                                             {"overlay", BlendMode::Overlay},
                                                             {"softlight", BlendMode::SoftLight}};
  for (const auto& [n, mode] : kNames)
    if (name == n) return mode;
  return std::nullopt;
}

fnd::Status blendStretchedMap(const PixelBuffer& picture, const PixelBuffer& map, BlendMode mode, double opacity) {
  if (!picture.isValid() || !map.isValid())
    return kernelError(kColorKernelInvalidBuffer, "a buffer without pixels or with short rows");
  const uint32_t weight = std::isnan(opacity) ? 0 : uint32_t(std::lround(std::clamp(opacity, 0.0, 1.0) * 256));
  if (weight == 0) return {};
  // The map un-premultiplied, so its colour is stretched apart from its coverage.
  const int mw = map.width, mh = map.height;
  std::vector<uint8_t> straight(size_t(mw) * mh * 4);
  for (int y = 0; y < mh; ++y) {
    const uint32_t* src = row(map, y);
    for (int x = 0; x < mw; ++x) {
      const uint32_t w = src[x], a = w >> 24;
      uint8_t* s = &straight[(size_t(y) * mw + x) * 4];
      // In the picture's byte order, so one loop covers the whole row.
      uint32_t c = w;
      if (a > 0 && a < 255) c = a << 24 | straightColour(w, a);
      std::memcpy(s, &c, 4);
    }
  }
  const int width = picture.width;
  std::vector<Tap> columns(static_cast<size_t>(width));
  for (int x = 0; x < width; ++x) columns[size_t(x)] = tapFor(x, width, mw);
  // Which byte of a pixel word is alpha: the top byte of a native-endian word.
  uint32_t alphaWord = 0xFF000000u;
  uint8_t alphaBytes[4];
  std::memcpy(alphaBytes, &alphaWord, 4);
  const int alphaByte = int(std::find(alphaBytes, alphaBytes + 4, 0xFF) - alphaBytes);

  auto rowKernel = blendRowPortable;
#ifdef KV_COLOR_KERNELS_X86
  if (useAvx2()) rowKernel = blendRowAvx2;
#endif
  fnd::parallelFor(size_t(picture.height), rowGrain(picture), [&](size_t begin, size_t end) {
    std::vector<uint16_t> vertical(size_t(mw) * 4);
    std::vector<uint8_t> stretched(size_t(width) * 4);
    std::vector<uint16_t> weights(size_t(width) * 4);
    for (size_t y = begin; y < end; ++y) {
      const Tap t = tapFor(int(y), picture.height, mh);
      const uint8_t* r0 = &straight[size_t(t.i0) * mw * 4];
      const uint8_t* r1 = &straight[size_t(t.i1) * mw * 4];
      for (size_t i = 0; i < vertical.size(); ++i) vertical[i] = uint16_t(r0[i] * (256 - t.f) + r1[i] * t.f);
      for (int x = 0; x < width; ++x) {
        const Tap c = columns[size_t(x)];
        uint32_t alpha = 0;
        for (int k = 0; k < 4; ++k) {
          const uint32_t v = (uint32_t(vertical[size_t(c.i0) * 4 + k]) * (256 - c.f) +
                              uint32_t(vertical[size_t(c.i1) * 4 + k]) * c.f + 32768) >>
                             16;
          stretched[size_t(x) * 4 + k] = uint8_t(v);
          if (k == alphaByte) alpha = v;
        }
        const uint16_t w = uint16_t((weight * alpha + 127) / 255);
        for (int k = 0; k < 4; ++k) weights[size_t(x) * 4 + k] = k == alphaByte ? 0 : w;
      }
      uint8_t* p = picture.data + picture.rowBytes * y;
      rowKernel(mode, p, stretched.data(), weights.data(), stretched.size());
      // A translucent pixel's colour stays within its alpha (premultiplied).
      for (int x = 0; x < width; ++x) {
        uint8_t* px = p + size_t(x) * 4;
        const uint8_t a = px[alphaByte];
        if (a == 255) continue;
        for (int k = 0; k < 4; ++k) px[k] = std::min(px[k], a);
      }
    }
  });
  return {};
}

std::string colorKernelPath() { return useAvx512() ? "avx512" : useAvx2() ? "avx2" : "portable"; }

void forcePortableColorKernels(bool portable) { forcedPortable.store(portable, std::memory_order_relaxed); }

void forceAvx2ColorKernels(bool avx2) { forcedAvx2.store(avx2, std::memory_order_relaxed); }

}  // namespace gfx
