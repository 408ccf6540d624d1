#pragma once
// The watermark templates of the bundle and the development server's sample packs, made from
// the template sources in tools/icons/watermarks: each template is a JSON file we write; the
// images it names and its thumbnail are drawn here (watermark_art.cpp).
#include <string>

namespace kvtools {

// Writes "watermark_default.bundle" and "watermark_classic.bundle" into `bundle` from the
// folders "default" and "classic" of `sources`: every template file as written, every image it
// names ("<stem>@3x.png", drawn at three pixels a design unit) and its thumbnail (preview_img,
// "<name>@2x.png", 100 x 100 points, the template over a transparent square). Returns "" or a
// readable error (a template that does not parse, an image without a drawing, a write).
std::string writeWatermarkBundles(const std::string& bundle, const std::string& sources);

// Writes the sample packs listed in `sources`/packs.json into `folder`: per pack "<id>.zip"
// (its templates, images and thumbnails at the archive's root), "<id>_icon.png" (160 x 160) and
// three preview photos "<id>_preview1.jpg".."<id>_preview3.jpg" (640 x 640: sample photos with a
// template of the pack over them), and "packs.json": for each pack its id, title, author,
// description and those file names. Returns "" or a readable error.
std::string writeWatermarkPacks(const std::string& folder, const std::string& sources);

}  // namespace kvtools
