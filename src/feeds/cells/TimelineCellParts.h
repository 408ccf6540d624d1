#pragma once
// What the picture card, the grid tile and the tool row share inside feeds/cells: the palette,
// the screen width they are laid out for, the description rule and the card shadow.
#include <string>

#include "models/CoreModels.h"
#include "platform/graphics/color.h"
#include "platform/ui/view.h"

namespace kv::timeline {

inline constexpr gfx::Color kAccentColor = gfx::Color::rgb(187, 94, 78);
inline constexpr gfx::Color kBodyColor = gfx::Color::rgb(91, 77, 74);
inline constexpr gfx::Color kSecondaryColor = gfx::Color::rgb(152, 144, 138);
inline constexpr gfx::Color kPhotoLoadingColor = gfx::Color::rgb(244, 242, 239);

// The main screen's width in points.
double screenWidth();

// `value` rounded to single precision, for the sums the layouts take that way.
double singlePrecision(double value);

// The picture's description, or its title when it has none at all (an empty description stays),
// trimmed; when that is empty, "<owner's name>分享了照片", the name trimmed or not as asked.
std::string descriptionText(const PictureModel& picture, bool trimOwnerName);

// The shadow of cards and tiles: black at 0.2 all round the bounds, on an explicit path, the
// layer rasterised at the screen's scale.
void applyCardShadow(ui::View& view);

}  // namespace kv::timeline
