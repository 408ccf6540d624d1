// GIF (giflib: the first frame only, read record by record, never the whole file's frames) and
// WebP (libwebp; an animation through its demuxer, for the first frame) reading.
#include <gif_lib.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/graphics/image_decoding.h"

namespace gfx::detail {

namespace {

// --- GIF -------------------------------------------------------------------------------------

struct GifSource {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos = 0;
};

int readGif(GifFileType* gif, GifByteType* out, int length) {
  auto* source = static_cast<GifSource*>(gif->UserData);
  const std::size_t n = std::min<std::size_t>(std::size_t(std::max(length, 0)), source->size - source->pos);
  std::memcpy(out, source->data + source->pos, n);
  source->pos += n;
  return int(n);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
  }
};

fnd::Error gifError(const GifFileType* gif, int code = 0) {
  const int error = gif ? gif->Error : code;
  const char* text = GifErrorString(error);
  if (error == D_GIF_ERR_READ_FAILED || error == D_GIF_ERR_EOF_TOO_SOON)
    return codecError(8, std::string("truncated GIF data: ") + (text ? text : "read failed"));
  return codecError(5, std::string("cannot decode GIF: ") + (text ? text : "unknown error"));
}

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using OwnedSurface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// The rows of an interlaced frame in the order they are stored: its four passes.
std::vector<int> gifRowOrder(int height, bool interlaced) {
  std::vector<int> order;
  order.reserve(std::size_t(height));
  if (!interlaced) {
    for (int y = 0; y < height; ++y) order.push_back(y);
    return order;
  }
  const int first[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = first[pass]; y < height; y += step[pass]) order.push_back(y);
  return order;
}

}  // namespace

fnd::Result<ImagePtr> decodeGIF(std::span<const std::uint8_t> bytes, double scale, std::int64_t limit) {
  GifSource source{bytes.data(), bytes.size()};
  int openError = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, readGif, &openError));
  if (!gif) return gifError(nullptr, openError);

  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return gifError(gif.get());
    if (type == TERMINATE_RECORD_TYPE) return codecError(5, "cannot decode GIF: no picture in it");
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return gifError(gif.get());
      // The graphic control block before the frame names its transparent colour.
      GraphicsControlBlock control;
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4 &&
          DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
        transparent = control.TransparentColor;
      while (block)
        if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return gifError(gif.get());
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;

    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return gifError(gif.get());
    const GifImageDesc& frame = gif->Image;
    if (frame.Width <= 0 || frame.Height <= 0) return codecError(5, "cannot decode GIF: an empty frame");
    const ColorMapObject* palette = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!palette || !palette->Colors) return codecError(5, "cannot decode GIF: no colour table");
    // The logical screen is the picture; a frame reaching past it (as some writers make them)
    // widens it, as browsers do.
    const std::int64_t w = std::max<std::int64_t>(gif->SWidth, std::int64_t(frame.Left) + frame.Width);
    const std::int64_t h = std::max<std::int64_t>(gif->SHeight, std::int64_t(frame.Top) + frame.Height);
    if (!fitsLimit(w, h, limit)) return tooLarge("GIF", w, h, limit);

    OwnedSurface surface(newSurface(w, h));
    if (!surface) return codecError(6, "out of memory decoding GIF");
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    std::vector<GifByteType> line(std::size_t(frame.Width));
    for (int y : gifRowOrder(frame.Height, frame.Interlace)) {
      if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR) return gifError(gif.get());
      auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(frame.Top + y) * stride) + frame.Left;
      for (int x = 0; x < frame.Width; ++x) {
        const int index = line[std::size_t(x)];
        // The transparent colour, and indices past the table, stay transparent.
        if (index == transparent || index >= palette->ColorCount) continue;
        const GifColorType& c = palette->Colors[index];
        row[x] = 0xff000000u | std::uint32_t(c.Red) << 16 | std::uint32_t(c.Green) << 8 | c.Blue;
      }
    }
    cairo_surface_mark_dirty(surface.get());
    ImagePtr image = adopt(surface.release(), scale);
    if (!image) return codecError(6, "cannot decode GIF");
    return image;
  }
}

// --- WebP ------------------------------------------------------------------------------------

namespace {

const char* webpStatusText(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OK: return "no error";
    case VP8_STATUS_OUT_OF_MEMORY: return "out of memory";
    case VP8_STATUS_INVALID_PARAM: return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR: return "bitstream error";
    case VP8_STATUS_UNSUPPORTED_FEATURE: return "unsupported feature";
    case VP8_STATUS_SUSPENDED: return "suspended";
    case VP8_STATUS_USER_ABORT: return "aborted";
    case VP8_STATUS_NOT_ENOUGH_DATA: return "not enough data";
  }
  return "unknown error";
}

fnd::Error webpError(VP8StatusCode status) {
  if (status == VP8_STATUS_NOT_ENOUGH_DATA) return codecError(8, "truncated WebP data");
  if (status == VP8_STATUS_OUT_OF_MEMORY) return codecError(6, "out of memory decoding WebP");
  return codecError(5, std::string("cannot decode WebP: ") + webpStatusText(status));
}

struct AnimDecoderDeleter {
  void operator()(WebPAnimDecoder* d) const { WebPAnimDecoderDelete(d); }
};

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr WEBP_CSP_MODE kCairoOrderPremultiplied = MODE_bgrA;  // ARGB32 words lie in memory as B, G, R, A
#else
constexpr WEBP_CSP_MODE kCairoOrderPremultiplied = MODE_Argb;
#endif

}  // namespace

fnd::Result<ImagePtr> decodeWebP(std::span<const std::uint8_t> bytes, double scale, std::int64_t limit) {
  WebPBitstreamFeatures features;
  if (VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &features); status != VP8_STATUS_OK)
    return webpError(status);
  // For an animation these are its canvas's.
  const std::int64_t w = features.width, h = features.height;
  if (!fitsLimit(w, h, limit)) return tooLarge("WebP", w, h, limit);
  OwnedSurface surface(newSurface(w, h));
  if (!surface) return codecError(6, "out of memory decoding WebP");
  cairo_surface_flush(surface.get());
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());

  if (!features.has_animation) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return codecError(5, "cannot decode WebP: library version mismatch");
    config.output.colorspace = kCairoOrderPremultiplied;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = data;
    config.output.u.RGBA.stride = stride;
    config.output.u.RGBA.size = std::size_t(stride) * std::size_t(h);
    const VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) return webpError(status);
  } else {
    const WebPData whole{bytes.data(), bytes.size()};
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return codecError(5, "cannot decode WebP: library version mismatch");
    options.color_mode = MODE_rgbA;
    options.use_threads = 0;
    std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> decoder(WebPAnimDecoderNew(&whole, &options));
    WebPAnimInfo info;
    if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info) || info.canvas_width != std::uint32_t(w) ||
        info.canvas_height != std::uint32_t(h))
      return codecError(5, "cannot decode WebP: a malformed animation");
    std::uint8_t* frame = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &frame, &timestamp) || !frame)
      return codecError(5, "cannot decode WebP: the animation's first frame is malformed or missing");
    // Premultiplied R, G, B, A bytes into native ARGB32 words.
    for (std::int64_t y = 0; y < h; ++y) {
      const std::uint8_t* in = frame + std::size_t(y) * std::size_t(w) * 4;
      auto* out = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
      for (std::int64_t x = 0; x < w; ++x, in += 4)
        out[x] = std::uint32_t(in[3]) << 24 | std::uint32_t(in[0]) << 16 | std::uint32_t(in[1]) << 8 | in[2];
    }
  }
  cairo_surface_mark_dirty(surface.get());
  ImagePtr image = adopt(surface.release(), scale);
  if (!image) return codecError(6, "cannot decode WebP");
  return image;
}

}  // namespace gfx::detail
