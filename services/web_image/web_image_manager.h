#pragma once
// The image manager: loads an image URL through the image cache (memory, then disk) and, on a
// miss, the image downloader, storing what arrives; remembers URLs that failed.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/foundation/result.h"
#include "platform/foundation/url.h"
#include "platform/graphics/image.h"
#include "services/web_image/image_cache.h"
#include "services/web_image/image_downloader.h"

namespace svc {

// How a load behaves (flags, or-ed together).
using WebImageOptions = unsigned;
namespace WebImageOption {
inline constexpr WebImageOptions None = 0;
// Try a URL again although an earlier download of it failed (without it such a URL fails at
// once, with kURLErrorDomain / -1100).
inline constexpr WebImageOptions RetryFailed = 1u << 0;
// Skip the caches: download again and replace the cached copy.
inline constexpr WebImageOptions RefreshCached = 1u << 1;
}  // namespace WebImageOption

// The errors the image loading makes itself (not the transport's).
inline constexpr const char* kWebImageErrorDomain = "services.webimage";
// A load without a URL.
inline constexpr long kWebImageNoURL = -1;

using WebImageProgress = ImageDownloadProgress;
// The image (null on failure), the error (none on success), where the image came from and the
// URL asked for.
using WebImageCompletion = std::function<void(const gfx::ImagePtr& image, const std::optional<fnd::Error>& error,
                                              ImageCacheType cacheType, const std::optional<fnd::URL>& imageURL)>;

// One load, to cancel it. A cancelled load never calls its completion.
class WebImageOperation {
 public:
  // Stops the load (and its transfer, when nobody else waits for it). Main thread.
  void cancel();
  bool isCancelled() const { return cancelled_; }

 private:
  friend class WebImageManager;
  std::atomic<bool> cancelled_{false};
  std::shared_ptr<ImageDownloadToken> token_;
  std::weak_ptr<ImageDownloader> downloader_;
};

class WebImageManager : public std::enable_shared_from_this<WebImageManager> {
 public:
  // The app's manager over the shared image cache, made on first use; a new environment makes
  // a new one. Any thread.
  static std::shared_ptr<WebImageManager> sharedManager();

  // Make it with std::make_shared.
  WebImageManager(std::shared_ptr<ImageCache> cache, std::shared_ptr<ImageDownloader> downloader);

  const std::shared_ptr<ImageCache>& imageCache() const { return cache_; }
  const std::shared_ptr<ImageDownloader>& imageDownloader() const { return downloader_; }
  // The cache key of a URL: its absolute text.
  static std::string cacheKeyForURL(const fnd::URL& url) { return url.absoluteString(); }

  // Loads `url`: from memory (the completion runs at once, before this returns), else from
  // disk, else by downloading it; a downloaded image is stored in memory and on disk under the
  // URL's key. `progress` runs on the transfer's worker thread while downloading. `completed`
  // runs on the main thread, later except for a memory hit; it gets an error for no URL
  // (kWebImageErrorDomain / kWebImageNoURL), for a URL that failed before (unless
  // RetryFailed), and for a failed download; a failed download marks the URL as failed, except
  // for passing trouble (no connection, timeout, cancel). Main thread.
  std::shared_ptr<WebImageOperation> downloadImageWithURL(const std::optional<fnd::URL>& url, WebImageOptions options,
                                                          WebImageProgress progress, WebImageCompletion completed);

  // Whether a download of `url` failed and it is not retried without RetryFailed. Any thread.
  bool hasFailed(const fnd::URL& url) const;

 private:
  void download(const std::shared_ptr<WebImageOperation>& op, const fnd::URL& url, WebImageOptions options,
                WebImageProgress progress, WebImageCompletion completed);
  void finishDownload(const fnd::URL& url, WebImageOptions options, const gfx::ImagePtr& image, const fnd::Data& data,
                      const std::optional<fnd::Error>& error);

  std::shared_ptr<ImageCache> cache_;
  std::shared_ptr<ImageDownloader> downloader_;
  mutable std::mutex failedMutex_;
  std::set<std::string> failed_;
};

}  // namespace svc
