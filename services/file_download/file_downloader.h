#pragma once
// The large-file downloader: saves a URL's body as a file in a folder. The bytes go to a
// partial file while they arrive; the file appears in the folder, under its final name, only
// once the whole body is there. A cancelled or failed download leaves no file behind.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "platform/foundation/result.h"
#include "platform/foundation/url.h"
#include "platform/net/http_client.h"

namespace svc {

// Bytes received so far and the size the answer announced (-1 when unknown). Main thread.
using FileDownloadProgress = std::function<void(std::int64_t receivedBytes, std::int64_t expectedBytes)>;
// Why a download failed. Main thread.
using FileDownloadError = std::function<void(const fnd::Error& error)>;
// Whether the file was saved, and where it is (or would have been). Main thread.
using FileDownloadCompletion = std::function<void(bool finished, const std::filesystem::path& file)>;

class FileDownloader;

// One download, to follow or cancel it.
class FileDownload : public std::enable_shared_from_this<FileDownload> {
 public:
  enum class State { Running, Finished, Failed, Cancelled };

  const fnd::URL& url() const { return url_; }
  // The saved file's path: the folder and the last segment of the URL's path (decoded);
  // "download" when that segment is empty or could leave the folder.
  const std::filesystem::path& destination() const { return destination_; }
  // Main thread.
  State state() const { return state_; }

  // Stops a running download: its partial file is removed and, later on the main queue, the
  // completion gets (false, destination) without the error callback. Nothing once it ended.
  // Main thread.
  void cancel();

  // Made by FileDownloader only.
  FileDownload(fnd::URL url, std::filesystem::path destination, FileDownloadProgress progress, FileDownloadError error,
               FileDownloadCompletion completion);

 private:
  friend class FileDownloader;
  void transferEnded(const net::DataTaskResult& result);
  void progressArrived(std::int64_t received, std::int64_t expected);
  void end(State state, const std::optional<fnd::Error>& error);

  const fnd::URL url_;
  const std::filesystem::path destination_;
  State state_ = State::Running;
  std::shared_ptr<net::DataTask> task_;
  // Released when the download ends, so callers holding the download break no cycles.
  FileDownloadProgress progress_;
  FileDownloadError error_;
  FileDownloadCompletion completion_;
  // The latest progress from the transfer thread, handed to the main queue one post at a time.
  std::atomic<std::int64_t> received_{0}, expected_{-1};
  std::atomic<bool> progressPosted_{false};
};

class FileDownloader : public std::enable_shared_from_this<FileDownloader> {
 public:
  // The app's downloader, made on first use; a new environment makes a new one. Any thread.
  static std::shared_ptr<FileDownloader> sharedDownloader();

  // Make it with std::make_shared.
  FileDownloader();

  // Starts downloading `url` into `folder` (created when missing; an existing file of the same
  // name is replaced once the new one is complete). Callbacks run on the main thread: progress
  // as bytes arrive; on failure (transport, a status outside 200 to 299, a file that cannot be
  // written or moved) the error and then the completion with false; on success the completion
  // with true and the saved file. The downloader keeps the download until it ends, so the
  // handle may be dropped. Main thread.
  std::shared_ptr<FileDownload> startDownload(const fnd::URL& url, const std::filesystem::path& folder,
                                              FileDownloadProgress progress, FileDownloadError error,
                                              FileDownloadCompletion completion);
  // Cancels every running download. Main thread.
  void cancelAllDownloads();
  // Downloads running now. Main thread.
  std::size_t downloadCount() const { return running_.size(); }

 private:
  std::shared_ptr<net::HTTPClient> client_;
  std::set<std::shared_ptr<FileDownload>> running_;
};

}  // namespace svc
