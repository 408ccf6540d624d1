// The twenty sample photos: everyday goods on tables, desks, sills and shelves.
#include <cmath>

#include "tools/sampleart/objects.h"
#include "tools/sampleart/scenes.h"

namespace sampleart {

namespace {

constexpr double W = 640, H = 640;

// Later calls paint over earlier ones, so the wall and table go down first and the mug last; the
// same back-to-front order holds in every scene below.
void mugOnTable(cairo_t* cr, Rng& rng) {
  wallAndTable(cr, rng, W, H, 300, kBackground, kOak);
  windowLight(cr, 40, -20, 190, 300, 140, 0.35);
  enamelMug(cr, 300, 500, 1.6, kLight, kAccent, true);
}

void bottlesOnShelf(cairo_t* cr, Rng& rng) {
  plasterWall(cr, rng, 0, 0, W, H, lighter(kBackground, 0.1));
  windowLight(cr, 300, 40, 260, 460, 120, 0.3);
  // An upper shelf with a few books and a small plant, mostly out of the picture.
  wallShelf(cr, 30, 150, 580, kOak);
  const RGB spines[] = {kDenim, kMustard, kText, kAccent};
  // Four books stand on the upper shelf, 30 apart from x = 380, their heights alternating 130 and
  // 118 (i = 0 gives 380/130, i = 1 gives 410/118). Each takes its own spine colour and its index
  // i.
  for (int i = 0; i < 4; ++i) uprightBook(cr, 380 + i * 30, 143, 130 - (i % 2) * 12, 28, spines[i], i);
  pottedPlant(cr, rng, 150, 143, 0.7, kLight, 1);
  // The lower shelf sits at y = 560 and the bottles stand at 552, the same few pixels above the
  // board as the upper books (143 over 150).
  wallShelf(cr, 30, 560, 580, kOak);
  wineBottle(cr, 150, 552, 1.6, kGlassGreen);
  squatBottle(cr, 330, 552, 1.45, kAmber);
  milkBottle(cr, 500, 552, 1.7, rgb(170, 196, 200));
}

void notebookAndPen(cairo_t* cr, Rng& rng) {
  woodSurface(cr, rng, 0, 0, W, H, kWalnut, 90, false, true);
  openNotebook(cr, rng, 300, 330, 1.05, -0.12, kAccent);
  fountainPen(cr, 400, 370, 1.05, -0.9);
  topMug(cr, 545, 100, 1.05, kLight, rgb(150, 98, 62));
}

void teaOnTray(cairo_t* cr, Rng& rng) {
  wallAndTable(cr, rng, W, H, 270, kBackground, kWalnut);
  windowLight(cr, 360, 0, 200, 260, -90, 0.3);
  // The tray is drawn before the teapot and cups so they sit on top of it.
  roundTray(cr, 320, 520, 300, 96, kPine);
  teapot(cr, 340, 500, 1.45, kTerracotta);
  teaCup(cr, 150, 578, 1.15, kLight, rgb(186, 138, 60));
  teaCup(cr, 500, 588, 1.15, kLight, rgb(186, 138, 60));
}

void plantOnSill(cairo_t* cr, Rng& rng) {
  plasterWall(cr, rng, 0, 0, W, H, kBackground);
  window(cr, rng, 90, 40, 460, 370, kLight);
  windowsill(cr, 50, 420, 540, 44, kLight);
  // This second plaster band covers everything below the sill, from y = 482 to the bottom (640 −
  // 482 = 158 tall), in a slightly darker tone than the wall above.
  plasterWall(cr, rng, 0, 482, W, H - 482, darker(kBackground, 0.05));
  // The shadow strip runs from 464 (the sill's y 420 plus its depth 44) down to 482, where the
  // lower wall band starts.
  softShadow(cr, 10, 0.35, 0, 10, [&](cairo_t* c) { cairo_rectangle(c, 50, 464, 540, 18); });
  pottedPlant(cr, rng, 320, 452, 1.45, kTerracotta, 0);
}

void umbrellaByWall(cairo_t* cr, Rng& rng) {
  plasterWall(cr, rng, 0, 0, W, 520, kBackground);
  windowLight(cr, 340, 20, 220, 440, -120, 0.3);
  baseboard(cr, 490, W, 32);
  woodSurface(cr, rng, 0, 522, W, H - 522, kOak, 30, true);
  umbrella(cr, 390, 606, 240, 30, kAccent);
}

void keysOnTray(cairo_t* cr, Rng& rng) {
  woodSurface(cr, rng, 0, 0, W, H, kOak, 110, false);
  // A shallow ceramic dish.
  softShadow(cr, 18, 0.45, 16, 20, [&](cairo_t* c) { ellipsePath(c, 320, 330, 240, 240); });
  ellipsePath(cr, 320, 330, 240, 240);
  sphereSource(cr, 320, 330, 260, kLight);
  cairo_fill(cr);
  ellipsePath(cr, 320, 330, 222, 222);
  setColor(cr, kAccent, 0.8);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  ellipsePath(cr, 320, 330, 204, 204);
  // The light inner circle sits at (360, 370), off the basin's centre, so the gradient darkens
  // toward the rim at radius 210.
  cairo_pattern_t* p = cairo_pattern_create_radial(360, 370, 20, 320, 330, 210);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.97, 0.96, 0.94);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.82, 0.8, 0.77);
  cairo_set_source(cr, p);
  // cairo_set_source keeps its own reference, so the pattern stays usable for the fill after this
  // destroy.
  cairo_pattern_destroy(p);
  cairo_fill(cr);
  keyRing(cr, rng, 270, 300, 1.1);
}

void headphonesOnDesk(cairo_t* cr, Rng& rng) {
  wallAndTable(cr, rng, W, H, 330, darker(kBackground, 0.04), kPine);
  // Out of focus behind: a plant and a few books.
  blurredLayer(cr, 9, 1, [&](cairo_t* c) {
    pottedPlant(c, rng, 540, 360, 0.7, kLight, 2);
    bookSpine(c, 90, 350, 170, 26, kDenim, false);
    bookSpine(c, 96, 324, 150, 22, kMustard, false);
  });
  headphones(cr, 320, 560, 1.3, kText);
  // The cable curling off to the side.
  cairo_move_to(cr, 160, 548);
  // The cable's control points reach y = 660, below the 640 canvas, so the loop runs off the
  // bottom edge before it comes back up.
  cairo_curve_to(cr, 120, 600, 40, 560, 60, 610);
  cairo_curve_to(cr, 80, 660, 200, 620, 220, 600);
  setColor(cr, rgb(60, 54, 52));
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
}

void clockOnNightstand(cairo_t* cr, Rng& rng) {
  plasterWall(cr, rng, 0, 0, W, 400, rgb(216, 210, 204));
  // The bedside lamp's warm pool of light on the wall.
  blurredLayer(cr, 60, 0.55, [&](cairo_t* c) { fillEllipse(c, 560, 150, 180, 170, rgb(255, 236, 200)); });
  // Layout from top down: wall to 400, tabletop 392–448, front edge 448–470, then the drawer from
  // 470 to 640, the bottom of the canvas (470 + 170).
  woodSurface(cr, rng, 20, 392, 600, 56, kWalnut, 28, true);
  softShadow(cr, 12, 0.4, 0, 0, [&](cairo_t* c) { cairo_rectangle(c, 10, 440, 620, 12); });
  boardEdge(cr, 20, 448, 600, 22, kWalnut);
  // The drawer front.
  cairo_rectangle(cr, 40, 470, 560, 170);
  setColor(cr, darker(kWalnut, 0.15));
  cairo_fill(cr);
  // The drawer panel is inset 10 on the left, right and top (50..590, 482..622) and then outlined
  // in a darker walnut.
  woodSurface(cr, rng, 50, 482, 540, 140, darker(kWalnut, 0.05), 140, false);
  cairo_rectangle(cr, 50, 482, 540, 140);
  setColor(cr, darker(kWalnut, 0.4), 0.6);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  fillEllipse(cr, 320, 530, 16, 16, kBrass);
  // A smaller, lighter dot offset 4 up and left of the knob's centre gives the brass knob its
  // highlight.
  fillEllipse(cr, 316, 526, 6, 6, lighter(kBrass, 0.5));
  alarmClock(cr, 310, 440, 0.95, kAccent);
  bookSpine(cr, 530, 440, 130, 26, kGreen, true);
}

void lampOverDesk(cairo_t* cr, Rng& rng) {
  wallAndTable(cr, rng, W, H, 380, rgb(200, 194, 188), kOak);
  // A sheet of paper and a pencil under the lamp.
  softShadow(cr, 6, 0.3, 4, 6, [&](cairo_t* c) {
    cairo_move_to(c, 360, 470);
    cairo_line_to(c, 560, 462);
    cairo_line_to(c, 600, 560);
    cairo_line_to(c, 370, 574);
    cairo_close_path(c);
  });
  // This path repeats the shadow's quadrilateral point for point; if you change one, change the
  // other, or the shadow will no longer match the paper.
  cairo_move_to(cr, 360, 470);
  cairo_line_to(cr, 560, 462);
  cairo_line_to(cr, 600, 560);
  cairo_line_to(cr, 370, 574);
  cairo_close_path(cr);
  setColor(cr, kLight);
  cairo_fill(cr);
  pencil(cr, 470, 590, 170, -0.12, kMustard);
  // lx and ly start at 0 and are passed as deskLamp's last two arguments; the darkening and the
  // light cone below are placed from their values after that call.
  double lx = 0, ly = 0;
  deskLamp(cr, 160, 540, 1.05, kAccent, lx, ly);
  // Evening: the room falls dark around the lamp's pool of light.
  cairo_pattern_t* dark = cairo_pattern_create_radial(lx, 500, 60, lx, 480, 560);
  cairo_pattern_add_color_stop_rgba(dark, 0, 0.1, 0.06, 0.05, 0);
  cairo_pattern_add_color_stop_rgba(dark, 1, 0.1, 0.06, 0.05, 0.55);
  cairo_set_source(cr, dark);
  cairo_pattern_destroy(dark);
  cairo_paint(cr);
  // The cone is drawn after the darkening, so it is not dimmed. It is 140 wide at the shade (lx ±
  // 70) and widens to 300 at y = 540, from lx − 130 to lx + 170, leaning right.
  blurredLayer(cr, 30, 0.6, [&](cairo_t* c) {
    cairo_move_to(c, lx - 70, ly);
    cairo_line_to(c, lx + 70, ly);
    cairo_line_to(c, lx + 170, 540);
    cairo_line_to(c, lx - 130, 540);
    cairo_close_path(c);
    cairo_set_source_rgba(c, 1, 0.93, 0.75, 0.35);
    cairo_fill(c);
    fillEllipse(c, lx + 10, 520, 190, 70, rgb(255, 236, 190));
  });
}

void booksAndMug(cairo_t* cr, Rng& rng) {
  wallAndTable(cr, rng, W, H, 310, kBackground, kOak);
  windowLight(cr, 60, 0, 180, 300, 120, 0.3);
  struct Book {
    double dx, w, t;
    RGB c;
  };
  const Book stack[] = {{0, 340, 52, kText},
                        {14, 300, 40, kGreen},
                        {-10, 320, 58, kAccent},
                        {20, 270, 36, kMustard},
                        {0, 290, 44, kDenim}};
  const double cx = 270;
  // y is the bottom of the next book; each pass subtracts its thickness: 560 → 508 → 468 → 410 →
  // 374 → 330. The shadow rectangle spans 330..560 to match the stack's total height of 230.
  double y = 560;
  softShadow(cr, 16, 0.45, 30, -4, [&](cairo_t* c) { cairo_rectangle(c, cx - 170, 330, 350, 230); });
  contactShadow(cr, cx + 20, 562, 200, 16, 0.5);
  for (const auto& b : stack) {
    bookSpine(cr, cx + b.dx, y, b.w, b.t, b.c, true);
    y -= b.t;
  }
  // The top cover, seen from a little above.
  const auto& top = stack[4];
  cairo_move_to(cr, cx + top.dx - top.w / 2 + 2, y + 1);
  cairo_line_to(cr, cx + top.dx + top.w / 2 - 2, y + 1);
  cairo_line_to(cr, cx + top.dx + top.w / 2 - 14, y - 40);
  cairo_line_to(cr, cx + top.dx - top.w / 2 + 14, y - 40);
  cairo_close_path(cr);
  verticalSource(cr, y - 40, y, darker(top.c, 0.1), lighter(top.c, 0.15));
  cairo_fill(cr);
  // With y at 330 after the loop, the mug stands at 318, on the top cover.
  enamelMug(cr, cx + 10, y - 12, 0.95, kLight, kText, true);
  leafSpray(cr, rng, 440, 600, 0.9, -0.35);
}

void bowlsAndChopsticks(cairo_t* cr, Rng& rng) {
  woodSurface(cr, rng, 0, 0, W, H, kWalnut, 100, false);
  // A woven mat: straw slats bound by threads.
  cairo_save(cr);
  cairo_translate(cr, 320, 330);
  cairo_rotate(cr, -0.06);
  softShadow(cr, 10, 0.4, 8, 12, [&](cairo_t* c) { cairo_rectangle(c, -280, -210, 560, 420); });
  // The slats are 9 tall on a 10 pitch, leaving a 1 px gap; y runs −210..200, giving 42 slats.
  // Each slat is filled on its own because its gradient follows its own y.
  for (double y = -210; y < 210; y += 10) {
    cairo_rectangle(cr, -280, y, 560, 9);
    verticalSource(cr, y, y + 9, rgb(226, 204, 156), rgb(196, 170, 120));
    cairo_fill(cr);
  }
  // All five thread lines collect in one path and are stroked together in the next step.
  for (double x : {-250.0, -120.0, 0.0, 120.0, 250.0}) {
    cairo_move_to(cr, x, -210);
    cairo_line_to(cr, x, 210);
  }
  setColor(cr, kAccent, 0.6);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  cairo_restore(cr);
  topBowl(cr, rng, 220, 300, 130, kLight, 0);
  topBowl(cr, rng, 440, 240, 105, rgb(236, 226, 212), 1);
  chopsticks(cr, 400, 470, 400, -0.1, kText);
}

void thermosOnTable(cairo_t* cr, Rng& rng) {
  wallAndTable(cr, rng, W, H, 340, kBackground, kOak);
  windowLight(cr, 60, 0, 200, 330, 140, 0.35);
  thermos(cr, 260, 560, 1.28, rgb(122, 154, 112));
  teaCup(cr, 470, 580, 1.2, kSteel, rgb(176, 120, 56));
}

void spiceShelf(cairo_t* cr, Rng& rng) {
  tiledWall(cr, rng, 0, 0, W, H, kCream, 80, 40);
  const RGB spices[] = {rgb(200, 84, 56),  rgb(222, 170, 58),  rgb(112, 142, 74), rgb(74, 64, 60),
                        rgb(164, 104, 64), rgb(238, 234, 226), rgb(184, 62, 44),  rgb(176, 136, 84)};
  const RGB lids[] = {kSteel, kPine, kText, kAccent};
  for (int shelf = 0; shelf < 2; ++shelf) {
    const double y = 290 + shelf * 270;
    wallShelf(cr, 20, y, 600, kOak);
    for (int i = 0; i < 4; ++i) {
      // Jars stand at x = 105, 248, 391, 534 on shelves at y = 290 and 560, and the eight spice
      // colours are used once each (shelf * 4 + i). (i + shelf) shifts the lid choice and flips
      // the last flag on the second shelf, so shelf 0 starts with kSteel and shelf 1 starts with
      // kPine.
      spiceJar(cr, rng, 105 + i * 143, y - 7, 1.4, spices[shelf * 4 + i], lids[(i + shelf) % 4], (i + shelf) % 2 == 0);
    }
  }
}

void sneakersByWall(cairo_t* cr, Rng& rng) {
  plasterWall(cr, rng, 0, 0, W, 370, kBackground);
  windowLight(cr, 60, 20, 220, 340, 160, 0.3);
  baseboard(cr, 340, W, 34);
  woodSurface(cr, rng, 0, 374, W, H - 374, kOak, 34, true);
  sneaker(cr, 150, 500, 1.4, kLight, kAccent);
  // The second sneaker is drawn later and lower, so it overlaps the first.
  sneaker(cr, 80, 596, 1.5, kLight, kAccent);
}

void backpackOnChair(cairo_t* cr, Rng& rng) {
  plasterWall(cr, rng, 0, 0, W, 520, kBackground);
  windowLight(cr, 380, 0, 200, 480, -160, 0.3);
  baseboard(cr, 490, W, 30);
  woodSurface(cr, rng, 0, 520, W, H - 520, kOak, 30, true);
  chair(cr, 320, 630, 1.05, kWalnut);
  backpack(cr, 320, 356, 1.0, kMustard);
}

void glassesOnBook(cairo_t* cr, Rng& rng) {
  clothSurface(cr, rng, 0, 0, W, H, rgb(216, 208, 196), 4);
  closedBook(cr, 300, 320, 380, 480, 0.1, rgb(72, 96, 88));
  roundGlasses(cr, 300, 260, 1.35, 0.12);
  glassesCase(cr, 430, 530, 1.0, -0.35, kAccent);
}

void cameraOnTable(cairo_t* cr, Rng& rng) {
  wallAndTable(cr, rng, W, H, 320, kBackground, kWalnut);
  windowLight(cr, 380, 0, 180, 300, -120, 0.3);
  // The strap, lying loose behind.
  cairo_move_to(cr, 140, 420);
  cairo_curve_to(cr, 60, 420, 40, 470, 70, 510);
  cairo_curve_to(cr, 110, 560, 560, 560, 590, 500);
  cairo_curve_to(cr, 610, 460, 560, 430, 500, 420);
  setColor(cr, rgb(70, 56, 48));
  cairo_set_line_width(cr, 12);
  cairo_stroke(cr);
  camera(cr, 320, 540, 1.15);
}

void notesAndPencils(cairo_t* cr, Rng& rng) {
  woodSurface(cr, rng, 0, 0, W, H, kPine, 120, false, true);
  stickyNote(cr, rng, 220, 210, 200, -0.15, rgb(246, 222, 120), 6);
  stickyNote(cr, rng, 430, 280, 180, 0.12, rgb(240, 184, 172), 1);
  stickyNote(cr, rng, 260, 450, 180, 0.2, rgb(196, 222, 156), 1);
  pencil(cr, 460, 500, 300, -0.6, kMustard);
  pencil(cr, 420, 560, 280, -0.45, kAccent);
}

void cuttingBoardScene(cairo_t* cr, Rng& rng) {
  plasterWall(cr, rng, 0, 0, W, H, kLight);  // a pale stone counter
  cuttingBoard(cr, rng, 290, 330, 460, 340, -0.05);
  knife(cr, 340, 410, 1.05, -0.05);
  carrot(cr, rng, 170, 230, 1.2, 0.15);
  carrot(cr, rng, 150, 280, 1.1, 0.02);
  tomato(cr, 470, 220, 56, 0.3);
  tomato(cr, 560, 500, 50, 1.1);
  // The four slices are spaced 42 apart from x = 140, with y alternating between 390 and 400.
  for (int i = 0; i < 4; ++i) cucumberSlice(cr, rng, 140 + i * 42, 390 + (i % 2) * 10, 26);
  leafSpray(cr, rng, 380, 560, 0.8, 0.3);
}

}  // namespace

const std::vector<Picture>& photos() {
  // The list is a function-local static, built once on the first call. Every entry is 640 x 640 to
  // match W and H.
  static const std::vector<Picture> list = {
      {"photo-01.jpg", 640, 640, mugOnTable},        {"photo-02.jpg", 640, 640, bottlesOnShelf},
      {"photo-03.jpg", 640, 640, notebookAndPen},    {"photo-04.jpg", 640, 640, teaOnTray},
      {"photo-05.jpg", 640, 640, plantOnSill},       {"photo-06.jpg", 640, 640, umbrellaByWall},
      {"photo-07.jpg", 640, 640, keysOnTray},        {"photo-08.jpg", 640, 640, headphonesOnDesk},
      {"photo-09.jpg", 640, 640, clockOnNightstand}, {"photo-10.jpg", 640, 640, lampOverDesk},
      {"photo-11.jpg", 640, 640, booksAndMug},       {"photo-12.jpg", 640, 640, bowlsAndChopsticks},
      {"photo-13.jpg", 640, 640, thermosOnTable},    {"photo-14.jpg", 640, 640, spiceShelf},
      {"photo-15.jpg", 640, 640, sneakersByWall},    {"photo-16.jpg", 640, 640, backpackOnChair},
      {"photo-17.jpg", 640, 640, glassesOnBook},     {"photo-18.jpg", 640, 640, cameraOnTable},
      {"photo-19.jpg", 640, 640, notesAndPencils},   {"photo-20.jpg", 640, 640, cuttingBoardScene},
  };
  return list;
}

cairo_surface_t* render(const Picture& picture) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height);
  // If the surface could not be created, it is returned as is, without drawing.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return surface;
  // The seed is a 64-bit FNV-1a hash of the file name's bytes, so each picture gets its own seed,
  // and the same name always gives the same one.
  uint64_t seed = 1469598103934665603ull;
  for (unsigned char c : picture.file) seed = (seed ^ c) * 1099511628211ull;
  Rng rng(seed);
  cairo_t* cr = cairo_create(surface);
  // The canvas is filled with kBackground first, so any area the scene leaves uncovered shows that
  // colour.
  cairo_set_source_rgb(cr, kBackground.r, kBackground.g, kBackground.b);
  cairo_paint(cr);
  picture.draw(cr, rng);
  // The context is released before finish gets the surface, along with the same rng the scene drew
  // with.
  cairo_destroy(cr);
  finish(surface, rng);
  return surface;
}

}  // namespace sampleart
