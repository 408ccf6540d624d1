// Leaks two blocks of 1024 bytes, each allocated through GLib, and exits: the sanitized tree's
// leak check must forgive them when a listed system library keeps them and fail the process when
// our code does (tests/sanitizers/run_leak_probe.cmake checks both). Who keeps them is the
// argument:
//   system      a library built as the system's are, without frame pointers (system_keeper.c)
//   ours        this program, through g_malloc0
//   ours-glib   this program, through a GLib function that allocates inside GLib (g_strnfill)
// A second argument is left to the sanitizer defaults: the program's (tests/CMakeLists.txt gives
// the probe the kavelin program's), which look for --headless.
// Exit status 2 for a wrong argument.
#include <glib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

extern "C" void kv_system_keeper_keep(unsigned blocks, gsize size);

namespace {

constexpr unsigned kBlocks = 2;
constexpr gsize kSize = 1024;

// Where our blocks are kept, encoded, so that the leak check cannot see them held.
std::uintptr_t ourChain = 0;
constexpr std::uintptr_t kKey = 0x5a5a5a5a5a5a5a5au;

void keep(void* block) {
  std::memcpy(block, &ourChain, sizeof ourChain);
  ourChain = reinterpret_cast<std::uintptr_t>(block) ^ kKey;
}

[[gnu::noinline]] void keepOursThroughMalloc0() {
  for (unsigned i = 0; i < kBlocks; ++i) keep(g_malloc0(kSize));
}

[[gnu::noinline]] void keepOursThroughGlib() {
  for (unsigned i = 0; i < kBlocks; ++i) keep(g_strnfill(kSize - 1, 'k'));
}

}  // namespace

int main(int argc, char** argv) {
  const char* keeper = argc == 2 || argc == 3 ? argv[1] : "";
  if (std::strcmp(keeper, "system") == 0) {
    kv_system_keeper_keep(kBlocks, kSize);
  } else if (std::strcmp(keeper, "ours") == 0) {
    keepOursThroughMalloc0();
  } else if (std::strcmp(keeper, "ours-glib") == 0) {
    keepOursThroughGlib();
  } else {
    std::fprintf(stderr, "usage: %s system|ours|ours-glib [argument]\n", argv[0]);
    return 2;
  }
  std::printf("kept %u blocks of %zu bytes\n", kBlocks, static_cast<size_t>(kSize));
  std::fflush(stdout);  // a leak found at exit ends the process before stdio's own flush
  return 0;
}
