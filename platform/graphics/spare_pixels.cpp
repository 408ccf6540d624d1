#include "platform/graphics/spare_pixels.h"

#include <sys/mman.h>

#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/foundation/dispatch_queue.h"

namespace gfx {

namespace {

// Blocks of a few sizes (each half again as large as the one below); a block given up is kept
// for the next surface of its size, and each size keeps a spare or two that a worker maps and
// writes ahead. A surface made here gives its block back when its last reference goes.
class SparePixels {
 public:
  static SparePixels& shared() {
    static SparePixels* spare = new SparePixels;  // kept to the end: no order at exit to mind
    return *spare;
  }

  // A transparent w x h surface of `format` (the caller releases it); null when it cannot be made.
  cairo_surface_t* take(cairo_format_t format, int w, int h) {
    const int stride = cairo_format_stride_for_width(format, w);
    if (stride <= 0 || h <= 0) return nullptr;
    const size_t bytes = size_t(stride) * size_t(h);
    const int size = sizeFor(bytes);
    if (size < 0) return plainSurface(format, w, h);
    unsigned char* data = nullptr;
    {
      std::lock_guard lock(mutex_);
      auto& spare = spare_[size_t(size)];
      if (!spare.empty()) {
        data = spare.back();
        spare.pop_back();
        bytes_ -= kSizes[size];
      }
    }
    refill();
    if (data) {
      std::memset(data, 0, bytes);
    } else {
      data = mapBlock(kSizes[size], /*write=*/false);  // fresh pages are zero
      if (!data) return plainSurface(format, w, h);
    }
    cairo_surface_t* surface = cairo_image_surface_create_for_data(data, format, w, h, stride);
    auto* owned = new Block{data, size};
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &blockKey, owned, [](void* b) {
          const Block block = *static_cast<Block*>(b);
          delete static_cast<Block*>(b);
          SparePixels::shared().giveBack(block.data, block.size);
        }) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(surface);
      delete owned;
      giveBack(data, size);
      return nullptr;
    }
    return surface;
  }

  // Releases `surface` (the caller's reference); its memory comes back here when nothing else
  // holds it.
  void give(cairo_surface_t* surface) {
    if (surface) cairo_surface_destroy(surface);
  }

 private:
  struct Block {
    unsigned char* data;
    int size;
  };

  // 64 KB to about 3.6 MB, each about half again as large as the one before, in whole pages.
  static constexpr int kSizeCount = 11;
  static constexpr size_t kSizes[kSizeCount] = {size_t(64) << 10,   size_t(96) << 10,   size_t(144) << 10,
                                                size_t(216) << 10,  size_t(324) << 10,  size_t(488) << 10,
                                                size_t(732) << 10,  size_t(1100) << 10, size_t(1652) << 10,
                                                size_t(2480) << 10, size_t(3720) << 10};
  // Spares written ahead for each size.
  static constexpr size_t kAhead = 2;
  // Blocks given back are kept up to this many bytes beyond those.
  static constexpr size_t kBudget = size_t(16) << 20;

  // The block size for `bytes`, or -1 when they are better left to the heap (small, whose
  // memory the heap reuses anyway) or too large to keep.
  static int sizeFor(size_t bytes) {
    if (bytes < size_t(32) << 10) return -1;
    for (int i = 0; i < kSizeCount; ++i)
      if (bytes <= kSizes[i]) return i;
    return -1;
  }

  static cairo_surface_t* plainSurface(cairo_format_t format, int w, int h) {
    cairo_surface_t* made = cairo_image_surface_create(format, w, h);
    if (cairo_surface_status(made) == CAIRO_STATUS_SUCCESS) return made;
    cairo_surface_destroy(made);
    return nullptr;
  }

  // New memory of `bytes`, written through when `write` (its pages then in place), or null.
  static unsigned char* mapBlock(size_t bytes, bool write) {
    void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) return nullptr;
    if (write) std::memset(data, 0, bytes);
    return static_cast<unsigned char*>(data);
  }

  // Keeps the block for the next drawing of its size; past the budget, the spare of the size
  // with the most bytes spare beyond those written ahead goes back to the system.
  void giveBack(unsigned char* data, int size) {
    std::vector<std::pair<unsigned char*, size_t>> dropped;
    {
      std::lock_guard lock(mutex_);
      spare_[size_t(size)].push_back(data);
      bytes_ += kSizes[size];
      while (bytes_ > kBudget + aheadBytes()) {
        int most = -1;
        for (int i = 0; i < kSizeCount; ++i)
          if (spare_[size_t(i)].size() > kAhead &&
              (most < 0 || spare_[size_t(i)].size() * kSizes[i] > spare_[size_t(most)].size() * kSizes[most]))
            most = i;
        if (most < 0) break;
        dropped.push_back({spare_[size_t(most)].front(), kSizes[most]});
        spare_[size_t(most)].erase(spare_[size_t(most)].begin());
        bytes_ -= kSizes[most];
      }
    }
    for (const auto& [block, bytes] : dropped) munmap(block, bytes);
  }

  static size_t aheadBytes() {
    size_t total = 0;
    for (size_t b : kSizes) total += kAhead * b;
    return total;
  }

  // Has a worker write ahead the spares that are missing, one worker at a time.
  void refill() {
    {
      std::lock_guard lock(mutex_);
      if (refilling_) return;
      bool missing = false;
      for (const auto& spare : spare_) missing = missing || spare.size() < kAhead;
      if (!missing) return;
      refilling_ = true;
    }
    fnd::DispatchQueue::global().async([this] {
      for (int i = 0; i < kSizeCount; ++i) {
        for (;;) {
          {
            std::lock_guard lock(mutex_);
            if (spare_[size_t(i)].size() >= kAhead) break;
          }
          unsigned char* block = mapBlock(kSizes[i], /*write=*/true);
          if (!block) break;
          // Behind those given back: they are taken last.
          std::lock_guard lock(mutex_);
          spare_[size_t(i)].insert(spare_[size_t(i)].begin(), block);
          bytes_ += kSizes[i];
        }
      }
      std::lock_guard lock(mutex_);
      refilling_ = false;
    });
  }

  static inline cairo_user_data_key_t blockKey;
  std::mutex mutex_;
  std::vector<unsigned char*> spare_[kSizeCount];  // per size, the most recently given last
  size_t bytes_ = 0;
  bool refilling_ = false;
};

}  // namespace

cairo_surface_t* takeSparePixels(cairo_format_t format, int w, int h) {
  return SparePixels::shared().take(format, w, h);
}

void giveSparePixels(cairo_surface_t* surface) { SparePixels::shared().give(surface); }

}  // namespace gfx
