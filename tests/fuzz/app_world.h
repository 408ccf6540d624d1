#pragma once
// The launched app for the fuzz targets that drive it (pushes, links): launched once in the
// fuzz world, as a returning user (the first launch's intro done), notifications permitted and
// registered, and put in the background, where a push opens what it names.
#include <memory>

#include "platform/ui/core/application.h"

namespace kvfuzz {

// The application, launched on the first call.
std::shared_ptr<ui::Application> launchedApp();

// Lets the app do what an input set going (screens, their requests, their animations), then
// brings it back to where it was launched: every tab's stack at its root, nothing presented,
// the first tab selected.
void settleAndReset();

}  // namespace kvfuzz
