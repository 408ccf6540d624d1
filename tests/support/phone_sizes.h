#pragma once
// The phone sizes the card, header and snapshot tests lay their screens out at: the smallest
// width, the common one and the largest.
#include "platform/ui/core/screen.h"

namespace kvtest {

inline constexpr ui::ScreenModel kPhoneSizes[] = {ui::ScreenModel::Phone320x568, ui::ScreenModel::Phone375x667,
                                                  ui::ScreenModel::Phone414x736};

}  // namespace kvtest
