#pragma once
// The share card: a photo on a light card with a short text under it (at most five lines,
// centred, cut in the middle when longer), the date and the app's wordmark. It is laid out by a
// pure function and drawn straight into a bitmap, so it can be made off the main thread.
#include <optional>
#include <string>

#include "platform/foundation/date.h"
#include "platform/graphics/attributed_string.h"
#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"

namespace kv {

struct ShareCardLayout {
  static constexpr double kWidth = 320;
  static constexpr double kInset = 15;
  static constexpr int kTextLines = 5;
  static constexpr gfx::Color kBackground = gfx::Color::rgb(237, 237, 233);
  // The text's size on a shared picture's card, and on the card of a photo just published.
  static constexpr double kTextSize = 12;
  static constexpr double kPublishedTextSize = 13;

  gfx::Size size;                 // kWidth by what the parts need
  gfx::Rect photo;                // (15, 15, 290, 290)
  std::optional<gfx::Rect> text;  // none for an empty text
  gfx::Rect date;
  gfx::Rect logo;
};

// The card's text and date as they are set: "FZQKBYSJW--GB1-0" at `textSize` points in RGB
// 152/144/138 with line spacing 3, centred, cut in the middle; the date at 9 points in RGB
// 203/197/192.
gfx::AttributedString shareCardText(const std::string& text, double textSize = ShareCardLayout::kTextSize);
gfx::AttributedString shareCardDate(const std::string& date);
// `date` as the card writes it: "MMM dd, yyyy" in English ("Dec 12, 2026"), in the device's
// time zone.
std::string shareCardDateText(const fnd::Date& date);

// Where each part goes: the photo 15 points in; the text sized to fit (at most five lines 230
// points wide), centred, 25 points under the photo; the date centred 5 points under the text
// (25 under the photo without text); the logo of `logoSize` centred 15 points under the date;
// 20 points below it the card ends. Any thread.
ShareCardLayout shareCardLayout(const std::string& text, const std::string& date, gfx::Size logoSize,
                                double textSize = ShareCardLayout::kTextSize);

// The card drawn at `scale` (opaque): `photo` stretched over its square (the background shows
// when it is null), the text, the date and the bundle image "share_card_logo". Null when the
// bitmap cannot be made. Any thread.
gfx::ImagePtr drawShareCard(const gfx::ImagePtr& photo, const std::string& text, const std::string& date, double scale,
                            double textSize = ShareCardLayout::kTextSize);

}  // namespace kv
