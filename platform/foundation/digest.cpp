#include "platform/foundation/digest.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace fnd {
namespace {

std::string digestHex(const EVP_MD* md, std::string_view bytes) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), out, &len, md, nullptr) != 1)
    throw std::runtime_error("digest failed");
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
