#pragma once
// What a screen says when it could not load what it shows: the server's refusal gives the
// reason (no such user, no such article); a request that got no answer says the house text.
// Every screen and card that says why a load or a send failed takes its words from here.
#include <string>
#include <string_view>

#include "platform/foundation/result.h"

namespace kv {

// What a failure says when the server gave no reason: no answer, a timeout, an answer that does
// not read, a refusal without a message.
inline constexpr char kServerFailureText[] = "服务器连接异常，请稍后再试";

// The reason the server gave when it refused, else `fallback`.
std::string loadFailureText(const fnd::Error& error, std::string_view fallback = kServerFailureText);

}  // namespace kv
