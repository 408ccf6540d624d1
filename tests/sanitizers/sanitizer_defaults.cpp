// Linked into every program of the sanitized tree (KV_BUILD_FUZZ): the sanitizers' defaults, so
// the tools that run during the build, the tests, the program and the fuzz targets all stop at
// the first finding, leaks included, without any environment to remember. Options given in
// ASAN_OPTIONS, UBSAN_OPTIONS or LSAN_OPTIONS still win, one by one.
extern "C" {

const char* __asan_default_options() { return "halt_on_error=1:detect_leaks=1:strict_string_checks=1"; }

const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

// Only leaks inside system libraries are forgiven, as the file lists them.
const char* __lsan_default_options() { return "suppressions=" KV_LSAN_SUPPRESSIONS ":print_suppressions=0"; }

// Libraries loaded on demand (SDL's video back ends, media plug-ins) stay mapped to the end: one
// unloaded early leaves its allocations with no module to name, so a leak it kept could be
// neither told apart from ours nor forgiven by the file's list of system libraries.
int dlclose(void*) { return 0; }
}
