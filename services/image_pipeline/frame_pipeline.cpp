#include "services/image_pipeline/frame_pipeline.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/foundation/dispatch_queue.h"
#include "platform/foundation/singleton.h"
#include "platform/graphics/drawing_context.h"

namespace svc {

bool rotationSwapsWidthAndHeight(RotationMode mode) {
  return mode == RotationMode::RotateLeft || mode == RotationMode::RotateRight ||
         mode == RotationMode::RotateRightFlipVertical || mode == RotationMode::RotateRightFlipHorizontal;
}

// --- Framebuffer ---

namespace {
// Generations are unique across framebuffers, so a holder never takes a new framebuffer at a
// freed one's address for the one it saw.
uint64_t nextGeneration() {
  static std::atomic<uint64_t> last{0};
  return ++last;
}

// The pixel memory of framebuffers, kept when the last surface over it goes (an image of a
// frame held until the next frame of that size is drawn), so that frame is written into memory
// the system has already handed over instead of a fresh block it hands over page by page (a
// still is 48 MB). A few blocks of a size are kept, and only while a surface of that size is
// in use (a pipeline running); purge() lets them all go. Any thread.
class PixelStore {
 public:
  // Never destroyed: surfaces over its blocks may outlive every static.
  static PixelStore& shared() {
    static auto* store = new PixelStore;
    return *store;
  }

  // An ARGB32 surface of that size over a kept block or a new one (an error surface when memory
  // runs out). Its pixels are whatever the block held: the framebuffer's writer fills them.
  cairo_surface_t* surface(int width, int height) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    if (stride <= 0) return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    const size_t bytes = size_t(stride) * size_t(height);
    Block* block = take(bytes);
    if (!block) {
      void* data = std::malloc(bytes);
      if (!data) return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
      block = new Block{bytes, static_cast<unsigned char*>(data)};
    }
    cairo_surface_t* surface = cairo_image_surface_create_for_data(block->data, CAIRO_FORMAT_ARGB32, width, height,
                                                                   stride);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
      destroy(block);
      return surface;
    }
    if (cairo_surface_set_user_data(surface, &blockKey, block, &PixelStore::giveBack) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(surface);
      destroy(block);
      return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    }
    std::lock_guard lock(mutex_);
    ++inUse_[bytes];
    return surface;
  }

  void purge() {
    std::vector<Block*> dropped;
    {
      std::lock_guard lock(mutex_);
      dropped.swap(kept_);
    }
    for (Block* block : dropped) destroy(block);
  }

 private:
  struct Block {
    size_t bytes;
    unsigned char* data;
  };
  static constexpr size_t kKeptPerSize = 2;
  static inline cairo_user_data_key_t blockKey;

  Block* take(size_t bytes) {
    std::lock_guard lock(mutex_);
    for (auto it = kept_.begin(); it != kept_.end(); ++it)
      if ((*it)->bytes == bytes) {
        Block* block = *it;
        kept_.erase(it);
        return block;
      }
    return nullptr;
  }
  // The surface over `block` is gone: keep the block for the next one of its size, or let it
  // go with the kept ones when it was the last of its size.
  static void giveBack(void* block) {
    auto* b = static_cast<Block*>(block);
    PixelStore& store = shared();
    std::vector<Block*> dropped{b};
    {
      std::lock_guard lock(store.mutex_);
      const auto used = store.inUse_.find(b->bytes);
      if (used != store.inUse_.end() && --used->second > 0) {
        if (std::count_if(store.kept_.begin(), store.kept_.end(), [&](Block* k) { return k->bytes == b->bytes; }) <
            ptrdiff_t(kKeptPerSize)) {
          store.kept_.push_back(b);
          return;
        }
      } else {
        if (used != store.inUse_.end()) store.inUse_.erase(used);
        for (auto it = store.kept_.begin(); it != store.kept_.end();)
          if ((*it)->bytes == b->bytes) {
            dropped.push_back(*it);
            it = store.kept_.erase(it);
          } else {
            ++it;
          }
      }
    }
    for (Block* d : dropped) destroy(d);
  }
  static void destroy(Block* block) {
    std::free(block->data);
    delete block;
  }

  std::mutex mutex_;
  std::vector<Block*> kept_;
  std::map<size_t, int> inUse_;  // surfaces alive over blocks, by block size
};
}  // namespace

Framebuffer::Framebuffer(int width, int height, std::weak_ptr<FramebufferCache> cache)
    : width_(width), height_(height), surface_(PixelStore::shared().surface(width, height)), cache_(std::move(cache)) {}

Framebuffer::~Framebuffer() { cairo_surface_destroy(surface_); }

std::shared_ptr<Framebuffer> Framebuffer::sharing(const gfx::ImagePtr& image) {
  if (!image) return nullptr;
  auto framebuffer = std::make_shared<Framebuffer>(1, 1, std::weak_ptr<FramebufferCache>());
  cairo_surface_destroy(framebuffer->surface_);
  framebuffer->surface_ = cairo_surface_reference(image->surface());
  framebuffer->width_ = image->pixelWidth();
  framebuffer->height_ = image->pixelHeight();
  framebuffer->counting_ = false;
  framebuffer->generation_ = nextGeneration();
  return framebuffer;
}

bool Framebuffer::ensureOwnPixels() {
  if (cairo_surface_get_reference_count(surface_) <= 1) {
    gfx::forgetDrawnWork(surface_);  // the next frame goes into these very pixels
    return true;
  }
  cairo_surface_t* fresh = PixelStore::shared().surface(width_, height_);
  if (cairo_surface_status(fresh) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(fresh);
    return false;
  }
  cairo_surface_destroy(surface_);
  surface_ = fresh;
  return true;
}

gfx::PixelBuffer Framebuffer::pixels() const {
  cairo_surface_flush(surface_);
  return {cairo_image_surface_get_data(surface_), width_, height_, size_t(cairo_image_surface_get_stride(surface_))};
}

void Framebuffer::lock() {
  std::lock_guard lock(mutex_);
  if (counting_) ++locks_;
}

void Framebuffer::unlock() {
  {
    std::lock_guard lock(mutex_);
    if (!counting_ || locks_ == 0) return;
    if (--locks_ > 0) return;
  }
  if (auto cache = cache_.lock()) cache->giveBack(shared_from_this());
}

int Framebuffer::lockCount() const {
  std::lock_guard lock(mutex_);
  return locks_;
}

void Framebuffer::disableReferenceCounting() {
  std::lock_guard lock(mutex_);
  counting_ = false;
}

gfx::ImagePtr Framebuffer::newImage() const {
  // The filters write the pixels behind cairo's back: without this, cairo may still take a
  // framebuffer it made clear for an empty picture when drawing it.
  cairo_surface_mark_dirty(surface_);
  return gfx::Image::fromSurface(surface_);
}

bool Framebuffer::copyFrom(const gfx::Image& image) {
  if (image.pixelWidth() != width_ || image.pixelHeight() != height_) return false;
  cairo_surface_t* surface = image.surface();
  if (surface == surface_) return true;
  if (!ensureOwnPixels()) return false;
  cairo_surface_flush(surface);
  const unsigned char* from = cairo_image_surface_get_data(surface);
  const size_t stride = size_t(cairo_image_surface_get_stride(surface));
  const gfx::PixelBuffer to = pixels();
  for (int y = 0; y < height_; ++y)
    std::memcpy(to.data + to.rowBytes * size_t(y), from + stride * size_t(y), size_t(width_) * 4);
  return true;
}

// --- FramebufferCache ---

std::shared_ptr<FramebufferCache> FramebufferCache::shared() { return fnd::Singleton<FramebufferCache>::get(); }

std::shared_ptr<Framebuffer> FramebufferCache::fetch(int width, int height) {
  if (width < 1 || height < 1 || width > 16384 || height > 16384) return nullptr;
  std::shared_ptr<Framebuffer> framebuffer;
  {
    std::lock_guard lock(mutex_);
    auto found = free_.find({width, height});
    if (found != free_.end() && !found->second.empty()) {
      framebuffer = std::move(found->second.back());
      found->second.pop_back();
    }
  }
  if (framebuffer && !framebuffer->ensureOwnPixels()) framebuffer.reset();
  if (!framebuffer) {
    framebuffer = std::make_shared<Framebuffer>(width, height, weak_from_this());
    if (cairo_surface_status(framebuffer->surface_) != CAIRO_STATUS_SUCCESS) return nullptr;
  }
  std::lock_guard lock(framebuffer->mutex_);
  framebuffer->locks_ = 1;
  framebuffer->generation_ = nextGeneration();
  return framebuffer;
}

void FramebufferCache::giveBack(std::shared_ptr<Framebuffer> framebuffer) {
  std::lock_guard lock(mutex_);
  free_[{framebuffer->width(), framebuffer->height()}].push_back(std::move(framebuffer));
}

void FramebufferCache::purgeAllUnassignedFramebuffers() {
  decltype(free_) dropped;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(free_);
  }
  dropped.clear();
  PixelStore::shared().purge();
}

size_t FramebufferCache::unassignedCount() const {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  for (const auto& [size, list] : free_) n += list.size();
  return n;
}

// --- ProcessingQueue ---

namespace {

std::recursive_mutex& queueMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}
thread_local bool onProcessingQueue = false;

fnd::DispatchQueue processingQueue() {
  static const fnd::DispatchQueue queue = fnd::DispatchQueue::serial("com.kavelin.imageProcessing");
  return queue;
}

}  // namespace

void ProcessingQueue::runSynchronously(const std::function<void()>& work) {
  if (onProcessingQueue) {
    work();
    return;
  }
  std::lock_guard lock(queueMutex());
  struct Mark {
    Mark() { onProcessingQueue = true; }
    ~Mark() { onProcessingQueue = false; }
  } mark;
  work();
}

void ProcessingQueue::runAsynchronously(std::function<void()> work) {
  processingQueue().async([work = std::move(work)] { runSynchronously(work); });
}

bool ProcessingQueue::isCurrent() { return onProcessingQueue; }

// --- FrameOutput ---

FrameOutput::~FrameOutput() {
  if (captured_) captured_->unlock();
}

void FrameOutput::addTarget(const std::shared_ptr<FrameInput>& target) {
  if (!target) return;
  ProcessingQueue::runSynchronously([&] { addTarget(target, target->nextAvailableTextureIndex()); });
}

void FrameOutput::addTarget(const std::shared_ptr<FrameInput>& target, int index) {
  if (!target) return;
  ProcessingQueue::runSynchronously([&] {
    for (const auto& [t, i] : targets_)
      if (t == target) return;
    targets_.emplace_back(target, index);
    if (auto framebuffer = keptFramebuffer()) {
      target->setInputFramebuffer(framebuffer, index);
      target->setInputSize(framebuffer->size(), index);
    }
  });
}

void FrameOutput::removeTarget(const std::shared_ptr<FrameInput>& target) {
  ProcessingQueue::runSynchronously(
      [&] { std::erase_if(targets_, [&](const auto& entry) { return entry.first == target; }); });
}

void FrameOutput::removeAllTargets() {
  ProcessingQueue::runSynchronously([&] { targets_.clear(); });
}

std::vector<std::pair<std::shared_ptr<FrameInput>, int>> FrameOutput::targets() const {
  std::vector<std::pair<std::shared_ptr<FrameInput>, int>> copy;
  ProcessingQueue::runSynchronously([&] { copy = targets_; });
  return copy;
}

void FrameOutput::useNextFrameForImageCapture() {
  ProcessingQueue::runSynchronously([&] {
    captureNext_ = true;
    if (captured_) {
      captured_->unlock();
      captured_.reset();
    }
  });
}

void FrameOutput::keepCapturedFrame(const std::shared_ptr<Framebuffer>& framebuffer) {
  if (!captureNext_ || !framebuffer) return;
  framebuffer->lock();
  if (captured_) captured_->unlock();
  captured_ = framebuffer;
  captureNext_ = false;
}

gfx::ImagePtr FrameOutput::newImageFromCurrentlyProcessedOutput() {
  gfx::ImagePtr image;
  ProcessingQueue::runSynchronously([&] {
    if (!captured_) return;
    image = captured_->newImage();
    captured_->unlock();
    captured_.reset();
  });
  return image;
}

void FrameOutput::informTargets(const std::shared_ptr<Framebuffer>& framebuffer, FrameTime time) {
  // A copy: a target's hook may change this output's targets.
  const auto targets = targets_;
  for (const auto& [target, index] : targets) {
    target->setInputSize(framebuffer->size(), index);
    target->setInputFramebuffer(framebuffer, index);
  }
  for (const auto& [target, index] : targets) target->newFrameReadyAtTime(time, index);
}

// --- rotation ---

void rotatePixels(const gfx::PixelBuffer& src, const gfx::PixelBuffer& dst, RotationMode mode) {
  const int w = src.width, h = src.height;
  auto at = [](const gfx::PixelBuffer& b, int x, int y) {
    return reinterpret_cast<uint32_t*>(b.data + b.rowBytes * size_t(y)) + x;
  };
  if (mode == RotationMode::None) {
    for (int y = 0; y < h; ++y) std::memcpy(at(dst, 0, y), at(src, 0, y), size_t(w) * 4);
    return;
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int dx = x, dy = y;
      switch (mode) {
        case RotationMode::None: break;
        case RotationMode::RotateLeft: dx = y, dy = w - 1 - x; break;
        case RotationMode::RotateRight: dx = h - 1 - y, dy = x; break;
        case RotationMode::FlipVertical: dy = h - 1 - y; break;
        case RotationMode::FlipHorizontal: dx = w - 1 - x; break;
        case RotationMode::RotateRightFlipVertical: dx = h - 1 - y, dy = w - 1 - x; break;
        case RotationMode::RotateRightFlipHorizontal: dx = y, dy = x; break;
        case RotationMode::Rotate180: dx = w - 1 - x, dy = h - 1 - y; break;
      }
      *at(dst, dx, dy) = *at(src, x, y);
    }
}

}  // namespace svc
