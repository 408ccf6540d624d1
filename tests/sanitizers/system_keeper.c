// Stands in for a system library that keeps memory to the end of the process where LeakSanitizer
// cannot see it held (leak_probe.cpp; tests/CMakeLists.txt builds it). Like Debian's GLib and WPE
// WebKit, it is built without frame pointers and without the sanitizers, allocates through GLib's
// g_malloc0 and keeps its pointers only encoded, as fontconfig does. Across the calls to g_malloc0
// the frame-pointer register holds the encoded chain, not a frame's address, so a frame-pointer
// walk of the allocation's stack ends at g_malloc0, before reaching this library.
#include <glib.h>
#include <stdint.h>

static uintptr_t keptChain;

// `blocks` zeroed blocks of `size` bytes (16 at least), each holding the one before it encoded.
void kv_system_keeper_keep(unsigned blocks, gsize size) {
  const uintptr_t key = (uintptr_t)&keptChain * (uintptr_t)0x9e3779b97f4a7c15u;
  uintptr_t* previous = NULL;
  gsize total = 0;
  for (unsigned i = 0; i < blocks; ++i) {
    uintptr_t* block = g_malloc0(size);
    block[0] = (uintptr_t)previous ^ key;
    block[1] = total;
    total += size;
    previous = block;
  }
  keptChain = (uintptr_t)previous ^ key;
}
