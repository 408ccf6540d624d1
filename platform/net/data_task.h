#pragma once
// One request in flight: started, cancelled and observed through a shared handle.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"
#include "platform/net/response_serializer.h"
#include "platform/net/url_request.h"

namespace net {

class NetworkActivityIndicator;

// What a finished task hands its completion.
struct DataTaskResult {
  // The answer; none when none arrived (no connection, timeout, cancelled).
  std::optional<HTTPResponse> response;
  // The answer's body bytes, as received (decompressed).
  fnd::Data body;
  // What the response serializer made of the answer; nothing without an answer.
  ResponseObject object;
  // The transport error, or the serializer's; none on success.
  std::optional<fnd::Error> error;
  // Download tasks only: the file holding the whole body, set on success. The file is removed
  // once the completion returns, so a completion that wants it moves it away.
  std::optional<std::filesystem::path> location;
};

using DataTaskCompletion = std::function<void(const DataTaskResult& result)>;

// Reports the body bytes received so far and the size the answer announced (-1 when it
// announced none, or not yet). Runs on the transfer worker's thread, each time more arrived;
// keep it short and hop to the main queue for views.
using TransferProgressHandler = std::function<void(std::int64_t received, std::int64_t expected)>;

// A request's transfer. Made by `HTTPClient`, suspended until `resume()`. While it runs, the
// transfer keeps the task (and the client that made it) alive, so a caller may drop its handle.
// Its completion runs exactly once, on the main thread, and is released afterwards.
//
// A download task (`HTTPClient::downloadTask`) writes the body into a partial file instead of
// memory. The partial file is removed whenever the task does not succeed (transport failure,
// refused status, cancel, a failed write); on success the completion gets it as `location`.
class DataTask : public std::enable_shared_from_this<DataTask> {
 public:
  enum class State { Suspended, Running, Canceling, Completed };

  // A number unique among this process's tasks. Any thread.
  std::uint64_t identifier() const { return identifier_; }
  // Where the task is in its life. Any thread.
  State state() const;
  // The request as it was made. Any thread.
  const URLRequest& originalRequest() const { return request_; }
  // The URL the task is at: the request's, then the final one after redirects once the answer
  // has arrived. Any thread.
  fnd::URL currentURL() const;

  // Starts the transfer and tells the activity indicator. Does nothing unless suspended.
  // Any thread (the indicator is told on the main thread).
  void resume();
  // Stops the task: the completion gets kURLErrorDomain / -999 (cancelled) on the main thread,
  // also when the answer has arrived but is still being read; once the completion has run (or
  // a transport failure is on its way to it) this does nothing. Cancelling a task that was never
  // resumed completes it the same way. Any thread.
  void cancel();

  // --- Progress and downloads ---

  // Sets the handler told as the answer's body arrives (see TransferProgressHandler); an empty
  // one stops the reports. It is released when the task completes. Any thread.
  void setDownloadProgressHandler(TransferProgressHandler handler);
  // The same for the request body as it is sent: the bytes sent so far and the body's size.
  void setUploadProgressHandler(TransferProgressHandler handler);
  // Whether the body goes to a file (a download task). Any thread.
  bool isDownload() const { return partialFile_.has_value(); }

  ~DataTask();

 private:
  friend class HTTPClient;
  friend class TransferEngine;
  struct MadeByClient {
    explicit MadeByClient() = default;
  };

 public:
  // Made by `HTTPClient::dataTask` only.
  // With `downloadFolder`, a download task whose partial file lies in that folder.
  DataTask(MadeByClient, URLRequest request, std::shared_ptr<const ResponseSerializer> serializer,
           DataTaskCompletion completion, std::shared_ptr<const void> keepAlive,
           std::optional<std::filesystem::path> downloadFolder = std::nullopt);

 private:
  // What the transfer produced, before the serializer has read it.
  struct Outcome {
    std::optional<HTTPResponse> response;
    fnd::Data body;
    std::optional<fnd::Error> error;
  };

  bool cancelRequested() const;
  // The transfer worker reports body bytes (download progress).
  void reportProgress(std::int64_t received, std::int64_t expected);
  // The transfer worker reports request body bytes sent (upload progress).
  void reportUploadProgress(std::int64_t sent, std::int64_t total);
  // Where a download task's body is written while it arrives; none for a data task.
  const std::optional<std::filesystem::path>& partialFile() const { return partialFile_; }
  // Ends the task with `outcome` (or as cancelled, if a cancel came first). An answer for the
  // response serializer is read on a background queue first (one answer at a time, in the order
  // they arrived); then the delivery is posted to the main queue. Any thread; the first call wins.
  void finish(Outcome outcome);
  bool cancelledWhileReading() const;
  // Main thread: tells the indicator, runs and releases the completion with the outcome and
  // what the serializer made of it (none when it was not read).
  void deliver(Outcome outcome, std::optional<SerializedResponse> serialized);

  const std::uint64_t identifier_;
  const URLRequest request_;
  const std::shared_ptr<const ResponseSerializer> serializer_;
  const std::optional<std::filesystem::path> partialFile_;

  mutable std::mutex mutex_;
  State state_ = State::Suspended;
  fnd::URL currentURL_;
  TransferProgressHandler progressHandler_;
  TransferProgressHandler uploadProgressHandler_;
  bool reading_ = false;                // the answer is being read, not yet delivered
  bool cancelledWhileReading_ = false;  // a cancel came while it was

  // Main thread only, or before the task is resumed.
  DataTaskCompletion completion_;
  std::shared_ptr<const void> keepAlive_;
  std::shared_ptr<NetworkActivityIndicator> indicator_;  // set while it counts this task
};

}  // namespace net
