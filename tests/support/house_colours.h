#pragma once
// The app's house colours, as the scene and card tests draw with them and look for them, and a
// colour as the opaque pixel it draws.
#include <cstdint>

#include "platform/graphics/color.h"
#include "platform/graphics/image.h"

namespace kvtest {

inline constexpr gfx::Color kAccent = gfx::Color::rgb(187, 94, 78);
inline constexpr gfx::Color kSecondary = gfx::Color::rgb(152, 144, 138);
inline constexpr gfx::Color kBackground = gfx::Color::rgb(226, 224, 220);
inline constexpr gfx::Color kBody = gfx::Color::rgb(91, 77, 74);

inline gfx::RGBA rgba(gfx::Color c) {
  return {uint8_t(c.red * 255 + 0.5), uint8_t(c.green * 255 + 0.5), uint8_t(c.blue * 255 + 0.5), 255};
}

}  // namespace kvtest
