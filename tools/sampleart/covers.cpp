// The eight profile covers: wide scenes of goods.
#include <utility>

#include "tools/sampleart/objects.h"
#include "tools/sampleart/scenes.h"

namespace sampleart {

namespace {

// Every scene below draws in this 750 by 500 space and places things at fixed coordinates within
// it, so the sizes given in covers() must match these.
constexpr double W = 750, H = 500;

// Drawn back to front: the wall, the light patch, the two shelves, then the goods, so each object
// covers the shelf under it. The goods stand at 203 and 433, seven above each shelf's front edge
// (210 and 440), which puts them on the shelf top that wallShelf draws between y - 14 and y.
void shelvesOfGoods(cairo_t* cr, Rng& rng) {
  plasterWall(cr, rng, 0, 0, W, H, kBackground);
  windowLight(cr, 80, 0, 220, 460, 160, 0.3);
  wallShelf(cr, 30, 210, 690, kOak);
  wallShelf(cr, 30, 440, 690, kOak);
  spiceJar(cr, rng, 90, 203, 1.0, rgb(200, 84, 56), kSteel, true);
  spiceJar(cr, rng, 160, 203, 1.0, rgb(112, 142, 74), kPine, false);
  pottedPlant(cr, rng, 300, 203, 0.75, kLight, 1);
  // Six books stand 30 apart from x = 450. Their heights cycle through 120, 134 and 148 by i % 3,
  // and i is also passed as the style, so the decoration repeats with the height. For example, i =
  // 4 gives x 570, height 134 and style 1.
  for (int i = 0; i < 6; ++i) {
    const RGB colours[] = {kAccent, kDenim, kMustard, kText, kGreen, kSecondary};
    uprightBook(cr, 450 + i * 30, 203, 120 + (i % 3) * 14, 26, colours[i], i);
  }
  wineBottle(cr, 120, 433, 0.9, kGlassGreen);
  squatBottle(cr, 250, 433, 0.95, kAmber);
  enamelMug(cr, 420, 433, 0.8, kLight, kAccent, false);
  teaCup(cr, 560, 433, 0.9, kLight, rgb(186, 138, 60));
  milkBottle(cr, 660, 433, 0.95, rgb(170, 196, 200));
}

// Seen from above: woodSurface gets vertical planks and no perspective, and each object drawn over
// it casts its own offset soft shadow.
void tableFromAbove(cairo_t* cr, Rng& rng) {
  woodSurface(cr, rng, 0, 0, W, H, kOak, 90, false, true);
  openNotebook(cr, rng, 330, 260, 0.8, 0.08, kDenim);
  topMug(cr, 640, 140, 0.95, kAccent, rgb(150, 98, 62));
  leafSpray(cr, rng, 30, 430, 0.9, -0.4);
  roundGlasses(cr, 620, 390, 0.75, -0.3);
  pencil(cr, 120, 90, 220, 0.3, kMustard);
  stickyNote(cr, rng, 480, 420, 110, 0.18, rgb(246, 222, 120), 4);
}

// The plants stand at 372, on the sill's top face, which runs from 340 forward to its front edge
// at 380.
void windowWithPlants(cairo_t* cr, Rng& rng) {
  plasterWall(cr, rng, 0, 0, W, H, kBackground);
  window(cr, rng, 70, 30, 610, 300, kLight);
  windowsill(cr, 30, 340, 690, 40, kLight);
  // Starts where the sill's 18-unit front board ends (340 + 40 + 18 = 398).
  plasterWall(cr, rng, 0, 398, W, H - 398, darker(kBackground, 0.05));
  pottedPlant(cr, rng, 180, 372, 0.95, kTerracotta, 2);
  pottedPlant(cr, rng, 380, 372, 0.85, kLight, 1);
  pottedPlant(cr, rng, 570, 372, 1.0, kTerracotta, 0);
}

// Three rows have their boards at y = 150, 310 and 470. Each row paints a 140-tall dark back above
// its board, fills it left to right with books or the odd plant, then draws the board itself.
void bookcase(cairo_t* cr, Rng& rng) {
  woodSurface(cr, rng, 0, 0, W, H, darker(kWalnut, 0.1), 750, false, true);
  const RGB colours[] = {kAccent, kDenim, kMustard, kText, kGreen, kSecondary, kCream, kTerracotta, rgb(96, 120, 110)};
  for (int row = 0; row < 3; ++row) {
    const double y = 150 + row * 160;
    // The dark back of the case, then books, then the shelf board.
    cairo_rectangle(cr, 20, y - 140, W - 40, 140);
    verticalSource(cr, y - 140, y, rgb(70, 54, 44), rgb(96, 74, 58));
    cairo_fill(cr);
    double x = 40;
    // Books are added until x passes 680. Each turn draws t and h before the plant check, so a
    // plant turn uses them up too, and the seeded result depends on this fixed order of draws. A
    // plant (8% of turns, and only while x < 550) takes up 90 units; a book takes its width plus a
    // gap of 0 to 3.
    while (x < W - 70) {
      const double t = rng.range(20, 36), h = rng.range(96, 128);
      if (rng.uniform() < 0.08 && x < W - 200) {
        pottedPlant(cr, rng, x + 40, y, 0.55, kLight, 1);
        x += 90;
        continue;
      }
      // The shadow is drawn before its book, so the book hides most of it and only the part offset
      // 4 to the right shows; the next book is painted over the rest.
      softShadow(cr, 4, 0.4, 4, 0, [&](cairo_t* c) { cairo_rectangle(c, x, y - h, t, h); });
      // below(9) and below(3) give 0 to 8 and 0 to 2: one of the nine colours and one style.
      uprightBook(cr, x + t / 2, y, h, t, colours[rng.below(9)], rng.below(3));
      x += t + rng.range(0, 3);
    }
    boardEdge(cr, 10, y, W - 20, 16, kOak);
  }
}

// The tiled wall ends at 320, where the perspective counter begins; every object here is anchored
// below that line, on the counter.
void kitchenCounter(cairo_t* cr, Rng& rng) {
  tiledWall(cr, rng, 0, 0, W, 320, kLight, 70, 35);
  woodSurface(cr, rng, 0, 320, W, H - 320, kPine, 40, true);
  teapot(cr, 200, 420, 0.95, kAccent);
  teaCup(cr, 360, 450, 0.85, kLight, rgb(186, 138, 60));
  spiceJar(cr, rng, 480, 400, 1.0, rgb(222, 170, 58), kPine, true);
  spiceJar(cr, rng, 550, 410, 1.0, rgb(184, 62, 44), kSteel, false);
  wineBottle(cr, 660, 410, 0.85, kGlassGreen);
  thermos(cr, 60, 440, 0.65, rgb(122, 154, 112));
}

void picnicCloth(cairo_t* cr, Rng& rng) {
  // Gingham: white cloth with crossing bands of the accent colour.
  setColor(cr, kLight);
  cairo_paint(cr);
  // Each step lays a vertical and a horizontal 30-wide band at 30% accent, 60 apart. t runs up to
  // W, so the horizontal bands past 500 fall outside the picture. Bands from different steps cross
  // in separate fills and so read darker, as gingham does.
  for (double t = 0; t < W; t += 60) {
    cairo_rectangle(cr, t, 0, 30, H);
    cairo_rectangle(cr, 0, t, W, 30);
    setColor(cr, kAccent, 0.3);
    cairo_fill(cr);
  }
  // Four broad folds sit at random x. Cairo pads a linear gradient with its end colours,
  // transparent here, so each paint leaves one diagonal ridge, first darker then lighter, across
  // the whole cloth. The save and restore keep the gradient from staying set as the source.
  cairo_save(cr);
  for (int i = 0; i < 4; ++i) {
    const double fx = rng.range(0, W);
    cairo_pattern_t* p = cairo_pattern_create_linear(fx - 60, 0, fx + 60, 40);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 0, 0, 0, 0.07);
    cairo_pattern_add_color_stop_rgba(p, 0.6, 1, 1, 1, 0.08);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
    cairo_paint(cr);
  }
  cairo_restore(cr);
  topBowl(cr, rng, 200, 230, 110, kLight, 0);
  topBowl(cr, rng, 410, 300, 90, rgb(236, 226, 212), 1);
  tomato(cr, 580, 150, 46, 0.2);
  tomato(cr, 650, 220, 40, 1.0);
  topMug(cr, 600, 380, 0.8, kGreen, rgb(150, 98, 62));
  chopsticks(cr, 240, 420, 330, 0.05, kText);
}

void entryway(cairo_t* cr, Rng& rng) {
  // The wall stops at 400, the baseboard covers 376 to 404, and the floor starts at 404, so the
  // three meet without a gap.
  plasterWall(cr, rng, 0, 0, W, 400, kBackground);
  windowLight(cr, 420, 0, 220, 380, -160, 0.3);
  baseboard(cr, 376, W, 28);
  woodSurface(cr, rng, 0, 404, W, H - 404, kOak, 24, true);
  // A row of coat hooks on a board.
  softShadow(cr, 8, 0.35, 0, 8, [&](cairo_t* c) { cairo_rectangle(c, 80, 60, 590, 34); });
  cairo_rectangle(cr, 80, 60, 590, 34);
  verticalSource(cr, 60, 94, lighter(kOak, 0.15), darker(kOak, 0.1));
  cairo_fill(cr);
  // Five hooks sit at x = 130, 250, 370, 490 and 610 on the 80 to 670 board. The tote's straps
  // start near the second hook, and the backpack's loop hangs from the last.
  for (int i = 0; i < 5; ++i) {
    const double hx = 130 + i * 120;
    fillEllipse(cr, hx, 77, 9, 9, kBrass);
    cairo_move_to(cr, hx, 80);
    cairo_curve_to(cr, hx, 110, hx + 18, 110, hx + 18, 96);
    setColor(cr, darker(kBrass, 0.2));
    cairo_set_line_width(cr, 5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
  }
  // A canvas tote hanging from a hook.
  cairo_move_to(cr, 238, 104);
  cairo_line_to(cr, 200, 180);
  cairo_move_to(cr, 258, 104);
  cairo_line_to(cr, 300, 180);
  setColor(cr, darker(kCream, 0.3));
  cairo_set_line_width(cr, 7);
  cairo_stroke(cr);
  softShadow(cr, 10, 0.35, 10, 6, [&](cairo_t* c) { cairo_rectangle(c, 180, 176, 140, 150); });
  cairo_move_to(cr, 180, 176);
  cairo_line_to(cr, 320, 176);
  cairo_line_to(cr, 330, 326);
  cairo_line_to(cr, 170, 326);
  cairo_close_path(cr);
  cylinderSource(cr, 170, 330, kCream, 0.2);
  cairo_fill(cr);
  for (auto [y, colour] : {std::pair{232.0, kAccent}, std::pair{250.0, kGreen}, std::pair{268.0, kAccent}}) {
    cairo_move_to(cr, 184, y);
    cairo_line_to(cr, 318, y);
    setColor(cr, colour, 0.8);
    cairo_set_line_width(cr, 8);
    cairo_stroke(cr);
  }
  // The tip is at (480, 470) on the floor and the handle points towards (420, 100), so the
  // umbrella leans against the wall.
  umbrella(cr, 480, 470, 420, 100, kDenim);
  sneaker(cr, 540, 462, 0.55, kLight, kGreen);
  sneaker(cr, 520, 482, 0.55, kLight, kGreen);
  // A backpack hanging by its loop from the last hook.
  cairo_move_to(cr, 610, 96);
  cairo_line_to(cr, 624, 112);
  cairo_line_to(cr, 640, 96);
  setColor(cr, darker(kMustard, 0.35));
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
  backpack(cr, 626, 262, 0.55, kMustard);
}

void breakfastTable(cairo_t* cr, Rng& rng) {
  wallAndTable(cr, rng, W, H, 250, kBackground, kOak);
  windowLight(cr, 100, 0, 240, 240, 160, 0.35);
  // A linen runner lying along the table, narrowing away from us.
  auto runner = [](cairo_t* c) {
    cairo_move_to(c, 170, 290);
    cairo_line_to(c, 580, 290);
    cairo_line_to(c, 650, H);
    cairo_line_to(c, 100, H);
    cairo_close_path(c);
  };
  softShadow(cr, 6, 0.3, 0, 3, runner);
  cairo_save(cr);
  runner(cr);
  cairo_clip(cr);
  clothSurface(cr, rng, 100, 290, 550, H - 290, kLight, 5);
  cairo_restore(cr);
  enamelMug(cr, 170, 420, 0.9, kAccent, kText, true);
  milkBottle(cr, 330, 400, 1.1, rgb(170, 196, 200));
  teaCup(cr, 460, 440, 0.95, kLight, rgb(186, 138, 60));
  squatBottle(cr, 610, 420, 0.9, kAmber);
}

}  // namespace

// Built once, on the first call. C++ makes this initialisation thread-safe, and main reads the
// list before starting its threads. Each entry gives the file name, its pixel size and the scene
// that draws it.
const std::vector<Picture>& covers() {
  static const std::vector<Picture> list = {
      {"cover-01.jpg", 750, 500, shelvesOfGoods},   {"cover-02.jpg", 750, 500, tableFromAbove},
      {"cover-03.jpg", 750, 500, windowWithPlants}, {"cover-04.jpg", 750, 500, bookcase},
      {"cover-05.jpg", 750, 500, kitchenCounter},   {"cover-06.jpg", 750, 500, picnicCloth},
      {"cover-07.jpg", 750, 500, entryway},         {"cover-08.jpg", 750, 500, breakfastTable},
  };
  return list;
}

}  // namespace sampleart
