/*
 * Loads libcurl at run time with dlopen, fills a Library table with each function
 * KV_CURL_FUNCTIONS names, then runs curl's global setup. library() keeps the first result, the
 * table or an error, for every later call. prepareTransfers starts that load on a detached thread
 * so it runs alongside the caller.
 */
#include "platform/net/curl_library.h"

#include <dlfcn.h>

#include <string>
#include <thread>

#include "platform/net/transfers.h"

namespace net::curl {

namespace {

// The name the dynamic loader would have looked for.
constexpr char kSoname[] = "libcurl.so.4";

fnd::Result<const Library*> load() {
  // RTLD_NOW resolves curl's symbols here, so a broken install fails at load rather than inside a
  // transfer.
  void* handle = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    return fnd::Error{"net", 1, std::string("libcurl does not load: ") + (why ? why : kSoname)};
  }
  // Never closed: transfers run as long as the process.
  static Library table;
#define KV_CURL_LOOKUP(name)                                                         \
  table.name = reinterpret_cast<decltype(table.name)>(dlsym(handle, "curl_" #name)); \
  if (!table.name) return fnd::Error{"net", 1, std::string(kSoname) + " has no curl_" #name};
  // One missing function fails the whole load, and the error names it.
  KV_CURL_FUNCTIONS(KV_CURL_LOOKUP)
#undef KV_CURL_LOOKUP
  if (table.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return fnd::Error{"net", 1, "libcurl does not start"};
  return &table;
}

}  // namespace

const fnd::Result<const Library*>& library() {
  // A function-local static is initialised once even when threads race, so concurrent first calls
  // share one load.
  static const fnd::Result<const Library*> loaded = load();
  return loaded;
}

}  // namespace net::curl

void net::prepareTransfers() {
  std::thread([] { (void)curl::library(); }).detach();
}
