#include "tools/devserver/signing.h"

#include <algorithm>
#include <vector>

#include "platform/foundation/digest.h"
#include "platform/foundation/settings.h"

namespace devserver {
namespace {

bool sameText(std::string_view a, std::string_view b) {
  // Compares every byte whatever the first difference, so the time taken tells nothing.
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// The signature the app sends with `params` (every entry but "sign" is signed).
std::string signatureOf(const Parameters& params, const std::string& secret) {
  std::vector<std::string> entries;
  for (const auto& [name, value] : params)
    if (name != "sign") entries.push_back(name + "=" + value);
  // Whole entries in byte order (std::string compares its chars as unsigned): "page=" before
  // "page_size=", "Z" before "a", UTF-8 in code-point order.
  std::sort(entries.begin(), entries.end());
  std::string joined;
  for (const auto& entry : entries) joined += (joined.empty() ? "" : "&") + entry;
  return fnd::sha1Hex(secret + "&" + joined + "&" + secret);
}

}  // namespace

fnd::Result<SigningKeys> signingKeys(const fnd::Settings& settings) {
  SigningKeys keys{settings.text("signing.appid", ""), settings.text("signing.secret", "")};
  for (const auto& [name, value] : {std::pair("signing.appid", &keys.appId), std::pair("signing.secret", &keys.secret)})
    if (value->empty()) return fnd::Error{"devserver", 6, std::string("the settings have no text \"") + name + "\""};
  return keys;
}

std::optional<std::string> signatureProblem(const Parameters& params, const SigningKeys& keys) {
  auto appid = params.find("appid");
  if (params.count("appid") != 1 || appid->second != keys.appId) return "missing or unknown appid";
  auto sign = params.find("sign");
  if (params.count("sign") != 1) return "missing signature";
  if (!sameText(signatureOf(params, keys.secret), sign->second)) return "bad signature";
  return std::nullopt;
}

}  // namespace devserver
