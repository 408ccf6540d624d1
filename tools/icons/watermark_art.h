#pragma once
// The pictures of the watermark templates and sample packs, drawn with Cairo: the images the
// templates name, and the sample photos the packs' previews show a template on.
#include <cairo.h>

#include <string>

namespace kvtools {

// Draws the template image `stem` (its file name without "@3x.png") filling a box of `width` x
// `height` design units at the origin of `cr`. False when there is no such drawing.
bool drawWatermarkImage(cairo_t* cr, const std::string& stem, double width, double height);

// Draws sample photo `scene` (0, 1 or 2: still lifes of everyday goods on a table) filling a
// `side` x `side` square.
void drawSamplePhoto(cairo_t* cr, int scene, double side);

// Draws one line of `text` in font `family` (fontconfig's fallback when it is not installed) at
// `size` user units, its top-left corner at (x, y), in the current source.
void drawTextAt(cairo_t* cr, const std::string& text, const std::string& family, double size, double x, double y);
// The width and height of that line.
void measureText(cairo_t* cr, const std::string& text, const std::string& family, double size, double* width,
                 double* height);

}  // namespace kvtools
