#pragma once
#include <string>
#include <string_view>

namespace fnd {

// Digests of raw bytes, written as lower-case hexadecimal.
std::string md5Hex(std::string_view bytes);
std::string sha1Hex(std::string_view bytes);

}  // namespace fnd
