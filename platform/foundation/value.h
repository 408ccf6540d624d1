#pragma once
// The dynamic value of the platform: what user defaults store, what a notification's user info
// and a request's parameters hold. null, bool, 64-bit integers, doubles, texts, binary data,
// arrays and dictionaries.
#include <nlohmann/json.hpp>

namespace fnd {

using Value = nlohmann::json;
using Data = nlohmann::json::binary_t;

}  // namespace fnd
