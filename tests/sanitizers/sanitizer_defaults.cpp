// Linked into every program of the sanitized tree (KV_BUILD_FUZZ): the sanitizers' defaults, so
// the tools that run during the build, the tests, the program and the fuzz targets all stop at
// the first finding, leaks included, without any environment to remember. Options given in
// ASAN_OPTIONS, UBSAN_OPTIONS or LSAN_OPTIONS still win, one by one.
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#define KV_ASAN_OPTIONS "halt_on_error=1:detect_leaks=1:strict_string_checks=1"

namespace {

// An allocation's stack is recorded by following frame pointers: cheap, but the walk ends (or
// skips frames) in the system's libraries, which are built without them. Memory that WPE WebKit
// keeps through GLib (g_malloc0) was then recorded with a stack ending in GLib, which the
// suppression naming WebKit cannot match, and failed the run as if it were ours. A program that
// runs WebKit (its CMake property KV_SANITIZER_SLOW_UNWIND) reads the unwind tables at each
// allocation instead, so the stack reaches the library that keeps the memory; so do the test
// cases of kv_test's WEBKIT_CASES, through ASAN_OPTIONS. That is costly (for every program, the
// suite took more than twice the CPU time) and hangs a process whose JIT registers its code's
// unwind tables (Mesa's llvmpipe behind SDL's renderer: libgcc's unwinder allocates under its own
// lock), so windows keep the frame pointers: the property is empty for a program that never opens
// one, else the argument of its runs without one (the shell's tests, which draw with SDL, keep
// them too).
//
// This runs as the sanitizers start, before their shadow memory and their wrappers of the C
// library are ready: it is left uninstrumented and reads /proc/self/cmdline by system calls.
#define KV_BEFORE_SANITIZERS __attribute__((no_sanitize("address", "undefined", "coverage")))
#ifdef KV_SANITIZER_SLOW_UNWIND
KV_BEFORE_SANITIZERS bool sameText(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

KV_BEFORE_SANITIZERS bool unwindsSlowly() {
  const char* argument = KV_SANITIZER_SLOW_UNWIND;
  if (!*argument) return true;
  const long fd = syscall(SYS_openat, AT_FDCWD, "/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  static char line[8192];
  long size = 0;
  while (size < static_cast<long>(sizeof line) - 1) {
    const long got = syscall(SYS_read, fd, line + size, sizeof line - 1 - size);
    if (got <= 0) break;
    size += got;
  }
  syscall(SYS_close, fd);
  line[size] = '\0';
  // The arguments, each ended by a NUL.
  for (long at = 0; at < size; ++at) {
    if (sameText(line + at, argument)) return true;
    while (line[at]) ++at;
  }
  return false;
}
#else
KV_BEFORE_SANITIZERS bool unwindsSlowly() { return false; }
#endif

}  // namespace

extern "C" {

KV_BEFORE_SANITIZERS const char* __asan_default_options() {
  return unwindsSlowly() ? KV_ASAN_OPTIONS ":fast_unwind_on_malloc=0" : KV_ASAN_OPTIONS;
}

const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

// Only leaks inside system libraries are forgiven, as the file lists them.
const char* __lsan_default_options() { return "suppressions=" KV_LSAN_SUPPRESSIONS ":print_suppressions=0"; }

// Libraries loaded on demand (SDL's video back ends, media plug-ins) stay mapped to the end: one
// unloaded early leaves its allocations with no module to name, so a leak it kept could be
// neither told apart from ours nor forgiven by the file's list of system libraries.
int dlclose(void*) { return 0; }
}
