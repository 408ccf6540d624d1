/*
 * Tells whether the main screen counts as the 480-point-high small screen.
 */
#include "base/UIScreen+Size.h"

#include <cmath>
#include <limits>

#include "platform/ui/screen.h"

namespace kv {

bool isSmallScreen() {
  return std::abs(ui::Screen::main().bounds().size.height - 480) < std::numeric_limits<double>::epsilon();
}

}  // namespace kv
