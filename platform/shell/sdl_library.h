#pragma once
// SDL2, loaded when a desktop window is first asked about rather than by the dynamic loader
// before main(): SDL and the fifty-odd libraries under it (X11, Wayland, audio, D-Bus) are of no
// use to the headless program or the tests, which never open a window. Internal to
// platform/shell: the host calls SDL through this table only.
#include <SDL.h>

#include "platform/foundation/result.h"

namespace shell::sdl {

// The SDL functions the host calls, by their names without the SDL_ prefix.
// clang-format lays such a list out differently on each run: it keeps this one as written.
// clang-format off
#define KV_SDL_FUNCTIONS(X)                                                                                  \
  X(GetError) X(WasInit) X(InitSubSystem) X(QuitSubSystem) X(GetCurrentVideoDriver) X(GetHint) X(SetHint)    \
  X(GetDisplayUsableBounds) X(CreateWindow) X(DestroyWindow) X(GetWindowSize) X(SetWindowSize)               \
  X(CreateRenderer) X(DestroyRenderer) X(GetRendererOutputSize) X(SetRenderDrawColor) X(RenderClear)         \
  X(RenderCopy) X(RenderPresent) X(RenderReadPixels) X(CreateTexture) X(DestroyTexture) X(UpdateTexture)     \
  X(StartTextInput) X(StopTextInput) X(PollEvent) X(WaitEventTimeout) X(ShowWindow)
// clang-format on

struct Library {
#define KV_SDL_MEMBER(name) decltype(&::SDL_##name) name = nullptr;
  KV_SDL_FUNCTIONS(KV_SDL_MEMBER)
#undef KV_SDL_MEMBER
};

// SDL, loaded on the first call (the process's own copy when it is linked in already); an
// error naming what is missing when it does not load. Later calls return the first answer.
// Main thread.
const fnd::Result<const Library*>& library();

}  // namespace shell::sdl
