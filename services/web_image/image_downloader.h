#pragma once
// The image downloader: fetches image URLs over HTTP and decodes them off the main thread.
// Concurrent requests for one URL share one transfer.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/foundation/result.h"
#include "platform/foundation/url.h"
#include "platform/foundation/value.h"
#include "platform/graphics/image.h"
#include "platform/net/http_client.h"

namespace svc {

// The errors of what arrived (the transport's are kURLErrorDomain's).
inline constexpr const char* kImageDownloadErrorDomain = "services.image";
// The bytes are not a picture the app reads.
inline constexpr long kImageDownloadNotAnImage = 1;
// A picture of more pixels than the budget, which is not decoded.
inline constexpr long kImageDownloadTooLarge = 2;

// Body bytes received so far and the size the answer announced (-1 when unknown).
using ImageDownloadProgress = std::function<void(std::int64_t receivedSize, std::int64_t expectedSize)>;
// The decoded image and the bytes it came from, or the error (transport, refused status, bytes
// that are not an image).
using ImageDownloadCompletion =
    std::function<void(const gfx::ImagePtr& image, const fnd::Data& data, const std::optional<fnd::Error>& error)>;

// One caller's place in a download, for `ImageDownloader::cancel`.
class ImageDownloadToken {
 private:
  friend class ImageDownloader;
  struct Download;
  std::string key_;
  std::weak_ptr<Download> download_;
  std::uint64_t id_ = 0;
};

class ImageDownloader : public std::enable_shared_from_this<ImageDownloader> {
 public:
  // Seconds a transfer may stay silent before it fails with a timeout.
  static constexpr double kDefaultTimeout = 15;
  // The most bytes a picture's body may have: a camera's original as phones make them (a
  // 48-megapixel JPEG is about 12 MB), with room to spare.
  static constexpr std::uint64_t kDefaultMaxBodySize = 16u << 20;

  // Make it with std::make_shared; its pixel budget is the main screen's (main thread then).
  // Its transfers end (cancelled) when it goes.
  ImageDownloader();
  ~ImageDownloader();
  ImageDownloader(const ImageDownloader&) = delete;
  ImageDownloader& operator=(const ImageDownloader&) = delete;

  // Downloads `url`, or joins the download of the same URL (same absolute text) already
  // running. `progress` runs on the transfer's worker thread as bytes arrive; `completed` runs
  // once on the main thread, after the bytes were decoded on the global queue within the pixel
  // budget. Errors: a status outside 200 to 299 (kURLErrorDomain / -1011), a body over the
  // byte limit (kURLErrorDomain / kDataLengthExceedsMaximum, not read on), bytes that are not
  // a picture (kImageDownloadErrorDomain / kImageDownloadNotAnImage) or a picture over the
  // budget (kImageDownloadTooLarge). Either callback may be empty. Main thread.
  std::shared_ptr<ImageDownloadToken> downloadImageWithURL(const fnd::URL& url, ImageDownloadProgress progress,
                                                           ImageDownloadCompletion completed);
  // Drops this caller: its callbacks are not called any more; the transfer is cancelled when
  // nobody else waits for it. Nothing for a finished or already cancelled token. Main thread.
  void cancel(const std::shared_ptr<ImageDownloadToken>& token);

  // The timeout of transfers started from now on. Main thread.
  double downloadTimeout() const { return timeout_; }
  void setDownloadTimeout(double seconds) { timeout_ = seconds; }
  // The most body bytes of transfers started from now on (0: no limit). Main thread.
  std::uint64_t maxBodySize() const { return maxBodySize_; }
  void setMaxBodySize(std::uint64_t bytes) { maxBodySize_ = bytes; }
  // The most pixels a picture is decoded to (gfx::Image::decode's `maxPixels`), for downloads
  // started from now on. Main thread.
  std::int64_t maxImagePixels() const { return maxImagePixels_; }
  void setMaxImagePixels(std::int64_t pixels) { maxImagePixels_ = pixels; }
  // Downloads running or being decoded. Any thread.
  std::size_t currentDownloadCount() const;

 private:
  using Download = ImageDownloadToken::Download;
  void reportProgress(const std::shared_ptr<Download>& download, std::int64_t received, std::int64_t expected);
  void transferEnded(const std::string& key, const std::shared_ptr<Download>& download,
                     const net::DataTaskResult& result, std::int64_t maxPixels);
  void finish(const std::string& key, const std::shared_ptr<Download>& download, const gfx::ImagePtr& image,
              const fnd::Data& data, const std::optional<fnd::Error>& error);

  std::shared_ptr<net::HTTPClient> client_;
  double timeout_ = kDefaultTimeout;
  std::uint64_t maxBodySize_ = kDefaultMaxBodySize;
  std::int64_t maxImagePixels_;
  // Guards the table and every download's callers (progress reads them on the worker thread).
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<Download>> downloads_;
  std::uint64_t nextId_ = 1;
};

}  // namespace svc
