#include "platform/shell/sdl_library.h"

#include <dlfcn.h>

#include <string>

namespace shell::sdl {

namespace {

// SDL2's stable ABI: the name the dynamic loader would have looked for.
constexpr char kSoname[] = "libSDL2-2.0.so.0";

fnd::Result<const Library*> load() {
  void* handle = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    return fnd::Error{"shell", 3, std::string("SDL2 does not load: ") + (why ? why : kSoname)};
  }
  // Never closed: SDL's video and its threads may outlive any one host.
  static Library table;
#define KV_SDL_LOOKUP(name)                                                         \
  table.name = reinterpret_cast<decltype(table.name)>(dlsym(handle, "SDL_" #name)); \
  if (!table.name) return fnd::Error{"shell", 3, std::string(kSoname) + " has no SDL_" #name};
  KV_SDL_FUNCTIONS(KV_SDL_LOOKUP)
#undef KV_SDL_LOOKUP
  return &table;
}

}  // namespace

const fnd::Result<const Library*>& library() {
  static const fnd::Result<const Library*> loaded = load();
  return loaded;
}

}  // namespace shell::sdl
