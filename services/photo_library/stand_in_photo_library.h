#pragma once
// The photo library as it runs here. The device's answer is the settings key
// "device.photoLibrary": "authorized", "denied", "restricted" or "notDetermined" (the default;
// an unknown text counts as it too), unless the permission was changed in this environment with
// `setAuthorizationStatus`, as a person does in the phone's settings (tests, and the automation
// script's `permission photos ...`).
//
// The phone's album is the folder "PhotoAlbum" of the sandbox's home: a saved image becomes
// "IMG_0001.PNG", "IMG_0002.PNG", ... there. Saving is refused while access is denied or
// restricted; while it is not determined the phone would ask, and here the person allows it.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "services/call_log/service_call_log.h"
#include "services/photo_library/photo_library.h"

namespace svc {

class StandInPhotoLibrary : public PhotoLibrary {
 public:
  // Recorded as "authorizationStatus".
  PhotoAuthorizationStatus authorizationStatus() override;
  // Recorded as "writeImageToSavedPhotosAlbum".
  void writeImageToSavedPhotosAlbum(gfx::ImagePtr image, std::function<void(fnd::Status)> completion) override;

  // The album folder of the current environment, and the photos saved in it, oldest first.
  static std::filesystem::path albumFolder();
  static std::vector<std::filesystem::path> savedPhotos();

  // The device's permission from now on in this environment; none goes back to the settings.
  static void setAuthorizationStatus(std::optional<PhotoAuthorizationStatus> status);

  // The calls made, oldest first.
  std::vector<std::string> calls() const { return record_.calls(); }

 private:
  StandInCallRecord record_{"photoLibrary"};
};

}  // namespace svc
