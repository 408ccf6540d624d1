#include "platform/foundation/digest.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <stdexcept>

namespace fnd {
namespace {

// OpenSSL otherwise frees its algorithms in an exit handler, and a cache thread still hashing a key
// while the process ends would then fail; initialising it first without that handler keeps the
// digests working to the last moment. This runs before main, ahead of any other OpenSSL use.
const bool kCryptoReady = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;

std::string digestHex(const EVP_MD* md, std::string_view bytes) {
  (void)kCryptoReady;
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), out, &len, md, nullptr) != 1) throw std::runtime_error("digest failed");
  static const char* hex = "0123456789abcdef";
  std::string text;
  text.reserve(len * 2);
  for (unsigned int i = 0; i < len; ++i) {
    text.push_back(hex[out[i] >> 4]);
    text.push_back(hex[out[i] & 0xf]);
  }
  return text;
}

}  // namespace

std::string md5Hex(std::string_view bytes) { return digestHex(EVP_md5(), bytes); }
std::string sha1Hex(std::string_view bytes) { return digestHex(EVP_sha1(), bytes); }

}  // namespace fnd
