#pragma once
// A multipart/form-data body: text fields and files, in the order they are added, each part
// under a boundary that none of their bytes contain.
#include <string>
#include <string_view>
#include <vector>

namespace net {

// Build it, then read `contentType()` and `body()` for the request. The whole body is held in
// memory: meant for the small files the app sends (photos of a few hundred kilobytes). A plain
// value; any thread.
class MultipartFormData {
 public:
  // A text part `name` = `value`.
  void appendField(std::string name, std::string value);
  // A file part `name` holding `bytes`, sent as the file `fileName` of `mimeType`.
  void appendFile(std::string name, std::string fileName, std::string mimeType, std::string bytes);

  // "multipart/form-data; boundary=..." for the body below. Both are made together on first
  // use after a change, so the boundary fits the parts.
  std::string contentType() const;
  std::string body() const;

 private:
  struct Part {
    std::string name;
    bool isFile = false;
    std::string fileName;
    std::string mimeType;
    std::string bytes;
  };
  // Picks a boundary found in no part and writes the body with it.
  void build() const;

  std::vector<Part> parts_;
  mutable bool built_ = false;
  mutable std::string boundary_;
  mutable std::string body_;
};

}  // namespace net
