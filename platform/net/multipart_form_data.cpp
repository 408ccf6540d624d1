/*
 * Writes a multipart/form-data body from the parts that appendField and appendFile queue. Each
 * append clears built_. The first contentType or body call after an append runs build, which picks
 * a new random boundary that no part's bytes contain and writes the whole body into body_. Both
 * getters read that one cached build, so the boundary they report matches the body until the next
 * append.
 */
#include "platform/net/multipart_form_data.h"

#include <random>

namespace net {

namespace {

// A header's quoted value: quotes, backslashes and line breaks would end the header early, so
// they are written percent-encoded, as browsers write them in form posts.
std::string quotedValue(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "%22"; break;
      case '\\': out += "%5C"; break;
      case '\r': out += "%0D"; break;
      case '\n': out += "%0A"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

std::string randomBoundary() {
  static constexpr char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  thread_local std::mt19937_64 generator{std::random_device{}()};
  // sizeof counts the array's terminating null, so sizeof - 2 is the index of the last letter: 61
  // for these 62 characters.
  std::uniform_int_distribution<size_t> pick(0, sizeof(kAlphabet) - 2);
  std::string boundary = "----KavelinFormBoundary";
  for (int i = 0; i < 24; ++i) boundary += kAlphabet[pick(generator)];
  return boundary;
}

}  // namespace

void MultipartFormData::appendField(std::string name, std::string value) {
  parts_.push_back({std::move(name), false, {}, {}, std::move(value)});
  built_ = false;
}

void MultipartFormData::appendFile(std::string name, std::string fileName, std::string mimeType, std::string bytes) {
  parts_.push_back({std::move(name), true, std::move(fileName), std::move(mimeType), std::move(bytes)});
  built_ = false;
}

void MultipartFormData::build() const {
  if (built_) return;
  const auto clashes = [this](const std::string& boundary) {
    for (const Part& part : parts_)
      if (part.bytes.find(boundary) != std::string::npos) return true;
    return false;
  };
  // Draws again until no part's bytes contain the boundary.
  do boundary_ = randomBoundary();
  while (clashes(boundary_));

  body_.clear();
  for (const Part& part : parts_) {
    body_ += "--" + boundary_ + "\r\n";
    body_ += "Content-Disposition: form-data; name=" + quotedValue(part.name);
    if (part.isFile) {
      body_ += "; filename=" + quotedValue(part.fileName) + "\r\n";
      body_ += "Content-Type: " + (part.mimeType.empty() ? std::string("application/octet-stream") : part.mimeType);
    }
    // The blank line ends the part's headers: after the name for a field, or after Content-Type
    // for a file.
    body_ += "\r\n\r\n";
    body_ += part.bytes;
    body_ += "\r\n";
  }
  // The closing delimiter carries a trailing "--"; a form with no parts gets only this line.
  body_ += "--" + boundary_ + "--\r\n";
  built_ = true;
}

std::string MultipartFormData::contentType() const {
  build();
  return "multipart/form-data; boundary=" + boundary_;
}

std::string MultipartFormData::body() const {
  build();
  return body_;
}

}  // namespace net
