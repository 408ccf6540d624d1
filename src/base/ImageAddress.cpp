/*
 * Turns server image addresses into URLs; the sized form only appends the resizing suffix to the
 * raw address, then parses the result through the plain form.
 */
#include "base/ImageAddress.h"

#include <string>

namespace kv {

std::optional<fnd::URL> imageURLWithAddress(const Text& address) {
  if (!address || address->empty()) return std::nullopt;
  auto url = fnd::URL::parse(*address);
  if (!url) return std::nullopt;
  return url.value();
}

std::optional<fnd::URL> imageURLWithAddress(const Text& address, int width, int height) {
  if (!address || address->empty()) return std::nullopt;
  return imageURLWithAddress(*address + "?imageView/1/w/" + std::to_string(width) + "/h/" + std::to_string(height));
}

}  // namespace kv
