#pragma once
// The intro's login page background: the "AppIntro" resource bundle of the app bundle.
#include <string>

namespace kvtools {

// Writes "<bundle>/AppIntro.bundle/appIntro_background.jpg": a 375 x 667-point page at two
// pixels a point, a still life of everyday goods under a light veil in the app's colours,
// darker towards the bottom where the white login buttons lie. Returns "" or a readable error.
std::string writeAppIntroBundle(const std::string& bundle);

}  // namespace kvtools
