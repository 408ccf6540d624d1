// What a camera original from the network costs to decode: a 12000 x 12000 JPEG (quality 90, a
// gradient with a little noise, about 5 MB) decoded whole, as the app's own photos are, and within the
// pixel budget of the 375 x 667 screen at scale 2, as the image downloader and its disk cache
// decode pictures from the network (scaled down while it is read); a phone's 4032 x 3024
// progressive original the same two ways (its coefficients are held whole while it is read, at
// any scale); the giant one saved progressive, which the budget refuses from its header; and a
// 16384 x 16384 PNG (1 GiB of pixels, about 1 MB of file), which it refuses too.
//
// Counters: "decoded_MB", the pixels that came out; "peak_MB", the process's peak resident
// memory during one decode above what it held before (the kernel's high-water mark, reset
// before each decode). The times compare the budgeted decode with the whole one in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <string>
#include <vector>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
#include <png.h>

#include "bench/load_average.h"
#include "platform/graphics/image.h"
#include "services/web_image/image_cache.h"

namespace {

constexpr int kJpegSide = 12000;
constexpr int kPngSide = 16384;

// One resident-memory figure of /proc/self/status, in MB.
double statusMB(const std::string& field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field + ":", 0) == 0) return std::strtod(line.c_str() + field.size() + 1, nullptr) / 1024;
  return 0;
}

// Starts the high-water mark again from the current resident memory. Large blocks always come
// from (and go back to) the kernel, so what one decode freed is not resident at the next one's
// start and each peak is that decode's own.
void resetPeak() {
  static const bool fixedThreshold = mallopt(M_MMAP_THRESHOLD, 1 << 20);
  (void)fixedThreshold;
  std::ofstream("/proc/self/clear_refs") << "5";
}

std::uint8_t noisy(int x, int y, int base) {
  const std::uint32_t h = (std::uint32_t(x) * 2654435761u) ^ (std::uint32_t(y) * 2246822519u);
  return std::uint8_t(std::clamp(base + int(h % 3) - 1, 0, 255));
}

// A camera original of w x h, written row by row (never held whole): baseline, or progressive
// as some phones and many sites save them.
std::vector<std::uint8_t> cameraJpeg(int w, int h, bool progressive) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(w);
  cinfo.image_height = JDIMENSION(h);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row(std::size_t(w) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = int(cinfo.next_scanline);
    for (int x = 0; x < w; ++x) {
      row[std::size_t(x) * 3] = noisy(x, y, x * 255 / w);
      row[std::size_t(x) * 3 + 1] = noisy(x, y, y * 255 / h);
      row[std::size_t(x) * 3 + 2] = noisy(x, y, 128);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::vector<std::uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

const std::vector<std::uint8_t>& cameraJpeg() {
  static const std::vector<std::uint8_t> bytes = cameraJpeg(kJpegSide, kJpegSide, false);
  return bytes;
}

// A phone camera's 12-megapixel original, progressive: 37 MB of coefficients held while it is read.
const std::vector<std::uint8_t>& phoneProgressiveJpeg() {
  static const std::vector<std::uint8_t> bytes = cameraJpeg(4032, 3024, true);
  return bytes;
}

// The giant original, progressive: 432 MB of coefficients, which the budget refuses from its header.
const std::vector<std::uint8_t>& giantProgressiveJpeg() {
  static const std::vector<std::uint8_t> bytes = cameraJpeg(kJpegSide, kJpegSide, true);
  return bytes;
}

// A flat grey PNG of 16384 x 16384 (about 1 MB), written row by row.
const std::vector<std::uint8_t>& hugePng() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
          auto* sink = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
          sink->insert(sink->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, kPngSide, kPngSide, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(std::size_t(kPngSide) * 3, 128);
    for (int y = 0; y < kPngSide; ++y) png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
  }();
  return bytes;
}

const std::int64_t kScreenBudget = svc::picturePixelBudget({375, 667}, 2);

void decode(benchmark::State& state, const std::vector<std::uint8_t>& bytes, std::int64_t maxPixels) {
  double decoded = 0, peak = 0;
  bool failed = false;
  for (auto _ : state) {
    state.PauseTiming();
    resetPeak();
    const double before = statusMB("VmRSS");
    state.ResumeTiming();
    {
      auto image = gfx::Image::decode(bytes, 1, maxPixels);
      state.PauseTiming();
      peak = std::max(peak, statusMB("VmHWM") - before);
      failed = !image.ok();
      decoded = image ? double((*image)->pixelWidth()) * (*image)->pixelHeight() * 4 / (1 << 20) : 0;
    }  // the pixels go outside the timing
    state.ResumeTiming();
  }
  state.counters["decoded_MB"] = decoded;
  state.counters["peak_MB"] = peak;
  state.counters["file_MB"] = double(bytes.size()) / (1 << 20);
  state.SetLabel(failed ? "refused" : "decoded");
}

void BM_CameraJpegWhole(benchmark::State& state) { decode(state, cameraJpeg(), 0); }
BENCHMARK(BM_CameraJpegWhole)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CameraJpegWithinScreenBudget(benchmark::State& state) { decode(state, cameraJpeg(), kScreenBudget); }
BENCHMARK(BM_CameraJpegWithinScreenBudget)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PhoneProgressiveJpegWhole(benchmark::State& state) { decode(state, phoneProgressiveJpeg(), 0); }
BENCHMARK(BM_PhoneProgressiveJpegWhole)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PhoneProgressiveJpegWithinScreenBudget(benchmark::State& state) {
  decode(state, phoneProgressiveJpeg(), kScreenBudget);
}
BENCHMARK(BM_PhoneProgressiveJpegWithinScreenBudget)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GiantProgressiveJpegWithinScreenBudget(benchmark::State& state) {
  decode(state, giantProgressiveJpeg(), kScreenBudget);
}
BENCHMARK(BM_GiantProgressiveJpegWithinScreenBudget)->Unit(benchmark::kMicrosecond)->Iterations(20);

void BM_HugePngWithinScreenBudget(benchmark::State& state) { decode(state, hugePng(), kScreenBudget); }
BENCHMARK(BM_HugePngWithinScreenBudget)->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace
