#include "services/photo_library/photo_library.h"

#include <array>
#include <string_view>
#include <utility>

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

// The permission as changed in this environment; none: the settings say.
struct DeviceState {
  std::optional<PhotoAuthorizationStatus> status;
};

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

void StandInPhotoLibrary::setAuthorizationStatus(std::optional<PhotoAuthorizationStatus> status) {
  fnd::Singleton<DeviceState>::get()->status = status;
}

}  // namespace svc
