// GIF (giflib: the first frame only, read record by record, never the whole file's frames) and
// WebP (libwebp, scaling while it reads; an animation's first frame through its demuxer) reading.
#include <gif_lib.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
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

struct DemuxDeleter {
  void operator()(WebPDemuxer* d) const { WebPDemuxDelete(d); }
};

// An animation's frame as the demuxer hands it out, given back when done.
struct DemuxedFrame {
  WebPIterator it{};
  bool held = false;
  ~DemuxedFrame() {
    if (held) WebPDemuxReleaseIterator(&it);
  }
};

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr WEBP_CSP_MODE kCairoOrderPremultiplied = MODE_bgrA;  // ARGB32 words lie in memory as B, G, R, A
#else
constexpr WEBP_CSP_MODE kCairoOrderPremultiplied = MODE_Argb;
#endif

// Where a frame of a w x h canvas lands on the canvas drawn at cw x ch: its edges scaled, at
// least a pixel, within the canvas.
struct Placement {
  std::int64_t x, y, w, h;
};
Placement place(const WebPIterator& frame, std::int64_t w, std::int64_t h, std::int64_t cw, std::int64_t ch) {
  const auto edge = [](std::int64_t at, std::int64_t side, std::int64_t scaled) { return at * scaled / side; };
  Placement p{edge(frame.x_offset, w, cw), edge(frame.y_offset, h, ch), 0, 0};
  p.x = std::min(p.x, cw - 1), p.y = std::min(p.y, ch - 1);
  p.w = std::clamp<std::int64_t>(edge(frame.x_offset + frame.width, w, cw) - p.x, 1, cw - p.x);
  p.h = std::clamp<std::int64_t>(edge(frame.y_offset + frame.height, h, ch) - p.y, 1, ch - p.y);
  return p;
}

// Decodes one WebP bitstream (a still picture, or an animation's frame) into `at` of the
// surface's pixels, scaled by libwebp to at.w x at.h while it is read.
VP8StatusCode decodeInto(const std::uint8_t* bytes, std::size_t size, unsigned char* data, int stride,
                         const Placement& at, bool scaled) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return VP8_STATUS_INVALID_PARAM;
  config.output.colorspace = kCairoOrderPremultiplied;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = data + std::size_t(at.y) * std::size_t(stride) + std::size_t(at.x) * 4;
  config.output.u.RGBA.stride = stride;
  config.output.u.RGBA.size = std::size_t(stride) * std::size_t(at.h - 1) + std::size_t(at.w) * 4;
  if (scaled) {
    config.options.use_scaling = 1;
    config.options.scaled_width = int(at.w);
    config.options.scaled_height = int(at.h);
  }
  const VP8StatusCode status = WebPDecode(bytes, size, &config);
  WebPFreeDecBuffer(&config.output);
  return status;
}

// What libwebp holds of a whole w x h bitstream while it reads it, beyond a few rows: a lossless
// one all its pixels, a lossy one its alpha plane.
std::int64_t wholePictureMemory(const std::uint8_t* bytes, std::size_t size, std::int64_t w, std::int64_t h) {
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(bytes, size, &features) != VP8_STATUS_OK) return 0;  // the decode says what is wrong
  if (features.format == 2) return w * h * 4;
  return features.has_alpha ? w * h : 0;
}

}  // namespace

fnd::Result<ImagePtr> decodeWebP(std::span<const std::uint8_t> bytes, double scale, std::int64_t limit) {
  WebPBitstreamFeatures features;
  if (VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &features); status != VP8_STATUS_OK)
    return webpError(status);
  // For an animation these are its canvas's.
  const std::int64_t w = features.width, h = features.height;
  const ScaledSize size = largestWithin(w, h, limit);
  const bool scaled = size.w != w || size.h != h;

  // The bitstream to decode: the picture itself, or an animation's first frame (drawn on its
  // transparent canvas, as the animation starts).
  const std::uint8_t* stream = bytes.data();
  std::size_t streamSize = bytes.size();
  Placement at{0, 0, size.w, size.h};
  std::unique_ptr<WebPDemuxer, DemuxDeleter> demux;
  DemuxedFrame first;
  const WebPIterator& frame = first.it;
  if (features.has_animation) {
    const WebPData whole{bytes.data(), bytes.size()};
    demux.reset(WebPDemux(&whole));
    if (!demux || WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH) != std::uint32_t(w) ||
        WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT) != std::uint32_t(h))
      return codecError(5, "cannot decode WebP: a malformed animation");
    first.held = WebPDemuxGetFrame(demux.get(), 1, &first.it);
    if (!first.held || !frame.complete || frame.width < 1 || frame.height < 1 ||
        std::int64_t(frame.x_offset) + frame.width > w || std::int64_t(frame.y_offset) + frame.height > h)
      return codecError(5, "cannot decode WebP: the animation's first frame is malformed or missing");
    stream = frame.fragment.bytes;
    streamSize = frame.fragment.size;
    at = place(frame, w, h, size.w, size.h);
  }
  if (scaled) {
    const std::int64_t whole = features.has_animation
                                   ? wholePictureMemory(stream, streamSize, frame.width, frame.height)
                                   : wholePictureMemory(stream, streamSize, w, h);
    if (whole > kMaxWholePictureMemory)
      return codecError(kImageTooLarge, "WebP of " + std::to_string(w) + "x" + std::to_string(h) + " pixels needs " +
                                            std::to_string(whole >> 20) + " MB to be read (at most " +
                                            std::to_string(kMaxWholePictureMemory >> 20) + " MB)");
  }

  OwnedSurface surface(newSurface(size.w, size.h));
  if (!surface) return codecError(6, "out of memory decoding WebP");
  cairo_surface_flush(surface.get());
  const VP8StatusCode status = decodeInto(stream, streamSize, cairo_image_surface_get_data(surface.get()),
                                          cairo_image_surface_get_stride(surface.get()), at, scaled);
  if (status != VP8_STATUS_OK) return webpError(status);
  cairo_surface_mark_dirty(surface.get());
  ImagePtr image = adopt(surface.release(), scale);
  if (!image) return codecError(6, "cannot decode WebP");
  return image;
}

}  // namespace gfx::detail
