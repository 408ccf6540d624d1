// Writes the image fuzz target's seeds into the folder named by its argument: small pictures of
// every kind the app reads, made by the formats' own encoders (tests/support/picture_files.h).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/picture_files.h"

namespace {

// Writes the bytes in binary mode; a failed open or write exits with status 1 rather than leaving
// a seed set that is missing this file.
void write(const std::filesystem::path& folder, const std::string& name, const fnd::Data& bytes) {
  std::ofstream out(folder / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "image_seeds: cannot write %s\n", (folder / name).c_str());
    std::exit(1);
  }
}

// The detailed pattern with alpha rising along each row: a = x * 255 / 23 gives 0 at x = 0, 133 at
// x = 12 and 255 at x = 23, the last column of the 24-wide images.
gfx::RGBA seeThrough(int x, int y) {
  // Samples the pattern at every ninth coordinate.
  gfx::RGBA p = kvtest::detailedPixel(x * 9, y * 9);
  p.a = std::uint8_t(x * 255 / 23);
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument, the output folder; anything else exits with status 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: image_seeds FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  // The folder is created if missing, and an existing one is reused.
  std::filesystem::create_directories(folder);
  const auto detail = [](int x, int y) { return kvtest::detailedPixel(x * 9, y * 9); };
  using kvtest::JpegInk;
  write(folder, "plain.png", *kvtest::paintedImage(24, 16, detail)->pngData());
  write(folder, "alpha.png", *kvtest::paintedImage(24, 16, seeThrough)->pngData());
  write(folder, "baseline.jpg", kvtest::jpegFile(24, 16, detail));
  write(folder, "progressive.jpg", kvtest::jpegFile(24, 16, detail, {.progressive = true}));
  write(folder, "cmyk.jpg", kvtest::jpegFile(24, 16, detail, {.ink = JpegInk::CMYK}));
  write(folder, "adobe-cmyk.jpg", kvtest::jpegFile(24, 16, detail, {.ink = JpegInk::AdobeCMYK}));
  write(folder, "adobe-ycck.jpg", kvtest::jpegFile(24, 16, detail, {.ink = JpegInk::AdobeYCCK}));
  // Two frames: a full-size detailed one, then a smaller solid opaque red one over it.
  write(folder, "frames.gif", kvtest::gifFile(24, 16, {{0, 0, 24, 16, detail}, {4, 4, 8, 8, [](int, int) {
                                                                                  return gfx::RGBA{255, 0, 0, 255};
                                                                                }}}));
  write(folder, "interlaced.gif", kvtest::gifFile(24, 16, {{2, 1, 20, 14, seeThrough, true}}));
  write(folder, "lossy.webp", kvtest::webpFile(24, 16, detail));
  write(folder, "lossless.webp", kvtest::webpFile(24, 16, seeThrough, true));
  // Two frames, first the opaque pattern and then the see-through one.
  write(folder, "animated.webp", kvtest::animatedWebpFile(24, 16, {detail, seeThrough}));
  return 0;
}
