#pragma once
// The phone's photo library as the app sees it: whether the user lets the app use it, saving an
// image into the phone's album, and reading the album's photos (its groups and their assets).
//
// The app reaches it only through this interface; `PhotoLibrary::shared()` is the one in use
// (the stand-in on the device's settings, `StandInPhotoLibrary`, unless the program or a test
// installs another). Main thread.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
  kPhotoLibraryReadFailed = 4,
};

// One photo of the library. What the listing learnt is kept (size, a small square thumbnail);
// the pictures themselves are read from the file when asked for. Any thread.
class PhotoAsset {
 public:
  // The stored bitmap (orientation Up, scale 1) and how to show it: the orientation the photo
  // is tagged with and the scale of its representation, as the phone's asset gives them.
  struct Representation {
    gfx::ImagePtr image;
    double scale = 1;
    gfx::ImageOrientation orientation = gfx::ImageOrientation::Up;
  };

  PhotoAsset(std::filesystem::path file, gfx::Size dimensions, gfx::ImagePtr thumbnail)
      : file_(std::move(file)), dimensions_(dimensions), thumbnail_(std::move(thumbnail)) {}
  // The largest full-screen image in pixels (none: the photo's own size).
  void setScreenPixels(gfx::Size pixels) { screenPixels_ = pixels; }

  const std::filesystem::path& file() const { return file_; }
  // The photo's size in pixels, upright.
  gfx::Size dimensions() const { return dimensions_; }
  // The centre square of the upright photo, kThumbnailPixels on a side (scale 2).
  const gfx::ImagePtr& thumbnail() const { return thumbnail_; }
  static constexpr int kThumbnailPixels = 150;

  // The full-resolution picture; an error (kPhotoLibraryReadFailed) when the file has gone or
  // no longer decodes.
  fnd::Result<Representation> fullResolutionImage() const;
  // The photo upright, at most the main screen's size in pixels (aspect kept, never
  // enlarged), scale 1; an error as above.
  fnd::Result<gfx::ImagePtr> fullScreenImage() const;

 private:
  std::filesystem::path file_;
  gfx::Size dimensions_;
  gfx::ImagePtr thumbnail_;
  gfx::Size screenPixels_;
};
using PhotoAssetPtr = std::shared_ptr<const PhotoAsset>;

// The kinds of groups (the phone's values): the saved photos are the camera roll.
enum PhotoGroupType : unsigned { kPhotoGroupSavedPhotos = 16 };

// A group of photos, oldest first (the last one is the newest).
struct PhotoAssetsGroup {
  std::string name;
  PhotoGroupType type = kPhotoGroupSavedPhotos;
  std::vector<PhotoAssetPtr> assets;
};
using PhotoAssetsGroupPtr = std::shared_ptr<const PhotoAssetsGroup>;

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

  // Reads the album's groups off the main thread and hands them to `completion` on the main
  // thread; an error (kPhotoLibraryAccessDenied) while access is denied or restricted.
  using GroupsCompletion = std::function<void(fnd::Result<std::vector<PhotoAssetsGroupPtr>>)>;
  virtual void enumerateGroups(GroupsCompletion completion) = 0;
};

}  // namespace svc
