#pragma once
// Memory for drawings made on the fly (kept drawings, shadows' shapes, resampled pictures).
// A page the process has not written yet costs a fault on its first write, which on a busy or
// virtual machine costs far more than the drawing into it (a card's picture, 2 MB, took 5-20
// ms into new memory and 0.2 ms into memory used before): so the memory of such surfaces is
// reused whatever their size, and some is written ahead on a worker, so a list's new cells
// draw into memory that is already in place. Any thread.
#include <cairo.h>

namespace gfx {

// A transparent w x h image surface of `format` (the caller releases it, with
// giveSparePixels or cairo_surface_destroy); null when it cannot be made.
cairo_surface_t* takeSparePixels(cairo_format_t format, int w, int h);

// Releases the caller's reference to `surface` (null is fine); its memory is reused once
// nothing else holds it.
void giveSparePixels(cairo_surface_t* surface);

}  // namespace gfx
