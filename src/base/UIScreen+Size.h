#pragma once
// Screen sizes that change layouts: several camera, pin and guess screens place their parts
// differently on the 480-point-high phone. Main thread only.

namespace kv {

// Whether the main screen is 480 points high (its height differs from 480 by less than the
// double-precision machine epsilon).
bool isSmallScreen();

}  // namespace kv
