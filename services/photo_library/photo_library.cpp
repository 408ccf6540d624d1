#include "services/photo_library/photo_library.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>
#include <utility>

#include "platform/foundation/dispatch_queue.h"
#include "platform/foundation/files.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/singleton.h"
#include "services/photo_library/stand_in_photo_library.h"
#include "services/service_slot.h"

namespace svc {

namespace {

// The settings' words for the permission.
constexpr std::array<std::pair<std::string_view, PhotoAuthorizationStatus>, 4> kNames = {{
    {"notDetermined", PhotoAuthorizationStatus::NotDetermined},
    {"restricted", PhotoAuthorizationStatus::Restricted},
    {"denied", PhotoAuthorizationStatus::Denied},
    {"authorized", PhotoAuthorizationStatus::Authorized},
}};

// The permission as changed in this environment; none: the settings say. Photos are written
// one at a time, so two saves never take the same name.
struct DeviceState {
  std::optional<PhotoAuthorizationStatus> status;
  fnd::DispatchQueue albumQueue = fnd::DispatchQueue::serial("photo-album");
};

fnd::Error albumError(long code, std::string message) {
  return fnd::Error{kPhotoLibraryErrorDomain, code, std::move(message)};
}

// "IMG_0001.PNG" and on: the number after the highest one in the folder.
std::filesystem::path nextPhotoPath(const std::filesystem::path& folder) {
  int highest = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    int number = 0;
    char tail = 0;
    if (std::sscanf(entry.path().filename().c_str(), "IMG_%d.PN%c", &number, &tail) == 2 && tail == 'G')
      highest = std::max(highest, number);
  }
  char name[32];
  std::snprintf(name, sizeof name, "IMG_%04d.PNG", highest + 1);
  return folder / name;
}

}  // namespace

std::shared_ptr<PhotoLibrary> PhotoLibrary::shared() { return ServiceSlot<PhotoLibrary>::get<StandInPhotoLibrary>(); }

void PhotoLibrary::setShared(std::shared_ptr<PhotoLibrary> library) { ServiceSlot<PhotoLibrary>::set(std::move(library)); }

PhotoAuthorizationStatus StandInPhotoLibrary::authorizationStatus() {
  record_.record("authorizationStatus");
  if (auto status = fnd::Singleton<DeviceState>::get()->status) return *status;
  const std::string configured = fnd::Settings::shared().text("device.photoLibrary", "notDetermined");
  for (const auto& [name, status] : kNames)
    if (name == configured) return status;
  return PhotoAuthorizationStatus::NotDetermined;
}

void StandInPhotoLibrary::writeImageToSavedPhotosAlbum(gfx::ImagePtr image, std::function<void(fnd::Status)> completion) {
  record_.record("writeImageToSavedPhotosAlbum");
  auto finish = [completion = std::move(completion)](fnd::Status status) {
    fnd::DispatchQueue::main().async([completion, status] {
      if (completion) completion(status);
    });
  };
  if (!image) return finish(albumError(kPhotoLibraryNoImage, "no image to save"));
  const PhotoAuthorizationStatus status = authorizationStatus();
  if (status == PhotoAuthorizationStatus::Denied || status == PhotoAuthorizationStatus::Restricted)
    return finish(albumError(kPhotoLibraryAccessDenied, "the user has not allowed access to the album"));
  const std::filesystem::path folder = albumFolder();
  fnd::Singleton<DeviceState>::get()->albumQueue.async([image, folder, finish] {
    auto png = image->pngData();
    if (!png) return finish(albumError(kPhotoLibraryWriteFailed, png.error().message));
    fnd::Status written = fnd::files::createPrivateDirectory(folder);
    if (written)
      written = fnd::files::writeAtomically(
          nextPhotoPath(folder), std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
    if (!written) return finish(albumError(kPhotoLibraryWriteFailed, written.error().message));
    finish(fnd::Status());
  });
}

std::filesystem::path StandInPhotoLibrary::albumFolder() { return fnd::Sandbox::home() / "PhotoAlbum"; }

std::vector<std::filesystem::path> StandInPhotoLibrary::savedPhotos() {
  std::vector<std::filesystem::path> photos;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(albumFolder(), ec))
    if (entry.path().extension() == ".PNG") photos.push_back(entry.path());
  std::sort(photos.begin(), photos.end());
  return photos;
}

void StandInPhotoLibrary::setAuthorizationStatus(std::optional<PhotoAuthorizationStatus> status) {
  fnd::Singleton<DeviceState>::get()->status = status;
}

}  // namespace svc
