#pragma once
// The image cache of the image downloader: decoded images in memory (least recently used first
// out, bounded by decoded bytes) and their encoded bytes on disk under a digest of the key, in
// a folder of the sandbox's caches, bounded in size and age.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/value.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"

namespace svc {

// Where a loaded image came from.
enum class ImageCacheType { None, Disk, Memory };

// How far the photo viewer zooms a picture in, from fitted to its page.
inline constexpr double kMaxPictureZoom = 3;

// The most pixels a picture from the network is decoded to: what a screen of `points` at
// `scale` shows of a square picture (the app's photos are square) fitted to its width, zoomed
// in as far as the photo viewer goes; a picture of another shape gets as many pixels.
std::int64_t picturePixelBudget(gfx::Size points, double scale);
// The budget for the main screen as it is now. Main thread.
std::int64_t screenPictureBudget();

// The bounds of an image cache.
struct ImageCacheLimits {
  // Decoded bytes (4 per pixel) the memory may hold.
  std::size_t maxMemoryCost = 64u << 20;
  // Bytes the disk folder may hold; a write that goes past it trims the oldest entries until
  // half of it is left, so trims stay rare.
  std::uint64_t maxDiskSize = 100u << 20;
  // Seconds an entry may stay on disk after it was written.
  double maxDiskAge = 7 * 24 * 3600.0;
  // The most pixels an entry read back from disk is decoded to (gfx::Image::decode's
  // `maxPixels`); 0 takes the main screen's budget when the cache is made.
  std::int64_t maxImagePixels = 0;
};

class ImageCache {
 public:
  using Limits = ImageCacheLimits;

  // The app's cache (folder "default"), made on first use; a new environment makes a new one.
  // Any thread.
  static std::shared_ptr<ImageCache> sharedImageCache();

  // A cache whose disk folder is `<caches>/ImageCache/<name>`. Trims the folder by age and size
  // on its disk queue at once. Main thread (any thread works, given the limits' pixel budget;
  // the trim is queued either way).
  explicit ImageCache(const std::string& name, Limits limits = Limits());
  ~ImageCache();
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  // --- Look-ups (any thread) ---

  // The image in memory under `key`, marked as just used; null when not there.
  gfx::ImagePtr imageFromMemoryCacheForKey(const std::string& key) const;
  // The image in memory under `key`, else read and decoded from disk now (on the calling
  // thread, within the pixel budget) and then kept in memory too; null when neither holds it.
  // A disk entry that does not decode counts as a miss and is removed.
  gfx::ImagePtr imageFromDiskCacheForKey(const std::string& key);
  // Reads and decodes the disk entry for `key` off the main thread (after every disk change
  // queued before it), keeps a found image in memory, and calls `done` on the main queue with
  // it, or null. Does not look in memory.
  void queryDiskCacheForKey(const std::string& key, std::function<void(gfx::ImagePtr)> done);

  // --- Changes ---

  // Keeps `image` in memory under `key` and, when `toDisk`, writes its PNG bytes to disk (on
  // the disk queue). Nothing for a null image. Any thread.
  void storeImage(const gfx::ImagePtr& image, const std::string& key, bool toDisk = true);
  // The same with the bytes it was decoded from, written as they are (no re-encoding).
  void storeImage(const gfx::ImagePtr& image, fnd::Data encoded, const std::string& key, bool toDisk = true);
  // Forgets `key` in memory now and, when `fromDisk`, removes its file (on the disk queue).
  // Any thread.
  void removeImageForKey(const std::string& key, bool fromDisk = true);
  // Empties the memory. Any thread.
  void clearMemory();
  // Removes every disk entry (on the disk queue), then calls `completion`, if any, on the main
  // queue. Any thread.
  void clearDisk(std::function<void()> completion = {});
  // Removes the entries older than the age bound, then the oldest ones while the folder is over
  // its size bound; then calls `completion`, if any, on the main queue. Any thread.
  void cleanDisk(std::function<void()> completion = {});

  // --- Bounds and sizes ---

  // Changing a bound applies from the next store (memory: at once). Any thread.
  void setMaxMemoryCost(std::size_t bytes);
  void setMaxDiskSize(std::uint64_t bytes);
  void setMaxDiskAge(double seconds);
  // The most pixels an entry read back from disk is decoded to, from the next read (values
  // <= 0 leave the library's own limit).
  void setMaxImagePixels(std::int64_t pixels);
  std::int64_t maxImagePixels() const;
  std::size_t maxMemoryCost() const;
  // Decoded bytes held in memory now. Any thread.
  std::size_t memoryCost() const;
  // The bytes and entries on disk now, counted on the calling thread (blocking I/O); they do
  // not wait for queued disk work. Any thread.
  std::uint64_t diskSize() const;
  std::size_t diskCount() const;

  // The disk folder, and the file an entry for `key` is kept in. Any thread.
  const std::filesystem::path& diskCachePath() const;
  std::filesystem::path cachePathForKey(const std::string& key) const;

  // What an image costs in memory: 4 bytes per stored pixel.
  static std::size_t costOf(const gfx::Image& image);

 private:
  class Memory;
  class Disk;
  // Both shared with the work queued off the main thread, which may outlive the cache.
  std::shared_ptr<Memory> memory_;
  std::shared_ptr<Disk> disk_;
  std::atomic<std::int64_t> maxImagePixels_;
};

}  // namespace svc
