#pragma once
// The cloud object store's upload client: puts one file into a bucket under a key, with the
// upload token the product's server issued for that bucket and key, as one multipart POST
// ("token", "key", "file") to the store's upload address. Also says where a bucket's files are
// served from.
//
// The addresses come from the settings: "storage.uploadURL" (where files are posted) and
// "storage.bucketURL" (a bucket's public address, "{bucket}" standing for its name). The
// development server stands in for the store; the program points both at it.
//
// The files the app stores are small photos: each goes in one request, never split into blocks,
// so there is nothing to resume and the client writes no upload records of its own. Its record
// folder is made owner-only all the same: the app keeps its uploads in flight there. Main
// thread.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"
#include "platform/net/http_client.h"

namespace svc {

// How one put ended.
struct StorageResponseInfo {
  // The store's HTTP status; 0 when no answer arrived (no connection, the file could not be
  // read, a bad upload address).
  long statusCode = 0;
  // What went wrong, when something did (a transport error or the store's refusal).
  std::optional<fnd::Error> error;

  bool isOK() const { return statusCode == 200; }
};

// The fraction of the file sent so far (0 to 1), for `key`. Main thread.
using StorageProgressHandler = std::function<void(const std::string& key, double percent)>;
// How the put of `key` ended, and the store's answer (its JSON, or null). Main thread.
using StorageCompletionHandler =
    std::function<void(const StorageResponseInfo& info, const std::string& key, const fnd::Value& response)>;

class StorageUploader {
 public:
  // The store's upload address and bucket addresses when the settings give none. Stored files
  // are public and their addresses go into the records the server keeps as plain http ones.
  static constexpr const char kDefaultUploadURL[] = "https://up.storage.kavelin.com";
  static constexpr const char kDefaultBucketURL[] = "http://{bucket}.storage.kavelin.com";

  // A client with the upload record folder `recorderFolder` (made owner-only when missing; a
  // folder that cannot be made is no obstacle to a put).
  explicit StorageUploader(std::filesystem::path recorderFolder);

  const std::filesystem::path& recorderFolder() const { return recorderFolder_; }

  // Puts `file` into the bucket `token` was issued for, under `key`. `progress` (may be empty)
  // hears the fraction sent; `completion` (may be empty) runs once, later: status 200 when the
  // store kept the file, another status when it refused it, 0 when no answer came. The file is
  // read when the call is made.
  void putFile(const std::filesystem::path& file, const std::string& key, const std::string& token,
               StorageProgressHandler progress, StorageCompletionHandler completion);

  // "storage.uploadURL" of the settings.
  static std::string uploadURL();
  // The public address of `bucket`: "storage.bucketURL" with "{bucket}" replaced by the name,
  // without a closing "/".
  static std::string publicAddress(const std::string& bucket);

 private:
  std::filesystem::path recorderFolder_;
  std::shared_ptr<net::HTTPClient> client_;
};

}  // namespace svc
