#pragma once
// The image pipeline, on the CPU: sources hand frames to targets, filters are both, and a
// preview view shows what reaches it. Frames live in framebuffers from a shared cache and move
// on one serial processing queue, where every target's frame-ready and draw hooks run.
//
//   source --(framebuffer, size, rotation, then "frame ready" at a time)--> target at an index
//
// A target with several inputs takes each source at its own index (the next free one when the
// source is connected, or one given). A still source processes on the processing queue and
// returns when every target has handled the frame, so what it set off has been drawn when the
// call returns.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"
#include "platform/graphics/pixel_buffer.h"

namespace svc {

// When a frame was taken: a definite clock time (camera frames), indefinite (stills, which
// belong to no moment) or invalid (none yet).
class FrameTime {
 public:
  static FrameTime invalid() { return FrameTime(Kind::Invalid, 0); }
  static FrameTime indefinite() { return FrameTime(Kind::Indefinite, 0); }
  static FrameTime at(double seconds) { return FrameTime(Kind::Definite, seconds); }
  FrameTime() = default;

  bool isValid() const { return kind_ != Kind::Invalid; }
  bool isDefinite() const { return kind_ == Kind::Definite; }
  bool isIndefinite() const { return kind_ == Kind::Indefinite; }
  double seconds() const { return seconds_; }
  friend bool operator==(const FrameTime&, const FrameTime&) = default;

 private:
  enum class Kind { Invalid, Definite, Indefinite };
  FrameTime(Kind kind, double seconds) : kind_(kind), seconds_(seconds) {}
  Kind kind_ = Kind::Invalid;
  double seconds_ = 0;
};

// How an input's picture is turned before it is drawn.
enum class RotationMode {
  None,
  RotateLeft,
  RotateRight,
  FlipVertical,
  FlipHorizontal,
  RotateRightFlipVertical,
  RotateRightFlipHorizontal,
  Rotate180,
};
// Whether the mode turns by a quarter (width and height swap).
bool rotationSwapsWidthAndHeight(RotationMode mode);

class FramebufferCache;

// A frame's pixels: Cairo's ARGB32 layout (gfx::PixelBuffer), width x height. A framebuffer
// handed along the pipeline is locked by each holder and goes back to the shared cache when
// the last lock is released; one whose reference counting is disabled (a still source's) is
// kept by its owner instead. Any thread, one writer at a time (the processing queue).
//
// Only the holder that fetched a framebuffer writes into it, before handing it on. Images made
// of it share its pixels (a 12-megapixel still is 48 MB: a copy per preview and capture cost
// more than the look itself), so a framebuffer whose pixels an image still holds takes fresh
// ones before it is written again (fetched anew, or copied into).
class Framebuffer : public std::enable_shared_from_this<Framebuffer> {
 public:
  Framebuffer(int width, int height, std::weak_ptr<FramebufferCache> cache);
  // A framebuffer over `image`'s stored pixels, shared, with reference counting disabled and no
  // cache: for a source that only hands them on. Null for no image.
  static std::shared_ptr<Framebuffer> sharing(const gfx::ImagePtr& image);
  ~Framebuffer();
  Framebuffer(const Framebuffer&) = delete;
  Framebuffer& operator=(const Framebuffer&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  gfx::Size size() const { return {double(width_), double(height_)}; }
  gfx::PixelBuffer pixels() const;
  // Changes each time the framebuffer is handed out again with new content, so a holder can
  // tell a reused framebuffer from the one it saw.
  uint64_t generation() const { return generation_; }

  void lock();
  // Releases one lock; the last one returns the framebuffer to its cache. Unbalanced calls are
  // ignored.
  void unlock();
  int lockCount() const;
  void disableReferenceCounting();

  // The pixels as an image (scale 1, Up), sharing them; null when they cannot be held.
  gfx::ImagePtr newImage() const;
  // Copies `image`'s stored pixels in; false (nothing copied) when its size differs or memory
  // runs out.
  bool copyFrom(const gfx::Image& image);

 private:
  friend class FramebufferCache;
  // Takes pixels of its own when an image shares the present ones; false when memory runs out.
  bool ensureOwnPixels();
  int width_, height_;
  cairo_surface_t* surface_;
  std::weak_ptr<FramebufferCache> cache_;
  mutable std::mutex mutex_;
  int locks_ = 0;
  bool counting_ = true;
  uint64_t generation_ = 0;
};

// The framebuffers not in use, kept for the next frame of the same size. One per environment.
class FramebufferCache : public std::enable_shared_from_this<FramebufferCache> {
 public:
  static std::shared_ptr<FramebufferCache> shared();

  // A framebuffer of that size, locked once: a kept one, or a new one. Null for a size under
  // one pixel or too large, or when memory runs out. Any thread.
  std::shared_ptr<Framebuffer> fetch(int width, int height);
  // Drops every kept framebuffer. Any thread.
  void purgeAllUnassignedFramebuffers();
  // How many are kept now. Any thread.
  size_t unassignedCount() const;

 private:
  friend class Framebuffer;
  void giveBack(std::shared_ptr<Framebuffer> framebuffer);

  mutable std::mutex mutex_;
  std::map<std::pair<int, int>, std::vector<std::shared_ptr<Framebuffer>>> free_;
};

// The one serial queue of the pipeline. Any thread.
class ProcessingQueue {
 public:
  // Runs `work` on the queue and returns when it has run (at once when called from the queue).
  static void runSynchronously(const std::function<void()>& work);
  static void runAsynchronously(std::function<void()> work);
  static bool isCurrent();
};

// What receives frames. Hooks run on the processing queue.
class FrameInput {
 public:
  virtual ~FrameInput() = default;
  // The frame handed to input `index` is complete: draw or pass it on.
  virtual void newFrameReadyAtTime(FrameTime time, int index) = 0;
  // The framebuffer of input `index` (lock it while it is held).
  virtual void setInputFramebuffer(const std::shared_ptr<Framebuffer>& framebuffer, int index) = 0;
  // The index a newly connected source gets.
  virtual int nextAvailableTextureIndex() { return 0; }
  virtual void setInputSize(gfx::Size size, int index) {}
  virtual void setInputRotation(RotationMode mode, int index) {}
};

// What hands frames on: its targets, each at an input index, and its output framebuffer. The
// target list changes on the processing queue. Made with std::make_shared.
class FrameOutput {
 public:
  virtual ~FrameOutput();

  // Connects `target` at its next free index, or at `index`, and hands it the output's frame
  // when it keeps one (a still's), so the next connection finds that index taken.
  void addTarget(const std::shared_ptr<FrameInput>& target);
  void addTarget(const std::shared_ptr<FrameInput>& target, int index);
  void removeTarget(const std::shared_ptr<FrameInput>& target);
  void removeAllTargets();
  std::vector<std::pair<std::shared_ptr<FrameInput>, int>> targets() const;

  // Keeps the next drawn frame for newImageFromCurrentlyProcessedOutput.
  void useNextFrameForImageCapture();
  // The frame kept since useNextFrameForImageCapture, as an image; null when none was drawn
  // (no waiting: stills are drawn before their processing returns). Any thread.
  gfx::ImagePtr newImageFromCurrentlyProcessedOutput();

 protected:
  // The frame this output keeps between processings; none by default.
  virtual std::shared_ptr<Framebuffer> keptFramebuffer() const { return nullptr; }
  // Hands `framebuffer` to every target (size, rotation, framebuffer) and then tells each the
  // frame is ready at `time`. On the processing queue.
  void informTargets(const std::shared_ptr<Framebuffer>& framebuffer, FrameTime time);
  bool capturingNextFrame() const { return captureNext_; }
  // A drawn frame to keep for capture (locked once more here).
  void keepCapturedFrame(const std::shared_ptr<Framebuffer>& framebuffer);

 private:
  std::vector<std::pair<std::shared_ptr<FrameInput>, int>> targets_;
  bool captureNext_ = false;
  std::shared_ptr<Framebuffer> captured_;
};

// Writes `src` turned by `mode` into `dst` (whose size is src's, swapped for a quarter turn).
void rotatePixels(const gfx::PixelBuffer& src, const gfx::PixelBuffer& dst, RotationMode mode);

}  // namespace svc
