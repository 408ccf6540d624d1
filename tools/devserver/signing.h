#pragma once
// How the server tells that a request comes from the app: its parameters carry the app's id
// under "appid" and, under "sign", the SHA-1 of every other "name=value" entry (raw values,
// sorted by byte order, joined by "&") wrapped in the secret the app and the server share.
// Written from those rules alone, not from the app's signing, so a fault in either shows.
#include <optional>
#include <string>

#include "platform/foundation/result.h"
#include "tools/devserver/sample_data.h"

namespace fnd {
class Settings;
}

namespace devserver {

struct SigningKeys {
  std::string appId;
  std::string secret;
};

// The keys of a settings file: the texts "signing.appid" and "signing.secret". The server has no
// keys of its own to fall back on: a missing or empty one is an error, which names the setting
// and never quotes a value.
fnd::Result<SigningKeys> signingKeys(const fnd::Settings& settings);

// Why `params` do not prove they come from the app holding `keys`, or none when they do:
// exactly one "appid", equal to the keys', and exactly one "sign", equal to their signature.
std::optional<std::string> signatureProblem(const Parameters& params, const SigningKeys& keys);

}  // namespace devserver
