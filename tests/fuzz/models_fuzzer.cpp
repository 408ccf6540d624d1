// libFuzzer entry: arbitrary bytes as JSON into every model class, and as an archive.
// Built as its own target with clang (KV_BUILD_FUZZ); the deterministic fuzz test calls the
// same checks without libFuzzer.
#include <cstdio>
#include <cstdlib>

#include "tests/models/model_mapping_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (auto failure = kvtest::checkModelBytes(data, size)) {
    std::fprintf(stderr, "model mapping: %s\n", failure->c_str());
    std::abort();
  }
  return 0;
}
