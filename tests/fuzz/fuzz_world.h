#pragma once
// The world a fuzz target runs in, made once per process as the tests make theirs: a fresh
// temporary sandbox home (removed at exit), the assembled app bundle, the main run loop on a
// virtual clock and dates from a fixed moment. The settings point the app at a server that
// refuses every connection at once (127.0.0.1, port 1), so what a parser lets through may send
// requests without waiting on any network.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kvfuzz {

// Sets the world up on the first call; the sandbox home.
const std::filesystem::path& world();

// A fresh empty folder inside the sandbox's tmp, for one input: whatever was there is removed.
std::filesystem::path freshFolder(std::string_view name);

// The input as text.
inline std::string_view text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Stops the process with `what` when `holds` is false: a broken promise is a finding.
void check(bool holds, std::string_view what);
// Stops the process with `what`; for checks whose message costs something to build.
[[noreturn]] void fail(std::string_view what);
// A value as JSON text for a message, whatever bytes its texts hold.
std::string describe(const nlohmann::json& value);

}  // namespace kvfuzz
