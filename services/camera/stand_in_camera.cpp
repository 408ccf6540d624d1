/*
 * Implements the camera service from the environment's settings: a back and a front device, a
 * frame rate, an optional folder of pictures, and override state that the static setters and every
 * instance reach through one singleton. Preview frames and stills are drawn with cairo, either
 * from the folder picture that pictureAt chooses by clock time or from a drawn scene with a moving
 * light. previewFrame keeps the fitted base image for each picture and the last frame it made, so
 * repeated ticks within one picture or light step reuse a frame. stillPhoto draws upright, rotates
 * the pixels into the stored layout and encodes a JPEG.
 */
#include "services/camera/stand_in_camera.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>

#include "platform/foundation/dispatch_queue.h"
#include "platform/foundation/files.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/singleton.h"
#include "services/camera/camera_scene.h"
#include "services/image_pipeline/frame_pipeline.h"

namespace svc {

namespace {

// The settings' words for the permission.
constexpr std::array<std::pair<std::string_view, CameraAuthorizationStatus>, 4> kCameraPermissionNames = {{
    {"notDetermined", CameraAuthorizationStatus::NotDetermined},
    {"restricted", CameraAuthorizationStatus::Restricted},
    {"denied", CameraAuthorizationStatus::Denied},
    {"authorized", CameraAuthorizationStatus::Authorized},
}};

// What changed in this environment; none: the settings say.
struct DeviceState {
  // Every read and write of the fields below takes this lock, including the refuse lambda that
  // each device holds.
  std::mutex mutex;
  // When set, this wins over the settings' authorization until it is set back to none.
  std::optional<CameraAuthorizationStatus> status;
  // One-shot: stillPhoto clears it as it fails.
  bool failNextStill = false;
  bool refuseLock = false;
};
// All the static setters and instance methods reach the shared state through this one call.
std::shared_ptr<DeviceState> state() { return fnd::Singleton<DeviceState>::get(); }

CaptureDevice::Capabilities capabilities(const fnd::Settings& settings, const std::string& camera,
                                         CaptureDevice::Capabilities defaults) {
  // Keys look like device.camera.back.flash; each missing key keeps its default, given in the
  // order flash, focus point, exposure point.
  const std::string at = "device.camera." + camera + ".";
  return {settings.boolean(at + "flash", defaults.flash),
          settings.boolean(at + "focusPoint", defaults.focusPointOfInterest),
          settings.boolean(at + "exposurePoint", defaults.exposurePointOfInterest)};
}

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
// On failure cairo hands back a surface in an error state rather than null; imageOf and stillPhoto
// check that status.
Surface newSurface(int w, int h) {
  return Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h), &cairo_surface_destroy);
}

// Paints the upright `picture` over (0, 0, w, h) of `cr`'s user space, covering it with its
// proportions kept (centred).
void paintFilled(cairo_t* cr, const gfx::Image& picture, double w, double h) {
  const double pw = picture.pixelWidth(), ph = picture.pixelHeight();
  // The larger ratio makes the picture cover the whole area, and the overflow is clipped: a 1000 x
  // 1000 picture in 750 x 1000 gets s = 1 and is shifted left by 125 to centre it.
  const double s = std::max(w / pw, h / ph);
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_clip(cr);
  cairo_translate(cr, (w - pw * s) / 2, (h - ph * s) / 2);
  cairo_scale(cr, s, s);
  cairo_set_source_surface(cr, picture.surface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  // PAD makes the filtered edge pixels sample the picture's border instead of transparency.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_paint(cr);
  cairo_restore(cr);
}

gfx::ImagePtr imageOf(Surface surface, gfx::ImageOrientation orientation = gfx::ImageOrientation::Up) {
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  // The flush puts any pending drawing into the pixel data before fromSurface reads it.
  cairo_surface_flush(surface.get());
  return gfx::Image::fromSurface(surface.get(), 1, orientation);
}

}  // namespace

StandInCamera::StandInCamera() {
  const fnd::Settings& settings = fnd::Settings::shared();
  // The flag is read at each lock request, so setConfigurationLockRefused also reaches devices
  // made earlier.
  auto refuse = [] {
    auto s = state();
    std::lock_guard lock(s->mutex);
    return s->refuseLock;
  };
  devices_ = {std::make_shared<CaptureDevice>(CaptureDevicePosition::Back,
                                              capabilities(settings, "back", {true, true, true}), refuse),
              std::make_shared<CaptureDevice>(CaptureDevicePosition::Front,
                                              capabilities(settings, "front", {false, false, true}), refuse)};
  // Only a positive number is taken, capped at 120; zero, a string or a missing key keep the
  // default of 30.
  if (auto fps = settings.value("device.camera.framesPerSecond"); fps && fps->is_number() && fps->get<double>() > 0)
    framesPerSecond_ = std::min(fps->get<double>(), 120.0);
  picturesFolder_ = settings.text("device.camera.pictures", "");
  const auto described = settings.value("device.camera");
  // Only the presence of an object matters, and only for hasCamera; the devices above are made
  // either way.
  described_ = described && described->is_object();
}

CameraAuthorizationStatus StandInCamera::authorizationStatus() {
  record_.record("authorizationStatus");
  {
    auto s = state();
    std::lock_guard lock(s->mutex);
    if (s->status) return *s->status;
  }
  const std::string configured = fnd::Settings::shared().text("device.camera.authorization", "notDetermined");
  for (const auto& [name, status] : kCameraPermissionNames)
    if (name == configured) return status;
  // An unknown word counts as not determined.
  return CameraAuthorizationStatus::NotDetermined;
}

void StandInCamera::requestAccess(std::function<void(bool granted)> completion) {
  record_.record("requestAccess");
  // This inner call records authorizationStatus as well, so the log shows both calls.
  CameraAuthorizationStatus status = authorizationStatus();
  if (status == CameraAuthorizationStatus::NotDetermined) {
    // Granting stores the override, so later authorizationStatus calls in this environment return
    // Authorized without asking again.
    setAuthorizationStatus(CameraAuthorizationStatus::Authorized);
    status = CameraAuthorizationStatus::Authorized;
  }
  const bool granted = status == CameraAuthorizationStatus::Authorized;
  // Even when the answer is already known, completion runs later on the main queue.
  if (completion)
    fnd::DispatchQueue::main().async([completion = std::move(completion), granted] { completion(granted); });
}

void StandInCamera::setAuthorizationStatus(std::optional<CameraAuthorizationStatus> status) {
  auto s = state();
  std::lock_guard lock(s->mutex);
  s->status = status;
}

void StandInCamera::failNextStill() {
  auto s = state();
  std::lock_guard lock(s->mutex);
  s->failNextStill = true;
}

void StandInCamera::setConfigurationLockRefused(bool refused) {
  auto s = state();
  std::lock_guard lock(s->mutex);
  s->refuseLock = refused;
}

const std::vector<gfx::ImagePtr>& StandInCamera::pictures() {
  // The folder is read once per instance, on the first call; files added to it afterwards are not
  // seen.
  if (pictures_) return *pictures_;
  pictures_.emplace();
  if (picturesFolder_.empty()) return *pictures_;
  auto names = fnd::files::list(picturesFolder_);
  if (!names) return *pictures_;
  for (const auto& name : *names) {
    auto picture = gfx::Image::fromFile(std::filesystem::path(picturesFolder_) / name, 1);
    // Undecodable files are skipped, and each kept picture is turned upright so later drawing can
    // ignore orientation.
    if (picture && *picture) pictures_->push_back((*picture)->upright());
  }
  return *pictures_;
}

gfx::ImagePtr StandInCamera::pictureAt(double time) {
  const auto& all = pictures();
  if (all.empty()) return nullptr;
  // Negative times clamp to turn 0. With kPictureSeconds of 3 and two pictures, time 7.5 gives
  // turn 2 and index fmod(2, 2) = 0, the first picture again.
  const double turn = std::max(0.0, std::floor(time / kPictureSeconds));
  return all[size_t(std::fmod(turn, double(all.size())))];
}

gfx::ImagePtr StandInCamera::previewFrame(const CaptureDevice& device, double time) {
  gfx::ImagePtr base;
  gfx::ImagePtr picture;
  {
    std::lock_guard lock(mutex_);
    picture = pictureAt(time);
    if (picture) {
      // Keyed by the picture's address; pictures_ holds every picture for the instance's life, so
      // the keys stay valid.
      auto& fitted = previewPictures_[picture.get()];
      if (!fitted) {
        Surface s = newSurface(kPreviewWidth, kPreviewHeight);
        cairo_t* cr = cairo_create(s.get());
        paintFilled(cr, *picture, kPreviewWidth, kPreviewHeight);
        cairo_destroy(cr);
        fitted = imageOf(std::move(s));
      }
      base = fitted;
    } else {
      if (!previewScene_) {
        Surface s = newSurface(kPreviewWidth, kPreviewHeight);
        cairo_t* cr = cairo_create(s.get());
        drawCameraScene(cr, kPreviewWidth, kPreviewHeight);
        cairo_destroy(cr);
        previewScene_ = imageOf(std::move(s));
      }
      base = previewScene_;
    }
  }
  if (!base) return nullptr;
  // With kLightStep at 0.2, every time from 0.4 to just under 0.6 gives step 2 and the light is
  // drawn at 0.4, so those frames are equal.
  const double step = std::floor(time / kLightStep);
  {
    std::lock_guard lock(mutex_);
    // A folder picture's frame depends only on the camera and the picture, so the step is compared
    // only for the drawn scene.
    if (lastFrame_ && lastFrame_->position == device.position() && lastFrame_->picture == picture.get() &&
        (picture || lastFrame_->step == step))
      return lastFrame_->frame;
  }
  // Drawn outside mutex_; two calls that race here may each draw a frame, and the later one
  // becomes lastFrame_.
  Surface frame = newSurface(kPreviewWidth, kPreviewHeight);
  cairo_t* cr = cairo_create(frame.get());
  // Mirrors the front camera horizontally: x maps to kPreviewWidth - x.
  if (device.position() == CaptureDevicePosition::Front) {
    cairo_translate(cr, kPreviewWidth, 0);
    cairo_scale(cr, -1, 1);
  }
  cairo_set_source_surface(cr, base->surface(), 0, 0);
  cairo_paint(cr);
  if (!picture) drawCameraLight(cr, kPreviewWidth, kPreviewHeight, step * kLightStep);
  cairo_destroy(cr);
  gfx::ImagePtr made = imageOf(std::move(frame));
  std::lock_guard lock(mutex_);
  lastFrame_ = LastFrame{device.position(), picture.get(), step, made};
  return made;
}

fnd::Result<fnd::Data> StandInCamera::stillPhoto(const CaptureDevice&, double time) {
  record_.record("stillPhoto");
  {
    auto s = state();
    std::lock_guard lock(s->mutex);
    if (s->failNextStill) {
      // Cleared before returning, so only one still fails.
      s->failNextStill = false;
      return fnd::Error{kCameraErrorDomain, kCameraErrorStillFailed, "the still could not be taken"};
    }
  }
  gfx::ImagePtr picture;
  {
    std::lock_guard lock(mutex_);
    picture = pictureAt(time);
  }
  // Drawn upright, then stored as the sensor stores it: a quarter turn anticlockwise
  // (landscape), tagged to be turned back.
  const int w = kStillHeight, h = kStillWidth;
  Surface upright = newSurface(w, h);
  cairo_t* cr = cairo_create(upright.get());
  if (picture) {
    paintFilled(cr, *picture, w, h);
  } else {
    drawCameraScene(cr, w, h);
    drawCameraLight(cr, w, h, time);
  }
  cairo_destroy(cr);
  Surface stored = newSurface(kStillWidth, kStillHeight);
  if (cairo_surface_status(upright.get()) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_status(stored.get()) != CAIRO_STATUS_SUCCESS)
    return fnd::Error{kCameraErrorDomain, kCameraErrorStillFailed, "out of memory for the still"};
  cairo_surface_flush(upright.get());
  cairo_surface_flush(stored.get());
  // The pixels are rotated directly in memory, hence the flushes before and mark_dirty after,
  // which cairo requires around direct access.
  rotatePixels(
      {cairo_image_surface_get_data(upright.get()), w, h, size_t(cairo_image_surface_get_stride(upright.get()))},
      {cairo_image_surface_get_data(stored.get()), kStillWidth, kStillHeight,
       size_t(cairo_image_surface_get_stride(stored.get()))},
      RotationMode::RotateLeft);
  cairo_surface_mark_dirty(stored.get());
  // The Right tag lets viewers that honour orientation turn the stored pixels back to the upright
  // drawing.
  gfx::ImagePtr image = imageOf(std::move(stored), gfx::ImageOrientation::Right);
  if (!image) return fnd::Error{kCameraErrorDomain, kCameraErrorStillFailed, "out of memory for the still"};
  // Encoded at quality 0.92; an encoding error keeps its own message.
  auto jpeg = image->jpegData(0.92);
  if (!jpeg) return fnd::Error{kCameraErrorDomain, kCameraErrorStillFailed, jpeg.error().message};
  return std::move(*jpeg);
}

}  // namespace svc
