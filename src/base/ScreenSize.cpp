/*
 * Each call reads the main screen's bounds afresh; nothing is cached.
 */
#include "base/ScreenSize.h"

#include <cmath>
#include <limits>

#include "platform/ui/core/screen.h"

namespace kv {

double screenWidth() { return ui::Screen::main().bounds().size.width; }

bool isSmallScreen() { return isScreenHeight(480); }

bool isScreenHeight(double height) {
  // The comparison is exact in practice: 480.5 is not small.
  return std::abs(ui::Screen::main().bounds().size.height - height) < std::numeric_limits<double>::epsilon();
}

}  // namespace kv
