#pragma once
// Everyday goods and the furniture they stand on, shared by the photos and the covers.
// Side views take the centre of the object's base (x, y) and a scale `s` (1: the size it has in
// a photo); views from above take the object's centre.
#include <cairo.h>

#include <vector>

#include "tools/sampleart/canvas.h"

namespace sampleart {

// A solid of revolution seen a little from above: its profile is a list of (height above the
// base, radius) from the base up, and `tilt` the ratio of an ellipse's height to its width.
struct Pt {
  double h, r;
};
std::vector<Pt> smoothProfile(const std::vector<Pt>& keys, int steps = 10);
void revolvedPath(cairo_t* cr, const std::vector<Pt>& profile, double tilt);
// Opaque, lit from the left.
void shadeRevolved(cairo_t* cr, const std::vector<Pt>& profile, double tilt, RGB base, double highlight = 0.35);
// Glass: a tinted, see-through body with a bright streak and darker edges.
void glassRevolved(cairo_t* cr, const std::vector<Pt>& profile, double tilt, RGB tint, double alpha);

// The shadows of an object `w` wide standing at (x, y), light from the upper left.
void groundShadow(cairo_t* cr, double x, double y, double w, double strength = 1);

// Backdrops: a plaster wall down to `horizon` and a wooden table top below it.
void wallAndTable(cairo_t* cr, Rng& rng, double w, double h, double horizon, RGB wall, RGB wood);

void enamelMug(cairo_t* cr, double x, double y, double s, RGB body, RGB rim, bool steam);
void wineBottle(cairo_t* cr, double x, double y, double s, RGB tint);
void squatBottle(cairo_t* cr, double x, double y, double s, RGB tint);
void milkBottle(cairo_t* cr, double x, double y, double s, RGB tint);
void spiceJar(cairo_t* cr, Rng& rng, double x, double y, double s, RGB spice, RGB lid, bool label);
void teaCup(cairo_t* cr, double x, double y, double s, RGB body, RGB tea);
void pottedPlant(cairo_t* cr, Rng& rng, double x, double y, double s, RGB pot, int kind);
// A horizontal book seen from its spine, `w` long and `t` thick, its bottom at y.
void bookSpine(cairo_t* cr, double x, double y, double w, double t, RGB cover, bool bands);
// An upright book on a shelf, its bottom centre at (x, y).
void uprightBook(cairo_t* cr, double x, double y, double w, double t, RGB cover, int style);
void wallShelf(cairo_t* cr, double x, double y, double w, RGB wood);

void teapot(cairo_t* cr, double x, double y, double s, RGB clay);
void roundTray(cairo_t* cr, double x, double y, double rx, double ry, RGB wood);
void window(cairo_t* cr, Rng& rng, double x, double y, double w, double h, RGB frame);
void windowsill(cairo_t* cr, double x, double y, double w, double depth, RGB colour);
// A folded umbrella from its tip (x, y) to the top of its handle (hx, hy).
void umbrella(cairo_t* cr, double x, double y, double hx, double hy, RGB canopy);
void baseboard(cairo_t* cr, double y, double w, double h);
void headphones(cairo_t* cr, double x, double y, double s, RGB colour);
void alarmClock(cairo_t* cr, double x, double y, double s, RGB body);
void deskLamp(cairo_t* cr, double baseX, double baseY, double s, RGB colour, double& lightX, double& lightY);
void thermos(cairo_t* cr, double x, double y, double s, RGB body);
// A sneaker seen from its side, toe to the right, the heel of its sole at (x, y).
void sneaker(cairo_t* cr, double x, double y, double s, RGB upper, RGB stripe);
void chair(cairo_t* cr, double x, double y, double s, RGB wood);
void backpack(cairo_t* cr, double x, double y, double s, RGB fabric);
void camera(cairo_t* cr, double x, double y, double s);

// Seen from above.
void openNotebook(cairo_t* cr, Rng& rng, double x, double y, double s, double angle, RGB cover);
void fountainPen(cairo_t* cr, double x, double y, double s, double angle);
void keyRing(cairo_t* cr, Rng& rng, double x, double y, double s);
void topBowl(cairo_t* cr, Rng& rng, double x, double y, double r, RGB glaze, int food);
void chopsticks(cairo_t* cr, double x, double y, double length, double angle, RGB lacquer);
void glassesCase(cairo_t* cr, double x, double y, double s, double angle, RGB leather);
void closedBook(cairo_t* cr, double x, double y, double w, double h, double angle, RGB cover);
void stickyNote(cairo_t* cr, Rng& rng, double x, double y, double size, double angle, RGB paper, int sheets);
void cuttingBoard(cairo_t* cr, Rng& rng, double x, double y, double w, double h, double angle);
void knife(cairo_t* cr, double x, double y, double s, double angle);
void tomato(cairo_t* cr, double x, double y, double r, double angle);
void cucumberSlice(cairo_t* cr, Rng& rng, double x, double y, double r);
void carrot(cairo_t* cr, Rng& rng, double x, double y, double s, double angle);
void topMug(cairo_t* cr, double x, double y, double s, RGB body, RGB drink);
void leafSpray(cairo_t* cr, Rng& rng, double x, double y, double s, double angle);
void pencil(cairo_t* cr, double x, double y, double length, double angle, RGB paint);
void roundGlasses(cairo_t* cr, double x, double y, double s, double angle);

}  // namespace sampleart
