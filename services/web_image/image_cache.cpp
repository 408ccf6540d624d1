/*
 * Keeps decoded images in a memory cache bounded by decoded bytes, and their encoded bytes as
 * files on disk, one per key, named by the key's MD5 hex digest. Look-ups check memory first. A
 * disk hit is decoded within the pixel budget and added to memory, and an entry that fails to
 * decode is removed. Every disk change runs on one serial queue, so writes, removals, clears and
 * trims happen in queue order, while reads and counts touch the files directly from any thread.
 * Memory and Disk sit behind shared pointers, so queued work keeps them alive after the cache is
 * gone.
 */
#include "services/web_image/image_cache.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <list>
#include <mutex>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "platform/foundation/date.h"
#include "platform/foundation/digest.h"
#include "platform/foundation/dispatch_queue.h"
#include "platform/foundation/files.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/singleton.h"
#include "platform/ui/core/screen.h"

namespace svc {

namespace fs = std::filesystem;

namespace {

// Entry times are written by the cache itself from the app's clock, so ages follow the same
// clock the rest of the app reads (a virtual one in tests).
fs::file_time_type fileTimeFromUnix(double seconds) {
  using namespace std::chrono;
  // Converts seconds since 1970 from fnd::Date to the filesystem clock, so write times set here
  // compare directly with `Date::now()` in `trim`.
  const sys_time<nanoseconds> sys(duration_cast<nanoseconds>(duration<double>(seconds)));
  return file_clock::from_sys(sys);
}

double unixFromFileTime(fs::file_time_type time) {
  using namespace std::chrono;
  // The inverse of `fileTimeFromUnix`, used when the folder is scanned.
  return duration<double>(file_clock::to_sys(time).time_since_epoch()).count();
}

// An entry's bytes as a picture of at most `maxPixels`; null when they are not one (or one too
// large for the budget).
gfx::ImagePtr decode(const std::string& bytes, std::int64_t maxPixels) {
  // A failed decode, including one over `maxPixels`, gives null, which callers treat as a bad
  // entry.
  auto image = gfx::Image::decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 1,
                                  maxPixels);
  return image ? *image : nullptr;
}

}  // namespace

// --- Memory: least recently used first out, bounded by decoded bytes ------------------------------

class ImageCache::Memory {
 public:
  explicit Memory(std::size_t limit) : limit_(limit) {}

  gfx::ImagePtr get(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    // `splice` moves the hit to the front without copying, marking it most recently used; this
    // makes `get` a writer that needs the mutex.
    lru_.splice(lru_.begin(), lru_, it->second);
    return it->second->image;
  }

  void put(const std::string& key, gfx::ImagePtr image) {
    const std::size_t cost = costOf(*image);
    std::lock_guard lock(mutex_);
    // Replacing a key first takes out its old entry and cost, so `total_` never counts one key
    // twice. An oversized replacement therefore leaves the key empty.
    eraseLocked(key);
    if (cost > limit_) return;  // would push out everything else and still not fit
    lru_.push_front({key, std::move(image), cost});
    index_[key] = lru_.begin();
    total_ += cost;
    // Because the new entry's cost is at most `limit_`, eviction from the back stops before
    // reaching it. For example, with limit 100 and entries of 60 (oldest) and 30, putting 50 gives
    // a total of 140; the 60 goes, leaving 80.
    evictLocked();
  }

  void remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    eraseLocked(key);
  }

  void clear() {
    // Entries are moved out under the lock and destroyed after it, so image destructors do not run
    // while the mutex is held.
    std::list<Entry> dropped;
    {
      std::lock_guard lock(mutex_);
      dropped.swap(lru_);
      index_.clear();
      total_ = 0;
    }
  }

  void setLimit(std::size_t limit) {
    std::lock_guard lock(mutex_);
    limit_ = limit;
    // Lowering the limit evicts least recently used entries at once.
    evictLocked();
  }
  std::size_t limit() const {
    std::lock_guard lock(mutex_);
    return limit_;
  }
  std::size_t cost() const {
    std::lock_guard lock(mutex_);
    return total_;
  }

 private:
  struct Entry {
    std::string key;
    gfx::ImagePtr image;
    std::size_t cost;
  };

  void eraseLocked(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return;
    total_ -= it->second->cost;
    lru_.erase(it->second);
    index_.erase(it);
  }

  void evictLocked() {
    while (total_ > limit_ && !lru_.empty()) {
      total_ -= lru_.back().cost;
      index_.erase(lru_.back().key);
      lru_.pop_back();
    }
  }

  mutable std::mutex mutex_;
  std::list<Entry> lru_;  // most recently used first
  // Points into `lru_`. List iterators stay valid across `splice` and the erasure of other nodes,
  // which this map relies on.
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
  std::size_t limit_;
  std::size_t total_ = 0;
};

// --- Disk: one file per key in one folder; changes on a serial queue -------------------------------

class ImageCache::Disk {
 public:
  Disk(fs::path folder, const Limits& limits)
      : folder(std::move(folder)),
        queue(fnd::DispatchQueue::serial("image-cache.disk")),
        maxSize(limits.maxDiskSize),
        maxAge(limits.maxDiskAge) {}

  const fs::path folder;
  const fnd::DispatchQueue queue;
  // Atomic because the setters run on any thread, while writes and trims read these values on the
  // disk queue.
  std::atomic<std::uint64_t> maxSize;
  std::atomic<double> maxAge;

  fs::path pathFor(const std::string& key) const { return folder / fnd::md5Hex(key); }

  // Any thread.
  std::optional<std::string> read(const std::string& key) const {
    // Not queued, so this read can run ahead of disk work queued earlier. `queryDiskCacheForKey`
    // queues its read to see those changes.
    auto bytes = fnd::files::read(pathFor(key));
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
  }

  struct Entry {
    fs::path path;
    std::uint64_t size;
    double written;
  };
  // Any thread.
  std::vector<Entry> entries() const {
    std::vector<Entry> found;
    std::error_code ec;
    // An error on the folder itself, such as a missing folder, ends the scan with what was found.
    // Entries whose type, size or time cannot be read are skipped.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code entryError;
      if (!it->is_regular_file(entryError)) continue;
      const auto size = it->file_size(entryError);
      if (entryError) continue;
      const auto time = it->last_write_time(entryError);
      if (entryError) continue;
      found.push_back({it->path(), size, unixFromFileTime(time)});
    }
    return found;
  }

  // --- Disk queue only ---

  void write(const std::string& key, const std::string& bytes) {
    // The folder is made on each write because `clear` removes it whole.
    if (auto made = fnd::files::createDirectories(folder); !made) {
      std::fprintf(stderr, "image cache: %s\n", made.error().message.c_str());
      return;
    }
    const fs::path path = pathFor(key);
    std::error_code sizeError, timeError;
    // The old size lets a replaced entry be counted once. For example, a tally of 1000 with an old
    // file of 300 and new bytes of 500 gives 1200.
    std::uint64_t oldSize = fs::file_size(path, sizeError);
    if (sizeError) oldSize = 0;  // a new entry
    if (auto written = fnd::files::writeAtomically(path, bytes); !written) {
      std::fprintf(stderr, "image cache: %s\n", written.error().message.c_str());
      return;
    }
    // The write time is set from the app's clock so age trims follow that clock. If setting it
    // fails, the file keeps the filesystem's time.
    fs::last_write_time(path, fileTimeFromUnix(fnd::Date::now().timeIntervalSince1970()), timeError);
    // Until a trim has counted the folder, the tally is unknown. This write trims instead, which
    // sets it.
    if (!tally_) {
      trim();
      return;
    }
    *tally_ = *tally_ - std::min(*tally_, oldSize) + bytes.size();
    // A trim only starts once the bound is passed, and it then cuts down to half. For example,
    // with a 100 MB bound, a write reaching 101 MB removes the oldest files until at most 50 MB is
    // left.
    if (*tally_ > maxSize.load()) trim();
  }

  void remove(const std::string& key) {
    const fs::path path = pathFor(key);
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    // A file that is missing changes nothing. The size is read before removal so the tally can
    // drop by it.
    if (ec) return;
    if (!fnd::files::remove(path)) return;
    if (tally_) *tally_ -= std::min<std::uint64_t>(*tally_, size);
  }

  void clear() {
    (void)fnd::files::remove(folder);
    // Set to a known 0 rather than unknown, so the next write does not rescan the folder.
    tally_ = 0;
  }

  // Drops the expired entries, then the oldest ones while over the size bound, down to half
  // of it; counts what is left.
  void trim() {
    std::vector<Entry> kept;
    // Entries written before this time are more than `maxAge` seconds old.
    const double expiry = fnd::Date::now().timeIntervalSince1970() - maxAge.load();
    std::uint64_t total = 0;
    for (Entry& e : entries()) {
      // An expired entry that cannot be removed is kept and counted.
      if (e.written < expiry && fnd::files::remove(e.path)) continue;
      total += e.size;
      kept.push_back(std::move(e));
    }
    const std::uint64_t bound = maxSize.load();
    if (total > bound) {
      // Sorted by write time, oldest first; reads do not refresh an entry's age.
      std::ranges::sort(kept, {}, &Entry::written);
      const std::uint64_t target = bound / 2;
      for (const Entry& e : kept) {
        if (total <= target) break;
        // A file that cannot be removed stays in the total, so the loop goes on to newer ones.
        if (fnd::files::remove(e.path)) total -= e.size;
      }
    }
    // From here on, writes update the tally without rescanning.
    tally_ = total;
  }

 private:
  // The bytes in the folder, known after the first trim.
  std::optional<std::uint64_t> tally_;
};

// --- The pixel budget -----------------------------------------------------------------------

std::int64_t picturePixelBudget(gfx::Size points, double scale) {
  // The shorter side in points, times the scale, times the zoom, rounded up. The 1e-9 keeps a
  // product like 3510.0000000001 from rounding up to 3511. For example, 390 points at scale 3 and
  // zoom 3 give a side of 3510 and 12,320,100 pixels.
  const double side = std::ceil(std::max(0.0, std::min(points.width, points.height)) * scale * kMaxPictureZoom - 1e-9);
  const double pixels = side * side;
  // Infinite, NaN or sub-one results give 1, and huge ones are capped at 1e15, so the cast to
  // int64 stays in range.
  return std::isfinite(pixels) && pixels >= 1 ? std::int64_t(std::min(pixels, 1e15)) : 1;
}

std::int64_t screenPictureBudget() {
  const ui::Screen& screen = ui::Screen::main();
  return picturePixelBudget(screen.bounds().size, screen.scale());
}

// --- The cache ------------------------------------------------------------------------------

std::shared_ptr<ImageCache> ImageCache::sharedImageCache() {
  return fnd::Singleton<ImageCache>::get([] { return std::make_shared<ImageCache>("default"); });
}

ImageCache::ImageCache(const std::string& name, Limits limits)
    : memory_(std::make_shared<Memory>(limits.maxMemoryCost)),
      disk_(std::make_shared<Disk>(fnd::Sandbox::caches() / "ImageCache" / name, limits)),
      maxImagePixels_(limits.maxImagePixels > 0 ? limits.maxImagePixels : screenPictureBudget()) {
  // Queues an age and size trim, which also gives the disk its first tally.
  cleanDisk();
}

ImageCache::~ImageCache() = default;

std::size_t ImageCache::costOf(const gfx::Image& image) {
  // Computed in size_t. For example, a 1000×800 image costs 3,200,000 bytes.
  return std::size_t(image.pixelWidth()) * std::size_t(image.pixelHeight()) * 4;
}

gfx::ImagePtr ImageCache::imageFromMemoryCacheForKey(const std::string& key) const { return memory_->get(key); }

gfx::ImagePtr ImageCache::imageFromDiskCacheForKey(const std::string& key) {
  if (gfx::ImagePtr image = memory_->get(key)) return image;
  auto bytes = disk_->read(key);
  if (!bytes) return nullptr;
  gfx::ImagePtr image = decode(*bytes, maxImagePixels_);
  if (!image) {
    // Removal goes through the disk queue, like every disk change.
    disk_->queue.async([disk = disk_, key] { disk->remove(key); });
    return nullptr;
  }
  memory_->put(key, image);
  return image;
}

void ImageCache::queryDiskCacheForKey(const std::string& key, std::function<void(gfx::ImagePtr)> done) {
  disk_->queue.async(
      [disk = disk_, memory = memory_, key, maxPixels = maxImagePixels_.load(), done = std::move(done)]() mutable {
        // Runs on the disk queue, after every change queued before this call.
        auto bytes = disk->read(key);
        if (!bytes) {
          fnd::DispatchQueue::main().async([done = std::move(done)] {
            if (done) done(nullptr);
          });
          return;
        }
        // Decoding is the slow part: off the disk queue, so other look-ups go on meanwhile.
        fnd::DispatchQueue::global().async([disk, memory = std::move(memory), key, maxPixels, bytes = std::move(*bytes),
                                            done = std::move(done)]() mutable {
          gfx::ImagePtr image = decode(bytes, maxPixels);
          if (image) memory->put(key, image);
          else disk->queue.async([disk, key] { disk->remove(key); });
          // `done` is called on the main queue in every case, with null for a miss or a failed
          // decode.
          fnd::DispatchQueue::main().async([done = std::move(done), image = std::move(image)] {
            if (done) done(image);
          });
        });
      });
}

void ImageCache::storeImage(const gfx::ImagePtr& image, const std::string& key, bool toDisk) {
  if (!image) return;
  memory_->put(key, image);
  if (!toDisk) return;
  // PNG encoding runs on the disk queue, off the caller's thread. If encoding fails, it is logged
  // and nothing is written, but the memory copy stays.
  disk_->queue.async([disk = disk_, image, key] {
    auto png = image->pngData();
    if (!png) {
      std::fprintf(stderr, "image cache: %s\n", png.error().message.c_str());
      return;
    }
    disk->write(key, std::string(png->begin(), png->end()));
  });
}

void ImageCache::storeImage(const gfx::ImagePtr& image, fnd::Data encoded, const std::string& key, bool toDisk) {
  if (!image) return;
  // Empty bytes fall back to PNG encoding.
  if (encoded.empty()) {
    storeImage(image, key, toDisk);
    return;
  }
  memory_->put(key, image);
  if (!toDisk) return;
  // The bytes are written unchanged, so the disk keeps the format they came in.
  disk_->queue.async([disk = disk_, encoded = std::move(encoded), key] {
    disk->write(key, std::string(encoded.begin(), encoded.end()));
  });
}

void ImageCache::removeImageForKey(const std::string& key, bool fromDisk) {
  memory_->remove(key);
  // Memory forgets the key at once; the file goes later, in queue order.
  if (fromDisk) disk_->queue.async([disk = disk_, key] { disk->remove(key); });
}

void ImageCache::clearMemory() { memory_->clear(); }

void ImageCache::clearDisk(std::function<void()> completion) {
  disk_->queue.async([disk = disk_, completion = std::move(completion)]() mutable {
    disk->clear();
    // Runs after the clear, on the main queue.
    if (completion) fnd::DispatchQueue::main().async(std::move(completion));
  });
}

void ImageCache::cleanDisk(std::function<void()> completion) {
  disk_->queue.async([disk = disk_, completion = std::move(completion)]() mutable {
    disk->trim();
    if (completion) fnd::DispatchQueue::main().async(std::move(completion));
  });
}

void ImageCache::setMaxMemoryCost(std::size_t bytes) { memory_->setLimit(bytes); }
// Read by the disk queue at the next write or trim; no trim runs now.
void ImageCache::setMaxDiskSize(std::uint64_t bytes) { disk_->maxSize = bytes; }
void ImageCache::setMaxDiskAge(double seconds) { disk_->maxAge = seconds; }
void ImageCache::setMaxImagePixels(std::int64_t pixels) { maxImagePixels_ = pixels; }
std::int64_t ImageCache::maxImagePixels() const { return maxImagePixels_; }
std::size_t ImageCache::maxMemoryCost() const { return memory_->limit(); }
std::size_t ImageCache::memoryCost() const { return memory_->cost(); }

std::uint64_t ImageCache::diskSize() const {
  std::uint64_t total = 0;
  // Scans the folder on the calling thread. The tally is not used here because it belongs to the
  // disk queue.
  for (const auto& e : disk_->entries()) total += e.size;
  return total;
}

std::size_t ImageCache::diskCount() const { return disk_->entries().size(); }

const fs::path& ImageCache::diskCachePath() const { return disk_->folder; }

fs::path ImageCache::cachePathForKey(const std::string& key) const { return disk_->pathFor(key); }

}  // namespace svc
