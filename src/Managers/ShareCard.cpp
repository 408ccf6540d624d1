/*
 * Turns a photo, a text and a date into the share card. shareCardLayout stacks the photo, the
 * optional text, the date and the logo down a fixed-width column, measuring the text and date with
 * the same attributed strings that shareCardText and shareCardDate build. drawShareCard then
 * paints each part into an opaque bitmap at the rect the layout gave it, so the measured boxes
 * match what is drawn.
 */
#include "Managers/ShareCard.h"

#include "base/Style.h"
#include "platform/graphics/bitmap_context.h"
#include "platform/graphics/font.h"
#include "platform/graphics/text_layout.h"

namespace kv {
namespace {

constexpr char kCardFont[] = "FZQKBYSJW--GB1-0";
constexpr double kTextGap = 25;    // photo to text (or date)
constexpr double kDateGap = 5;     // text to date
constexpr double kLogoGap = 15;    // date to logo
constexpr double kBottomGap = 20;  // logo to the card's end
// Stands for an unbounded extent when measuring: the text is bounded only in width, the date in
// neither.
constexpr double kNoLimit = 1e9;

// Centres a part of `size` across the card at `top`; a part 100 points wide starts at x = (320 -
// 100) / 2 = 110.
gfx::Rect centred(gfx::Size size, double top) {
  return {(ShareCardLayout::kWidth - size.width) / 2, top, size.width, size.height};
}

}  // namespace

gfx::AttributedString shareCardText(const std::string& text, double textSize) {
  gfx::TextAttributes attributes;
  attributes.font = gfx::Font::named(kCardFont, textSize);
  attributes.foregroundColor = style::kSecondaryText;
  // Line spacing 3 and a middle cut, so a text longer than the line limit keeps both its start and
  // its end.
  attributes.paragraphStyle = gfx::ParagraphStyle{gfx::TextAlignment::Center, 3, gfx::LineBreakMode::TruncateMiddle};
  return gfx::AttributedString(text, attributes);
}

gfx::AttributedString shareCardDate(const std::string& date) {
  gfx::TextAttributes attributes;
  attributes.font = gfx::Font::named(kCardFont, 9);
  attributes.foregroundColor = gfx::Color::rgb(203, 197, 192);
  return gfx::AttributedString(date, attributes);
}

std::string shareCardDateText(const fnd::Date& date) { return fnd::DateFormatter("MMM dd, yyyy", "en").string(date); }

ShareCardLayout shareCardLayout(const std::string& text, const std::string& date, gfx::Size logoSize, double textSize) {
  ShareCardLayout layout;
  const double side = ShareCardLayout::kWidth - 2 * ShareCardLayout::kInset;
  layout.photo = {ShareCardLayout::kInset, ShareCardLayout::kInset, side, side};
  // Where the date goes when there is no text: the photo's bottom 15 + 290 = 305, plus 25, gives
  // 330.
  double dateTop = layout.photo.maxY() + kTextGap;
  if (!text.empty()) {
    // Measured within 230 points (the card's width less 90) and the line limit, then made integral
    // so the rect sits on whole points.
    const gfx::Size size = gfx::measureText(shareCardText(text, textSize), {ShareCardLayout::kWidth - 90, kNoLimit},
                                            ShareCardLayout::kTextLines)
                               .integralSize();
    layout.text = centred(size, layout.photo.maxY() + kTextGap);
    // With text the date moves down: a text 34 points high at 330 puts the date at 330 + 34 + 5 =
    // 369.
    dateTop = layout.text->maxY() + kDateGap;
  }
  layout.date = centred(gfx::measureText(shareCardDate(date), {kNoLimit, kNoLimit}, 1).integralSize(), dateTop);
  layout.logo = centred(logoSize, layout.date.maxY() + kLogoGap);
  // The card's height follows its contents: the logo's bottom plus 20.
  layout.size = {ShareCardLayout::kWidth, layout.logo.maxY() + kBottomGap};
  return layout;
}

gfx::ImagePtr drawShareCard(const gfx::ImagePtr& photo, const std::string& text, const std::string& date, double scale,
                            double textSize) {
  const gfx::ImagePtr logo = gfx::Image::named("share_card_logo");
  // A missing logo image is laid out as an empty size, so the card still ends 15 + 20 points below
  // the date.
  const ShareCardLayout layout = shareCardLayout(text, date, logo ? logo->size() : gfx::Size(), textSize);
  auto bitmap = gfx::BitmapContext::create(layout.size, scale, /*opaque=*/true);
  if (!bitmap) return nullptr;
  gfx::DrawingContext& context = bitmap->context();
  // The whole card is filled first, so the photo's square shows the background when `photo` is
  // null.
  context.setFillColor(ShareCardLayout::kBackground);
  context.fillRect({0, 0, layout.size.width, layout.size.height});
  if (photo) {
    context.setInterpolationQuality(gfx::InterpolationQuality::High);
    context.drawImage(*photo, layout.photo);
  }
  // layout.text is set only for a non-empty text, so an empty text draws nothing and takes no
  // space.
  if (layout.text) context.drawText(shareCardText(text, textSize), *layout.text, ShareCardLayout::kTextLines);
  context.drawText(shareCardDate(date), layout.date, 1);
  if (logo) context.drawImage(*logo, layout.logo);
  return bitmap->image();
}

}  // namespace kv
