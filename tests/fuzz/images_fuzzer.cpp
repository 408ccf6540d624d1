// libFuzzer entry: arbitrary bytes as a picture from the network, decoded as the image
// downloader and its disk cache decode them: within a pixel budget. What comes out is an image
// within the budget or an error of the image domain; nothing is read or made past either.
#include <cstdint>
#include <span>

#include "platform/graphics/image.h"
#include "tests/fuzz/fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Small, so a lying header is refused rather than made: 512 x 512 pixels.
  constexpr std::int64_t kBudget = 512 * 512;
  auto decoded = gfx::Image::decode(std::span(data, size), 1, kBudget);
  if (!decoded) {
    if (decoded.error().domain != gfx::kImageErrorDomain)
      kvfuzz::fail("a failure outside the image domain: " + decoded.error().message);
    return 0;
  }
  const gfx::Image& image = **decoded;
  const std::int64_t w = image.pixelWidth(), h = image.pixelHeight();
  kvfuzz::check(w >= 1 && h >= 1 && w * h <= kBudget, "a picture outside the budget came out");
  // Every pixel was written or cleared: reading them all is defined (the sanitizers watch).
  std::uint32_t sum = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) sum += image.pixel(x, y).a;
  (void)sum;
  return 0;
}
