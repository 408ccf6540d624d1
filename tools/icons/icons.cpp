#include "tools/icons/icons.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/icons/watermark_art.h"

namespace kvtools {

namespace {

struct RGB {
  double r, g, b;
};
constexpr RGB rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

// The app's palette.
constexpr RGB kAccent = rgb(187, 94, 78);
constexpr RGB kAccentDark = rgb(158, 72, 58);
constexpr RGB kText = rgb(91, 77, 74);
constexpr RGB kSecondary = rgb(152, 144, 138);
constexpr RGB kLightBorder = rgb(180, 170, 163);
constexpr RGB kFollowGreen = rgb(147, 186, 100);
constexpr RGB kBadgeRed = rgb(232, 64, 52);
constexpr RGB kWhite = rgb(255, 255, 255);
constexpr RGB kAppBackground = rgb(226, 224, 220);

constexpr double kPi = 3.14159265358979323846;
constexpr double kTabLine = 1.6;  // outline width of the normal tab bar icons

void setColor(cairo_t* cr, RGB c, double alpha = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

void circle(cairo_t* cr, double cx, double cy, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_close_path(cr);
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  circle(cr, 0, 0, 1);
  cairo_restore(cr);
}

void strokeWith(cairo_t* cr, RGB c, double width) {
  setColor(cr, c);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

// Cut-outs are made transparent rather than white: bars may draw these icons as templates,
// where only the alpha counts.
void clearFill(cairo_t* cr) {
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_fill(cr);
  cairo_restore(cr);
}

void clearStroke(cairo_t* cr, double width) {
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void chevron(cairo_t* cr, double x0, double y0, double xTip, double yTip, double y1) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, xTip, yTip);
  cairo_line_to(cr, x0, y1);
}

// --- tab bar: 25 x 25 points ---

void housePath(cairo_t* cr) {
  cairo_move_to(cr, 12.5, 3.6);
  cairo_line_to(cr, 22.0, 12.0);
  cairo_line_to(cr, 19.0, 12.0);
  cairo_line_to(cr, 19.0, 21.5);
  cairo_line_to(cr, 6.0, 21.5);
  cairo_line_to(cr, 6.0, 12.0);
  cairo_line_to(cr, 3.0, 12.0);
  cairo_close_path(cr);
}

void doorPath(cairo_t* cr, bool closed) {
  cairo_move_to(cr, 10.5, 21.5);
  cairo_line_to(cr, 10.5, 16.0);
  cairo_line_to(cr, 14.5, 16.0);
  cairo_line_to(cr, 14.5, 21.5);
  if (closed) cairo_close_path(cr);
}

void drawHome(cairo_t* cr, bool selected) {
  if (!selected) {
    housePath(cr);
    strokeWith(cr, kSecondary, kTabLine);
    doorPath(cr, false);
    strokeWith(cr, kSecondary, kTabLine);
    return;
  }
  housePath(cr);
  setColor(cr, kAccent);
  cairo_fill_preserve(cr);
  strokeWith(cr, kAccent, 1.2);  // rounds the corners like the outline form
  doorPath(cr, true);
  clearFill(cr);
}

// The needle of the compass: a diamond pointing north-east.
void needlePath(cairo_t* cr, double cx, double cy, double length, double halfWidth, bool northHalf) {
  const double d = std::sqrt(0.5);
  const double tipX = cx + length * d, tipY = cy - length * d;
  const double tailX = cx - length * d, tailY = cy + length * d;
  const double sideAX = cx - halfWidth * d, sideAY = cy - halfWidth * d;
  const double sideBX = cx + halfWidth * d, sideBY = cy + halfWidth * d;
  if (northHalf) {
    cairo_move_to(cr, tipX, tipY);
    cairo_line_to(cr, sideAX, sideAY);
    cairo_line_to(cr, sideBX, sideBY);
  } else {
    cairo_move_to(cr, tailX, tailY);
    cairo_line_to(cr, sideAX, sideAY);
    cairo_line_to(cr, sideBX, sideBY);
  }
  cairo_close_path(cr);
}

void drawDiscover(cairo_t* cr, bool selected) {
  const double c = 12.5;
  if (!selected) {
    circle(cr, c, c, 9.5);
    strokeWith(cr, kSecondary, kTabLine);
    needlePath(cr, c, c, 5.6, 2.6, true);
    setColor(cr, kSecondary);
    cairo_fill(cr);
    needlePath(cr, c, c, 5.6, 2.6, false);
    strokeWith(cr, kSecondary, 1.1);
    return;
  }
  circle(cr, c, c, 10.3);
  setColor(cr, kAccent);
  cairo_fill(cr);
  needlePath(cr, c, c, 6.0, 2.7, true);
  clearFill(cr);
  needlePath(cr, c, c, 6.0, 2.7, false);
  clearStroke(cr, 1.1);
}

void bubblePath(cairo_t* cr) {
  const double x0 = 3.0, y0 = 4.5, x1 = 22.0, y1 = 18.0, r = 4.5;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x1 - r, y0 + r, r, -kPi / 2, 0);
  cairo_arc(cr, x1 - r, y1 - r, r, 0, kPi / 2);
  cairo_line_to(cr, 12.0, y1);
  cairo_line_to(cr, 7.2, 21.8);
  cairo_line_to(cr, 8.0, y1);
  cairo_arc(cr, x0 + r, y1 - r, r, kPi / 2, kPi);
  cairo_arc(cr, x0 + r, y0 + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

void bubbleDots(cairo_t* cr) {
  for (double x : {8.5, 12.5, 16.5}) circle(cr, x, 11.25, 1.15);
}

void drawMessage(cairo_t* cr, bool selected) {
  if (!selected) {
    bubblePath(cr);
    strokeWith(cr, kSecondary, kTabLine);
    bubbleDots(cr);
    setColor(cr, kSecondary);
    cairo_fill(cr);
    return;
  }
  bubblePath(cr);
  setColor(cr, kAccent);
  cairo_fill_preserve(cr);
  strokeWith(cr, kAccent, 1.2);
  bubbleDots(cr);
  clearFill(cr);
}

// The new-message form: the bubble with a red dot at its top right, cut free by a thin ring.
void drawMessageNew(cairo_t* cr, bool selected) {
  drawMessage(cr, selected);
  circle(cr, 21.0, 4.6, 4.4);
  clearFill(cr);
  circle(cr, 21.0, 4.6, 3.3);
  setColor(cr, kBadgeRed);
  cairo_fill(cr);
}

void personPaths(cairo_t* cr) {
  circle(cr, 12.5, 8.0, 4.4);
  cairo_new_sub_path(cr);
  cairo_move_to(cr, 4.2, 21.5);
  cairo_curve_to(cr, 4.2, 16.6, 8.0, 14.4, 12.5, 14.4);
  cairo_curve_to(cr, 17.0, 14.4, 20.8, 16.6, 20.8, 21.5);
  cairo_close_path(cr);
}

void drawProfile(cairo_t* cr, bool selected) {
  personPaths(cr);
  if (!selected) {
    strokeWith(cr, kSecondary, kTabLine);
    return;
  }
  setColor(cr, kAccent);
  cairo_fill_preserve(cr);
  strokeWith(cr, kAccent, 1.2);
}

// The camera tab: a white camera in a rounded accent square, 40 x 32 points.
void drawCamera(cairo_t* cr, bool selected) {
  roundedRect(cr, 0, 0, 40, 32, 7);
  setColor(cr, selected ? kAccentDark : kAccent);
  cairo_fill(cr);

  setColor(cr, kWhite);
  roundedRect(cr, 15.0, 7.5, 10.0, 5.0, 1.5);  // the viewfinder hump
  cairo_fill(cr);
  roundedRect(cr, 9.5, 10.0, 21.0, 14.5, 3.0);  // the body
  cairo_fill(cr);

  circle(cr, 20.0, 17.25, 5.0);
  setColor(cr, selected ? kAccentDark : kAccent);
  cairo_fill(cr);
  circle(cr, 20.0, 17.25, 3.3);
  setColor(cr, kWhite);
  cairo_fill(cr);
  circle(cr, 26.8, 13.0, 0.95);  // the flash
  setColor(cr, selected ? kAccentDark : kAccent);
  cairo_fill(cr);
}

// --- the rest ---

void drawBack(cairo_t* cr) {
  chevron(cr, 9.5, 3.0, 2.8, 10.0, 17.0);
  strokeWith(cr, kText, 2.2);
}

void drawAccessory(cairo_t* cr) {
  chevron(cr, 1.8, 1.8, 6.2, 6.5, 11.2);
  strokeWith(cr, kLightBorder, 1.5);
}

void drawTagDelete(cairo_t* cr) {
  circle(cr, 7.5, 7.5, 7.5);
  setColor(cr, kLightBorder);
  cairo_fill(cr);
  cairo_move_to(cr, 5.0, 5.0);
  cairo_line_to(cr, 10.0, 10.0);
  cairo_move_to(cr, 10.0, 5.0);
  cairo_line_to(cr, 5.0, 10.0);
  strokeWith(cr, kWhite, 1.6);
}

void drawSearch(cairo_t* cr) {
  circle(cr, 5.9, 5.9, 4.6);
  strokeWith(cr, kSecondary, 1.5);
  cairo_move_to(cr, 9.4, 9.4);
  cairo_line_to(cr, 12.7, 12.7);
  strokeWith(cr, kSecondary, 2.0);
}

void drawPopClose(cairo_t* cr) {
  circle(cr, 15, 15, 14.0);
  setColor(cr, kWhite);
  cairo_fill_preserve(cr);
  setColor(cr, kLightBorder);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  cairo_move_to(cr, 10.5, 10.5);
  cairo_line_to(cr, 19.5, 19.5);
  cairo_move_to(cr, 19.5, 10.5);
  cairo_line_to(cr, 10.5, 19.5);
  strokeWith(cr, kSecondary, 2.0);
}

// --- the login card ---

// The app's mark on the login card, 96 points square: a camera in the accent colour whose lens
// holds a price tag, for photographing everyday goods.
void drawLoginLogo(cairo_t* cr) {
  roundedRect(cr, 4, 4, 88, 88, 22);
  setColor(cr, kAccent);
  cairo_fill(cr);
  // The camera body with its top bump, outlined in white.
  roundedRect(cr, 18, 32, 60, 42, 8);
  strokeWith(cr, kWhite, 4.0);
  roundedRect(cr, 34, 23, 20, 10, 3);
  setColor(cr, kWhite);
  cairo_fill(cr);
  circle(cr, 66, 40, 2.6);
  cairo_fill(cr);
  // The lens, and the tag inside it.
  circle(cr, 48, 53, 13);
  strokeWith(cr, kWhite, 4.0);
  cairo_save(cr);
  cairo_translate(cr, 48, 53);
  cairo_rotate(cr, -kPi / 6);
  cairo_move_to(cr, -7.5, 0);
  cairo_line_to(cr, -3.5, -4.5);
  cairo_line_to(cr, 7.0, -4.5);
  cairo_line_to(cr, 7.0, 4.5);
  cairo_line_to(cr, -3.5, 4.5);
  cairo_close_path(cr);
  setColor(cr, kWhite);
  cairo_fill(cr);
  circle(cr, -3.0, 0, 1.4);
  clearFill(cr);
  cairo_restore(cr);
}

// The platforms' marks on the login buttons: white, 22 points square, over the button's colour.
constexpr double kLoginMark = 22;

// Weibo: an eye.
void drawLoginMarkSina(cairo_t* cr) {
  cairo_move_to(cr, 2.0, 11.0);
  cairo_curve_to(cr, 6.0, 4.0, 16.0, 4.0, 20.0, 11.0);
  cairo_curve_to(cr, 16.0, 18.0, 6.0, 18.0, 2.0, 11.0);
  cairo_close_path(cr);
  setColor(cr, kWhite);
  cairo_fill(cr);
  circle(cr, 11.0, 11.0, 3.6);
  clearFill(cr);
  circle(cr, 11.0, 11.0, 1.6);
  setColor(cr, kWhite);
  cairo_fill(cr);
}

// WeChat: two speech bubbles.
void drawLoginMarkWechat(cairo_t* cr) {
  setColor(cr, kWhite);
  ellipse(cr, 8.5, 8.5, 7.5, 6.2);
  cairo_fill(cr);
  cairo_move_to(cr, 4.0, 12.0);
  cairo_line_to(cr, 3.0, 16.0);
  cairo_line_to(cr, 7.5, 13.5);
  cairo_close_path(cr);
  cairo_fill(cr);
  circle(cr, 6.0, 7.5, 1.1);
  circle(cr, 11.0, 7.5, 1.1);
  clearFill(cr);
  // The second bubble, cut out from the first where they meet.
  ellipse(cr, 14.5, 14.0, 8.3, 6.6);
  clearFill(cr);
  ellipse(cr, 14.5, 14.0, 6.0, 4.8);
  setColor(cr, kWhite);
  cairo_fill(cr);
  cairo_move_to(cr, 18.0, 17.5);
  cairo_line_to(cr, 19.5, 20.5);
  cairo_line_to(cr, 15.5, 18.5);
  cairo_close_path(cr);
  cairo_fill(cr);
  circle(cr, 12.3, 13.3, 0.9);
  circle(cr, 16.7, 13.3, 0.9);
  clearFill(cr);
}

// QQ: a penguin.
void drawLoginMarkQQ(cairo_t* cr) {
  setColor(cr, kWhite);
  ellipse(cr, 11.0, 11.0, 6.5, 9.0);
  cairo_fill(cr);
  // Feet and flippers.
  ellipse(cr, 7.0, 19.8, 3.2, 1.4);
  cairo_fill(cr);
  ellipse(cr, 15.0, 19.8, 3.2, 1.4);
  cairo_fill(cr);
  cairo_move_to(cr, 5.0, 11.0);
  cairo_line_to(cr, 1.5, 15.5);
  cairo_line_to(cr, 5.0, 15.0);
  cairo_close_path(cr);
  cairo_move_to(cr, 17.0, 11.0);
  cairo_line_to(cr, 20.5, 15.5);
  cairo_line_to(cr, 17.0, 15.0);
  cairo_close_path(cr);
  cairo_fill(cr);
  // Eyes and the scarf.
  circle(cr, 8.8, 7.5, 1.3);
  circle(cr, 13.2, 7.5, 1.3);
  clearFill(cr);
  cairo_move_to(cr, 6.0, 12.2);
  cairo_curve_to(cr, 9.0, 13.6, 13.0, 13.6, 16.0, 12.2);
  clearStroke(cr, 1.4);
}

// Follow buttons are 60 x 20 points and their backgrounds are stretched to the button without
// caps, so they are drawn at exactly that size.
constexpr double kFollowWidth = 60, kFollowHeight = 20, kFollowRadius = 3;

void drawFollowBackground(cairo_t* cr, RGB color) {
  roundedRect(cr, 0, 0, kFollowWidth, kFollowHeight, kFollowRadius);
  setColor(cr, color);
  cairo_fill(cr);
}

void drawFollowBorder(cairo_t* cr, RGB color) {
  roundedRect(cr, 0.5, 0.5, kFollowWidth - 1, kFollowHeight - 1, kFollowRadius - 0.5);
  setColor(cr, color);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
}

// --- message banner: 18 x 18 points, white on the banner's blue or grey ---

constexpr double kBannerIcon = 18;

void drawBannerLike(cairo_t* cr) {
  cairo_move_to(cr, 9.0, 15.6);
  cairo_curve_to(cr, 4.2, 12.2, 1.6, 9.6, 1.6, 6.4);
  cairo_curve_to(cr, 1.6, 4.0, 3.4, 2.4, 5.4, 2.4);
  cairo_curve_to(cr, 7.0, 2.4, 8.3, 3.3, 9.0, 4.6);
  cairo_curve_to(cr, 9.7, 3.3, 11.0, 2.4, 12.6, 2.4);
  cairo_curve_to(cr, 14.6, 2.4, 16.4, 4.0, 16.4, 6.4);
  cairo_curve_to(cr, 16.4, 9.6, 13.8, 12.2, 9.0, 15.6);
  cairo_close_path(cr);
  setColor(cr, kWhite);
  cairo_fill(cr);
}

void drawBannerComment(cairo_t* cr) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, 13.5, 6.0, 3.0, -kPi / 2, 0);
  cairo_arc(cr, 13.5, 10.5, 3.0, 0, kPi / 2);
  cairo_line_to(cr, 8.5, 13.5);
  cairo_line_to(cr, 5.0, 16.5);
  cairo_line_to(cr, 5.4, 13.5);
  cairo_arc(cr, 4.5, 10.5, 3.0, kPi / 2, kPi);
  cairo_arc(cr, 4.5, 6.0, 3.0, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
  setColor(cr, kWhite);
  cairo_fill(cr);
  for (double x : {5.6, 9.0, 12.4}) circle(cr, x, 8.25, 1.05);
  clearFill(cr);
}

void drawBannerTag(cairo_t* cr) {
  cairo_move_to(cr, 2.0, 3.6);
  cairo_line_to(cr, 2.0, 8.6);
  cairo_line_to(cr, 9.6, 16.2);
  cairo_line_to(cr, 16.2, 9.6);
  cairo_line_to(cr, 8.6, 2.0);
  cairo_line_to(cr, 3.6, 2.0);
  cairo_close_path(cr);
  setColor(cr, kWhite);
  cairo_fill_preserve(cr);
  strokeWith(cr, kWhite, 1.2);
  circle(cr, 5.4, 5.4, 1.5);
  clearFill(cr);
}

void drawBannerFollow(cairo_t* cr) {
  setColor(cr, kWhite);
  circle(cr, 7.0, 5.6, 3.4);
  cairo_fill(cr);
  cairo_move_to(cr, 1.0, 16.0);
  cairo_curve_to(cr, 1.0, 12.0, 3.8, 10.2, 7.0, 10.2);
  cairo_curve_to(cr, 10.2, 10.2, 13.0, 12.0, 13.0, 16.0);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_move_to(cr, 14.5, 3.5);
  cairo_line_to(cr, 14.5, 9.5);
  cairo_move_to(cr, 11.5, 6.5);
  cairo_line_to(cr, 17.5, 6.5);
  strokeWith(cr, kWhite, 1.6);
}

// A map-style pin: goods are pinned to a spot of the photo.
void drawBannerPin(cairo_t* cr) {
  cairo_move_to(cr, 9.0, 17.0);
  cairo_curve_to(cr, 5.0, 12.4, 3.0, 9.6, 3.0, 7.0);
  cairo_arc(cr, 9.0, 7.0, 6.0, kPi, 2 * kPi);
  cairo_curve_to(cr, 15.0, 9.6, 13.0, 12.4, 9.0, 17.0);
  cairo_close_path(cr);
  setColor(cr, kWhite);
  cairo_fill(cr);
  circle(cr, 9.0, 7.0, 2.3);
  clearFill(cr);
}

void drawBannerGame(cairo_t* cr) {
  roundedRect(cr, 1.0, 5.0, 16.0, 9.5, 4.5);
  setColor(cr, kWhite);
  cairo_fill(cr);
  cairo_move_to(cr, 5.5, 7.6);
  cairo_line_to(cr, 5.5, 11.9);
  cairo_move_to(cr, 3.35, 9.75);
  cairo_line_to(cr, 7.65, 9.75);
  clearStroke(cr, 1.4);
  circle(cr, 12.0, 8.6, 1.05);
  circle(cr, 14.0, 10.9, 1.05);
  clearFill(cr);
}

// System messages: a bell.
void drawBannerSystem(cairo_t* cr) {
  cairo_move_to(cr, 2.5, 13.5);
  cairo_curve_to(cr, 4.0, 12.0, 4.2, 10.5, 4.2, 8.2);
  cairo_curve_to(cr, 4.2, 5.2, 6.2, 3.2, 9.0, 3.2);
  cairo_curve_to(cr, 11.8, 3.2, 13.8, 5.2, 13.8, 8.2);
  cairo_curve_to(cr, 13.8, 10.5, 14.0, 12.0, 15.5, 13.5);
  cairo_close_path(cr);
  setColor(cr, kWhite);
  cairo_fill(cr);
  circle(cr, 9.0, 2.4, 1.2);
  cairo_fill(cr);
  cairo_arc(cr, 9.0, 14.4, 2.0, 0, kPi);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// Points awarded: a coin with a star.
void drawBannerScore(cairo_t* cr) {
  circle(cr, 9.0, 9.0, 7.8);
  setColor(cr, kWhite);
  cairo_fill(cr);
  const double cx = 9.0, cy = 9.4, outer = 4.6, inner = 1.9;
  for (int i = 0; i < 10; ++i) {
    const double r = i % 2 == 0 ? outer : inner;
    const double a = -kPi / 2 + i * kPi / 5;
    if (i == 0) cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    else cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  cairo_close_path(cr);
  clearFill(cr);
}

void drawBannerWarning(cairo_t* cr) {
  cairo_move_to(cr, 9.0, 2.0);
  cairo_line_to(cr, 16.6, 15.6);
  cairo_line_to(cr, 1.4, 15.6);
  cairo_close_path(cr);
  setColor(cr, kWhite);
  cairo_fill_preserve(cr);
  strokeWith(cr, kWhite, 1.6);
  cairo_move_to(cr, 9.0, 6.6);
  cairo_line_to(cr, 9.0, 11.0);
  clearStroke(cr, 1.8);
  circle(cr, 9.0, 13.4, 1.0);
  clearFill(cr);
}

// --- the pin step: the pin, its badge, the mark under the photo, the goods-kind buttons ---

// The unplaced pin, 34 x 34 points: a white disc with an accent ring and centre dot, the
// dropped point being its middle.
constexpr double kPinSide = 34;

void drawPinUnplaced(cairo_t* cr) {
  const double c = kPinSide / 2;
  circle(cr, c, c, 16);
  setColor(cr, kWhite, 0.35);
  cairo_fill(cr);
  circle(cr, c, c, 11);
  setColor(cr, kWhite);
  cairo_fill_preserve(cr);
  strokeWith(cr, kAccent, 2.5);
  circle(cr, c, c, 4.5);
  setColor(cr, kAccent);
  cairo_fill(cr);
}

// The badge of a picked goods item, 68 x 70 points: a white disc with an accent ring inside a
// soft halo, centred where the button places its one-letter title (right edge 28 points from
// the right, top 26 points down).
constexpr double kBadgeWidth = 68, kBadgeHeight = 70;

void drawPinBadge(cairo_t* cr) {
  const double cx = kBadgeWidth / 2, cy = kBadgeHeight / 2;
  circle(cr, cx, cy, 30);
  setColor(cr, kWhite, 0.3);
  cairo_fill(cr);
  circle(cr, cx, cy, 19);
  setColor(cr, kWhite);
  cairo_fill_preserve(cr);
  strokeWith(cr, kAccent, 2.5);
}

// The mark under the photo before a pick, 30 x 30 points: a map pin with a plus in its head, in
// the tip's grey.
void drawAddPinMark(cairo_t* cr) {
  cairo_move_to(cr, 15.0, 28.0);
  cairo_curve_to(cr, 8.0, 20.5, 4.5, 15.5, 4.5, 11.5);
  cairo_arc(cr, 15.0, 11.5, 10.5, kPi, 2 * kPi);
  cairo_curve_to(cr, 25.5, 15.5, 22.0, 20.5, 15.0, 28.0);
  cairo_close_path(cr);
  strokeWith(cr, kLightBorder, 1.6);
  cairo_move_to(cr, 15.0, 7.0);
  cairo_line_to(cr, 15.0, 16.0);
  cairo_move_to(cr, 10.5, 11.5);
  cairo_line_to(cr, 19.5, 11.5);
  strokeWith(cr, kLightBorder, 1.6);
}

// Goods-kind icons, 34 x 34 points, white line art on the coloured round buttons.
constexpr double kKindIcon = 34;
constexpr double kKindLine = 2.2;

// Shopping: a bag with two handles.
void drawKindUseful(cairo_t* cr) {
  roundedRect(cr, 6.0, 11.0, 22.0, 19.0, 2.5);
  strokeWith(cr, kWhite, kKindLine);
  cairo_move_to(cr, 12.0, 15.0);
  cairo_line_to(cr, 12.0, 9.5);
  cairo_arc(cr, 17.0, 9.5, 5.0, kPi, 2 * kPi);
  cairo_line_to(cr, 22.0, 15.0);
  strokeWith(cr, kWhite, kKindLine);
}

// Dining: a bowl on its foot, steam rising, a pair of chopsticks resting across it.
void drawKindEdible(cairo_t* cr) {
  cairo_move_to(cr, 4.0, 17.0);
  cairo_line_to(cr, 30.0, 17.0);
  cairo_arc(cr, 17.0, 17.0, 13.0, 0, kPi);
  cairo_close_path(cr);
  setColor(cr, kWhite);
  cairo_fill(cr);
  roundedRect(cr, 12.0, 29.0, 10.0, 3.0, 1.0);
  cairo_fill(cr);
  cairo_move_to(cr, 19.0, 15.0);
  cairo_line_to(cr, 31.0, 4.0);
  cairo_move_to(cr, 22.5, 15.0);
  cairo_line_to(cr, 32.5, 6.5);
  strokeWith(cr, kWhite, 1.6);
  cairo_move_to(cr, 9.5, 13.0);
  cairo_curve_to(cr, 7.5, 10.5, 11.5, 8.5, 9.5, 5.0);
  cairo_move_to(cr, 14.5, 13.0);
  cairo_curve_to(cr, 12.5, 10.5, 16.5, 8.5, 14.5, 5.0);
  strokeWith(cr, kWhite, 1.6);
}

// Other: three dots in a ring.
void drawKindOther(cairo_t* cr) {
  circle(cr, 17.0, 17.0, 13.0);
  strokeWith(cr, kWhite, kKindLine);
  for (double x : {11.0, 17.0, 23.0}) {
    circle(cr, x, 17.0, 2.2);
    setColor(cr, kWhite);
    cairo_fill(cr);
  }
}

// --- goods and image placeholders ---

// The goods marker of a picture: a map pin in the accent colour, 16 x 16 points, its head
// hollow.
void drawPinned(cairo_t* cr) {
  cairo_move_to(cr, 8.0, 15.4);
  cairo_curve_to(cr, 4.2, 11.2, 2.4, 8.6, 2.4, 6.2);
  cairo_arc(cr, 8.0, 6.2, 5.6, kPi, 2 * kPi);
  cairo_curve_to(cr, 13.6, 8.6, 11.8, 11.2, 8.0, 15.4);
  cairo_close_path(cr);
  setColor(cr, kAccent);
  cairo_fill(cr);
  circle(cr, 8.0, 6.2, 2.2);
  clearFill(cr);
}

// The guess mark of a picture open for guesses: the pin over a short base line, where it goes in.
void drawOpenPin(cairo_t* cr) {
  cairo_save(cr);
  cairo_translate(cr, 8.0, 6.8);
  cairo_scale(cr, 0.85, 0.85);
  cairo_translate(cr, -8.0, -8.0);
  drawPinned(cr);
  cairo_restore(cr);
  cairo_move_to(cr, 3.0, 15.2);
  cairo_line_to(cr, 13.0, 15.2);
  strokeWith(cr, kAccent, 1.2);
}

// --- the picture card and its tool row ---

// A white mark (drawn for an 18-point square, as the banner's) in `color`: drawn apart and
// laid on as a mask, so its cut-outs stay clear.
void markIn(cairo_t* cr, void (*mark)(cairo_t*), RGB color, double x, double y, double scale) {
  cairo_push_group(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, scale, scale);
  mark(cr);
  cairo_pattern_t* shape = cairo_pop_group(cr);
  setColor(cr, color);
  cairo_mask(cr, shape);
  cairo_pattern_destroy(shape);
}

// The round buttons that sit on the photo's bottom edge, 34 points like the avatar beside them:
// the mark in `color` on white with a light rim, or, selected, white on `color`.
constexpr double kEdgeButton = 34;

void drawEdgeButton(cairo_t* cr, void (*mark)(cairo_t*), RGB color, bool selected) {
  const double c = kEdgeButton / 2;
  circle(cr, c, c, c - 0.5);
  setColor(cr, selected ? color : kWhite);
  cairo_fill_preserve(cr);
  strokeWith(cr, selected ? color : kLightBorder, 1.0);
  const double side = 18 * 0.95;
  markIn(cr, mark, selected ? kWhite : color, c - side / 2, c - side / 2 + 0.5, 0.95);
}

// Followed: a tick.
void drawFollowedMark(cairo_t* cr) {
  cairo_move_to(cr, 3.5, 9.5);
  cairo_line_to(cr, 7.5, 13.5);
  cairo_line_to(cr, 14.5, 4.5);
  strokeWith(cr, kWhite, 2.4);
}

// --- the profile page ---

// A pencil, for editing one's profile.
void drawPencilMark(cairo_t* cr) {
  cairo_move_to(cr, 3.0, 15.0);
  cairo_line_to(cr, 3.6, 11.4);
  cairo_line_to(cr, 11.8, 3.2);
  cairo_line_to(cr, 14.8, 6.2);
  cairo_line_to(cr, 6.6, 14.4);
  cairo_close_path(cr);
  setColor(cr, kWhite);
  cairo_fill(cr);
  cairo_move_to(cr, 10.4, 4.6);
  cairo_line_to(cr, 13.4, 7.6);
  clearStroke(cr, 1.0);
}

// Sharing: an arrow leaving an open box.
void drawShareMark(cairo_t* cr) {
  cairo_move_to(cr, 6.0, 7.5);
  cairo_line_to(cr, 3.5, 7.5);
  cairo_line_to(cr, 3.5, 15.5);
  cairo_line_to(cr, 14.5, 15.5);
  cairo_line_to(cr, 14.5, 7.5);
  cairo_line_to(cr, 12.0, 7.5);
  strokeWith(cr, kWhite, 1.6);
  cairo_move_to(cr, 9.0, 11.0);
  cairo_line_to(cr, 9.0, 2.5);
  cairo_move_to(cr, 6.0, 5.2);
  cairo_line_to(cr, 9.0, 2.2);
  cairo_line_to(cr, 12.0, 5.2);
  strokeWith(cr, kWhite, 1.6);
}

// Settings: a cog.
void drawCogMark(cairo_t* cr) {
  const double c = 9.0;
  for (int i = 0; i < 8; ++i) {
    cairo_save(cr);
    cairo_translate(cr, c, c);
    cairo_rotate(cr, i * kPi / 4);
    cairo_rectangle(cr, -1.5, -8.2, 3.0, 3.5);
    cairo_restore(cr);
  }
  setColor(cr, kWhite);
  cairo_fill(cr);
  circle(cr, c, c, 5.6);
  cairo_fill(cr);
  circle(cr, c, c, 2.4);
  clearFill(cr);
}

// The list, grid and pinned-goods views of a profile.
void drawListMark(cairo_t* cr) {
  for (double y : {3.5, 9.0, 14.5}) {
    roundedRect(cr, 2.0, y - 1.2, 14.0, 2.4, 1.0);
  }
  setColor(cr, kWhite);
  cairo_fill(cr);
}

void drawGridMark(cairo_t* cr) {
  for (double y : {2.0, 10.0})
    for (double x : {2.0, 10.0}) roundedRect(cr, x, y, 6.0, 6.0, 1.2);
  setColor(cr, kWhite);
  cairo_fill(cr);
}

// A white mark on a dark disc, readable on any cover.
void drawCoverButton(cairo_t* cr, void (*mark)(cairo_t*)) {
  circle(cr, 15, 15, 14);
  setColor(cr, rgb(0, 0, 0), 0.22);
  cairo_fill(cr);
  markIn(cr, mark, kWhite, 15 - 9 * 0.95, 15 - 9 * 0.95, 0.95);
}

constexpr double kProfileWidth = 320;
constexpr double kCoverHeight = 285;

// Darkens the cover's top, where the status bar and the cover's buttons sit.
void drawProfileShade(cairo_t* cr) {
  cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, 0, 140);
  cairo_pattern_add_color_stop_rgba(shade, 0, 0, 0, 0, 0.45);
  cairo_pattern_add_color_stop_rgba(shade, 1, 0, 0, 0, 0);
  cairo_rectangle(cr, 0, 0, kProfileWidth, kCoverHeight);
  cairo_set_source(cr, shade);
  cairo_fill(cr);
  cairo_pattern_destroy(shade);
}

// The header's white panel under the cover; stretched to its height.
void drawProfileWhiteOverlay(cairo_t* cr) {
  cairo_rectangle(cr, 0, 0, kProfileWidth, 40);
  setColor(cr, kWhite);
  cairo_fill(cr);
}

// The bar of the four counts: white, hairlines at its edges and between the counts.
void drawProfileMenuBar(cairo_t* cr) {
  cairo_rectangle(cr, 0, 0, kProfileWidth, 40);
  setColor(cr, kWhite);
  cairo_fill(cr);
  setColor(cr, rgb(222, 222, 222));
  cairo_rectangle(cr, 0, 0, kProfileWidth, 0.5);
  cairo_rectangle(cr, 0, 39.5, kProfileWidth, 0.5);
  for (int i = 1; i < 4; ++i) cairo_rectangle(cr, kProfileWidth / 4 * i - 0.25, 11, 0.5, 18);
  cairo_fill(cr);
}

// The cover of a user without one: a dusk sky over a shelf of goods.
void drawDefaultCover(cairo_t* cr) {
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, kCoverHeight);
  cairo_pattern_add_color_stop_rgb(sky, 0, 96 / 255.0, 84 / 255.0, 122 / 255.0);
  cairo_pattern_add_color_stop_rgb(sky, 1, 206 / 255.0, 170 / 255.0, 150 / 255.0);
  cairo_rectangle(cr, 0, 0, kProfileWidth, kCoverHeight);
  cairo_set_source(cr, sky);
  cairo_fill(cr);
  cairo_pattern_destroy(sky);
  circle(cr, 236, 92, 26);
  setColor(cr, rgb(250, 226, 196), 0.55);
  cairo_fill(cr);
  setColor(cr, rgb(74, 62, 84), 0.55);
  cairo_rectangle(cr, 0, 236, kProfileWidth, 49);
  cairo_fill(cr);
  roundedRect(cr, 40, 196, 30, 40, 4);
  roundedRect(cr, 84, 178, 22, 58, 5);
  cairo_rectangle(cr, 90, 166, 10, 14);
  roundedRect(cr, 122, 206, 44, 30, 6);
  circle(cr, 172, 219, 7);
  cairo_fill(cr);
}

// The tool row's counts: 16-point marks in the secondary grey (the like in the accent once
// liked); the share button three dots, 22 x 16.
constexpr double kToolIcon = 16;

void drawToolMark(cairo_t* cr, void (*mark)(cairo_t*), RGB color) { markIn(cr, mark, color, 0, 0, kToolIcon / 18); }

void drawToolMore(cairo_t* cr) {
  for (double x : {4.0, 11.0, 18.0}) circle(cr, x, 8.0, 2.0);
  setColor(cr, kSecondary);
  cairo_fill(cr);
}

// The goods pin card: a white note 36 x 40 points with a light rim and an accent underline,
// room for one capital letter or Chinese character in system 15 at (11, 10).
void drawPinCardBackground(cairo_t* cr) {
  roundedRect(cr, 0.5, 0.5, 35, 39, 4);
  setColor(cr, kWhite, 0.96);
  cairo_fill_preserve(cr);
  strokeWith(cr, kLightBorder, 1.0);
  cairo_move_to(cr, 10, 34.5);
  cairo_line_to(cr, 26, 34.5);
  strokeWith(cr, kAccent, 1.2);
}

// The red pin holding the card up: a round head, 12 points, with a highlight.
void drawPinCardRed(cairo_t* cr) {
  circle(cr, 6, 6, 5.4);
  setColor(cr, kBadgeRed);
  cairo_fill_preserve(cr);
  strokeWith(cr, rgb(196, 40, 32), 0.8);
  circle(cr, 4.4, 4.4, 1.5);
  setColor(cr, kWhite, 0.8);
  cairo_fill(cr);
}

// --- list rows: the square a row's picture or avatar shows until it has loaded, 35 points ---

constexpr double kRowPlaceholder = 35;

void drawRowImagePlaceholder(cairo_t* cr) {
  const double s = kRowPlaceholder;
  // Slightly rounded like every icon of the bundle; rows round or crop it further themselves.
  roundedRect(cr, 0, 0, s, s, 3);
  setColor(cr, rgb(244, 242, 239));
  cairo_fill(cr);
  // A hill under a sun, in the light border colour, kept small and centred so that the round
  // crop of an avatar shows all of it.
  const RGB mark = rgb(214, 208, 201);
  circle(cr, s * 0.62, s * 0.38, s * 0.07);
  setColor(cr, mark);
  cairo_fill(cr);
  cairo_move_to(cr, s * 0.26, s * 0.68);
  cairo_line_to(cr, s * 0.43, s * 0.46);
  cairo_line_to(cr, s * 0.55, s * 0.60);
  cairo_line_to(cr, s * 0.62, s * 0.53);
  cairo_line_to(cr, s * 0.74, s * 0.68);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// --- the share sheet: 45 points square, a platform's mark in white on its round badge ---

constexpr double kShareItem = 45;
constexpr RGB kWeiboRed = rgb(230, 22, 45);
constexpr RGB kWechatGreen = rgb(26, 173, 25);
constexpr RGB kQzoneYellow = rgb(250, 182, 20);

// The round badge, and `mark` (drawn for a 22-point square) scaled up and centred on it.
void shareBadge(cairo_t* cr, RGB color, void (*mark)(cairo_t*)) {
  circle(cr, kShareItem / 2, kShareItem / 2, kShareItem / 2);
  setColor(cr, color);
  cairo_fill(cr);
  if (!mark) return;
  const double scale = 1.1;
  cairo_save(cr);
  cairo_translate(cr, (kShareItem - kLoginMark * scale) / 2, (kShareItem - kLoginMark * scale) / 2);
  cairo_scale(cr, scale, scale);
  mark(cr);
  cairo_restore(cr);
}

// WeChat moments: a camera shutter of six blades.
void drawMomentsMark(cairo_t* cr) {
  const double c = 11, outer = 9, inner = 3.4;
  for (int i = 0; i < 6; ++i) {
    const double a = i * kPi / 3;
    cairo_move_to(cr, c + inner * std::cos(a), c + inner * std::sin(a));
    cairo_line_to(cr, c + outer * std::cos(a + 0.35), c + outer * std::sin(a + 0.35));
    cairo_arc(cr, c, c, outer, a + 0.35, a + kPi / 3 + 0.35);
    cairo_close_path(cr);
  }
  setColor(cr, kWhite);
  cairo_fill(cr);
  for (int i = 0; i < 6; ++i) {
    const double a = i * kPi / 3 + 0.35;
    cairo_move_to(cr, c + inner * std::cos(a - 0.35), c + inner * std::sin(a - 0.35));
    cairo_line_to(cr, c + outer * std::cos(a), c + outer * std::sin(a));
  }
  clearStroke(cr, 0.9);
}

// QZone: a star.
void drawStarMark(cairo_t* cr) {
  const double cx = 11, cy = 11.6, outer = 9.5, inner = 4.0;
  for (int i = 0; i < 10; ++i) {
    const double r = i % 2 == 0 ? outer : inner;
    const double a = -kPi / 2 + i * kPi / 5;
    if (i == 0) cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    else cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  cairo_close_path(cr);
  setColor(cr, kWhite);
  cairo_fill_preserve(cr);
  strokeWith(cr, kWhite, 1.0);
}

// Save: an arrow down onto a tray.
void drawSaveMark(cairo_t* cr) {
  cairo_move_to(cr, 11, 3);
  cairo_line_to(cr, 11, 13.5);
  chevron(cr, 6.5, 9.5, 11, 14, 9.5);
  cairo_move_to(cr, 15.5, 9.5);
  cairo_line_to(cr, 11, 14);
  strokeWith(cr, kWhite, 2.0);
  cairo_move_to(cr, 4, 14);
  cairo_line_to(cr, 4, 18.5);
  cairo_line_to(cr, 18, 18.5);
  cairo_line_to(cr, 18, 14);
  strokeWith(cr, kWhite, 2.0);
}

// Collect: a heart.
void drawCollectMark(cairo_t* cr) {
  cairo_save(cr);
  cairo_translate(cr, 2, 2.5);
  drawBannerLike(cr);
  cairo_restore(cr);
}

// Report: an exclamation mark in a triangle.
void drawReportMark(cairo_t* cr) {
  cairo_save(cr);
  cairo_translate(cr, 2, 2);
  drawBannerWarning(cr);
  cairo_restore(cr);
}

// Delete: a bin with its lid.
void drawDeleteMark(cairo_t* cr) {
  cairo_move_to(cr, 4, 6);
  cairo_line_to(cr, 18, 6);
  cairo_move_to(cr, 9, 6);
  cairo_line_to(cr, 9.5, 3.5);
  cairo_line_to(cr, 12.5, 3.5);
  cairo_line_to(cr, 13, 6);
  strokeWith(cr, kWhite, 1.8);
  cairo_move_to(cr, 6, 8.5);
  cairo_line_to(cr, 7, 19);
  cairo_line_to(cr, 15, 19);
  cairo_line_to(cr, 16, 8.5);
  cairo_close_path(cr);
  setColor(cr, kWhite);
  cairo_fill(cr);
  for (double x : {9.3, 12.7}) {
    cairo_move_to(cr, x, 10.5);
    cairo_line_to(cr, x, 17);
  }
  clearStroke(cr, 1.2);
}

// --- invite for points, the intro quiz, its login page and the push card ---

// `mark` (drawn in white, with cut-outs) in `color` instead.
void tintedMark(cairo_t* cr, RGB color, void (*mark)(cairo_t*)) {
  cairo_push_group(cr);
  mark(cr);
  cairo_pattern_t* shape = cairo_pop_group(cr);
  setColor(cr, color);
  cairo_mask(cr, shape);
  cairo_pattern_destroy(shape);
}

// A white tick around (cx, cy): its corner a little below, `size` 1 about 7 points wide.
void whiteTick(cairo_t* cr, double cx, double cy, double size) {
  cairo_move_to(cr, cx - 3.2 * size, cy);
  cairo_line_to(cr, cx - 0.8 * size, cy + 2.4 * size);
  cairo_line_to(cr, cx + 3.4 * size, cy - 2.6 * size);
  strokeWith(cr, kWhite, 1.4 + 0.25 * size);
}

// The points card's divider, 230 x 6 points: a dotted hairline with a small coin in the middle.
void drawScoreDivider(cairo_t* cr) {
  setColor(cr, kLightBorder);
  for (double x = 4; x < 230 - 4; x += 6) {
    if (x > 104 && x < 126) continue;
    circle(cr, x, 3, 0.9);
    cairo_fill(cr);
  }
  circle(cr, 115, 3, 3);
  setColor(cr, kAccent);
  cairo_fill(cr);
  circle(cr, 115, 3, 1.2);
  clearFill(cr);
}

// The quiz's skip arrow (14 points square) and back arrow (12 x 20), in the secondary grey.
void drawGameSkip(cairo_t* cr) {
  chevron(cr, 3.5, 2.5, 8.5, 7, 11.5);
  strokeWith(cr, kSecondary, 1.8);
  chevron(cr, 7.5, 2.5, 12.5, 7, 11.5);
  strokeWith(cr, kSecondary, 1.8);
}

void drawGameBack(cairo_t* cr) {
  chevron(cr, 9.5, 3.0, 2.8, 10.0, 17.0);
  strokeWith(cr, kSecondary, 2.2);
}

// The login page's pictures, 320 x 242 points, over the page's light background. Text is
// drawn with Pango (the toy text API has no Chinese).
constexpr double kIntroPictureWidth = 320, kIntroPictureHeight = 242;

void centredText(cairo_t* cr, const std::string& text, double size, double y, RGB color) {
  const std::string family = "Noto Sans CJK SC";
  double w = 0;
  measureText(cr, text, family, size, &w, nullptr);
  setColor(cr, color);
  drawTextAt(cr, text, family, size, (kIntroPictureWidth - w) / 2, y);
}

void introMark(cairo_t* cr, double x, double y, double side) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, side / 96, side / 96);
  cairo_push_group(cr);
  drawLoginLogo(cr);
  cairo_pop_group_to_source(cr);
  cairo_paint(cr);
  cairo_restore(cr);
}

// Skipped quiz: the app's mark, its name and what it is for.
void drawIntroLogo(cairo_t* cr) {
  introMark(cr, 112, 36, 96);
  cairo_select_font_face(cr, "serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 30);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, "Kavelin", &extents);
  setColor(cr, kText);
  cairo_move_to(cr, 160 - extents.width / 2 - extents.x_bearing, 168);
  cairo_show_text(cr, "Kavelin");
  centredText(cr, "拍下身边的好物，和有趣的人分享", 14, 186, kSecondary);
}

// After the quiz: a result sheet with a tick, and what logging in brings.
void drawIntroTip(cairo_t* cr, const std::string& title, const std::string& line) {
  roundedRect(cr, 110, 24, 100, 120, 8);
  setColor(cr, kWhite);
  cairo_fill_preserve(cr);
  strokeWith(cr, kLightBorder, 1.5);
  for (int i = 0; i < 3; ++i) {
    roundedRect(cr, 126, 44 + 14 * i, i == 2 ? 44 : 68, 5, 2.5);
    setColor(cr, kLightBorder);
    cairo_fill(cr);
  }
  circle(cr, 160, 112, 17);
  setColor(cr, kFollowGreen);
  cairo_fill(cr);
  whiteTick(cr, 160, 112, 2.6);
  centredText(cr, title, 20, 160, kAccent);
  centredText(cr, line, 14, 194, kSecondary);
}

// The login buttons' marks in their platforms' colours, on the page's white buttons.
constexpr RGB kIntroWeiboRed = rgb(230, 22, 45), kIntroWechatGreen = rgb(26, 173, 25), kIntroQQBlue = rgb(18, 150, 219);

// The follow toggle, 14 points square: an empty box, or the accent box with a tick.
void drawIntroFollow(cairo_t* cr, bool selected) {
  roundedRect(cr, 1, 1, 12, 12, 2.5);
  if (!selected) {
    strokeWith(cr, kSecondary, 1.2);
    return;
  }
  setColor(cr, kAccent);
  cairo_fill(cr);
  whiteTick(cr, 7, 7.2, 0.9);
}

// The push card's logos, 60 points square: the app's mark with a bell, or with the quiz's star.
void drawPushLogo(cairo_t* cr, bool game) {
  introMark(cr, 0, 0, 52);
  circle(cr, 47, 47, 12);
  setColor(cr, kWhite);
  cairo_fill(cr);
  circle(cr, 47, 47, 10);
  setColor(cr, game ? kFollowGreen : kAccentDark);
  cairo_fill(cr);
  // A white star (22-point mark) or bell (18-point mark), scaled into the badge.
  const double box = game ? 22 : 18, scale = 13.0 / box;
  cairo_save(cr);
  cairo_translate(cr, 47 - box * scale / 2, 47 - box * scale / 2);
  cairo_scale(cr, scale, scale);
  if (game) drawStarMark(cr);
  else drawBannerSystem(cr);
  cairo_restore(cr);
}

// The push card's toggles, 18 points square: a ring, or a green disc with a tick.
void drawPushToggle(cairo_t* cr, bool selected) {
  circle(cr, 9, 9, selected ? 8.5 : 7.8);
  if (!selected) {
    strokeWith(cr, kLightBorder, 1.3);
    return;
  }
  setColor(cr, kFollowGreen);
  cairo_fill(cr);
  whiteTick(cr, 9, 9.2, 1.1);
}

// The Weibo card's close button: a thin cross, 14 points square.
void drawCancelCross(cairo_t* cr) {
  cairo_move_to(cr, 2, 2);
  cairo_line_to(cr, 12, 12);
  cairo_move_to(cr, 12, 2);
  cairo_line_to(cr, 2, 12);
  strokeWith(cr, kSecondary, 1.5);
}

// A separator: one light grey hairline (2 x 0.5 points; views stretch it).
void drawLine(cairo_t* cr) {
  cairo_rectangle(cr, 0, 0, 2, 0.5);
  setColor(cr, rgb(222, 222, 222));
  cairo_fill(cr);
}

// The app's name as a small wordmark: the accent camera-and-tag mark and "Kavelin".
void drawWordmark(cairo_t* cr, double height, RGB textColor) {
  cairo_save(cr);
  cairo_scale(cr, height / 96, height / 96);
  drawLoginLogo(cr);
  cairo_restore(cr);
  cairo_select_font_face(cr, "serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, height * 0.62);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, "Kavelin", &extents);
  setColor(cr, textColor);
  cairo_move_to(cr, height * 1.2 - extents.x_bearing, height / 2 - extents.y_bearing - extents.height / 2);
  cairo_show_text(cr, "Kavelin");
}

// The share card's signature under the date, 90 x 22 points.
void drawShareCardLogo(cairo_t* cr) { drawWordmark(cr, 22, kText); }

// The launch image (iPhone 4 size, 320 x 480 points), also what the app's own share shows:
// the app's mark and name over its background, with a line of goods below.
void drawLaunchImage(cairo_t* cr) {
  cairo_rectangle(cr, 0, 0, 320, 480);
  setColor(cr, kAppBackground);
  cairo_fill(cr);
  // The mark cuts holes with the clear operator: drawn apart, then laid over the background.
  cairo_push_group(cr);
  cairo_translate(cr, 112, 150);
  drawLoginLogo(cr);
  cairo_pop_group_to_source(cr);
  cairo_paint(cr);
  cairo_select_font_face(cr, "serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 30);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, "Kavelin", &extents);
  setColor(cr, kText);
  cairo_move_to(cr, 160 - extents.width / 2 - extents.x_bearing, 300);
  cairo_show_text(cr, "Kavelin");
  cairo_select_font_face(cr, "serif", CAIRO_FONT_SLANT_ITALIC, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 13);
  cairo_text_extents(cr, "everyday goods, photographed", &extents);
  setColor(cr, kSecondary);
  cairo_move_to(cr, 160 - extents.width / 2 - extents.x_bearing, 326);
  cairo_show_text(cr, "everyday goods, photographed");
  // A shelf of three goods: a cup, a jar and a bottle.
  setColor(cr, kLightBorder);
  cairo_rectangle(cr, 70, 430, 180, 2);
  cairo_fill(cr);
  roundedRect(cr, 92, 400, 28, 30, 4);
  cairo_fill(cr);
  circle(cr, 124, 413, 6);
  strokeWith(cr, kLightBorder, 3);
  roundedRect(cr, 146, 392, 30, 38, 6);
  setColor(cr, kAccent);
  cairo_fill(cr);
  roundedRect(cr, 194, 380, 20, 50, 5);
  setColor(cr, kFollowGreen);
  cairo_fill(cr);
  cairo_rectangle(cr, 199, 370, 10, 12);
  cairo_fill(cr);
}

// --- feature articles ---

// The navigation bar's share item: three dots in the body colour, 24 x 20 points.
void drawNavMore(cairo_t* cr) {
  for (double x : {5.0, 12.0, 19.0}) circle(cr, x, 10.0, 2.2);
  setColor(cr, kText);
  cairo_fill(cr);
}

// The goods page's buy button: a shopping bag with its handle, in outline.
void drawNavBuy(cairo_t* cr) {
  roundedRect(cr, 3.0, 7.0, 16.0, 13.0, 1.5);
  strokeWith(cr, kText, 1.8);
  cairo_arc_negative(cr, 11.0, 7.5, 4.0, 0.0, kPi);
  strokeWith(cr, kText, 1.8);
}

// The article's header card, drawn for the 351 x 426 card of a 375-point screen and stretched
// to the others (the card keeps its proportions): a paper top with a line of goods drawn in the
// accent colour (it shows when the list is pulled down), white from 58% of the height down for
// the title block, and an accent disc for the white arrow at the foot; corners rounded by 4
// points.
constexpr double kFeatureCardWidth = 351, kFeatureCardHeight = 426;

void drawFeatureTopBackground(cairo_t* cr) {
  const double w = kFeatureCardWidth, h = kFeatureCardHeight;
  // A card with slightly rounded corners.
  roundedRect(cr, 0, 0, w, h, 4);
  cairo_clip(cr);
  setColor(cr, rgb(247, 241, 232));
  cairo_paint(cr);
  // A sun behind the goods.
  circle(cr, w * 0.72, h * 0.17, 34);
  setColor(cr, kAccent, 0.16);
  cairo_fill(cr);
  // The goods on a shelf: a cup, a bottle, a lamp and a plant, in outline.
  const double shelf = h * 0.40;
  cairo_move_to(cr, 38, shelf);
  cairo_line_to(cr, w - 38, shelf);
  strokeWith(cr, kAccent, 2.0);
  roundedRect(cr, 70, shelf - 34, 30, 34, 5);  // cup
  cairo_new_sub_path(cr);
  cairo_arc(cr, 104, shelf - 20, 7, -kPi / 2, kPi / 2);
  strokeWith(cr, kAccent, 2.0);
  roundedRect(cr, 128, shelf - 60, 22, 60, 6);  // bottle
  cairo_rectangle(cr, 134, shelf - 72, 10, 12);
  strokeWith(cr, kAccent, 2.0);
  cairo_move_to(cr, 196, shelf);  // lamp
  cairo_line_to(cr, 196, shelf - 44);
  cairo_line_to(cr, 223, shelf - 64);
  strokeWith(cr, kAccent, 2.0);
  cairo_move_to(cr, 210, shelf - 84);
  cairo_line_to(cr, 236, shelf - 84);
  cairo_line_to(cr, 242, shelf - 64);
  cairo_line_to(cr, 204, shelf - 64);
  cairo_close_path(cr);
  strokeWith(cr, kAccent, 2.0);
  roundedRect(cr, 262, shelf - 22, 26, 22, 3);  // plant
  for (double dx : {-9.0, 0.0, 9.0}) {
    cairo_move_to(cr, 275, shelf - 22);
    cairo_curve_to(cr, 275 + dx, shelf - 34, 275 + dx * 1.8, shelf - 42, 275 + dx * 2.2, shelf - 50);
  }
  strokeWith(cr, kFollowGreen, 2.0);
  // The white lower part that carries the title block (which may grow past its band), under a
  // perforated edge, and an accent disc at the foot behind the white arrow.
  cairo_rectangle(cr, 0, h * 0.58, w, h - h * 0.58);
  setColor(cr, kWhite);
  cairo_fill(cr);
  for (double x = 6; x < w; x += 12) circle(cr, x, h * 0.58, 2.2);
  setColor(cr, rgb(247, 241, 232));
  cairo_fill(cr);
  circle(cr, w / 2, h - 17, 13);
  setColor(cr, kAccent);
  cairo_fill(cr);
}

// The product's wordmark on the header card, 130 x 34 points.
void drawFeatureLogo(cairo_t* cr) { drawWordmark(cr, 34, kText); }

// The white arrow at the header card's foot, pointing down, 20 x 10 points.
void drawFeatureArrow(cairo_t* cr) {
  cairo_move_to(cr, 3, 2);
  cairo_line_to(cr, 10, 8);
  cairo_line_to(cr, 17, 2);
  strokeWith(cr, kWhite, 2.2);
}

// The footer button that opens the article's goods, 88 x 93 points: an accent map pin holding a
// white price tag; pressed, a darker pin.
void drawFeaturePinLogo(cairo_t* cr, bool pressed) {
  const double cx = 44, cy = 42, r = 38;
  const RGB pin = pressed ? kAccentDark : kAccent;
  cairo_move_to(cr, cx, 92);
  cairo_curve_to(cr, cx - 14, 78, cx - r, 64, cx - r, cy);
  cairo_arc(cr, cx, cy, r, kPi, 2 * kPi);
  cairo_curve_to(cr, cx + r, 64, cx + 14, 78, cx, 92);
  cairo_close_path(cr);
  setColor(cr, pin);
  cairo_fill(cr);
  // The tag, pointing up to the left, with its eyelet and string.
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, -kPi / 4);
  cairo_move_to(cr, -22, 0);
  cairo_line_to(cr, -12, -12);
  cairo_line_to(cr, 20, -12);
  cairo_line_to(cr, 20, 12);
  cairo_line_to(cr, -12, 12);
  cairo_close_path(cr);
  setColor(cr, kWhite);
  cairo_fill(cr);
  circle(cr, -11, 0, 3.5);
  setColor(cr, pin);
  cairo_fill(cr);
  cairo_move_to(cr, 0, -4);
  cairo_line_to(cr, 13, -4);
  cairo_move_to(cr, 0, 4);
  cairo_line_to(cr, 9, 4);
  strokeWith(cr, pin, 2.2);
  cairo_restore(cr);
}

// --- the home screen's topic tiles and the upload banner and card ---

// A topic tile's card, about as large as the tile on a 320 or 414 point screen (95 x 133) or a
// 375 one (110 x 154), 1.4 times as high as wide: white with a pale edge; a topic with pictures
// not yet seen carries an accent dot in its top right corner, clear of the cover.
void drawTopicCard(cairo_t* cr, double w, double h, bool unread) {
  roundedRect(cr, 0.5, 0.5, w - 1, h - 1, 4);
  setColor(cr, kWhite);
  cairo_fill_preserve(cr);
  strokeWith(cr, rgb(214, 208, 202), 1);
  cairo_move_to(cr, 4, h - 0.75);
  cairo_line_to(cr, w - 4, h - 0.75);
  strokeWith(cr, rgb(200, 193, 187), 0.5);
  if (!unread) return;
  circle(cr, w - 5.5, 6, 3);
  setColor(cr, kAccent);
  cairo_fill(cr);
}

// A group heading's rule, 50 x 8 points: a hairline ending in a small diamond next to the
// heading (on the right for the left rule).
void drawSectionRule(cairo_t* cr, bool left) {
  const double diamond = left ? 46.5 : 3.5;
  cairo_move_to(cr, left ? 0 : 7, 4);
  cairo_line_to(cr, left ? 43 : 50, 4);
  strokeWith(cr, kLightBorder, 0.8);
  cairo_move_to(cr, diamond, 1.5);
  cairo_line_to(cr, diamond + 2.5, 4);
  cairo_line_to(cr, diamond, 6.5);
  cairo_line_to(cr, diamond - 2.5, 4);
  cairo_close_path(cr);
  setColor(cr, kAccent);
  cairo_fill(cr);
}

// The banner's retry (an arrow going round, in the accent colour) and cancel (a cross, in the
// secondary grey), 20 points square.
void drawUploadAgain(cairo_t* cr) {
  cairo_arc(cr, 10, 10, 6.5, -kPi * 0.35, kPi * 1.45);
  strokeWith(cr, kAccent, 1.8);
  const double a = -kPi * 0.35, tipX = 10 + 6.5 * std::cos(a), tipY = 10 + 6.5 * std::sin(a);
  cairo_move_to(cr, tipX - 4.2, tipY - 1.6);
  cairo_line_to(cr, tipX + 0.6, tipY + 0.4);
  cairo_line_to(cr, tipX - 0.6, tipY + 4.8);
  strokeWith(cr, kAccent, 1.8);
}

void drawUploadCancel(cairo_t* cr) {
  cairo_move_to(cr, 5, 5);
  cairo_line_to(cr, 15, 15);
  cairo_move_to(cr, 15, 5);
  cairo_line_to(cr, 5, 15);
  strokeWith(cr, kSecondary, 1.8);
}

// --- the watermark library and the template picker ---

constexpr double kLibraryStatus = 26;  // the library row's status button

// A down arrow into a tray, in a `side` square: the library's download mark.
void downloadArrow(cairo_t* cr, double cx, double top, double side, RGB color, double width) {
  cairo_move_to(cr, cx, top + side * 0.08);
  cairo_line_to(cr, cx, top + side * 0.62);
  cairo_move_to(cr, cx - side * 0.24, top + side * 0.40);
  cairo_line_to(cr, cx, top + side * 0.64);
  cairo_line_to(cr, cx + side * 0.24, top + side * 0.40);
  strokeWith(cr, color, width);
  cairo_move_to(cr, cx - side * 0.38, top + side * 0.72);
  cairo_line_to(cr, cx - side * 0.38, top + side * 0.90);
  cairo_line_to(cr, cx + side * 0.38, top + side * 0.90);
  cairo_line_to(cr, cx + side * 0.38, top + side * 0.72);
  strokeWith(cr, color, width);
}

// The row's status button: an accent ring around the download mark.
void drawLibraryDownload(cairo_t* cr) {
  const double c = kLibraryStatus / 2;
  circle(cr, c, c, c - 1);
  strokeWith(cr, kAccent, 1.4);
  downloadArrow(cr, c, 6.5, 13, kAccent, 1.5);
}

// The same button once the pack is installed: a green disc with a white tick.
void drawLibraryDownloaded(cairo_t* cr) {
  const double c = kLibraryStatus / 2;
  circle(cr, c, c, c - 0.5);
  setColor(cr, kFollowGreen);
  cairo_fill(cr);
  whiteTick(cr, c, c, 1.5);
}

// The preview's buy button carries a white download mark, 16 points square.
void drawLibraryDownloadWhite(cairo_t* cr) { downloadArrow(cr, 8, 0.5, 15, kWhite, 1.6); }

// The picker's "下载水印" button: a grey download mark, 24 points square, over its title.
void drawPickerDownload(cairo_t* cr) { downloadArrow(cr, 12, 1, 22, kSecondary, 1.8); }

// The frames of the picker's thumbnails, 30 points square with corners of radius 5, stretched
// over the thumbnail by their 10-point caps: the applied one accent and thick, the others a
// thin warm grey that shows on the picker's near-black.
void drawFilterBorder(cairo_t* cr, RGB color, double width) {
  roundedRect(cr, width / 2, width / 2, 30 - width, 30 - width, 5 - width / 2);
  setColor(cr, color);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

// The library's right bar item, 22 points square: a coin with a question mark, for "关于积分".
void drawScoreIntroItem(cairo_t* cr) {
  circle(cr, 11, 11, 9.2);
  strokeWith(cr, kText, 1.5);
  cairo_move_to(cr, 8.0, 8.6);
  cairo_curve_to(cr, 8.0, 6.4, 9.4, 5.6, 11.0, 5.6);
  cairo_curve_to(cr, 12.8, 5.6, 14.0, 6.8, 14.0, 8.3);
  cairo_curve_to(cr, 14.0, 10.4, 11.0, 10.6, 11.0, 12.8);
  strokeWith(cr, kText, 1.6);
  circle(cr, 11, 15.9, 1.1);
  setColor(cr, kText);
  cairo_fill(cr);
}

// The points icon of a ranking row, 14 points square: the points coin with its star, in the
// accent colour.
void drawScoreCellIcon(cairo_t* cr) { markIn(cr, drawBannerScore, kAccent, 0, 0, 14.0 / 18); }

// The places 1 to 3 of a ranking, 22 x 26 points: a ribbon of two tails above a medal in gold,
// silver or bronze with its number in white.
void drawScorePlace(cairo_t* cr, int place) {
  static constexpr RGB kMedals[] = {rgb(222, 171, 56), rgb(168, 170, 176), rgb(191, 122, 74)};
  const RGB medal = kMedals[place - 1];
  for (double side : {-1.0, 1.0}) {
    cairo_move_to(cr, 11 + side * 2.5, 0);
    cairo_line_to(cr, 11 + side * 7.5, 0);
    cairo_line_to(cr, 11 + side * 3.5, 11);
    cairo_line_to(cr, 11 - side * 0.5, 11);
    cairo_close_path(cr);
    setColor(cr, side < 0 ? kAccent : kAccentDark);
    cairo_fill(cr);
  }
  circle(cr, 11, 16.5, 9);
  setColor(cr, medal);
  cairo_fill(cr);
  circle(cr, 11, 16.5, 7.2);
  strokeWith(cr, kWhite, 0.8);
  const std::string number = std::to_string(place);
  double w = 0, h = 0;
  measureText(cr, number, "DejaVu Sans Bold", 10, &w, &h);
  setColor(cr, kWhite);
  drawTextAt(cr, number, "DejaVu Sans Bold", 10, 11 - w / 2, 16.5 - h / 2);
}

// --- camera ---

// The focus marker over the camera's preview, 70 points square: a thin square in warm gold
// with a short tick into the middle of each side, as a phone's camera draws it.
void drawTouchFocus(cairo_t* cr) {
  const double s = 70, inset = 1.5, tick = 6;
  cairo_rectangle(cr, inset, inset, s - 2 * inset, s - 2 * inset);
  const double m = s / 2;
  cairo_move_to(cr, m, inset);
  cairo_line_to(cr, m, inset + tick);
  cairo_move_to(cr, m, s - inset);
  cairo_line_to(cr, m, s - inset - tick);
  cairo_move_to(cr, inset, m);
  cairo_line_to(cr, inset + tick, m);
  cairo_move_to(cr, s - inset, m);
  cairo_line_to(cr, s - inset - tick, m);
  strokeWith(cr, rgb(236, 192, 84), 1.2);
}

// --- the publish form ---

// The topic row's mark: a white "#" for an 18-point square.
void drawHashMark(cairo_t* cr) {
  cairo_move_to(cr, 7.0, 2.5);
  cairo_line_to(cr, 5.6, 15.5);
  cairo_move_to(cr, 12.4, 2.5);
  cairo_line_to(cr, 11.0, 15.5);
  cairo_move_to(cr, 3.0, 6.8);
  cairo_line_to(cr, 15.5, 6.8);
  cairo_move_to(cr, 2.5, 11.2);
  cairo_line_to(cr, 15.0, 11.2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  strokeWith(cr, kWhite, 1.8);
}

// The form's platform toggles, 20 points: the platform's mark in a light grey, or in its colour
// once chosen.
constexpr double kSendToggle = 20;

// The shutter halves over the live square, in the 320-point design (the camera scales them by
// the screen width / 320): each covers half the square in the camera's dark brown, with a
// lighter lip and a half aperture ring along the edge where the two meet.
constexpr double kOverlayWidth = 320, kOverlayHeight = 160;
constexpr RGB kCameraDark = rgb(22, 18, 17);
constexpr RGB kCameraPanel = rgb(40, 30, 28);
constexpr RGB kCameraLine = rgb(59, 49, 47);
constexpr RGB kCameraText = rgb(180, 170, 163);

void drawShutterHalf(cairo_t* cr, bool upper) {
  const double edge = upper ? kOverlayHeight : 0;  // where the halves meet
  cairo_rectangle(cr, 0, 0, kOverlayWidth, kOverlayHeight);
  setColor(cr, kCameraPanel);
  cairo_fill(cr);
  // Blades: soft diagonal bands fanning out from the middle of the meeting edge.
  for (int i = 0; i < 7; ++i) {
    const double a = kPi * (i + 0.5) / 7;
    const double dx = std::cos(a), dy = std::sin(a) * (upper ? -1 : 1);
    cairo_move_to(cr, kOverlayWidth / 2 + dx * 40, edge + dy * 40);
    cairo_line_to(cr, kOverlayWidth / 2 + dx * 400, edge + dy * 400);
    strokeWith(cr, kCameraDark, 1.2);
  }
  // The half ring of the aperture and the lip along the edge.
  cairo_new_sub_path(cr);
  if (upper) {
    cairo_arc(cr, kOverlayWidth / 2, edge, 38, kPi, 2 * kPi);
  } else {
    cairo_arc(cr, kOverlayWidth / 2, edge, 38, 0, kPi);
  }
  strokeWith(cr, kCameraLine, 3);
  cairo_rectangle(cr, 0, upper ? edge - 2 : 0, kOverlayWidth, 2);
  setColor(cr, kCameraLine);
  cairo_fill(cr);
}

// The rule-of-thirds grid over the square: two thin white lines each way, slightly see-through.
void drawGridLines(cairo_t* cr) {
  for (int i = 1; i <= 2; ++i) {
    const double at = std::round(kOverlayWidth * i / 3) + 0.25;
    cairo_move_to(cr, at, 0);
    cairo_line_to(cr, at, kOverlayWidth);
    cairo_move_to(cr, 0, at);
    cairo_line_to(cr, kOverlayWidth, at);
  }
  setColor(cr, kWhite, 0.6);
  cairo_set_line_width(cr, 0.5);
  cairo_stroke(cr);
}

// Tool strip buttons, 24 points square, light grey; "on" states in the accent colour.
void drawGridButton(cairo_t* cr, bool on) {
  roundedRect(cr, 3, 3, 18, 18, 2);
  for (int i = 1; i <= 2; ++i) {
    cairo_move_to(cr, 3 + 6 * i, 3);
    cairo_line_to(cr, 3 + 6 * i, 21);
    cairo_move_to(cr, 3, 3 + 6 * i);
    cairo_line_to(cr, 21, 3 + 6 * i);
  }
  strokeWith(cr, on ? kAccent : kCameraText, 1.4);
}

void boltPath(cairo_t* cr, double x, double y) {
  cairo_move_to(cr, x + 7.5, y + 1.5);
  cairo_line_to(cr, x + 2, y + 12.5);
  cairo_line_to(cr, x + 7, y + 12.5);
  cairo_line_to(cr, x + 5.5, y + 20.5);
  cairo_line_to(cr, x + 12, y + 8.5);
  cairo_line_to(cr, x + 7, y + 8.5);
  cairo_line_to(cr, x + 9.5, y + 1.5);
  cairo_close_path(cr);
}

// The flash modes: a bolt; "on" filled in the accent colour, "auto" with a small A, "off"
// outlined and struck through.
void drawFlash(cairo_t* cr, int mode) {
  if (mode == 1) {
    boltPath(cr, 5.5, 1);
    setColor(cr, kAccent);
    cairo_fill(cr);
    return;
  }
  boltPath(cr, mode == 2 ? 1.5 : 5.5, 1);
  setColor(cr, kCameraText);
  if (mode == 2) {
    cairo_fill(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 10);
    cairo_move_to(cr, 15, 21);
    cairo_show_text(cr, "A");
    return;
  }
  cairo_set_line_width(cr, 1.3);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
  cairo_move_to(cr, 4, 3);
  cairo_line_to(cr, 20, 21);
  strokeWith(cr, kCameraText, 1.5);
}

// Front / back camera: a small camera body with two turning arrows; "on" (front in use) in the
// accent colour.
void drawCameraPosition(cairo_t* cr, bool on) {
  const RGB c = on ? kAccent : kCameraText;
  roundedRect(cr, 2, 6, 24, 16, 3);
  roundedRect(cr, 10, 3, 8, 4, 1);
  strokeWith(cr, c, 1.4);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 14, 14, 4.5, kPi * 1.1, kPi * 1.9);
  strokeWith(cr, c, 1.3);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 14, 14, 4.5, kPi * 0.1, kPi * 0.9);
  strokeWith(cr, c, 1.3);
  // Arrow heads at the ends of the arcs.
  cairo_move_to(cr, 17.6, 9.2);
  cairo_line_to(cr, 18.6, 11.6);
  cairo_line_to(cr, 16.1, 11.9);
  strokeWith(cr, c, 1.3);
  cairo_move_to(cr, 10.4, 18.8);
  cairo_line_to(cr, 9.4, 16.4);
  cairo_line_to(cr, 11.9, 16.1);
  strokeWith(cr, c, 1.3);
}

// The shutter button, 66 points: a white ring round an accent disc.
void drawTakePhoto(cairo_t* cr) {
  circle(cr, 33, 33, 31);
  strokeWith(cr, kWhite, 3);
  circle(cr, 33, 33, 25);
  setColor(cr, kAccent);
  cairo_fill(cr);
  circle(cr, 33, 33, 25);
  strokeWith(cr, kAccentDark, 1);
}

// --- the topic page and the topic picker ---

// The take-photo button floating over a topic's pictures, 60 points: an accent disc with a soft
// rim and a white camera.
constexpr double kTakePhoto = 60;

void drawTakePhotoRed(cairo_t* cr) {
  const double c = kTakePhoto / 2;
  circle(cr, c, c, c - 0.5);
  setColor(cr, kWhite, 0.85);
  cairo_fill(cr);
  circle(cr, c, c, c - 4);
  setColor(cr, kAccent);
  cairo_fill(cr);
  setColor(cr, kWhite);
  roundedRect(cr, c - 5, c - 11, 10, 5, 1.5);  // the viewfinder hump
  cairo_fill(cr);
  roundedRect(cr, c - 13, c - 8, 26, 18, 3.5);  // the body
  cairo_fill(cr);
  circle(cr, c, c + 1, 6.2);
  setColor(cr, kAccent);
  cairo_fill(cr);
  circle(cr, c, c + 1, 4.2);
  setColor(cr, kWhite);
  cairo_fill(cr);
}

// The one-time tip above the take-photo button, 150 x 36 points: a dark bubble pointing down at
// the button with its invitation.
constexpr double kTipWidth = 150, kTipHeight = 36;

void drawTopicCreateTip(cairo_t* cr) {
  const double body = kTipHeight - 6;
  roundedRect(cr, 0.5, 0.5, kTipWidth - 1, body, 6);
  cairo_move_to(cr, kTipWidth / 2 - 6, body);
  cairo_line_to(cr, kTipWidth / 2, kTipHeight - 0.5);
  cairo_line_to(cr, kTipWidth / 2 + 6, body);
  cairo_close_path(cr);
  setColor(cr, rgb(22, 18, 17), 0.85);
  cairo_fill(cr);
  const std::string text = "拍照参与这个话题";
  const std::string family = "Noto Sans CJK SC";
  double w = 0, h = 0;
  measureText(cr, text, family, 13, &w, &h);
  setColor(cr, kWhite);
  drawTextAt(cr, text, family, 13, (kTipWidth - w) / 2, (body - h) / 2 + 0.5);
}

// The order marks, 14 points: a clock (newest first) and a flame (hottest in 24 hours).
constexpr double kSortMark = 14;

void drawSortTime(cairo_t* cr) {
  circle(cr, 7, 7, 5.9);
  strokeWith(cr, kText, 1.3);
  cairo_move_to(cr, 7, 3.8);
  cairo_line_to(cr, 7, 7.2);
  cairo_line_to(cr, 9.6, 8.6);
  strokeWith(cr, kText, 1.3);
}

void drawSortHot(cairo_t* cr) {
  cairo_move_to(cr, 7.4, 0.8);
  cairo_curve_to(cr, 8.2, 3.6, 12.4, 5.4, 12.2, 9.0);
  cairo_curve_to(cr, 12.0, 11.6, 9.8, 13.3, 7.0, 13.3);
  cairo_curve_to(cr, 4.2, 13.3, 1.8, 11.6, 1.8, 8.8);
  cairo_curve_to(cr, 1.8, 6.6, 3.2, 5.2, 4.2, 4.2);
  cairo_curve_to(cr, 4.2, 5.8, 4.8, 6.8, 5.8, 7.2);
  cairo_curve_to(cr, 5.4, 4.8, 6.2, 2.6, 7.4, 0.8);
  cairo_close_path(cr);
  setColor(cr, kAccent);
  cairo_fill(cr);
  cairo_move_to(cr, 7.0, 12.2);
  cairo_curve_to(cr, 5.6, 12.2, 4.8, 11.2, 4.8, 10.2);
  cairo_curve_to(cr, 4.8, 9.0, 6.0, 8.4, 6.8, 7.4);
  cairo_curve_to(cr, 7.4, 8.6, 9.2, 9.2, 9.2, 10.4);
  cairo_curve_to(cr, 9.2, 11.4, 8.2, 12.2, 7.0, 12.2);
  cairo_close_path(cr);
  clearFill(cr);
}

// Closing the order chooser, 20 points: an upward chevron, the panel rolling back up.
void drawSortClose(cairo_t* cr) {
  cairo_move_to(cr, 4, 13);
  cairo_line_to(cr, 10, 7);
  cairo_line_to(cr, 16, 13);
  strokeWith(cr, kText, 2.0);
}

// A chosen row's check mark, 16 points: a green disc with a white tick.
void drawCheckYes(cairo_t* cr) {
  circle(cr, 8, 8, 7.5);
  setColor(cr, kFollowGreen);
  cairo_fill(cr);
  whiteTick(cr, 8, 8.2, 1.0);
}

// A rejected guess, 16 points: a grey disc with a white cross.
void drawCheckNo(cairo_t* cr) {
  circle(cr, 8, 8, 7.5);
  setColor(cr, kLightBorder);
  cairo_fill(cr);
  cairo_move_to(cr, 5.2, 5.2);
  cairo_line_to(cr, 10.8, 10.8);
  cairo_move_to(cr, 10.8, 5.2);
  cairo_line_to(cr, 5.2, 10.8);
  strokeWith(cr, kWhite, 1.8);
}

// The disclosure chevron on a dark row, 8 x 13 points.
void drawAccessoryWhite(cairo_t* cr) {
  chevron(cr, 1.8, 1.8, 6.2, 6.5, 11.2);
  strokeWith(cr, kWhite, 1.5);
}

// The header's follow-topic backgrounds, 80 x 28 points: a green outline (follow) or a grey one
// (followed) around the title.
constexpr double kTopicFollowWidth = 80, kTopicFollowHeight = 28;

void drawTopicFollow(cairo_t* cr, RGB color) {
  roundedRect(cr, 0.5, 0.5, kTopicFollowWidth - 1, kTopicFollowHeight - 1, 4);
  setColor(cr, kWhite);
  cairo_fill_preserve(cr);
  strokeWith(cr, color, 1.0);
}

// The header's share button, 24 points: the share mark in the secondary grey.
void drawTopicShare(cairo_t* cr) { markIn(cr, drawShareMark, kSecondary, 1.5, 1.5, 21.0 / 18); }

// The discover feature card's fade: clear at the top to dark at the foot, under the white texts;
// stretched to the picture's width.
void drawDiscoverFeatureOverlay(cairo_t* cr) {
  cairo_pattern_t* fade = cairo_pattern_create_linear(0, 0, 0, 130);
  cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, 0);
  cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, 0.6);
  cairo_rectangle(cr, 0, 0, 320, 130);
  cairo_set_source(cr, fade);
  cairo_fill(cr);
  cairo_pattern_destroy(fade);
}

// The create-topic mark: a plus in a ring.
void drawCreateTopicIcon(cairo_t* cr, RGB color) {
  circle(cr, 7, 7, 6.2);
  strokeWith(cr, color, 1.2);
  cairo_move_to(cr, 7, 4);
  cairo_line_to(cr, 7, 10);
  cairo_move_to(cr, 4, 7);
  cairo_line_to(cr, 10, 7);
  strokeWith(cr, color, 1.4);
}

}  // namespace

const std::vector<Icon>& icons() {
  static const std::vector<Icon> all = [] {
    std::vector<Icon> v;
    auto tab = [&](const std::string& name, double w, double h, void (*draw)(cairo_t*, bool)) {
      v.push_back({"tabbar_" + name + "_normal", w, h, [draw](cairo_t* cr) { draw(cr, false); }});
      v.push_back({"tabbar_" + name + "_selected", w, h, [draw](cairo_t* cr) { draw(cr, true); }});
    };
    tab("home", 25, 25, drawHome);
    tab("discover", 25, 25, drawDiscover);
    tab("camera", 40, 32, drawCamera);
    tab("message", 25, 25, drawMessage);
    tab("message_new", 25, 25, drawMessageNew);
    tab("profile", 25, 25, drawProfile);
    v.push_back({"nav_left_back", 12, 20, drawBack});
    v.push_back({"cell_accessory_indicator", 8, 13, drawAccessory});
    v.push_back({"tag_item_delete", 15, 15, drawTagDelete});
    v.push_back({"search_icon", 14, 14, drawSearch});
    v.push_back({"pop_close", 30, 30, drawPopClose});
    v.push_back({"photo_pin_icon_nofinish", kPinSide, kPinSide, drawPinUnplaced});
    v.push_back({"photo_pin_icon_finished", kBadgeWidth, kBadgeHeight, drawPinBadge});
    v.push_back({"photo_addPin_mark", 30, 30, drawAddPinMark});
    v.push_back({"photo_category_useful", kKindIcon, kKindIcon, drawKindUseful});
    v.push_back({"photo_category_edible", kKindIcon, kKindIcon, drawKindEdible});
    v.push_back({"photo_category_other", kKindIcon, kKindIcon, drawKindOther});
    v.push_back({"login_logo", 96, 96, drawLoginLogo});
    v.push_back({"login_button_image_sina", kLoginMark, kLoginMark, drawLoginMarkSina});
    v.push_back({"login_button_image_wechat", kLoginMark, kLoginMark, drawLoginMarkWechat});
    v.push_back({"login_button_image_qq", kLoginMark, kLoginMark, drawLoginMarkQQ});
    v.push_back({"follow_button_background_green", kFollowWidth, kFollowHeight,
                 [](cairo_t* cr) { drawFollowBackground(cr, kFollowGreen); }});
    v.push_back({"follow_button_background_gray", kFollowWidth, kFollowHeight,
                 [](cairo_t* cr) { drawFollowBackground(cr, kLightBorder); }});
    v.push_back({"follow_button_border_green", kFollowWidth, kFollowHeight,
                 [](cairo_t* cr) { drawFollowBorder(cr, kFollowGreen); }});
    v.push_back({"follow_button_border_gray", kFollowWidth, kFollowHeight,
                 [](cairo_t* cr) { drawFollowBorder(cr, kLightBorder); }});
    struct BannerIcon {
      const char* name;
      void (*draw)(cairo_t*);
    };
    for (const BannerIcon& icon :
         {BannerIcon{"like", drawBannerLike}, BannerIcon{"comment", drawBannerComment},
          BannerIcon{"tag", drawBannerTag}, BannerIcon{"follow", drawBannerFollow}, BannerIcon{"pin", drawBannerPin},
          BannerIcon{"game", drawBannerGame}, BannerIcon{"system", drawBannerSystem},
          BannerIcon{"score", drawBannerScore}, BannerIcon{"warning", drawBannerWarning}})
      v.push_back({std::string("message_icon_") + icon.name, kBannerIcon, kBannerIcon, icon.draw});
    v.push_back({"image_placeholder70", kRowPlaceholder, kRowPlaceholder, drawRowImagePlaceholder});
    v.push_back({"picture_detail_toolbar_pinned", 16, 16, drawPinned});
    // Invite for points, the intro quiz with its login page, the push card.
    v.push_back({"invite_share_session", kLoginMark, kLoginMark, drawLoginMarkWechat});
    v.push_back({"invite_share_timeline", kLoginMark, kLoginMark, drawMomentsMark});
    v.push_back({"invite_share_weibo", kLoginMark, kLoginMark, drawLoginMarkSina});
    v.push_back({"scorecharts_intro_line", 230, 6, drawScoreDivider});
    v.push_back({"game_share_wechat", kLoginMark, kLoginMark, drawMomentsMark});
    v.push_back({"game_skip", 14, 14, drawGameSkip});
    v.push_back({"game_back", 12, 20, drawGameBack});
    v.push_back({"appIntro_login_logo", kIntroPictureWidth, kIntroPictureHeight, drawIntroLogo});
    v.push_back({"appIntro_login_tip", kIntroPictureWidth, kIntroPictureHeight,
                 [](cairo_t* cr) { drawIntroTip(cr, "测试完成！", "登录后保存你的生活态度报告"); }});
    v.push_back({"appIntro_login_tip2", kIntroPictureWidth, kIntroPictureHeight,
                 [](cairo_t* cr) { drawIntroTip(cr, "测试完成！", "你的生活态度报告已经保存"); }});
    v.push_back({"appIntro_login_weibo", kLoginMark, kLoginMark,
                 [](cairo_t* cr) { tintedMark(cr, kIntroWeiboRed, drawLoginMarkSina); }});
    v.push_back({"appIntro_login_wechat", kLoginMark, kLoginMark,
                 [](cairo_t* cr) { tintedMark(cr, kIntroWechatGreen, drawLoginMarkWechat); }});
    v.push_back({"appIntro_login_qq", kLoginMark, kLoginMark,
                 [](cairo_t* cr) { tintedMark(cr, kIntroQQBlue, drawLoginMarkQQ); }});
    v.push_back({"appIntro_follow_normal", 14, 14, [](cairo_t* cr) { drawIntroFollow(cr, false); }});
    v.push_back({"appIntro_follow_selected", 14, 14, [](cairo_t* cr) { drawIntroFollow(cr, true); }});
    v.push_back({"push_logo0", 60, 60, [](cairo_t* cr) { drawPushLogo(cr, false); }});
    v.push_back({"push_logo_game", 60, 60, [](cairo_t* cr) { drawPushLogo(cr, true); }});
    v.push_back({"push_normal", 18, 18, [](cairo_t* cr) { drawPushToggle(cr, false); }});
    v.push_back({"push_selected", 18, 18, [](cairo_t* cr) { drawPushToggle(cr, true); }});
    struct ShareItem {
      const char* name;
      RGB color;
      void (*mark)(cairo_t*);
    };
    for (const ShareItem& item :
         {ShareItem{"weibo", kWeiboRed, drawLoginMarkSina}, ShareItem{"wechat_timeline", kWechatGreen, drawMomentsMark},
          ShareItem{"wechat_session", kWechatGreen, drawLoginMarkWechat},
          ShareItem{"qzone", kQzoneYellow, drawStarMark}, ShareItem{"save", kAccent, drawSaveMark},
          ShareItem{"collect", kAccent, drawCollectMark}, ShareItem{"report", kSecondary, drawReportMark},
          ShareItem{"delete", kSecondary, drawDeleteMark}})
      v.push_back({std::string("share_sheet_") + item.name, kShareItem, kShareItem,
                   [item](cairo_t* cr) { shareBadge(cr, item.color, item.mark); }});
    struct EdgeButton {
      const char* name;
      const char* selectedName;
      void (*mark)(cairo_t*);
      void (*selectedMark)(cairo_t*);
      RGB color;
    };
    for (const EdgeButton& b : {EdgeButton{"follow", "followed", drawBannerFollow, drawFollowedMark, kFollowGreen},
                                EdgeButton{"pin", "pinned", drawBannerPin, drawBannerPin, kAccent},
                                EdgeButton{"like", "liked", drawBannerLike, drawBannerLike, kAccent}}) {
      v.push_back({std::string("timeline_button_") + b.name, kEdgeButton, kEdgeButton,
                   [b](cairo_t* cr) { drawEdgeButton(cr, b.mark, b.color, false); }});
      v.push_back({std::string("timeline_button_") + b.selectedName, kEdgeButton, kEdgeButton,
                   [b](cairo_t* cr) { drawEdgeButton(cr, b.selectedMark, b.color, true); }});
    }
    v.push_back({"timeline_tool_like", kToolIcon, kToolIcon,
                 [](cairo_t* cr) { drawToolMark(cr, drawBannerLike, kSecondary); }});
    v.push_back(
        {"timeline_tool_liked", kToolIcon, kToolIcon, [](cairo_t* cr) { drawToolMark(cr, drawBannerLike, kAccent); }});
    v.push_back({"timeline_tool_comment", kToolIcon, kToolIcon,
                 [](cairo_t* cr) { drawToolMark(cr, drawBannerComment, kSecondary); }});
    v.push_back(
        {"timeline_tool_tag", kToolIcon, kToolIcon, [](cairo_t* cr) { drawToolMark(cr, drawBannerTag, kSecondary); }});
    v.push_back({"timeline_tool_more", 22, kToolIcon, drawToolMore});
    // The picture page's tool bar: comment, tags and like in the secondary colour (like in the
    // accent once liked); the guess mark on a base line while the picture is open for guesses.
    v.push_back({"picture_detail_toolbar_comment", kToolIcon, kToolIcon,
                 [](cairo_t* cr) { drawToolMark(cr, drawBannerComment, kSecondary); }});
    v.push_back({"picture_detail_toolbar_tag", kToolIcon, kToolIcon,
                 [](cairo_t* cr) { drawToolMark(cr, drawBannerTag, kSecondary); }});
    v.push_back({"picture_detail_toolbar_like", kToolIcon, kToolIcon,
                 [](cairo_t* cr) { drawToolMark(cr, drawBannerLike, kSecondary); }});
    v.push_back({"picture_detail_toolbar_liked", kToolIcon, kToolIcon,
                 [](cairo_t* cr) { drawToolMark(cr, drawBannerLike, kAccent); }});
    v.push_back({"picture_detail_toolbar_pin", 16, 16, drawOpenPin});
    v.push_back({"pin_card_bg", 36, 40, drawPinCardBackground});
    v.push_back({"pin_card_red", 12, 12, drawPinCardRed});
    v.push_back({"nav_more", 24, 20, drawNavMore});
    v.push_back({"nav_right_buy", 22, 22, drawNavBuy});
    v.push_back({"feature_top_bg", kFeatureCardWidth, kFeatureCardHeight, drawFeatureTopBackground});
    v.push_back({"feature_kavelin_logo", 130, 34, drawFeatureLogo});
    v.push_back({"feature_arrow_white", 20, 10, drawFeatureArrow});
    v.push_back({"feature_pin_logo", 88, 93, [](cairo_t* cr) { drawFeaturePinLogo(cr, false); }});
    v.push_back({"feature_pin_logo_pressed", 88, 93, [](cairo_t* cr) { drawFeaturePinLogo(cr, true); }});
    v.push_back({"cancel_button_cross", 14, 14, drawCancelCross});
    v.push_back({"line", 2, 0.5, drawLine});
    v.push_back({"share_card_logo", 90, 22, drawShareCardLogo});
    v.push_back({"LaunchImage-700", 320, 480, drawLaunchImage});
    // The home screen's topic tiles and group headings; the upload banner and success card. The
    // card's buttons show the mark of what they do: moments beside "朋友圈", chat beside "微信好友".
    struct TopicCard {
      const char* suffix;
      double w, h;
    };
    for (const TopicCard& card : {TopicCard{"", 95, 133}, TopicCard{"_i6", 110, 154}}) {
      for (bool unread : {false, true})
        v.push_back({std::string("home_topic_cell_bg") + card.suffix + (unread ? "_new" : ""), card.w, card.h,
                     [card, unread](cairo_t* cr) { drawTopicCard(cr, card.w, card.h, unread); }});
    }
    v.push_back({"home_topic_sectionheader_line_left", 50, 8, [](cairo_t* cr) { drawSectionRule(cr, true); }});
    v.push_back({"home_topic_sectionheader_line_right", 50, 8, [](cairo_t* cr) { drawSectionRule(cr, false); }});
    v.push_back({"photo_upload_again", 20, 20, drawUploadAgain});
    v.push_back({"photo_upload_cancel", 20, 20, drawUploadCancel});
    v.push_back({"photo_upload_share_wechat_session", kLoginMark, kLoginMark,
                 [](cairo_t* cr) { tintedMark(cr, kWechatGreen, drawMomentsMark); }});
    v.push_back({"photo_upload_share_wechat_timeline", kLoginMark, kLoginMark,
                 [](cairo_t* cr) { tintedMark(cr, kWechatGreen, drawLoginMarkWechat); }});
    // The watermark library and the template picker.
    v.push_back({"watermark_library_download", kLibraryStatus, kLibraryStatus, drawLibraryDownload});
    v.push_back({"watermark_library_download_finished", kLibraryStatus, kLibraryStatus, drawLibraryDownloaded});
    v.push_back({"watermark_library_download_white", 16, 16, drawLibraryDownloadWhite});
    v.push_back({"camera_watermark_download", 24, 24, drawPickerDownload});
    v.push_back({"camera_filter_border_red", 30, 30, [](cairo_t* cr) { drawFilterBorder(cr, kAccent, 3); }});
    v.push_back({"camera_filter_border_gray", 30, 30, [](cairo_t* cr) { drawFilterBorder(cr, rgb(88, 78, 75), 1); }});
    v.push_back({"scorecharts_intro_nav_item", 22, 22, drawScoreIntroItem});
    // The points ranking's rows.
    v.push_back({"scorecharts_cell_icon", 14, 14, drawScoreCellIcon});
    for (int place = 1; place <= 3; ++place)
      v.push_back(
          {"scorecharts_number" + std::to_string(place), 22, 26, [place](cairo_t* cr) { drawScorePlace(cr, place); }});
    v.push_back({"profile_header_edit_normal", kEdgeButton, kEdgeButton,
                 [](cairo_t* cr) { drawEdgeButton(cr, drawPencilMark, kAccent, false); }});
    v.push_back({"profile_header_edit_pressed", kEdgeButton, kEdgeButton,
                 [](cairo_t* cr) { drawEdgeButton(cr, drawPencilMark, kAccent, true); }});
    v.push_back({"profile_header_share_normal", kEdgeButton, kEdgeButton,
                 [](cairo_t* cr) { drawEdgeButton(cr, drawShareMark, kSecondary, false); }});
    v.push_back({"profile_header_share_pressed", kEdgeButton, kEdgeButton,
                 [](cairo_t* cr) { drawEdgeButton(cr, drawShareMark, kSecondary, true); }});
    v.push_back({"profile_header_score", 16, 16,
                 [](cairo_t* cr) { markIn(cr, drawBannerScore, kAccent, 1.5, 1.5, 13.0 / 18); }});
    v.push_back({"profile_header_finduser", 30, 30, [](cairo_t* cr) { drawCoverButton(cr, drawBannerFollow); }});
    v.push_back({"profile_header_setting", 30, 30, [](cairo_t* cr) { drawCoverButton(cr, drawCogMark); }});
    struct SegmentIcon {
      const char* name;
      void (*mark)(cairo_t*);
    };
    for (const SegmentIcon& icon :
         {SegmentIcon{"list", drawListMark}, SegmentIcon{"grid", drawGridMark}, SegmentIcon{"pin", drawBannerPin}}) {
      v.push_back({std::string("profile_header_") + icon.name + "_normal", 20, 20,
                   [icon](cairo_t* cr) { markIn(cr, icon.mark, kSecondary, 1, 1, 1); }});
      v.push_back({std::string("profile_header_") + icon.name + "_selected", 20, 20,
                   [icon](cairo_t* cr) { markIn(cr, icon.mark, kAccent, 1, 1, 1); }});
    }
    v.push_back({"profile_header_shade_overlay", kProfileWidth, kCoverHeight, drawProfileShade});
    v.push_back({"profile_header_white_overlay", kProfileWidth, 40, drawProfileWhiteOverlay});
    v.push_back({"profile_header_menu_line_bg", kProfileWidth, 40, drawProfileMenuBar});
    v.push_back({"profile_default_cover", kProfileWidth, kCoverHeight, drawDefaultCover});
    v.push_back({"camera_touch_focus", 70, 70, drawTouchFocus});
    v.push_back({"send_photo_pin", 20, 20, [](cairo_t* cr) { markIn(cr, drawBannerPin, kAccent, 1, 1, 1); }});
    v.push_back({"send_photo_topic", 20, 20, [](cairo_t* cr) { markIn(cr, drawHashMark, kAccent, 1, 1, 1); }});
    struct SendToggle {
      const char* name;
      void (*mark)(cairo_t*);
      RGB color;
    };
    for (const SendToggle& t :
         {SendToggle{"weibo", drawLoginMarkSina, kWeiboRed}, SendToggle{"qzone", drawStarMark, kQzoneYellow}}) {
      const double scale = kSendToggle / kLoginMark;
      v.push_back({std::string("send_photo_") + t.name, kSendToggle, kSendToggle,
                   [t, scale](cairo_t* cr) { markIn(cr, t.mark, kLightBorder, 0, 0, scale); }});
      v.push_back({std::string("send_photo_") + t.name + "_selected", kSendToggle, kSendToggle,
                   [t, scale](cairo_t* cr) { markIn(cr, t.mark, t.color, 0, 0, scale); }});
    }
    // The camera screen: shutter halves and grid (320-point design), tool strip, shutter.
    v.push_back({"camera_overlay_up", kOverlayWidth, kOverlayHeight, [](cairo_t* cr) { drawShutterHalf(cr, true); }});
    v.push_back(
        {"camera_overlay_down", kOverlayWidth, kOverlayHeight, [](cairo_t* cr) { drawShutterHalf(cr, false); }});
    v.push_back({"camera_grid_line", kOverlayWidth, kOverlayWidth, drawGridLines});
    v.push_back({"camera_grid_off", 24, 24, [](cairo_t* cr) { drawGridButton(cr, false); }});
    v.push_back({"camera_grid_on", 24, 24, [](cairo_t* cr) { drawGridButton(cr, true); }});
    v.push_back({"camera_flash_off", 24, 24, [](cairo_t* cr) { drawFlash(cr, 0); }});
    v.push_back({"camera_flash_on", 24, 24, [](cairo_t* cr) { drawFlash(cr, 1); }});
    v.push_back({"camera_flash_auto", 24, 24, [](cairo_t* cr) { drawFlash(cr, 2); }});
    v.push_back({"camera_position_front_off", 28, 24, [](cairo_t* cr) { drawCameraPosition(cr, false); }});
    v.push_back({"camera_position_front_on", 28, 24, [](cairo_t* cr) { drawCameraPosition(cr, true); }});
    v.push_back({"camera_takephoto", 66, 66, drawTakePhoto});
    // The topic page, its order chooser and the topic picker.
    v.push_back({"camera_takephoto_red", kTakePhoto, kTakePhoto, drawTakePhotoRed});
    v.push_back({"topic_create_tip", kTipWidth, kTipHeight, drawTopicCreateTip});
    v.push_back({"topic_sort_time", kSortMark, kSortMark, drawSortTime});
    v.push_back({"topic_sort_hot", kSortMark, kSortMark, drawSortHot});
    v.push_back({"topic_sort_close", 20, 20, drawSortClose});
    v.push_back({"message_guess_yes", 16, 16, drawCheckYes});
    // The messages tab: the verdict of a rejected guess and the push-help row's bell and chevron.
    v.push_back({"message_guess_no", 16, 16, drawCheckNo});
    v.push_back({"push_tip_icon", 18, 18, drawBannerSystem});
    v.push_back({"cell_accessory_indicator_white", 8, 13, drawAccessoryWhite});
    v.push_back({"topic_header_button_follow", kTopicFollowWidth, kTopicFollowHeight,
                 [](cairo_t* cr) { drawTopicFollow(cr, kFollowGreen); }});
    v.push_back({"topic_header_button_followed", kTopicFollowWidth, kTopicFollowHeight,
                 [](cairo_t* cr) { drawTopicFollow(cr, kLightBorder); }});
    v.push_back({"topic_header_button_share", 24, 24, drawTopicShare});
    for (const SegmentIcon& icon : {SegmentIcon{"list", drawListMark}, SegmentIcon{"grid", drawGridMark}}) {
      v.push_back({std::string("topic_detail_") + icon.name + "_normal", 20, 20,
                   [icon](cairo_t* cr) { markIn(cr, icon.mark, kSecondary, 1, 1, 1); }});
      v.push_back({std::string("topic_detail_") + icon.name + "_selected", 20, 20,
                   [icon](cairo_t* cr) { markIn(cr, icon.mark, kAccent, 1, 1, 1); }});
    }
    v.push_back({"discover_feature_overlay", 320, 130, drawDiscoverFeatureOverlay});
    v.push_back({"discover_create_topic_icon", 14, 14, [](cairo_t* cr) { drawCreateTopicIcon(cr, kSecondary); }});
    v.push_back({"discover_create_topic_icon_white", 14, 14, [](cairo_t* cr) { drawCreateTopicIcon(cr, kWhite); }});
    return v;
  }();
  return all;
}

cairo_surface_t* renderIcon(const Icon& icon, double scale) {
  const int w = int(std::lround(icon.width * scale));
  const int h = int(std::lround(icon.height * scale));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return surface;
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
  cairo_scale(cr, scale, scale);
  icon.draw(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}

std::string writeIcons(const std::string& folder, int scale) {
  for (const Icon& icon : icons()) {
    cairo_surface_t* surface = renderIcon(icon, scale);
    const std::string file = folder + "/" + icon.name + "@" + std::to_string(scale) + "x.png";
    cairo_status_t status = cairo_surface_status(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_write_to_png(surface, file.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) return file + ": " + cairo_status_to_string(status);
  }
  return {};
}

std::string writeContactSheet(const std::string& file, int scale) {
  const auto& all = icons();
  double maxW = 0, maxH = 0;
  for (const Icon& icon : all) {
    maxW = std::max(maxW, icon.width * scale);
    maxH = std::max(maxH, icon.height * scale);
  }
  const double pad = 12, labelH = 22;
  const double swatchW = maxW + 2 * pad, swatchH = maxH + 2 * pad;
  const double cellW = 2 * swatchW + pad, cellH = swatchH + labelH + pad;
  const int columns = 4;
  const int rows = int((all.size() + columns - 1) / columns);
  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(columns * cellW + pad),
                                                      int(rows * cellH + pad));
  if (cairo_surface_status(sheet) != CAIRO_STATUS_SUCCESS) {
    std::string error = cairo_status_to_string(cairo_surface_status(sheet));
    cairo_surface_destroy(sheet);
    return error;
  }
  cairo_t* cr = cairo_create(sheet);
  cairo_set_source_rgb(cr, 0.97, 0.97, 0.97);
  cairo_paint(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 13);

  for (size_t i = 0; i < all.size(); ++i) {
    const double x = pad + double(i % columns) * cellW, y = pad + double(i / columns) * cellH;
    cairo_surface_t* image = renderIcon(all[i], scale);
    const double iw = cairo_image_surface_get_width(image), ih = cairo_image_surface_get_height(image);
    for (int s = 0; s < 2; ++s) {
      const double sx = x + s * (swatchW + pad);
      cairo_rectangle(cr, sx, y, swatchW, swatchH);
      setColor(cr, s == 0 ? kWhite : kAppBackground);
      cairo_fill(cr);
      cairo_set_source_surface(cr, image, std::round(sx + (swatchW - iw) / 2), std::round(y + (swatchH - ih) / 2));
      cairo_paint(cr);
    }
    cairo_surface_destroy(image);
    setColor(cr, kText);
    cairo_move_to(cr, x, y + swatchH + 16);
    cairo_show_text(cr, all[i].name.c_str());
  }
  cairo_destroy(cr);
  const cairo_status_t status = cairo_surface_write_to_png(sheet, file.c_str());
  cairo_surface_destroy(sheet);
  return status == CAIRO_STATUS_SUCCESS ? std::string() : file + ": " + cairo_status_to_string(status);
}

}  // namespace kvtools
