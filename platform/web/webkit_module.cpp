#include "platform/web/webkit_module.h"

#include <dlfcn.h>

#include <string>

#include "kv_webkit_module_path.h"

namespace ui::webkit {

namespace {

constexpr char kEntry[] = "kv_webkit_module";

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
  return entry();
}

}  // namespace

const fnd::Result<Module*>& module() {
  static const fnd::Result<Module*> loaded = load();
  return loaded;
}

}  // namespace ui::webkit
