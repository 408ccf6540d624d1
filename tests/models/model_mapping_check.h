#pragma once
// The promises of the model mapping, checked for one JSON document against every registered
// model class. Shared by the libFuzzer target and the deterministic fuzz test, so it uses no
// test framework.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"

namespace kvtest {

struct MappingCheck {
  std::optional<std::string> failure;      // the first broken promise, if any
  std::vector<std::string> mappedClasses;  // names of the classes the document mapped into
};

// Maps `json` into every registered class. A failure must be a clear model error; a record
// that maps must write back to JSON with exactly its table's keys, map again from that JSON
// to an equal model (and the same JSON), copy to an equal model and archive and restore to an
// equal model of its class.
MappingCheck checkModelMapping(const fnd::Value& json);

// Feeds raw bytes as JSON text through checkModelMapping and as an archive through the
// unarchiver (which must fail cleanly or give a model that archives back to equal).
std::optional<std::string> checkModelBytes(const std::uint8_t* data, std::size_t size);

}  // namespace kvtest
