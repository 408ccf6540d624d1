#include "tools/icons/intro_art.h"

#include <filesystem>

#include "tools/icons/watermark_art.h"
#include "tools/sampleart/canvas.h"

namespace kvtools {

std::string writeAppIntroBundle(const std::string& bundle) {
  constexpr double kWidth = 375, kHeight = 667, kScale = 2;
  const std::filesystem::path folder = std::filesystem::path(bundle) / "AppIntro.bundle";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return folder.string() + ": " + ec.message();

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(kWidth * kScale),
                                                        int(kHeight * kScale));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    std::string error = cairo_status_to_string(cairo_surface_status(surface));
    cairo_surface_destroy(surface);
    return error;
  }
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, kScale, kScale);
  // A photo of goods on a table, square, covering the page's height.
  cairo_save(cr);
  cairo_translate(cr, (kWidth - kHeight) / 2, 0);
  drawSamplePhoto(cr, 1, kHeight);
  cairo_restore(cr);
  // The veil: the app's light grey, nearly opaque at the top where the pictures sit, warmer and
  // a little deeper at the bottom so the white buttons stand out.
  cairo_pattern_t* veil = cairo_pattern_create_linear(0, 0, 0, kHeight);
  cairo_pattern_add_color_stop_rgba(veil, 0, 244 / 255.0, 242 / 255.0, 239 / 255.0, 0.94);
  cairo_pattern_add_color_stop_rgba(veil, 0.55, 236 / 255.0, 233 / 255.0, 229 / 255.0, 0.88);
  cairo_pattern_add_color_stop_rgba(veil, 1, 214 / 255.0, 206 / 255.0, 198 / 255.0, 0.86);
  cairo_set_source(cr, veil);
  cairo_paint(cr);
  cairo_pattern_destroy(veil);
  cairo_destroy(cr);
  cairo_surface_flush(surface);

  const std::string error = sampleart::writeJpeg(surface, (folder / "appIntro_background.jpg").string(), 88);
  cairo_surface_destroy(surface);
  return error;
}

}  // namespace kvtools
