#pragma once
// The phone's photo library as the app sees it: whether the user lets the app use it, and
// saving an image into the phone's album.
//
// The app reaches it only through this interface; `PhotoLibrary::shared()` is the one in use
// (the stand-in on the device's settings, `StandInPhotoLibrary`, unless the program or a test
// installs another). Main thread.
#include <functional>
#include <memory>

#include "platform/foundation/result.h"
#include "platform/graphics/image.h"

namespace svc {

// The app's permission to read the photo library, as the phone reports it.
enum class PhotoAuthorizationStatus { NotDetermined, Restricted, Denied, Authorized };

// The domain of the library's errors, and their codes.
inline constexpr const char kPhotoLibraryErrorDomain[] = "PhotoLibraryErrorDomain";
enum PhotoLibraryError : long {
  kPhotoLibraryNoImage = 1,
  kPhotoLibraryAccessDenied = 2,
  kPhotoLibraryWriteFailed = 3,
};

class PhotoLibrary {
 public:
  virtual ~PhotoLibrary() = default;

  // The library in use in the current environment: the one installed with `setShared`, else a
  // `StandInPhotoLibrary` made on first use. A fresh environment starts without one.
  static std::shared_ptr<PhotoLibrary> shared();
  // Installs `library` (null: back to the stand-in on next use).
  static void setShared(std::shared_ptr<PhotoLibrary> library);

  // The app's permission now; the user may change it in the phone's settings while the app is
  // in the background, so callers read it afresh when they need it.
  virtual PhotoAuthorizationStatus authorizationStatus() = 0;

  // Saves `image` as a new photo of the album, off the main thread, and tells `completion` on
  // the main thread how it went: an error (kPhotoLibraryErrorDomain) for no image, while access
  // is denied or restricted, or when the photo cannot be written; nothing is saved then.
  virtual void writeImageToSavedPhotosAlbum(gfx::ImagePtr image, std::function<void(fnd::Status)> completion) = 0;
};

}  // namespace svc
