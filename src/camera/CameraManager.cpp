/*
 * Runs the camera screen's capture pipeline. create wires the camera through a pass-through filter
 * into the preview and adds a tap recognizer for focus. takePhoto asks the still output for a
 * JPEG, and stillArrived, on the capture queue, detaches the live chain, then decodes, shrinks and
 * crops the still to a square and passes it to switchFilterWithType, or restores the live chain
 * when any step fails. A filter switch reads the filter list and lookup images on the preparation
 * queue and builds the filter on the main queue. The generation counter switches_, guarded by
 * mutex_, makes any build overtaken by a later switch or retake do nothing, and endedSwitch_
 * releases the whenFilterPassEnds waiters.
 */
#include "camera/CameraManager.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "base/PhotoResize.h"
#include "camera/ImageFilter.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/property_list.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/gestures/tap_gesture_recognizer.h"

namespace kv {

namespace {

// Indexed by filter type. FilterResourceNameForType falls back to "normal", the name at index 0,
// for any type past the end.
constexpr std::array<const char*, 18> kResourceNames = {
    "normal",  "amaro",   "rise",    "hudson", "xproii", "sierra",   "lomofi",    "earlybird", "sutro",
    "toaster", "brannan", "inkwell", "walden", "hefe",   "valencia", "nashville", "fsh1977",   "lordKelvin"};

// Rounded to the nearest whole number, halves away from zero, in single precision.
double roundedSingle(double v) { return double(std::lroundf(float(v))); }

}  // namespace

std::string FilterResourceNameForType(unsigned long type) {
  // Example: type 17 gives "lordKelvin", while type 18 or any larger value gives "normal", so an
  // out-of-range type filters like type 0.
  return type < kResourceNames.size() ? kResourceNames[type] : "normal";
}

// The preparation queue is concurrent, so several switchFilterWithType preparations can run at
// once, and only the generation check in buildFilter decides which result is kept.
CameraManager::CameraManager(Passkey)
    : svc::VideoCamera(svc::CaptureSessionPreset::Photo, svc::CaptureDevicePosition::Back),
      prepareFilterQueue_(fnd::DispatchQueue::concurrent(kPrepareFilterQueueLabel)) {}

std::shared_ptr<CameraManager> CameraManager::create(const gfx::Rect& frame, const ui::ViewPtr& hostView) {
  auto manager = std::make_shared<CameraManager>(Passkey{});
  // With no input camera, no outputs or views are made and the caller gets null.
  if (!manager->inputCamera()) return nullptr;
  manager->stillImageOutput_ = std::make_shared<svc::StillImageOutput>();
  manager->stillImageOutput_->setOutputSettings({{"codec", "jpeg"}});
  manager->captureSession()->addOutput(manager->stillImageOutput_);

  manager->filter_ = std::make_shared<svc::PipelineFilter>();
  // Live chain: the camera feeds filter_, which feeds the preview. restoreLivePicture and
  // retakePhoto rebuild this same chain.
  manager->addTarget(manager->filter_);
  manager->previewView_ = std::make_shared<svc::PreviewView>(frame);
  manager->previewView_->setFillMode(svc::PreviewView::FillMode::PreserveAspectRatioAndFill);
  // A null hostView still gives a working manager whose preview and marker are not shown anywhere.
  if (hostView) hostView->addSubview(manager->previewView_);
  manager->filter_->addTarget(manager->previewView_);

  manager->focusView_ = std::make_shared<ui::ImageView>(gfx::Image::named("camera_touch_focus"));
  // Kept invisible until handleTapToFocus animates it in.
  manager->focusView_->setAlpha(0);
  if (hostView) hostView->addSubview(manager->focusView_);
  // The preview owns the recognizer and the manager owns the preview, so a strong capture here
  // would form a cycle. With the weak one, a tap after the manager is gone does nothing.
  std::weak_ptr<CameraManager> weak = manager;
  manager->previewView_->addGestureRecognizer(
      std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& r) {
        if (auto self = weak.lock()) self->handleTapToFocus(r);
      }));
  return manager;
}

CameraManager::~CameraManager() {
  // The delegate is dropped first, so nothing during teardown reaches it.
  delegate_.reset();
  removeCameraAllTargets();
  svc::FramebufferCache::shared()->purgeAllUnassignedFramebuffers();
}

std::shared_ptr<CameraManagerDelegate> CameraManager::cameraDelegate() const { return delegate_.lock(); }

void CameraManager::setCameraDelegate(std::weak_ptr<CameraManagerDelegate> delegate) {
  delegate_ = std::move(delegate);
}

gfx::ImagePtr CameraManager::rawImage() const {
  // Locked because stillArrived writes the raw image on the capture queue while other threads read
  // it.
  std::lock_guard lock(mutex_);
  return rawImage_;
}

void CameraManager::setRawImage(gfx::ImagePtr image) {
  std::lock_guard lock(mutex_);
  rawImage_ = std::move(image);
}

gfx::ImagePtr CameraManager::finfishImage() const {
  std::lock_guard lock(mutex_);
  return finfishImage_;
}

unsigned long CameraManager::filterType() const {
  std::lock_guard lock(mutex_);
  return filterType_;
}

std::shared_ptr<svc::PipelineFilter> CameraManager::filter() const {
  std::lock_guard lock(mutex_);
  return filter_;
}

std::shared_ptr<svc::StillPicture> CameraManager::sourcePicture() const {
  std::lock_guard lock(mutex_);
  return sourcePicture_;
}

std::optional<fnd::Value> CameraManager::filterDataSource() {
  std::lock_guard lock(listMutex_);
  // Loaded under listMutex_, apart from mutex_, so a slow file read does not block the other
  // accessors. A failed read leaves filterList_ empty, and the next call tries again.
  if (!filterList_) {
    if (auto path = fnd::Bundle::main().pathForResource("FilterList", "plist")) {
      auto list = fnd::readPropertyListFile(*path);
      // A file that parses to anything but a dictionary is treated as unreadable.
      if (list && list->is_object()) filterList_ = std::move(*list);
    }
  }
  // Returned by value, so callers read their copy outside the lock.
  return filterList_;
}

CameraManager::FilterEntry CameraManager::filterEntry(const std::string& resourceName) {
  FilterEntry entry;
  const auto list = filterDataSource();
  // Any missing or mistyped part leaves that field at its default: count 0 and no images.
  if (!list || !list->contains(resourceName)) return entry;
  const fnd::Value& e = (*list)[resourceName];
  if (!e.is_object()) return entry;
  if (e.contains("count") && e["count"].is_number_integer())
    entry.count = int(std::clamp<int64_t>(e["count"].get<int64_t>(), -1, 1000));
  if (e.contains("images") && e["images"].is_array())
    for (const auto& name : e["images"])
      if (name.is_string()) entry.images.push_back(name.get<std::string>());
  return entry;
}

bool CameraManager::isPositionFront() const { return cameraPosition() == svc::CaptureDevicePosition::Front; }

bool CameraManager::isPositionBack() const { return cameraPosition() == svc::CaptureDevicePosition::Back; }

void CameraManager::removeCameraAllTargets() {
  // The camera, still source and filter are all detached, so neither the live chain nor a still
  // chain feeds the preview afterwards.
  removeAllTargets();
  if (auto source = sourcePicture()) source->removeAllTargets();
  if (auto f = filter()) f->removeAllTargets();
}

// --- Stills ---

void CameraManager::takePhoto() {
  std::shared_ptr<svc::CaptureConnection> connection;
  // Keeps the last connection that carries video. If none does, a null connection is passed on.
  for (const auto& c : stillImageOutput_->connections())
    for (const auto& type : c->inputPortMediaTypes())
      if (type == svc::kMediaTypeVideo) connection = c;
  if (auto delegate = cameraDelegate()) delegate->cameraWillStartCapture(*this);
  // The square's side is three screen widths; e.g. a width of 390 gives 1170.
  const double side = 3 * ui::Screen::main().bounds().size.width;
  // The completion holds the manager until it has run, and lets go of it on the main queue
  // (where a manager nobody else holds any more goes away with its views).
  auto self = std::static_pointer_cast<CameraManager>(shared_from_this());
  stillImageOutput_->captureStillImageAsynchronously(connection, [self, side](fnd::Result<fnd::Data> jpeg) mutable {
    self->stillArrived(std::move(jpeg), side);
    fnd::DispatchQueue::main().async([self = std::move(self)] {});
  });
}

void CameraManager::stillArrived(fnd::Result<fnd::Data> jpeg, double side) {
  // Runs on the capture queue. The live chain is stopped and detached before any decoding begins.
  stopCameraCapture();
  removeCameraAllTargets();
  // Every failure goes back to the live picture on the main queue, and the captured pointer holds
  // the manager until restoreLivePicture has run.
  auto fail = [&](const fnd::Error& error) {
    auto self = std::static_pointer_cast<CameraManager>(shared_from_this());
    fnd::DispatchQueue::main().async([self, error] { self->restoreLivePicture(error); });
  };
  if (!jpeg) return fail(jpeg.error());
  // Decoded at scale 1, so the sizes compared below are in pixels.
  auto decoded = gfx::Image::decode(*jpeg, 1);
  if (!decoded) return fail(decoded.error());
  // Upright, and halved while it stays twice the square's side or more: a box halving ahead of
  // the high-quality resize gives the same picture at a fraction of the cost on a sensor-sized
  // still.
  gfx::ImagePtr still = (*decoded)->upright();
  // Example with side 1170: a 4032x3024 still halves once to 2016x1512, then stops because 2016 is
  // under 2340.
  while (still && still->pixelWidth() >= 2 * side && still->pixelHeight() >= 2 * side)
    still = still->scaled(still->pixelWidth() / 2, still->pixelHeight() / 2, gfx::InterpolationQuality::Medium);
  if (!still) return fail({"kv.camera", 1, "the still could not be resized"});
  // Aspect fill makes the shorter side equal to side, so the longer side overhangs and is cropped
  // next.
  auto resized = resizedImageWithContentMode(still, gfx::ContentMode::ScaleAspectFill, {side, side},
                                             gfx::InterpolationQuality::High);
  if (!resized || !*resized) return fail({"kv.camera", 1, "the still could not be resized"});
  const gfx::Size size = (*resized)->size();
  // Centres the crop, with the offsets rounded to whole numbers; e.g. 1560x1170 gives x = 195 and
  // y = 0.
  const double x = roundedSingle((size.width - side) / 2), y = roundedSingle((size.height - side) / 2);
  auto square = croppedImage(*resized, {x, y, side, side});
  if (!square) return fail({"kv.camera", 2, "the still could not be cut"});
  // Stored before the switch so that switchFilterWithType finds this image and makes a new source
  // picture from it.
  setRawImage(square);
  // Reapplies the current type. sourcePictureImage_ differs from the new raw image, so the early
  // return cannot fire even when the type is unchanged.
  switchFilterWithType(filterType());
  auto self = std::static_pointer_cast<CameraManager>(shared_from_this());
  // Queued right after the preparation starts, so finfishImage may still be empty when the
  // delegate is told.
  fnd::DispatchQueue::main().async([self] {
    if (auto delegate = self->cameraDelegate()) delegate->cameraDidFinishCapture(*self);
  });
}

void CameraManager::restoreLivePicture(const fnd::Error& error) {
  // Reattaches the current filter between the camera and the preview, undoing the detach done in
  // stillArrived.
  if (auto f = filter()) {
    addTarget(f);
    f->addTarget(previewView_);
  }
  startCameraCapture();
  if (auto delegate = cameraDelegate()) delegate->cameraDidFailCapture(*this, error);
}

void CameraManager::retakePhoto() {
  // The rotation is reset too, so getRotateImage returns images unchanged afterwards.
  rotationAngle_ = 0;
  previewView_->setTransform(gfx::AffineTransform::rotation(0));
  uint64_t retake;
  {
    std::lock_guard lock(mutex_);
    rawImage_.reset();
    finfishImage_.reset();
    sourcePicture_.reset();
    sourcePictureImage_.reset();
    filterType_ = 0;
    retake = ++switches_;  // a filter still being prepared is not put in place
  }
  // Ends the pass for the retake's own generation, so whenFilterPassEnds waiters run now instead
  // of waiting on a build that will return early.
  filterPassEnded(retake);
  removeCameraAllTargets();
  // A fresh pass-through filter takes the place of whatever filter the still used.
  auto passThrough = std::make_shared<svc::PipelineFilter>();
  {
    std::lock_guard lock(mutex_);
    filter_ = passThrough;
  }
  addTarget(passThrough);
  passThrough->addTarget(previewView_);
  startCameraCapture();
}

// --- Filters ---

void CameraManager::switchFilterWithType(unsigned long type) {
  gfx::ImagePtr raw;
  std::shared_ptr<svc::StillPicture> source;
  uint64_t generation;
  {
    std::lock_guard lock(mutex_);
    // A source made from an earlier photo does not count: every new photo is drawn afresh.
    const bool sourceCurrent = sourcePicture_ && rawImage_ && sourcePictureImage_ == rawImage_;
    // Returns only when the type is unchanged and the source was made from the current raw image;
    // e.g. picking the same filter twice on one still returns here the second time.
    if (type == filterType_ && sourceCurrent) return;
    filterType_ = type;
    raw = rawImage_;
    if (sourceCurrent) source = sourcePicture_;
    // Each switch takes a new generation, and any later switch or retake makes every earlier build
    // return early.
    generation = ++switches_;
  }
  if (source) {
    // A reused source has its links to the old filter cut, and buildFilter attaches the new one.
    source->removeAllTargets();
  } else if (raw) {
    // Made outside the lock, and stored only if no newer switch came in the meantime.
    source = std::make_shared<svc::StillPicture>(raw, true);
    std::lock_guard lock(mutex_);
    if (generation == switches_) {
      sourcePicture_ = source;
      sourcePictureImage_ = raw;
    }
  }
  // Held weakly, so a queued preparation does not keep a dropped manager alive.
  std::weak_ptr<CameraManager> weak = std::static_pointer_cast<CameraManager>(shared_from_this());
  prepareFilterQueue_.async([weak, type, generation] {
    auto self = weak.lock();
    if (!self) return;
    // filterEntry reads the list under listMutex_, so preparations on the concurrent queue can run
    // it side by side.
    const FilterEntry entry = self->filterEntry(FilterResourceNameForType(type));
    std::vector<std::shared_ptr<svc::StillPicture>> lookups;
    for (const std::string& name : entry.images) {
      // A lookup image that is missing or does not decode is left out; the filter then lacks an
      // input it counts on and does not draw.
      auto path = fnd::Bundle::main().pathForResource(name, "png");
      if (!path) continue;
      auto image = gfx::Image::fromFile(*path, 1);
      if (!image || !*image) continue;
      auto lookup = std::make_shared<svc::StillPicture>(*image, false);
      // Only lookups that produced a frame are kept. Their order, the order of the list, is the
      // order buildFilter attaches them.
      if (lookup->hasFrame()) lookups.push_back(std::move(lookup));
    }
    // The generation travels with the build, so buildFilter can tell whether this preparation was
    // overtaken.
    fnd::DispatchQueue::main().async([weak, generation, type, count = entry.count, lookups = std::move(lookups)] {
      if (auto self = weak.lock()) self->buildFilter(generation, type, count, lookups);
    });
    // When this block holds the last reference, it is released on the main queue, so the manager
    // and its views are destroyed there and not on the preparation queue.
    if (self.use_count() == 1) fnd::DispatchQueue::main().async([self = std::move(self)] {});
  });
}

void CameraManager::buildFilter(uint64_t generation, unsigned long type, int count,
                                std::vector<std::shared_ptr<svc::StillPicture>> lookups) {
  std::shared_ptr<svc::StillPicture> source;
  gfx::ImagePtr raw;
  {
    std::lock_guard lock(mutex_);
    // A later switch or retake came since. Nothing is put in place, and that later one ends the
    // pass.
    if (generation != switches_) return;
    source = sourcePicture_;
    raw = rawImage_;
  }
  auto imageFilter = ImageFilter::create(FilterResourceNameForType(type), count);
  {
    std::lock_guard lock(mutex_);
    filter_ = imageFilter;
  }
  // The source is attached first and the lookups after it, so the still is input 0 and the lookups
  // follow in list order.
  if (source) source->addTarget(imageFilter);
  for (const auto& lookup : lookups) {
    lookup->addTarget(imageFilter);
    // Each lookup is drawn as soon as it is attached, so its input is ready before the source is
    // processed.
    lookup->processImage();
  }
  imageFilter->addTarget(previewView_);
  // Asked for before processing, so the frame drawn next can be read back below.
  imageFilter->useNextFrameForImageCapture();
  if (source) source->processImage();
  // Tagged upright whatever the phone's attitude: turning it would turn the photo.
  gfx::ImagePtr filtered = imageFilter->newImageFromCurrentlyProcessedOutput();
  {
    std::lock_guard lock(mutex_);
    // Checked again because the lock was released while drawing.
    if (generation != switches_) return;
    // Falls back to the unfiltered still when the filter gave no image.
    finfishImage_ = filtered ? filtered : raw;
  }
  filterPassEnded(generation);
}

void CameraManager::whenFilterPassEnds(std::function<void()> done) {
  // An empty function is ignored, not queued.
  if (!done) return;
  bool ended;
  {
    std::lock_guard lock(mutex_);
    // No pass is pending once the last ended generation is the latest one; e.g. after construction
    // both are 0, so done runs at once.
    ended = endedSwitch_ == switches_;
  }
  if (ended) {
    fnd::DispatchQueue::main().async(std::move(done));
    return;
  }
  // Waits for filterPassEnded. passWaiters_ is used only on the main thread, which is why it stays
  // outside the lock.
  passWaiters_.push_back(std::move(done));
}

void CameraManager::filterPassEnded(uint64_t generation) {
  {
    std::lock_guard lock(mutex_);
    endedSwitch_ = generation;
  }
  auto waiters = std::move(passWaiters_);
  // Clearing puts the moved-from vector back in a known empty state.
  passWaiters_.clear();
  // The waiters run later on the main queue, not inside this call.
  for (auto& waiter : waiters) fnd::DispatchQueue::main().async(std::move(waiter));
}

// --- Flash and focus ---

void CameraManager::switchFlashMode() {
  auto device = inputCamera();
  // A refused lock returns without unlocking. A granted lock is released below even when the
  // camera has no flash.
  if (!device || !device->lockForConfiguration()) return;
  if (device->hasFlash()) {
    switch (device->flashMode()) {
      case svc::CaptureFlashMode::Off: device->setFlashMode(svc::CaptureFlashMode::On); break;
      case svc::CaptureFlashMode::On: device->setFlashMode(svc::CaptureFlashMode::Auto); break;
      case svc::CaptureFlashMode::Auto: device->setFlashMode(svc::CaptureFlashMode::Off); break;
    }
  }
  device->unlockForConfiguration();
}

void CameraManager::switchFlashMode(long mode) {
  auto device = inputCamera();
  // Values outside 0..2 are ignored, and the value is cast straight to the flash mode, so this
  // relies on 0, 1 and 2 being off, on and auto.
  if (mode < 0 || mode > 2 || !device || !device->hasFlash()) return;
  if (!device->lockForConfiguration()) return;
  device->setFlashMode(svc::CaptureFlashMode(mode));
  device->unlockForConfiguration();
}

void CameraManager::handleTapToFocus(ui::GestureRecognizer& recognizer) {
  // Acts only on a finished tap while the session is running.
  if (!captureSession()->isRunning() || recognizer.state() != ui::GestureRecognizer::State::Ended) return;
  auto device = inputCamera();
  if (!device) return;
  const gfx::Point p = recognizer.locationInView(previewView_.get());
  const gfx::Size size = previewView_->frame().size;
  // For the front camera, x is measured from the right edge; e.g. width 300 with a tap at 50 gives
  // 250.
  const double x = isPositionFront() ? size.width - p.x : p.x;
  if (!device->isFocusPointOfInterestSupported() || !device->isFocusModeSupported(svc::CaptureFocusMode::AutoFocus))
    return;
  if (auto locked = device->lockForConfiguration(); !locked) {
    std::fprintf(stderr, "ERROR = %s\n", locked.error().message.c_str());
    return;
  }
  // Axes are swapped and scaled to 0..1; e.g. a 300x400 preview tapped at (75, 100) on the back
  // camera gives (0.25, 0.75).
  const gfx::Point point{p.y / size.height, 1 - x / size.width};
  device->setFocusPointOfInterest(point);
  device->setFocusMode(svc::CaptureFocusMode::AutoFocus);
  // Exposure follows the focus point only where the device supports it, and focus is set either
  // way.
  if (device->isExposurePointOfInterestSupported() &&
      device->isExposureModeSupported(svc::CaptureExposureMode::ContinuousAutoExposure)) {
    device->setExposurePointOfInterest(point);
    device->setExposureMode(svc::CaptureExposureMode::ContinuousAutoExposure);
  }
  device->unlockForConfiguration();

  // Measured in the superview, where the marker sits beside the preview.
  currTouchPoint_ = recognizer.locationInView(previewView_->superview());
  focusView_->setCenter(currTouchPoint_);
  focusView_->setTransform(gfx::AffineTransform::scale(2, 2));
  // Held weakly, so the animation blocks do not keep the marker alive after the manager is gone.
  std::weak_ptr<ui::ImageView> marker = focusView_;
  ui::View::animate(
      kFocusAppearDuration, 0, ui::AnimationOption::AllowUserInteraction,
      [marker] {
        if (auto m = marker.lock()) {
          m->setAlpha(1);
          m->setTransform(gfx::AffineTransform::scale(1, 1));
        }
      },
      [marker](bool) {
        // The fade starts from the appear animation's completion, whether or not that animation
        // finished.
        ui::View::animate(kFocusFadeDuration, kFocusFadeDelay, ui::AnimationOption::AllowUserInteraction, [marker] {
          if (auto m = marker.lock()) m->setAlpha(0);
        });
      });
}

// --- Rotation (sent by no screen) ---

void CameraManager::transformMakeRotation() {
  constexpr double pi = std::numbers::pi;
  // Angles step through -π/2, -π, -3π/2 and -2π, and the next call wraps back to -π/2.
  if (rotationAngle_ == -2 * pi) rotationAngle_ = 0;
  rotationAngle_ -= pi / 2;
  const double angle = rotationAngle_;
  std::weak_ptr<svc::PreviewView> preview = previewView_;
  ui::View::animate(0.2, [preview, angle] {
    if (auto p = preview.lock()) p->setTransform(gfx::AffineTransform::rotation(angle));
  });
}

gfx::ImagePtr CameraManager::getRotateImage(const gfx::ImagePtr& image) const {
  // Null images and angle 0 are returned untouched.
  if (!image || rotationAngle_ == 0) return image;
  constexpr double pi = std::numbers::pi;
  gfx::ImageOrientation orientation = gfx::ImageOrientation::Up;
  // Only the three quarter-turn angles change the orientation; -2π and any other value leave Up.
  if (rotationAngle_ == -pi / 2) orientation = gfx::ImageOrientation::Left;
  else if (rotationAngle_ == -pi) orientation = gfx::ImageOrientation::Down;
  else if (rotationAngle_ == -3 * pi / 2) orientation = gfx::ImageOrientation::Right;
  // The retagged image takes the main screen's scale.
  return image->withOrientation(orientation, ui::Screen::main().scale());
}

}  // namespace kv
