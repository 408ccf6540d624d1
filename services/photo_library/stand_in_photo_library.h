#pragma once
// The photo library as it runs here. The device's answer is the settings key
// "device.photoLibrary": "authorized", "denied", "restricted" or "notDetermined" (the default;
// an unknown text counts as it too), unless the permission was changed in this environment with
// `setAuthorizationStatus`, as a person does in the phone's settings (tests, and the automation
// script's `permission photos ...`).
//
// The phone's album is the folder the settings key "device.photoAlbum" names, else the folder
// "PhotoAlbum" of the sandbox's home: a saved image becomes "IMG_0001.PNG", "IMG_0002.PNG", ...
// there. Saving and reading are refused while access is denied or restricted; while it is not
// determined the phone would ask, and here the person allows it.
//
// The album has one group, the saved photos ("相机胶卷"): the folder's JPEG and PNG files, oldest
// first by modification time (then by name). Files that do not decode, and files larger than
// kMaxPhotoBytes or kMaxPhotoPixels, are left out.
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
  // Recorded as "enumerateGroups".
  void enumerateGroups(GroupsCompletion completion) override;

  static constexpr const char kSavedPhotosName[] = "相机胶卷";
  static constexpr uintmax_t kMaxPhotoBytes = 64u << 20;
  static constexpr int64_t kMaxPhotoPixels = int64_t(8192) * 8192;

  // The saved-photos group of `folder` as it is now (reading and decoding every file), full-screen
  // images at most `screenPixels`. Any thread; the listing runs it on the album's queue.
  static PhotoAssetsGroupPtr readSavedPhotos(const std::filesystem::path& folder, gfx::Size screenPixels);

  // The album folder of the current environment, and the photos this library saved in it, in
  // the order of their numbers.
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
