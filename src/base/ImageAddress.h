#pragma once
// Addresses of the server's images: a picture's address as a URL, and the address of the copy
// the server resizes for a view ("?imageView/1/w/<width>/h/<height>", in pixels: views ask for
// twice their size in points).
#include <optional>

#include "models/Model.h"
#include "platform/foundation/url.h"

namespace kv {

// `address` as a URL; none for a none or empty address or one that is no absolute URL.
std::optional<fnd::URL> imageURLWithAddress(const Text& address);

// `address` followed by "?imageView/1/w/<width>/h/<height>"; none as above.
std::optional<fnd::URL> imageURLWithAddress(const Text& address, int width, int height);

}  // namespace kv
