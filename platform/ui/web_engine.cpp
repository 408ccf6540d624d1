/*
 * Chooses the engine each new web view gets: the app-installed factory's engine when a factory is
 * set and returns one, otherwise a BasicWebEngine.
 */
#include "platform/ui/web_engine.h"

#include <mutex>

#include "platform/foundation/environment.h"
#include "platform/ui/basic_web_engine.h"

namespace ui {

namespace {

WebEngineFactory& factory() {
  static WebEngineFactory f;
  return f;
}

}  // namespace

std::shared_ptr<WebEngine> makeWebEngine() {
  if (const auto& make = factory()) {
    if (auto engine = make()) return engine;
  }
  return std::make_shared<BasicWebEngine>();
}

void setWebEngineFactory(WebEngineFactory f) {
  static std::once_flag hooked;
  // The reset hook that clears the factory is registered once, on the first call only.
  std::call_once(hooked, [] { fnd::Environment::addResetHook([] { factory() = nullptr; }); });
  factory() = std::move(f);
}

}  // namespace ui
