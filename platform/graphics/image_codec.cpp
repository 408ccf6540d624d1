// PNG (through Cairo, and libpng for the fast encoding) and JPEG (libjpeg-turbo) reading and
// writing, with the EXIF orientation; which decoder a picture goes to (GIF and WebP in
// gif_webp_codec.cpp).
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include <jerror.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/graphics/image.h"
#include "platform/graphics/image_decoding.h"
#include "platform/graphics/pixels.h"

namespace gfx {
namespace {

using detail::codecError;

// --- PNG -------------------------------------------------------------------------------------

struct ByteReader {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
};

cairo_status_t readBytes(void* closure, unsigned char* out, unsigned int length) {
  auto* r = static_cast<ByteReader*>(closure);
  if (r->size - r->pos < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, r->data + r->pos, length);
  r->pos += length;
  return CAIRO_STATUS_SUCCESS;
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<fnd::Data*>(closure)->insert(static_cast<fnd::Data*>(closure)->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// The quick PNG of an ARGB32 surface: the same chunks and pixels Cairo's writer gives (RGB when
// every pixel is opaque, else un-premultiplied RGBA with Cairo's rounding; a white background),
// compressed with zlib's fastest level and one fixed row filter instead of trying all five.
fnd::Result<fnd::Data> encodePNGFast(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  if (!data || w <= 0 || h <= 0) return codecError(9, "cannot encode PNG: no pixels");
  const auto row = [&](int y) { return reinterpret_cast<const uint32_t*>(data + size_t(y) * stride); };
  bool opaque = true;
  for (int y = 0; y < h && opaque; ++y)
    for (int x = 0; x < w; ++x)
      if ((row(y)[x] >> 24) != 0xff) {
        opaque = false;
        break;
      }
  const int channels = opaque ? 3 : 4;

  fnd::Data out;
  std::vector<uint8_t> line(size_t(w) * channels);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return codecError(6, "out of memory encoding PNG");
  }
  // libpng reports its errors by longjmp; nothing here needs unwinding past that point.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return codecError(9, "cannot encode PNG");
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep bytes, png_size_t n) {
        auto* sink = static_cast<fnd::Data*>(png_get_io_ptr(p));
        sink->insert(sink->end(), bytes, bytes + n);
      },
      nullptr);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color_16 white{};
  white.red = white.green = white.blue = white.gray = 0xff;
  png_set_bKGD(png, info, &white);
  png_set_compression_level(png, Z_BEST_SPEED);
  // Screens are mostly flat areas and vertical repeats: "up" compresses them well at no cost.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) {
    const uint32_t* pixels = row(y);
    uint8_t* o = line.data();
    for (int x = 0; x < w; ++x) {
      const uint32_t p = pixels[x];
      const uint32_t a = p >> 24, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
      if (opaque) {
        *o++ = uint8_t(r), *o++ = uint8_t(g), *o++ = uint8_t(b);
      } else if (a == 0) {
        *o++ = 0, *o++ = 0, *o++ = 0, *o++ = 0;
      } else {
        *o++ = uint8_t((r * 255 + a / 2) / a), *o++ = uint8_t((g * 255 + a / 2) / a),
        *o++ = uint8_t((b * 255 + a / 2) / a), *o++ = uint8_t(a);
      }
    }
    png_write_row(png, line.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

uint32_t bigEndian32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

fnd::Result<ImagePtr> decodePNG(std::span<const uint8_t> bytes, double scale, int64_t limit) {
  // The size is checked from the IHDR chunk before anything is allocated for it.
  if (bytes.size() < 33 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
    return codecError(3, "truncated or malformed PNG header");
  const int64_t w = bigEndian32(bytes.data() + 16), h = bigEndian32(bytes.data() + 20);
  if (!detail::fitsLimit(w, h, limit)) return detail::tooLarge("PNG", w, h, limit);

  ByteReader reader{bytes.data(), bytes.size()};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readBytes, &reader);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    std::string why = cairo_status_to_string(cairo_surface_status(s));
    cairo_surface_destroy(s);
    return codecError(5, "cannot decode PNG: " + why);
  }
  if (cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) {
    // Opaque PNGs come back as RGB24; images always hold ARGB32.
    cairo_surface_t* argb = detail::newSurface(cairo_image_surface_get_width(s), cairo_image_surface_get_height(s));
    if (!argb) {
      cairo_surface_destroy(s);
      return codecError(6, "out of memory decoding PNG");
    }
    cairo_t* cr = cairo_create(argb);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    s = argb;
  }
  ImagePtr image = detail::adopt(s, scale);
  if (!image) return codecError(6, "cannot decode PNG");
  return image;
}

// --- JPEG ------------------------------------------------------------------------------------

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr J_COLOR_SPACE kCairoOrderRGBA = JCS_EXT_BGRA;  // ARGB32 words lie in memory as B, G, R, A
constexpr J_COLOR_SPACE kCairoOrderRGBX = JCS_EXT_BGRX;
#else
constexpr J_COLOR_SPACE kCairoOrderRGBA = JCS_EXT_ARGB;
constexpr J_COLOR_SPACE kCairoOrderRGBX = JCS_EXT_XRGB;
#endif

// libjpeg reports fatal errors by calling error_exit, which must not return: jump back out.
struct JpegErrors {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  bool truncated;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jpegFail(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<JpegErrors*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->message);
  std::longjmp(e->jump, 1);
}

void jpegMessage(j_common_ptr cinfo, int level) {
  // Warnings stay quiet (real camera files often carry a few); running out of data is not a
  // warning for us: half a picture filled with grey is not the picture.
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<JpegErrors*>(cinfo->err)->truncated = true;
}

void installErrors(jpeg_common_struct* cinfo, JpegErrors* errors) {
  cinfo->err = jpeg_std_error(&errors->mgr);
  errors->mgr.error_exit = jpegFail;
  errors->mgr.emit_message = jpegMessage;
  errors->truncated = false;
  errors->message[0] = 0;
}

// EXIF orientation 1-8 from an APP1 "Exif" payload (after the "Exif\0\0" tag); 0 when absent.
int exifOrientation(const uint8_t* p, size_t n) {
  if (n < 8) return 0;
  bool little;
  if (p[0] == 'I' && p[1] == 'I') little = true;
  else if (p[0] == 'M' && p[1] == 'M') little = false;
  else return 0;
  auto u16 = [&](size_t o) -> uint32_t { return little ? p[o] | p[o + 1] << 8 : p[o] << 8 | p[o + 1]; };
  auto u32 = [&](size_t o) -> uint32_t { return little ? u16(o) | u16(o + 2) << 16 : u16(o) << 16 | u16(o + 2); };
  if (u16(2) != 42) return 0;
  const size_t ifd = u32(4);
  if (ifd > n || n - ifd < 2) return 0;
  const size_t count = u16(ifd);
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = ifd + 2 + 12 * i;
    if (entry > n || n - entry < 12) break;
    if (u16(entry) != 0x0112) continue;
    if (u16(entry + 2) != 3) return 0;  // must be a SHORT
    const uint32_t v = u16(entry + 8);
    return v >= 1 && v <= 8 ? int(v) : 0;
  }
  return 0;
}

ImageOrientation fromExif(int v) {
  switch (v) {
    case 2: return ImageOrientation::UpMirrored;
    case 3: return ImageOrientation::Down;
    case 4: return ImageOrientation::DownMirrored;
    case 5: return ImageOrientation::LeftMirrored;
    case 6: return ImageOrientation::Right;
    case 7: return ImageOrientation::RightMirrored;
    case 8: return ImageOrientation::Left;
    default: return ImageOrientation::Up;
  }
}

uint8_t toExif(ImageOrientation o) {
  switch (o) {
    case ImageOrientation::Up: return 1;
    case ImageOrientation::UpMirrored: return 2;
    case ImageOrientation::Down: return 3;
    case ImageOrientation::DownMirrored: return 4;
    case ImageOrientation::LeftMirrored: return 5;
    case ImageOrientation::Right: return 6;
    case ImageOrientation::RightMirrored: return 7;
    case ImageOrientation::Left: return 8;
  }
  return 1;
}

// What a decode within a budget may give libjpeg beyond the picture's coefficients: its rows,
// tables and buffers.
constexpr long kMinJpegWorkingMemory = 16L << 20;

// The bytes of coefficients libjpeg keeps for the whole picture once its header is read: a
// picture read in several scans (progressive) holds every one of them, 128 bytes an 8 x 8
// block, whatever size it is shown at (about 3 bytes a pixel at 4:2:0, 6 at 4:4:4); one of a
// single scan none, as it is decoded a row of blocks at a time.
int64_t wholePictureCoefficients(jpeg_decompress_struct& cinfo) {
  if (!jpeg_has_multiple_scans(&cinfo)) return 0;
  const auto roundUp = [](int64_t n, int64_t step) { return (n + step - 1) / step * step; };
  int64_t bytes = 0;
  for (int i = 0; i < cinfo.num_components; ++i) {
    const jpeg_component_info& c = cinfo.comp_info[i];
    bytes += roundUp(c.width_in_blocks, c.h_samp_factor) * roundUp(c.height_in_blocks, c.v_samp_factor) *
             int64_t(sizeof(JBLOCK));
  }
  return bytes;
}

// CMYK rows as libjpeg gives them into ARGB32: Adobe's files (with their marker) store ink
// inverted (255 = none), others plain.
void cmykToCairo(const JSAMPLE* in, std::uint32_t* out, JDIMENSION width, bool inverted) {
  for (JDIMENSION x = 0; x < width; ++x, in += 4) {
    unsigned c = in[0], m = in[1], y = in[2], k = in[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    const auto channel = [k](unsigned v) { return std::uint32_t((v * k + 127) / 255); };
    out[x] = 0xff000000u | channel(c) << 16 | channel(m) << 8 | channel(y);
  }
}

// Only plain data lives between setjmp and a possible longjmp here.
fnd::Result<ImagePtr> decodeJPEG(std::span<const uint8_t> bytes, double scale, int64_t maxPixels) {
  jpeg_decompress_struct cinfo;
  JpegErrors errors;
  cairo_surface_t* volatile surface = nullptr;
  JSAMPLE* volatile cmykRow = nullptr;
  volatile int orientation = 0;
  volatile int problem = 0;  // 1 too large, 2 too costly to read, 3 memory
  volatile int64_t coefficients = 0;
  const bool budget = maxPixels > 0;
  const int64_t limit = detail::pixelLimit(maxPixels);

  installErrors(reinterpret_cast<jpeg_common_struct*>(&cinfo), &errors);
  if (setjmp(errors.jump)) {
    const int code = errors.mgr.msg_code;
    const int64_t w = cinfo.image_width, h = cinfo.image_height;
    jpeg_destroy_decompress(&cinfo);
    if (surface) cairo_surface_destroy(surface);
    std::free(cmykRow);
    // Past its working memory: a progressive picture too large to hold while it is read.
    if (budget && (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE))
      return codecError(kImageTooLarge, "JPEG of " + std::to_string(w) + "x" + std::to_string(h) +
                                            " pixels needs more memory to decode than it may have");
    return codecError(5, std::string("cannot decode JPEG: ") + errors.message);
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xffff);
  jpeg_read_header(&cinfo, TRUE);
  if (budget) {
    // The coefficients this picture needs are known now: it gets them (and the rest it needs)
    // or, past the ceiling, is refused before any is made.
    const int64_t need = wholePictureCoefficients(cinfo);
    coefficients = need;
    cinfo.mem->max_memory_to_use = kMinJpegWorkingMemory + long(std::min(need, detail::kMaxWholePictureMemory));
  }

  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next)
    if (m->marker == JPEG_APP0 + 1 && m->data_length > 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0) {
      orientation = exifOrientation(m->data + 6, m->data_length - 6);
      if (orientation) break;
    }

  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  const bool inverted = cmyk && cinfo.saw_Adobe_marker;
  cinfo.out_color_space = cmyk ? JCS_CMYK : kCairoOrderRGBA;
  if (!budget) {
    if (!detail::sizeFits(cinfo.image_width, cinfo.image_height)) problem = 1;
  } else if (coefficients > detail::kMaxWholePictureMemory) {
    problem = 2;
  } else {
    // The largest of 8/8, 7/8 ... 1/8 that fits: libjpeg scales while it decodes (in the
    // inverse DCT), so the whole picture is never made.
    problem = 1;
    for (unsigned eighths = 8; eighths >= 1 && problem; --eighths) {
      cinfo.scale_num = eighths;
      cinfo.scale_denom = 8;
      jpeg_calc_output_dimensions(&cinfo);
      if (detail::fitsLimit(cinfo.output_width, cinfo.output_height, limit)) problem = 0;
    }
  }

  if (!problem) {
    jpeg_start_decompress(&cinfo);
    surface = detail::newSurface(cinfo.output_width, cinfo.output_height);
    if (cmyk) cmykRow = static_cast<JSAMPLE*>(std::malloc(size_t(cinfo.output_width) * 4));
    if (!surface || (cmyk && !cmykRow)) problem = 3;
  }
  if (!problem) {
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    while (cinfo.output_scanline < cinfo.output_height && !errors.truncated) {
      unsigned char* out = data + size_t(cinfo.output_scanline) * stride;
      JSAMPROW row = cmyk ? cmykRow : out;
      if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
        errors.truncated = true;  // the memory source never suspends: no line means no data
        break;
      }
      if (cmyk) cmykToCairo(cmykRow, reinterpret_cast<std::uint32_t*>(out), cinfo.output_width, inverted);
    }
    if (!errors.truncated) jpeg_finish_decompress(&cinfo);
  }
  const int64_t w = cinfo.image_width, h = cinfo.image_height;
  jpeg_destroy_decompress(&cinfo);
  std::free(cmykRow);

  if (problem == 1) return detail::tooLarge("JPEG", w, h, limit);
  if (problem == 2)
    return codecError(kImageTooLarge, "JPEG of " + std::to_string(w) + "x" + std::to_string(h) + " pixels needs " +
                                          std::to_string(coefficients >> 20) + " MB to read its scans (at most " +
                                          std::to_string(detail::kMaxWholePictureMemory >> 20) + " MB)");
  if (problem == 3) {
    if (surface) cairo_surface_destroy(surface);
    return codecError(6, "out of memory decoding JPEG");
  }
  if (errors.truncated) {
    cairo_surface_destroy(surface);
    return codecError(8, "truncated JPEG data");
  }
  cairo_surface_mark_dirty(surface);
  ImagePtr image = detail::adopt(surface, scale, fromExif(orientation));
  if (!image) return codecError(6, "cannot decode JPEG");
  return image;
}

// A minimal big-endian EXIF block holding only the orientation.
void writeOrientationMarker(jpeg_compress_struct* cinfo, ImageOrientation o) {
  const JOCTET app1[] = {'E',  'x',       'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8,  // TIFF header, IFD0 at 8
                         0,    1,                                                       // one entry
                         0x01, 0x12,      0,   3,   0, 0, 0,   1,                       // Orientation, SHORT, count 1
                         0,    toExif(o), 0,   0,                                       // value
                         0,    0,         0,   0};                                      // no next IFD
  jpeg_write_marker(cinfo, JPEG_APP0 + 1, app1, sizeof app1);
}

// Compressed bytes go into a Data through a fixed buffer.
struct JpegSink {
  jpeg_destination_mgr mgr;
  fnd::Data* out;
  JOCTET buffer[16384];
};

bool flushSink(JpegSink* sink, size_t n) {
  try {
    sink->out->insert(sink->out->end(), sink->buffer, sink->buffer + n);
    return true;
  } catch (...) {
    return false;
  }
}

void sinkInit(j_compress_ptr cinfo) {
  auto* sink = reinterpret_cast<JpegSink*>(cinfo->dest);
  sink->mgr.next_output_byte = sink->buffer;
  sink->mgr.free_in_buffer = sizeof sink->buffer;
}

boolean sinkEmpty(j_compress_ptr cinfo) {
  auto* sink = reinterpret_cast<JpegSink*>(cinfo->dest);
  // libjpeg calls this only with the whole buffer full.
  if (!flushSink(sink, sizeof sink->buffer)) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
  sinkInit(cinfo);
  return TRUE;
}

void sinkTerm(j_compress_ptr cinfo) {
  auto* sink = reinterpret_cast<JpegSink*>(cinfo->dest);
  if (!flushSink(sink, sizeof sink->buffer - sink->mgr.free_in_buffer)) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
}

}  // namespace

fnd::Result<ImagePtr> Image::decode(std::span<const uint8_t> bytes, double scale, std::int64_t maxPixels) {
  if (!(scale > 0) || !std::isfinite(scale)) return codecError(2, "image scale must be positive");
  const int64_t limit = detail::pixelLimit(maxPixels);
  const auto startsWith = [&](const char* text, size_t at = 0) {
    const size_t n = std::strlen(text);
    return bytes.size() >= at + n && std::memcmp(bytes.data() + at, text, n) == 0;
  };
  if (startsWith("\x89PNG\r\n\x1a\n")) return decodePNG(bytes, scale, limit);
  if (startsWith("\xff\xd8\xff")) return decodeJPEG(bytes, scale, maxPixels);
  if (startsWith("GIF87a") || startsWith("GIF89a")) return detail::decodeGIF(bytes, scale, limit);
  if (startsWith("RIFF") && startsWith("WEBP", 8)) return detail::decodeWebP(bytes, scale, limit);
  return codecError(1, bytes.empty() ? "no image data" : "not a PNG, JPEG, GIF or WebP image");
}

fnd::Result<fnd::Data> Image::pngData(PNGCompression compression) const {
  if (orientation_ != ImageOrientation::Up) {
    ImagePtr up = upright();
    if (!up) return codecError(6, "out of memory encoding PNG");
    return up->pngData(compression);
  }
  if (compression == PNGCompression::Fast) return encodePNGFast(surface_);
  fnd::Data out;
  cairo_status_t status = cairo_surface_write_to_png_stream(surface_, appendBytes, &out);
  if (status != CAIRO_STATUS_SUCCESS)
    return codecError(9, std::string("cannot encode PNG: ") + cairo_status_to_string(status));
  return out;
}

fnd::Result<fnd::Data> Image::jpegData(double quality) const {
  jpeg_compress_struct cinfo;
  JpegErrors errors;
  JpegSink sink;
  fnd::Data out;
  sink.out = &out;

  installErrors(reinterpret_cast<jpeg_common_struct*>(&cinfo), &errors);
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&cinfo);
    return codecError(9, std::string("cannot encode JPEG: ") + errors.message);
  }
  jpeg_create_compress(&cinfo);
  sink.mgr.init_destination = sinkInit;
  sink.mgr.empty_output_buffer = sinkEmpty;
  sink.mgr.term_destination = sinkTerm;
  cinfo.dest = &sink.mgr;
  cinfo.image_width = JDIMENSION(pixelWidth());
  cinfo.image_height = JDIMENSION(pixelHeight());
  cinfo.input_components = 4;
  // Premultiplied pixels with the alpha ignored: transparent areas come out over black.
  cinfo.in_color_space = kCairoOrderRGBX;
  jpeg_set_defaults(&cinfo);
  const double q = std::isfinite(quality) ? std::clamp(quality, 0.0, 1.0) : 1.0;
  jpeg_set_quality(&cinfo, int(std::lround(q * 100)), TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  if (orientation_ != ImageOrientation::Up) writeOrientationMarker(&cinfo, orientation_);

  unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = data + size_t(cinfo.next_scanline) * stride;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return out;
}

}  // namespace gfx
