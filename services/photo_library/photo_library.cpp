#include "services/photo_library/photo_library.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>

#include "platform/foundation/dispatch_queue.h"
#include "platform/foundation/files.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/singleton.h"
#include "platform/ui/core/screen.h"
#include "services/photo_library/stand_in_photo_library.h"
#include "services/service_slot.h"

namespace svc {

namespace {

// The settings' words for the permission.
constexpr std::array<std::pair<std::string_view, PhotoAuthorizationStatus>, 4> kPhotoPermissionNames = {{
    {"notDetermined", PhotoAuthorizationStatus::NotDetermined},
    {"restricted", PhotoAuthorizationStatus::Restricted},
    {"denied", PhotoAuthorizationStatus::Denied},
    {"authorized", PhotoAuthorizationStatus::Authorized},
}};

// The permission as changed in this environment; none: the settings say. Photos are written
// one at a time, so two saves never take the same name.
struct AlbumDeviceState {
  std::optional<PhotoAuthorizationStatus> status;
  // Serial, so naming and writing one photo finish before the next save scans the folder; a
  // listing queued after a save sees its file.
  fnd::DispatchQueue albumQueue = fnd::DispatchQueue::serial("photo-album");
};

fnd::Error albumError(long code, std::string message) {
  return fnd::Error{kPhotoLibraryErrorDomain, code, std::move(message)};
}

// "IMG_0001.PNG" and on: the number after the highest one in the folder.
std::filesystem::path nextPhotoPath(const std::filesystem::path& folder) {
  // Example: a folder holding IMG_0001.PNG and IMG_0007.PNG gives IMG_0008.PNG; an empty or
  // unreadable folder gives IMG_0001.PNG. Only names ending in an uppercase "PNG" count.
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

// The pixel size a PNG (IHDR) or JPEG (first frame header) says it has, read without decoding,
// so a huge picture is never unpacked just to be left out; none when the header is not there.
std::optional<std::pair<int64_t, int64_t>> headerPixelSize(std::span<const uint8_t> b) {
  auto be16 = [&](size_t i) { return int64_t(b[i]) << 8 | b[i + 1]; };
  auto be32 = [&](size_t i) { return be16(i) << 16 | be16(i + 2); };
  // The PNG branch reads the 32-bit values at offsets 16 and 20, which needs at least 24 bytes.
  if (b.size() >= 24 && b[0] == 0x89 && std::memcmp(b.data() + 12, "IHDR", 4) == 0)
    return std::pair{be32(16), be32(20)};
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
  // The JPEG branch walks segments from offset 2: each must begin with 0xFF, and a non-frame
  // segment's 16-bit length counts itself but not the two marker bytes, so i moves by 2 plus that
  // length; a segment at 2 with length 16 moves i to 20.
  size_t i = 2;
  // This bound keeps bytes up to i+8, read for a frame, inside the buffer; a file that ends before
  // a frame header gives none.
  while (i + 9 < b.size()) {
    if (b[i] != 0xFF) return std::nullopt;
    const uint8_t marker = b[i + 1];
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) return std::pair{be16(i + 7), be16(i + 5)};
    i += 2 + size_t(be16(i + 2));
  }
  return std::nullopt;
}

bool isPhotoFile(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext == ".jpg" || ext == ".jpeg" || ext == ".png";
}

fnd::Result<gfx::ImagePtr> decodePhoto(const std::filesystem::path& file) {
  auto bytes = fnd::files::read(file);
  if (!bytes) return albumError(kPhotoLibraryReadFailed, bytes.error().message);
  const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
  auto size = headerPixelSize(data);
  if (!size) return albumError(kPhotoLibraryReadFailed, file.filename().string() + " is not a JPEG or PNG photo");
  // Checked on the header alone, so a picture over kMaxPhotoPixels is refused before its pixels
  // are allocated.
  if (size->first * size->second > StandInPhotoLibrary::kMaxPhotoPixels)
    return albumError(kPhotoLibraryReadFailed, file.filename().string() + " is too large");
  auto image = gfx::Image::decode(data, 1);
  if (!image) return albumError(kPhotoLibraryReadFailed, image.error().message);
  return *image;
}

// The listing's record of a photo that decodes: its upright size and a square thumbnail cut
// from the middle of the stored pixels (the middle square is the same however it is turned).
std::shared_ptr<PhotoAsset> makeAsset(const std::filesystem::path& file, gfx::Size screenPixels) {
  auto image = decodePhoto(file);
  // A file that fails to read or decode, or whose crop or scale fails, gives no asset and is left
  // out of the listing.
  if (!image) return nullptr;
  const gfx::ImagePtr& photo = *image;
  // Example: a 4000 × 3000 photo gives side 3000 and a crop at (500, 0) of 3000 × 3000, which is
  // scaled to 150 × 150.
  const double side = std::min(photo->pixelWidth(), photo->pixelHeight());
  auto middle = photo->cropped({(photo->pixelWidth() - side) / 2, (photo->pixelHeight() - side) / 2, side, side});
  auto small = middle ? middle->scaled(PhotoAsset::kThumbnailPixels, PhotoAsset::kThumbnailPixels,
                                       gfx::InterpolationQuality::High)
                      : nullptr;
  if (!small) return nullptr;
  // The square comes from the stored pixels, so it takes the photo's orientation tag and is turned
  // upright, then marked Up at scale 2.
  auto thumbnail =
      small->withOrientation(photo->orientation())->upright()->withOrientation(gfx::ImageOrientation::Up, 2);
  auto asset = std::make_shared<PhotoAsset>(file, photo->size(), thumbnail);
  asset->setScreenPixels(screenPixels);
  return asset;
}

}  // namespace

fnd::Result<PhotoAsset::Representation> PhotoAsset::fullResolutionImage() const {
  auto image = decodePhoto(file_);
  if (!image) return image.error();
  // The bitmap is re-tagged Up so it is handed over unturned, with the photo's own orientation
  // reported beside it.
  return Representation{(*image)->withOrientation(gfx::ImageOrientation::Up, 1), 1, (*image)->orientation()};
}

fnd::Result<gfx::ImagePtr> PhotoAsset::fullScreenImage() const {
  auto image = decodePhoto(file_);
  if (!image) return image.error();
  gfx::ImagePtr upright = (*image)->upright();
  const double w = upright->pixelWidth(), h = upright->pixelHeight();
  // Example: an upright 4000 × 3000 photo and a 750 × 1334 pixel screen give fit = min(1, 0.1875,
  // 0.4447) = 0.1875, so an image of 750 × 563 (562.5 rounded).
  const double fit = std::min({1.0, screenPixels_.width / w, screenPixels_.height / h});
  // An unset screen size makes fit zero, so it is caught here and the photo returned at its own
  // size, like one that already fits.
  if (fit >= 1 || screenPixels_.width <= 0 || screenPixels_.height <= 0) return upright;
  auto scaled = upright->scaled(std::max(1, int(std::lround(w * fit))), std::max(1, int(std::lround(h * fit))),
                                gfx::InterpolationQuality::High);
  if (!scaled) return albumError(kPhotoLibraryReadFailed, "could not scale " + file_.filename().string());
  return scaled;
}

std::shared_ptr<PhotoLibrary> PhotoLibrary::shared() { return ServiceSlot<PhotoLibrary>::get<StandInPhotoLibrary>(); }

void PhotoLibrary::setShared(std::shared_ptr<PhotoLibrary> library) {
  ServiceSlot<PhotoLibrary>::set(std::move(library));
}

PhotoAuthorizationStatus StandInPhotoLibrary::authorizationStatus() {
  // Each call is recorded, including those the save and the listing make, so their own entries are
  // followed by an "authorizationStatus" entry.
  record_.record("authorizationStatus");
  if (auto status = fnd::Singleton<AlbumDeviceState>::get()->status) return *status;
  const std::string configured = fnd::Settings::shared().text("device.photoLibrary", "notDetermined");
  for (const auto& [name, status] : kPhotoPermissionNames)
    if (name == configured) return status;
  return PhotoAuthorizationStatus::NotDetermined;
}

void StandInPhotoLibrary::writeImageToSavedPhotosAlbum(gfx::ImagePtr image,
                                                       std::function<void(fnd::Status)> completion) {
  record_.record("writeImageToSavedPhotosAlbum");
  // Every outcome, the early refusals too, is posted to the main queue, so the completion never
  // runs inside this call; a null completion is allowed.
  auto finish = [completion = std::move(completion)](fnd::Status status) {
    fnd::DispatchQueue::main().async([completion, status] {
      if (completion) completion(status);
    });
  };
  if (!image) return finish(albumError(kPhotoLibraryNoImage, "no image to save"));
  const PhotoAuthorizationStatus status = authorizationStatus();
  // Only Denied and Restricted refuse; NotDetermined goes ahead.
  if (status == PhotoAuthorizationStatus::Denied || status == PhotoAuthorizationStatus::Restricted)
    return finish(albumError(kPhotoLibraryAccessDenied, "the user has not allowed access to the album"));
  const std::filesystem::path folder = albumFolder();
  fnd::Singleton<AlbumDeviceState>::get()->albumQueue.async([image, folder, finish] {
    // Encoding, creating the folder, choosing the name and writing all run on the album queue, one
    // save at a time.
    auto png = image->pngData();
    if (!png) return finish(albumError(kPhotoLibraryWriteFailed, png.error().message));
    fnd::Status written = fnd::files::createPrivateDirectory(folder);
    if (written)
      // The device's album is shared with the phone's other apps: its photos keep the usual mode.
      written = fnd::files::writeAtomically(
          nextPhotoPath(folder), std::string_view(reinterpret_cast<const char*>(png->data()), png->size()), 0644);
    if (!written) return finish(albumError(kPhotoLibraryWriteFailed, written.error().message));
    finish(fnd::Status());
  });
}

void StandInPhotoLibrary::enumerateGroups(GroupsCompletion completion) {
  record_.record("enumerateGroups");
  const PhotoAuthorizationStatus status = authorizationStatus();
  if (status == PhotoAuthorizationStatus::Denied || status == PhotoAuthorizationStatus::Restricted) {
    fnd::DispatchQueue::main().async([completion = std::move(completion)] {
      if (completion) completion(albumError(kPhotoLibraryAccessDenied, "the user has not allowed access to the album"));
    });
    return;
  }
  const auto& screen = ui::Screen::main();
  // Read on the calling thread before going off it; example: bounds 375 × 667 at scale 2 give a
  // 750 × 1334 pixel limit.
  const gfx::Size screenPixels{screen.bounds().width() * screen.scale(), screen.bounds().height() * screen.scale()};
  const std::filesystem::path folder = albumFolder();
  fnd::Singleton<AlbumDeviceState>::get()->albumQueue.async([folder, screenPixels, completion = std::move(completion)] {
    auto group = readSavedPhotos(folder, screenPixels);
    fnd::DispatchQueue::main().async([group, completion] {
      // Always one group, possibly empty: files that cannot be read are dropped, never reported as
      // an error.
      if (completion) completion(std::vector<PhotoAssetsGroupPtr>{group});
    });
  });
}

PhotoAssetsGroupPtr StandInPhotoLibrary::readSavedPhotos(const std::filesystem::path& folder, gfx::Size screenPixels) {
  struct Entry {
    std::filesystem::file_time_type modified;
    std::filesystem::path path;
  };
  std::vector<Entry> files;
  std::error_code ec;
  // An error opening the folder, such as one not yet created, leaves ec set and the loop empty, so
  // a missing album lists as an empty group.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::error_code statError;
    if (!entry.is_regular_file(statError) || !isPhotoFile(entry.path())) continue;
    const uintmax_t bytes = entry.file_size(statError);
    // Oversized files, and those whose size cannot be read, are skipped unread; the pixel limit is
    // checked later in decodePhoto.
    if (statError || bytes > kMaxPhotoBytes) continue;
    files.push_back({entry.last_write_time(statError), entry.path()});
  }
  // Equal modification times fall back to path order, so every read gives the same order.
  std::sort(files.begin(), files.end(), [](const Entry& a, const Entry& b) {
    return a.modified != b.modified ? a.modified < b.modified : a.path < b.path;
  });
  auto group = std::make_shared<PhotoAssetsGroup>();
  group->name = kSavedPhotosName;
  for (const auto& file : files)
    if (auto asset = makeAsset(file.path, screenPixels)) group->assets.push_back(std::move(asset));
  return group;
}

std::filesystem::path StandInPhotoLibrary::albumFolder() {
  const std::string named = fnd::Settings::shared().text("device.photoAlbum", "");
  return named.empty() ? fnd::Sandbox::home() / "PhotoAlbum" : std::filesystem::path(named);
}

std::vector<std::filesystem::path> StandInPhotoLibrary::savedPhotos() {
  std::vector<std::filesystem::path> photos;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(albumFolder(), ec))
    if (entry.path().extension() == ".PNG") photos.push_back(entry.path());
  std::sort(photos.begin(), photos.end());
  return photos;
}

void StandInPhotoLibrary::setAuthorizationStatus(std::optional<PhotoAuthorizationStatus> status) {
  fnd::Singleton<AlbumDeviceState>::get()->status = status;
}

}  // namespace svc
