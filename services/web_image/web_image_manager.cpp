/*
 * Resolves an image URL in three tiers: a memory-cache check made inside the call, an asynchronous
 * disk-cache query, then a download through the shared downloader. A WebImageOperation is the
 * caller's handle. Its atomic cancelled flag is checked before every disk or download callback,
 * and its token and weak downloader let cancel detach it from a transfer that other callers may
 * share. Each finished download either adds the URL's key to a mutex-guarded failed set or stores
 * the image in the cache. Later loads check that set before touching the caches, unless they pass
 * RetryFailed.
 */
#include "services/web_image/web_image_manager.h"

#include "platform/foundation/dispatch_queue.h"
#include "platform/foundation/singleton.h"
#include "platform/net/url_error.h"

namespace svc {

namespace {

// Trouble that may be gone on the next try: such a URL is not marked as failed.
bool isPassing(const fnd::Error& error) {
  // Errors of any other domain, such as the downloader's not-an-image or too-large, always mark
  // the URL as failed. Within the transport's domain only the listed codes pass, so a refused
  // status (-1011) is remembered.
  if (error.domain != net::kURLErrorDomain) return false;
  switch (error.code) {
    case net::urlerror::kCancelled:
    case net::urlerror::kTimedOut:
    case net::urlerror::kCannotFindHost:
    case net::urlerror::kCannotConnectToHost:
    case net::urlerror::kNetworkConnectionLost:
    case -1009:  // not connected to the internet
      return true;
    default: return false;
  }
}

// The error is posted to the next main-queue turn rather than reported inside the call, so the
// caller already holds the returned operation when its completion runs.
void failLater(const WebImageCompletion& completed, fnd::Error error, const std::optional<fnd::URL>& url) {
  if (!completed) return;
  fnd::DispatchQueue::main().async(
      [completed, error = std::move(error), url] { completed(nullptr, error, ImageCacheType::None, url); });
}

}  // namespace

void WebImageOperation::cancel() {
  // exchange makes a second cancel return at once, so the token reaches the downloader only once.
  // Moving the token out also drops the operation's hold on it.
  if (cancelled_.exchange(true)) return;
  auto token = std::move(token_);
  if (auto downloader = downloader_.lock()) downloader->cancel(token);
}

std::shared_ptr<WebImageManager> WebImageManager::sharedManager() {
  return fnd::Singleton<WebImageManager>::get([] {
    return std::make_shared<WebImageManager>(ImageCache::sharedImageCache(), std::make_shared<ImageDownloader>());
  });
}

WebImageManager::WebImageManager(std::shared_ptr<ImageCache> cache, std::shared_ptr<ImageDownloader> downloader)
    : cache_(std::move(cache)), downloader_(std::move(downloader)) {}

bool WebImageManager::hasFailed(const fnd::URL& url) const {
  std::lock_guard lock(failedMutex_);
  return failed_.contains(cacheKeyForURL(url));
}

std::shared_ptr<WebImageOperation> WebImageManager::downloadImageWithURL(const std::optional<fnd::URL>& url,
                                                                         WebImageOptions options,
                                                                         WebImageProgress progress,
                                                                         WebImageCompletion completed) {
  // An operation is returned even for the early failures below, so a caller always has a handle to
  // keep or cancel.
  auto op = std::make_shared<WebImageOperation>();
  if (!url) {
    failLater(completed, fnd::Error{kWebImageErrorDomain, kWebImageNoURL, "Trying to load a nil url"}, url);
    return op;
  }
  // This runs before any cache lookup. A URL that failed during a RefreshCached download therefore
  // fails here even while the cache still holds its older image.
  if (!(options & WebImageOption::RetryFailed) && hasFailed(*url)) {
    failLater(completed, net::urlError(-1100, "The image at " + url->absoluteString() + " failed to load before"), url);
    return op;
  }
  // Both cache reads are skipped, and finishDownload then overwrites the cached entry under the
  // same key.
  if (options & WebImageOption::RefreshCached) {
    download(op, *url, options, std::move(progress), std::move(completed));
    return op;
  }

  const std::string key = cacheKeyForURL(*url);
  // A memory hit completes before the operation is returned, so the caller cannot cancel it and
  // must allow its completion to run re-entrantly.
  if (gfx::ImagePtr image = cache_->imageFromMemoryCacheForKey(key)) {
    if (completed) completed(image, std::nullopt, ImageCacheType::Memory, url);
    return op;
  }
  std::weak_ptr<WebImageManager> weak = weak_from_this();
  // The callback holds the operation strongly but the manager weakly. A cancel made during the
  // disk query stops it at the first check, and a manager that is gone by then means no download
  // and no completion.
  cache_->queryDiskCacheForKey(key, [weak, op, url = *url, options, progress = std::move(progress),
                                     completed = std::move(completed)](const gfx::ImagePtr& image) mutable {
    if (op->isCancelled()) return;
    if (image) {
      if (completed) completed(image, std::nullopt, ImageCacheType::Disk, url);
      return;
    }
    if (auto self = weak.lock()) self->download(op, url, options, std::move(progress), std::move(completed));
  });
  return op;
}

void WebImageManager::download(const std::shared_ptr<WebImageOperation>& op, const fnd::URL& url,
                               WebImageOptions options, WebImageProgress progress, WebImageCompletion completed) {
  std::weak_ptr<WebImageManager> weak = weak_from_this();
  std::weak_ptr<WebImageOperation> weakOp = op;
  // cancelled_ is atomic, so this read on the worker thread does not race with cancel on the main
  // thread.
  auto onProgress = [weakOp, progress = std::move(progress)](std::int64_t received, std::int64_t expected) {
    auto live = weakOp.lock();
    if (progress && live && !live->isCancelled()) progress(received, expected);
  };
  // The operation is held by this completion until it runs: callers may drop their handle.
  auto onDone = [weak, op, url, options, completed = std::move(completed)](
                    const gfx::ImagePtr& image, const fnd::Data& data, const std::optional<fnd::Error>& error) {
    // A cancelled caller neither records a failure nor stores the image nor hears the result.
    // Other callers of the same transfer have their own onDone and still do.
    if (op->isCancelled()) return;
    // The cache and the failed set are updated before the caller's completion runs, so a load
    // started from that completion sees the new state.
    if (auto self = weak.lock()) self->finishDownload(url, options, image, data, error);
    if (completed) completed(image, error, ImageCacheType::None, url);
  };
  // Both are kept on the operation so that WebImageOperation::cancel can reach this transfer.
  op->downloader_ = downloader_;
  op->token_ = downloader_->downloadImageWithURL(url, std::move(onProgress), std::move(onDone));
}

void WebImageManager::finishDownload(const fnd::URL& url, WebImageOptions options, const gfx::ImagePtr& image,
                                     const fnd::Data& data, const std::optional<fnd::Error>& error) {
  // This is the same absolute text the downloader joins transfers by, so callers sharing a
  // transfer also share one cache entry.
  const std::string key = cacheKeyForURL(url);
  if (error) {
    // Cancels, timeouts and lost connections leave failed_ untouched, so the next load tries the
    // network again.
    if (!isPassing(*error)) {
      std::lock_guard lock(failedMutex_);
      failed_.insert(key);
    }
    return;
  }
  // Without RetryFailed a key in failed_ never reaches a download, so only a retried load can have
  // a failure to clear.
  if (options & WebImageOption::RetryFailed) {
    std::lock_guard lock(failedMutex_);
    failed_.erase(key);
  }
  // Every caller of a shared download gets the same image: store it once.
  if (cache_->imageFromMemoryCacheForKey(key) != image) cache_->storeImage(image, data, key, true);
}

}  // namespace svc
