#pragma once
// libcurl, loaded by the transfer engine's first drive (off the main thread) rather than by the
// dynamic loader before main(): curl and the twenty-odd libraries under it (TLS, Kerberos, LDAP,
// SSH) then load beside the app's launch instead of ahead of it, and not at all in a process
// that makes no request. Internal to platform/net: the engine calls curl through this table only.
#include <curl/curl.h>

#include "platform/foundation/result.h"

namespace net::curl {

// The curl functions the engine calls, by their names without the curl_ prefix.
// clang-format lays such a list out differently on each run: it keeps this one as written.
// clang-format off
#define KV_CURL_FUNCTIONS(X)                                                                            \
  X(global_init) X(easy_init) X(easy_cleanup) X(easy_setopt) X(easy_getinfo) X(easy_strerror)           \
  X(multi_init) X(multi_add_handle) X(multi_remove_handle) X(multi_perform) X(multi_poll)               \
  X(multi_info_read) X(multi_wakeup) X(slist_append) X(slist_free_all)
// clang-format on

struct Library {
#define KV_CURL_MEMBER(name) decltype(&::curl_##name) name = nullptr;
  KV_CURL_FUNCTIONS(KV_CURL_MEMBER)
#undef KV_CURL_MEMBER
};

// curl, loaded and globally set up on the first call; an error naming what is missing when it
// does not load. Later calls return the first answer. Any thread.
const fnd::Result<const Library*>& library();

}  // namespace net::curl
