/*
 * Fetches images over HTTP and joins requests for the same absolute URL into one transfer. Each
 * call gets a token holding the URL key and a caller id; the first caller for a key starts a data
 * task, and later callers join its caller list. Progress goes to every caller. When the transfer
 * ends, an error or refused status finishes at once; otherwise the body is decoded on a global
 * queue within the pixel budget, and each caller is completed on the main queue. Cancelling the
 * last caller drops the download and cancels its task.
 */
#include "services/web_image/image_downloader.h"

#include <algorithm>
#include <vector>

#include "platform/foundation/dispatch_queue.h"
#include "platform/net/response_serializer.h"
#include "platform/net/url_error.h"
#include "services/web_image/image_cache.h"

namespace svc {

namespace {

// `id` matches the token's `id_`, which is how `cancel` finds this caller.
struct Caller {
  std::uint64_t id;
  ImageDownloadProgress progress;
  ImageDownloadCompletion completed;
};

}  // namespace

// One transfer and the callers waiting for it. Callers are guarded by the downloader's mutex.
struct ImageDownloadToken::Download {
  std::shared_ptr<net::DataTask> task;
  std::vector<Caller> callers;
};

// The pixel budget comes from the main screen when the downloader is made.
ImageDownloader::ImageDownloader()
    : client_(std::make_shared<net::HTTPClient>()), maxImagePixels_(screenPictureBudget()) {
  // The body bytes are the image; nothing is parsed on the way.
  client_->setResponseSerializer(nullptr);
}

ImageDownloader::~ImageDownloader() {
  // Downloads are moved out under the lock and cancelled after it, so `cancel` never runs while
  // the mutex is held.
  std::unordered_map<std::string, std::shared_ptr<Download>> running;
  {
    std::lock_guard lock(mutex_);
    running.swap(downloads_);
  }
  for (auto& [key, download] : running)
    if (download->task) download->task->cancel();
}

std::size_t ImageDownloader::currentDownloadCount() const {
  std::lock_guard lock(mutex_);
  return downloads_.size();
}

std::shared_ptr<ImageDownloadToken> ImageDownloader::downloadImageWithURL(const fnd::URL& url,
                                                                          ImageDownloadProgress progress,
                                                                          ImageDownloadCompletion completed) {
  const std::string key = url.absoluteString();
  auto token = std::make_shared<ImageDownloadToken>();
  token->key_ = key;
  std::shared_ptr<Download> download;
  bool start = false;
  {
    std::lock_guard lock(mutex_);
    // `operator[]` inserts an empty slot for a new key; a null slot means this call must start the
    // transfer.
    std::shared_ptr<Download>& slot = downloads_[key];
    if (!slot) {
      slot = std::make_shared<Download>();
      start = true;
    }
    download = slot;
    // Ids only grow, so each token's id is unique among a download's callers.
    token->id_ = nextId_++;
    download->callers.push_back({token->id_, std::move(progress), std::move(completed)});
  }
  token->download_ = download;
  // A joining caller returns at once and gets its callbacks from the running transfer.
  if (!start) return token;

  net::URLRequest request;
  request.url = url;
  request.timeoutInterval = timeout_;
  if (maxBodySize_ > 0) request.maxBodySize = maxBodySize_;
  request.setHeader("Accept", "image/*,*/*;q=0.8");
  // The handlers hold the downloader weakly and do nothing once it is gone.
  std::weak_ptr<ImageDownloader> weak = weak_from_this();
  auto task = client_->dataTask(std::move(request),
                                [weak, key, download, maxPixels = maxImagePixels_](const net::DataTaskResult& result) {
                                  if (auto self = weak.lock()) self->transferEnded(key, download, result, maxPixels);
                                });
  // Weak: the download holds the task, which holds this handler.
  task->setDownloadProgressHandler(
      [weak, weakDownload = std::weak_ptr(download)](std::int64_t received, std::int64_t expected) {
        auto self = weak.lock();
        auto download = weakDownload.lock();
        if (self && download) self->reportProgress(download, received, expected);
      });
  {
    // Attached under the lock because `cancel` reads the task there.
    std::lock_guard lock(mutex_);
    download->task = task;
  }
  task->resume();
  return token;
}

void ImageDownloader::cancel(const std::shared_ptr<ImageDownloadToken>& token) {
  if (!token) return;
  auto download = token->download_.lock();
  if (!download) return;
  std::shared_ptr<net::DataTask> stop;
  {
    std::lock_guard lock(mutex_);
    auto& callers = download->callers;
    // Removes only this token's caller; the others keep waiting.
    std::erase_if(callers, [&](const Caller& c) { return c.id == token->id_; });
    if (!callers.empty()) return;
    auto it = downloads_.find(token->key_);
    // Erased only while the map still holds this download, so a newer download for the same key is
    // left alone.
    if (it != downloads_.end() && it->second == download) downloads_.erase(it);
    stop = download->task;
  }
  // Nobody waits any more. (A transfer that already ended ignores this.)
  if (stop) stop->cancel();
}

void ImageDownloader::reportProgress(const std::shared_ptr<Download>& download, std::int64_t received,
                                     std::int64_t expected) {
  // Handlers are copied under the lock and called after it, so a handler may cancel or start a
  // download without deadlocking on the non-recursive mutex.
  std::vector<ImageDownloadProgress> handlers;
  {
    std::lock_guard lock(mutex_);
    for (const Caller& c : download->callers)
      if (c.progress) handlers.push_back(c.progress);
  }
  for (const auto& handler : handlers) handler(received, expected);
}

void ImageDownloader::transferEnded(const std::string& key, const std::shared_ptr<Download>& download,
                                    const net::DataTaskResult& result, std::int64_t maxPixels) {
  std::optional<fnd::Error> error = result.error;
  // A status the serializer does not accept becomes a bad-server-response error. Without a
  // response there is no status check.
  if (!error && result.response && !net::JSONResponseSerializer::acceptsStatusCode(result.response->statusCode))
    error = net::urlError(net::urlerror::kBadServerResponse,
                          "Request failed: HTTP status " + std::to_string(result.response->statusCode));
  if (error) {
    // On failure, callers get no image and empty bytes.
    finish(key, download, nullptr, {}, error);
    return;
  }
  std::weak_ptr<ImageDownloader> weak = weak_from_this();
  // Decoding runs on a global queue; the body is copied into the block.
  fnd::DispatchQueue::global().async([weak, key, download, maxPixels, data = result.body]() mutable {
    auto decoded = gfx::Image::decode(data, 1, maxPixels);
    gfx::ImagePtr image;
    std::optional<fnd::Error> error;
    if (decoded) image = *decoded;
    else if (decoded.error().code == gfx::kImageTooLarge)
      error = fnd::Error{kImageDownloadErrorDomain, kImageDownloadTooLarge,
                         "The downloaded picture is too large to show: " + decoded.error().message};
    else
      error = fnd::Error{kImageDownloadErrorDomain, kImageDownloadNotAnImage,
                         "The downloaded data is not an image: " + decoded.error().message};
    fnd::DispatchQueue::main().async(
        [weak, key, download, image = std::move(image), data = std::move(data), error = std::move(error)] {
          // Bytes are passed on only with an image, so a caller that caches them stores data that
          // decoded.
          if (auto self = weak.lock()) self->finish(key, download, image, error ? fnd::Data{} : data, error);
        });
  });
}

void ImageDownloader::finish(const std::string& key, const std::shared_ptr<Download>& download,
                             const gfx::ImagePtr& image, const fnd::Data& data,
                             const std::optional<fnd::Error>& error) {
  std::vector<Caller> callers;
  {
    std::lock_guard lock(mutex_);
    auto it = downloads_.find(key);
    // As in `cancel`, a newer download for the key is kept.
    if (it != downloads_.end() && it->second == download) downloads_.erase(it);
    // Callers are swapped out so completions run after the lock; a `cancel` arriving later finds
    // an empty list.
    callers.swap(download->callers);
  }
  for (const Caller& c : callers)
    if (c.completed) c.completed(image, data, error);
}

}  // namespace svc
