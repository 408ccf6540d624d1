/*
 * Saves a URL's body to a file through an HTTPClient download task and reports back on the main
 * queue. startDownload builds a FileDownload with its destination, wires the task's completion to
 * transferEnded and its progress to progressArrived, and keeps the download in running_ until the
 * task finishes. transferEnded moves the finished file into place or picks Failed or Cancelled,
 * and end clears the callbacks before calling them once.
 */
#include "services/file_download/file_downloader.h"

#include "platform/foundation/dispatch_queue.h"
#include "platform/foundation/files.h"
#include "platform/foundation/singleton.h"
#include "platform/net/url_error.h"

namespace svc {

namespace {

// The name a URL's file is saved under: the last path segment, decoded, when it is a plain
// name; the server decides that text, so nothing in it may reach outside the folder.
std::string fileNameFor(const fnd::URL& url) {
  // Examples: "/files/a%20b.zip" gives "a b.zip"; "/dir/" leaves an empty segment and gives
  // "download"; "/x/..%2Fetc" decodes to "../etc", which holds '/', and also gives "download". A
  // segment that fails to decode is kept as written.
  const std::string& path = url.path();
  std::string last = path.substr(path.rfind('/') + 1);
  if (auto decoded = fnd::percentDecode(last)) last = *decoded;
  const bool plain = !last.empty() && last != "." && last != ".." &&
                     last.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
  return plain ? last : "download";
}

}  // namespace

// --- One download ------------------------------------------------------------------------------

FileDownload::FileDownload(fnd::URL url, std::filesystem::path destination, FileDownloadProgress progress,
                           FileDownloadError error, FileDownloadCompletion completion)
    : url_(std::move(url)),
      destination_(std::move(destination)),
      progress_(std::move(progress)),
      error_(std::move(error)),
      completion_(std::move(completion)) {}

void FileDownload::cancel() {
  if (state_ != State::Running || !task_) return;
  task_->cancel();
}

void FileDownload::progressArrived(std::int64_t received, std::int64_t expected) {
  received_ = received;
  expected_ = expected;
  // The transfer thread may call this many times before the main queue runs; only the first sets
  // the flag and posts, and the post reads received_ and expected_ when it runs, so it reports the
  // latest values.
  if (progressPosted_.exchange(true)) return;  // the post on its way will carry these values
  fnd::DispatchQueue::main().async([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    // Cleared before calling progress_ so the next arrival posts again.
    self->progressPosted_ = false;
    if (self->state_ == State::Running && self->progress_) self->progress_(self->received_, self->expected_);
  });
}

void FileDownload::transferEnded(const net::DataTaskResult& result) {
  if (result.error) {
    // Only a URL-domain cancellation counts as Cancelled, which ends without the error callback.
    const bool cancelled = result.error->domain == net::kURLErrorDomain &&
                           result.error->code == net::urlerror::kCancelled;
    end(cancelled ? State::Cancelled : State::Failed, cancelled ? std::nullopt : result.error);
    return;
  }
  // The partial file is complete: only now does it take its place in the folder.
  fnd::Status moved = fnd::files::createDirectories(destination_.parent_path());
  if (moved) moved = fnd::files::move(*result.location, destination_);
  if (!moved) {
    // A save failure is reported as a URL error carrying the file system's message.
    end(State::Failed,
        net::urlError(net::urlerror::kCannotWriteToFile, "Could not save the download: " + moved.error().message));
    return;
  }
  end(State::Finished, std::nullopt);
}

void FileDownload::end(State state, const std::optional<fnd::Error>& error) {
  state_ = state;
  task_.reset();
  progress_ = nullptr;
  // Callbacks are moved out and cleared before any runs, so a re-entrant call finds nothing left
  // to call and cycles through their captures are broken.
  FileDownloadError onError = std::move(error_);
  FileDownloadCompletion onCompletion = std::move(completion_);
  error_ = nullptr;
  completion_ = nullptr;
  if (error && onError) onError(*error);
  if (onCompletion) onCompletion(state == State::Finished, destination_);
}

// --- The downloader ----------------------------------------------------------------------------

std::shared_ptr<FileDownloader> FileDownloader::sharedDownloader() { return fnd::Singleton<FileDownloader>::get(); }

FileDownloader::FileDownloader() : client_(std::make_shared<net::HTTPClient>()) {}

std::shared_ptr<FileDownload> FileDownloader::startDownload(const fnd::URL& url, const std::filesystem::path& folder,
                                                            FileDownloadProgress progress, FileDownloadError error,
                                                            FileDownloadCompletion completion) {
  auto download = std::make_shared<FileDownload>(url, folder / fileNameFor(url), std::move(progress), std::move(error),
                                                 std::move(completion));
  net::URLRequest request;
  request.url = url;
  std::weak_ptr<FileDownloader> weak = weak_from_this();
  // The closure holds the download strongly, so it outlives a dropped handle or a gone downloader
  // until the transfer ends; it leaves running_ before its callbacks, so downloadCount() no longer
  // counts it then.
  auto task = client_->downloadTask(std::move(request), [weak, download](const net::DataTaskResult& result) {
    if (auto self = weak.lock()) self->running_.erase(download);
    download->transferEnded(result);
  });
  task->setDownloadProgressHandler(
      [weakDownload = std::weak_ptr(download)](std::int64_t received, std::int64_t expected) {
        if (auto d = weakDownload.lock()) d->progressArrived(received, expected);
      });
  // Set before resume so cancel() has a task to stop.
  download->task_ = task;
  running_.insert(download);
  task->resume();
  return download;
}

void FileDownloader::cancelAllDownloads() {
  // A copy is walked, so a download that leaves running_ during its cancel does not disturb the
  // loop.
  auto running = running_;
  for (const auto& download : running) download->cancel();
}

}  // namespace svc
