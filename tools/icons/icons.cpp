#include "tools/icons/icons.h"

#include <algorithm>
#include <cmath>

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
    if (i == 0)
      cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    else
      cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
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

// The frame over a filter's thumbnail, 30 points square, stretched with 10-point caps: the
// chosen filter's in the accent colour, the others' a dim grey on the menu's dark ground.
void drawFilterBorder(cairo_t* cr, RGB colour, double width) {
  roundedRect(cr, width / 2, width / 2, 30 - width, 30 - width, 5);
  strokeWith(cr, colour, width);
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
    for (const BannerIcon& icon : {BannerIcon{"like", drawBannerLike}, BannerIcon{"comment", drawBannerComment},
                                   BannerIcon{"tag", drawBannerTag}, BannerIcon{"follow", drawBannerFollow},
                                   BannerIcon{"pin", drawBannerPin}, BannerIcon{"game", drawBannerGame},
                                   BannerIcon{"system", drawBannerSystem}, BannerIcon{"score", drawBannerScore},
                                   BannerIcon{"warning", drawBannerWarning}})
      v.push_back({std::string("message_icon_") + icon.name, kBannerIcon, kBannerIcon, icon.draw});
    v.push_back({"image_placeholder70", kRowPlaceholder, kRowPlaceholder, drawRowImagePlaceholder});
    v.push_back({"picture_detail_toolbar_pinned", 16, 16, drawPinned});
    v.push_back({"camera_touch_focus", 70, 70, drawTouchFocus});
    v.push_back({"camera_filter_border_red", 30, 30, [](cairo_t* cr) { drawFilterBorder(cr, kAccent, 3); }});
    v.push_back({"camera_filter_border_gray", 30, 30, [](cairo_t* cr) { drawFilterBorder(cr, rgb(78, 72, 68), 1.5); }});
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
