#pragma once
// The phone's photo library as the app sees it: whether the user lets the app read it.
//
// The app reaches it only through this interface; `PhotoLibrary::shared()` is the one in use
// (the stand-in on the device's settings, `StandInPhotoLibrary`, unless the program or a test
// installs another). Main thread.
#include <memory>

namespace svc {

// The app's permission to read the photo library, as the phone reports it.
enum class PhotoAuthorizationStatus { NotDetermined, Restricted, Denied, Authorized };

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
};

}  // namespace svc
