/*
 * Builds picture fixtures for the tests from a Paint callback that gives each pixel's RGBA: a
 * decoded cairo image, or the bytes of a JPEG, GIF, still WebP or animated WebP file. Each encoder
 * calls the paint once per pixel, feeds rows to libjpeg, giflib or libwebp, then copies the
 * library's output into an fnd::Data and frees the library's buffer. A failure in any library ends
 * the process through encoderFailed, so callers get a result or never return. detailedPixel is a
 * ready-made paint with gradients and noise.
 */
#include "tests/support/picture_files.h"

#include <cairo.h>
#include <gif_lib.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace kvtest {

namespace {

// Prints the reason to stderr and aborts; being noreturn lets every caller go on as if the step
// had succeeded.
[[noreturn]] void encoderFailed(const char* what) {
  std::fprintf(stderr, "picture_files: %s\n", what);
  std::abort();
}

// Packs pixels tightly, unpremultiplied, with a stride of w * 4, as the WebP calls below are
// given; the size_t casts keep the offset (y * w + x) * 4 from overflowing int.
std::vector<std::uint8_t> rgbaRows(int w, int h, const Paint& paint) {
  std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const gfx::RGBA p = paint(x, y);
      std::uint8_t* o = &rgba[(std::size_t(y) * w + x) * 4];
      o[0] = p.r, o[1] = p.g, o[2] = p.b, o[3] = p.a;
    }
  return rgba;
}

// libjpeg's fatal errors end the program here: the fixtures are made by the tests themselves.
void jpegFatal(j_common_ptr cinfo) {
  // As libjpeg's error_exit, this must not return; aborting meets that without setjmp.
  char message[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, message);
  encoderFailed(message);
}

// The 6 x 6 x 6 colour cube, 39 greys and, last, the transparent slot.
constexpr int kTransparentIndex = 255;

// The first 216 slots split i into r = i / 36, g = i / 6 % 6, b = i % 6, each scaled by 51 to
// 0..255; for example, slot 215 is (255, 255, 255). Slots 216..254 run greys from 0 to 255, and
// slot 255 stays zeroed.
ColorMapObject* cubePalette() {
  GifColorType colours[256] = {};
  for (int i = 0; i < 216; ++i)
    colours[i] = {GifByteType(i / 36 * 51), GifByteType(i / 6 % 6 * 51), GifByteType(i % 6 * 51)};
  for (int i = 216; i < 255; ++i)
    colours[i].Red = colours[i].Green = colours[i].Blue = GifByteType((i - 216) * 255 / 38);
  return GifMakeMapObject(256, colours);
}

// Alpha below 128 becomes fully transparent. Otherwise each channel rounds to the nearest of the
// cube's six levels, for example 200 gives (200 + 25) / 51 = 4, that is 204. The grey slots are
// never chosen.
GifByteType cubeIndex(gfx::RGBA p) {
  if (p.a < 128) return kTransparentIndex;
  const auto step = [](std::uint8_t v) { return (v + 25) / 51; };
  return GifByteType(step(p.r) * 36 + step(p.g) * 6 + step(p.b));
}

// giflib's output callback: UserData is the fnd::Data handed to EGifOpen, and returning length
// reports every byte as written.
int appendGif(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* out = static_cast<fnd::Data*>(gif->UserData);
  out->insert(out->end(), bytes, bytes + length);
  return length;
}

}  // namespace

// Red steps every 7 columns, green every 5 rows and blue every 11 along the diagonal, plus hashed
// noise from -12 to 12, clamped, so compressors meet real texture. At (0, 0) the hash is 0 and the
// noise is -12, so the pixel clamps to black. It is always opaque.
gfx::RGBA detailedPixel(int x, int y) {
  std::uint32_t h = std::uint32_t(x) * 2654435761u ^ std::uint32_t(y) * 2246822519u;
  h ^= h >> 15;
  const int noise = int(h % 25) - 12;
  const auto channel = [&](int v) { return std::uint8_t(std::clamp(v + noise, 0, 255)); };
  return {channel(x / 7 % 256), channel(y / 5 % 256), channel((x + y) / 11 % 256), 255};
}

// Cairo's ARGB32 is premultiplied 32-bit words with alpha in the top byte, so each colour is
// scaled by alpha with rounding: 255 at alpha 128 gives (32640 + 127) / 255 = 128. The flush
// before the writes and mark_dirty after them bracket the direct access.
gfx::ImagePtr paintedImage(int w, int h, const Paint& paint) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) encoderFailed("no surface");
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
    for (int x = 0; x < w; ++x) {
      const gfx::RGBA p = paint(x, y);
      const auto pre = [&](std::uint8_t v) { return std::uint32_t((v * p.a + 127) / 255); };
      row[x] = std::uint32_t(p.a) << 24 | pre(p.r) << 16 | pre(p.g) << 8 | pre(p.b);
    }
  }
  cairo_surface_mark_dirty(surface);
  gfx::ImagePtr image = gfx::Image::fromSurface(surface, 1);
  cairo_surface_destroy(surface);
  return image;
}

fnd::Data jpegFile(int w, int h, const Paint& paint, JpegOptions options) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  errors.error_exit = jpegFatal;
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(w);
  cinfo.image_height = JDIMENSION(h);
  // Every ink but RGB takes four components, worked out from the paint's RGB below.
  const bool cmyk = options.ink != JpegInk::RGB;
  cinfo.input_components = cmyk ? 4 : 3;
  cinfo.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  if (options.ink == JpegInk::AdobeYCCK) jpeg_set_colorspace(&cinfo, JCS_YCCK);
  // Only Adobe's files carry the marker; a CMYK file without it stores plain ink amounts.
  if (options.ink == JpegInk::CMYK) cinfo.write_Adobe_marker = FALSE;
  jpeg_set_quality(&cinfo, options.quality, TRUE);
  // Without halfColour, the first component is sampled 1 x 1, so colour is kept at full
  // resolution.
  if (!options.halfColour) cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 1;
  if (options.progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row(std::size_t(w) * cinfo.input_components);
  // The Adobe forms store each amount inverted, as 255 minus the ink.
  const bool inverted = options.ink == JpegInk::AdobeCMYK || options.ink == JpegInk::AdobeYCCK;
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = int(cinfo.next_scanline);
    for (int x = 0; x < w; ++x) {
      const gfx::RGBA p = paint(x, y);
      JSAMPLE* o = &row[std::size_t(x) * cinfo.input_components];
      if (!cmyk) {
        o[0] = p.r, o[1] = p.g, o[2] = p.b;
        continue;
      }
      // K is the distance of the brightest channel from white, and each ink is rescaled to the
      // range left above K. For example, red (255, 0, 0) gives K 0 and inks C 0, M 255, Y 255.
      // Pure black takes the k == 255 branch, which avoids dividing by zero.
      const int k = 255 - std::max({p.r, p.g, p.b});
      const auto ink = [&](int v) { return k == 255 ? 0 : (255 - v - k) * 255 / (255 - k); };
      const int amounts[4] = {ink(p.r), ink(p.g), ink(p.b), k};
      for (int i = 0; i < 4; ++i) o[i] = JSAMPLE(inverted ? 255 - amounts[i] : amounts[i]);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  // jpeg_mem_dest's buffer is copied out before the compressor is destroyed and the buffer is
  // freed.
  fnd::Data out(std::vector<std::uint8_t>(buffer, buffer + size));
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

fnd::Data gifFile(int screenWidth, int screenHeight, const std::vector<GifFrame>& frames) {
  fnd::Data out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, appendGif, &error);
  if (!gif) encoderFailed(GifErrorString(error));
  EGifSetGifVersion(gif, true);
  ColorMapObject* palette = cubePalette();
  // GIF89 (set above) is needed for the graphics control blocks. Every frame uses this global
  // palette, since each image descriptor passes no local map.
  if (EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, palette) == GIF_ERROR) encoderFailed("screen");
  for (const GifFrame& frame : frames) {
    // Each frame waits 10 hundredths of a second and treats slot 255 as transparent.
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 10, kTransparentIndex};
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_ERROR) encoderFailed("control");
    if (EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced, nullptr) == GIF_ERROR)
      encoderFailed("frame");
    // An interlaced frame's rows go in its four passes' order.
    std::vector<int> order;
    if (frame.interlaced) {
      // The rows go out in the four passes: every 8th row from 0, every 8th from 4, every 4th from
      // 2, then the odd rows. A height of 5 gives 0, 4, 2, 1, 3.
      for (auto [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (int y = first; y < frame.height; y += step) order.push_back(y);
    } else {
      for (int y = 0; y < frame.height; ++y) order.push_back(y);
    }
    std::vector<GifByteType> line(std::size_t(frame.width));
    for (int y : order) {
      for (int x = 0; x < frame.width; ++x) line[std::size_t(x)] = cubeIndex(frame.paint(x, y));
      if (EGifPutLine(gif, line.data(), frame.width) == GIF_ERROR) encoderFailed("line");
    }
  }
  GifFreeMapObject(palette);
  if (EGifCloseFile(gif, &error) == GIF_ERROR) encoderFailed(GifErrorString(error));
  return out;
}

fnd::Data webpFile(int w, int h, const Paint& paint, bool lossless) {
  const std::vector<std::uint8_t> rgba = rgbaRows(w, h, paint);
  std::uint8_t* encoded = nullptr;
  const size_t size = lossless ? WebPEncodeLosslessRGBA(rgba.data(), w, h, w * 4, &encoded)
                               : WebPEncodeRGBA(rgba.data(), w, h, w * 4, 90, &encoded);
  if (!size) encoderFailed("webp");
  fnd::Data out(std::vector<std::uint8_t>(encoded, encoded + size));
  WebPFree(encoded);
  return out;
}

fnd::Data animatedWebpFile(int w, int h, const std::vector<Paint>& frames) {
  WebPAnimEncoderOptions options;
  if (!WebPAnimEncoderOptionsInit(&options)) encoderFailed("animation options");
  WebPAnimEncoder* encoder = WebPAnimEncoderNew(w, h, &options);
  if (!encoder) encoderFailed("animation encoder");
  WebPConfig config;
  if (!WebPConfigInit(&config)) encoderFailed("webp config");
  config.lossless = 1;
  int timestamp = 0;
  for (const Paint& paint : frames) {
    const std::vector<std::uint8_t> rgba = rgbaRows(w, h, paint);
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) encoderFailed("webp picture");
    picture.width = w;
    picture.height = h;
    picture.use_argb = 1;
    if (!WebPPictureImportRGBA(&picture, rgba.data(), w * 4)) encoderFailed("webp import");
    if (!WebPAnimEncoderAdd(encoder, &picture, timestamp, &config)) encoderFailed("webp frame");
    WebPPictureFree(&picture);
    // Timestamps are in milliseconds, so the frames are 100 ms apart.
    timestamp += 100;
  }
  // A null frame at the final timestamp marks the end, which gives the last frame its 100 ms too.
  if (!WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr)) encoderFailed("webp end");
  WebPData data;
  WebPDataInit(&data);
  if (!WebPAnimEncoderAssemble(encoder, &data)) encoderFailed("webp assemble");
  fnd::Data out(std::vector<std::uint8_t>(data.bytes, data.bytes + data.size));
  WebPDataClear(&data);
  WebPAnimEncoderDelete(encoder);
  return out;
}

}  // namespace kvtest
