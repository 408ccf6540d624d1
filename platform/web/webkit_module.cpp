#include "platform/web/webkit_module.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "kv_webkit_module_path.h"

namespace ui::webkit {

namespace {

constexpr char kEntry[] = "kv_webkit_module";

// The loaded module, and whether the process is leaving (endForExit).
struct Loading {
  std::mutex mutex;
  Module* loaded = nullptr;
  bool leaving = false;
};

Loading& loading() {
  static Loading* l = new Loading();  // never destroyed: a load may end while the exit runs
  return *l;
}

fnd::Result<Module*> load() {
  // The build's own module, by its full path: nothing from outside picks the code loaded.
  const std::string path = KV_WEBKIT_MODULE_PATH;
  // Its symbols stay its own: the app's are not looked up in it, nor its in the app.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    return fnd::Error{"WPE", 5, "the web engine module does not load: " + std::string(why ? why : path)};
  }
  // Never closed: WebKit's thread and objects live as long as the process.
  auto* entry = reinterpret_cast<Module* (*)()>(dlsym(handle, kEntry));
  if (!entry) return fnd::Error{"WPE", 5, "the web engine module " + path + " has no entry point"};
  Module* module = entry();
  std::lock_guard lock(loading().mutex);
  loading().loaded = module;
  // Loaded as the process leaves: nothing may start now.
  if (loading().leaving) module->end(0);
  return module;
}

}  // namespace

const fnd::Result<Module*>& module() {
  static const fnd::Result<Module*> loaded = load();
  return loaded;
}

void endForExit(double limit) {
  Module* loaded = nullptr;
  {
    std::lock_guard lock(loading().mutex);
    loading().leaving = true;
    loaded = loading().loaded;
  }
  if (loaded) loaded->end(limit);
}

}  // namespace ui::webkit
