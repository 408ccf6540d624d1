/*
 * Sends one file to the object store as a multipart POST and reports back on the main queue.
 * `putFile` reads the whole file first, builds the token, key and file fields, and hands the form
 * to the shared HTTP client. Progress from the transfer thread is merged through a shared relay,
 * so the main queue holds at most one pending progress post per upload. The completion turns any
 * status other than 200 into an error. The upload and bucket addresses are read from the settings
 * on each call.
 */
#include "services/storage/storage_uploader.h"

#include <atomic>

#include "platform/foundation/dispatch_queue.h"
#include "platform/foundation/files.h"
#include "platform/foundation/settings.h"
#include "services/call_log/service_call_log.h"

namespace svc {

namespace {

constexpr const char kStorageErrorDomain[] = "StorageErrorDomain";

// The latest fraction from the transfer thread, handed to the main queue one post at a time.
struct ProgressRelay {
  std::string key;
  StorageProgressHandler handler;
  // Written at each sent chunk and read by the posted block, so the handler always gets the newest
  // fraction.
  std::atomic<double> latest{0};
  // True while a post to the main queue is pending; chunks meanwhile only update `latest`.
  std::atomic<bool> posted{false};
};

}  // namespace

StorageUploader::StorageUploader(std::filesystem::path recorderFolder)
    : recorderFolder_(std::move(recorderFolder)), client_(std::make_shared<net::HTTPClient>()) {
  (void)fnd::files::createPrivateDirectory(recorderFolder_);
}

std::string StorageUploader::uploadURL() {
  return fnd::Settings::shared().text("storage.uploadURL", kDefaultUploadURL);
}

std::string StorageUploader::publicAddress(const std::string& bucket) {
  std::string address = fnd::Settings::shared().text("storage.bucketURL", kDefaultBucketURL);
  for (size_t at = address.find("{bucket}"); at != std::string::npos; at = address.find("{bucket}", at + bucket.size()))
    address.replace(at, 8, bucket);
  while (address.ends_with('/')) address.pop_back();
  return address;
}

void StorageUploader::putFile(const std::filesystem::path& file, const std::string& key, const std::string& token,
                              StorageProgressHandler progress, StorageCompletionHandler completion) {
  ServiceCallLog::shared()->append("storage.putFile");
  // Errors found before any request are still delivered later on the main queue, like the store's
  // answers, with status 0 and a null response.
  const auto fail = [&](fnd::Error error) {
    if (!completion) return;
    fnd::DispatchQueue::main().async([completion, key, error = std::move(error)] {
      completion(StorageResponseInfo{0, error}, key, nullptr);
    });
  };
  auto bytes = fnd::files::read(file);
  if (!bytes)
    return fail(fnd::Error{kStorageErrorDomain, 1, "cannot read the file to upload: " + bytes.error().message});

  net::MultipartFormData form;
  form.appendField("token", token);
  form.appendField("key", key);
  form.appendFile("file", file.filename().string(), "application/octet-stream", std::move(*bytes));

  net::TransferProgressHandler sent;
  if (progress) {
    auto relay = std::make_shared<ProgressRelay>();
    relay->key = key;
    relay->handler = std::move(progress);
    sent = [relay](std::int64_t n, std::int64_t total) {
      // A transfer of unknown or zero size reports no progress, which also avoids dividing by
      // zero.
      if (total <= 0) return;
      relay->latest = static_cast<double>(n) / static_cast<double>(total);
      // `exchange` returns the old flag, so only the chunk that sets it posts. For example, chunks
      // at 0.2, 0.5 and 0.7 before the main queue runs give one call with 0.7.
      if (relay->posted.exchange(true)) return;
      fnd::DispatchQueue::main().async([relay] {
        // Cleared before `latest` is read, so a chunk arriving during the call posts again instead
        // of being lost.
        relay->posted = false;
        relay->handler(relay->key, relay->latest);
      });
    };
  }
  auto task = client_->upload(uploadURL(), form, std::move(sent), [completion, key](const net::DataTaskResult& result) {
    if (!completion) return;
    StorageResponseInfo info;
    if (result.response) info.statusCode = result.response->statusCode;
    info.error = result.error;
    const fnd::Value* json = result.object.json();
    // A transport error is kept as it is. Only an answer without one and with a status other than
    // 200 becomes a refusal, coded with that status.
    if (!info.error && !info.isOK())
      info.error = fnd::Error{kStorageErrorDomain, info.statusCode,
                              "the store refused the file (HTTP " + std::to_string(info.statusCode) + ")"};
    // `json` is null when the body is not JSON; the handler then gets an empty Value.
    completion(info, key, json ? *json : fnd::Value());
  });
  (void)task;
}

}  // namespace svc
