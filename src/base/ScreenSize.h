#pragma once
// Screen sizes that change layouts: several camera, pin and guess screens place their parts
// differently on the 480-point-high phone; other layouts take one value on the 667-point phone,
// one on the 736-point phone and a third on any other. Main thread only.

namespace kv {

// The main screen's width in points.
double screenWidth();

// Whether the main screen is 480 points high (its height differs from 480 by less than the
// double-precision machine epsilon).
bool isSmallScreen();

// Whether the main screen is `height` points high (within the double-precision machine epsilon).
bool isScreenHeight(double height);

// `at667` on a 667-point-high screen, `at736` on a 736-point-high one, else `other`.
template <class T>
T byScreenHeight(T at667, T at736, T other) {
  return isScreenHeight(667) ? at667 : isScreenHeight(736) ? at736 : other;
}

}  // namespace kv
