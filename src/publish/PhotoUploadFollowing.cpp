#include "publish/PhotoUploadFollowing.h"

#include <cmath>

#include "Managers/AppConstants.h"
#include "Managers/UploadManager.h"
#include "base/ImageHelpers.h"
#include "platform/ui/core/screen.h"
#include "publish/SendPhotoSuccessView.h"

namespace kv {

double PhotoUploadFollowing::progressUnit() {
  return std::ceil(static_cast<float>(ui::Screen::main().bounds().width()) / 320.0f);
}

gfx::ImagePtr PhotoUploadFollowing::photoOf(const fnd::Notification& notification) {
  if (auto photo = notification.objectAs<const gfx::Image>()) return photo;
  return notification.objectAs<gfx::Image>();
}

std::shared_ptr<PhotoUploadProgressView> PhotoUploadFollowing::follow(
    const std::shared_ptr<ui::View>& host, gfx::ImagePtr photo,
    const std::shared_ptr<PhotoUploadProgressView>& previous,
    std::function<void(const std::shared_ptr<PictureModel>&)> inserted) {
  std::weak_ptr<UploadManager> weakManager = UploadManager::sharedManager();
  return followRun(host, kBannerTop, photo, previous, [weakManager, photo, inserted = std::move(inserted)] {
    // The picture is read as the run reports, while it is still the newest: a publish started
    // while the bar runs home must not lend this one its picture.
    auto manager = weakManager.lock();
    const auto picture = manager ? manager->pictureModel() : nullptr;
    const auto cardPicture = manager ? manager->pictureModel() : nullptr;  // a record of its own
    return [photo, inserted, picture, cardPicture] {
      if (inserted) inserted(picture);
      if (auto card = SendPhotoSuccessView::initWithImage(photo, cardPicture)) card->show();
    };
  });
}

std::shared_ptr<PhotoUploadProgressView> PhotoUploadFollowing::follow(
    const std::shared_ptr<ui::View>& host, double top, gfx::ImagePtr photo,
    const std::shared_ptr<PhotoUploadProgressView>& previous, std::function<void()> finished) {
  return followRun(host, top, photo, previous, [finished = std::move(finished)] { return finished; });
}

std::shared_ptr<PhotoUploadProgressView> PhotoUploadFollowing::followRun(
    const std::shared_ptr<ui::View>& host, double top, gfx::ImagePtr photo,
    const std::shared_ptr<PhotoUploadProgressView>& previous, std::function<std::function<void()>()> succeeded) {
  if (previous && previous->superview() == host.get()) previous->setUploadState(PhotoUploadProgressView::kFinished);
  auto banner = std::make_shared<PhotoUploadProgressView>(
      gfx::Rect{0, top, host->frame().width(), PhotoUploadProgressView::kHeight});
  banner->setErrorMessage(std::string(kUploadFailedText));
  banner->setImage(photo ? scaleToSize(photo, kBannerImageSize) : nullptr);
  host->addSubview(banner);

  const double unit = progressUnit();
  std::weak_ptr<PhotoUploadProgressView> weakBanner = banner;
  banner->setAgainUploadBlock([weakBanner, unit] {
    auto banner = weakBanner.lock();
    if (!banner) return;
    banner->setUploadState(PhotoUploadProgressView::kUploading);
    banner->setProgressDuration(2 * unit, kBannerWaitEdge);
    UploadManager::sharedManager()->resumeUpload();
  });
  // Given up: the kept photo and form go, and nothing offers the publish again.
  banner->setCancelUploadBlock([] { UploadManager::sharedManager()->cancelUpload(); });
  banner->setUploadState(PhotoUploadProgressView::kUploading);
  banner->setProgressDuration(2 * unit, kBannerWaitEdge);
  // The publish is its account's: after a logout nobody else sees or retries it here. The upload
  // manager keeps it for that account's next sign-in.
  fnd::NotificationCenter::defaultCenter()->addObserver(banner, notificationLogoutSuccess,
                                                        [](PhotoUploadProgressView& banner, const fnd::Notification&) {
                                                          if (banner.superview())
                                                            banner.setUploadState(PhotoUploadProgressView::kFinished);
                                                        });

  auto manager = UploadManager::sharedManager();
  std::weak_ptr<UploadManager> weakManager = manager;
  // The handler stays installed until the next follower's replaces it, which may come only
  // after a newer run has ended (the camera closes first): that end is not this banner's.
  const std::uint64_t run = manager->runNumber();
  manager->setUploadCompeletedHandler(
      [weakBanner, weakManager, run, unit, succeeded = std::move(succeeded)](bool success) {
        // A banner the user cancelled (or a later publish replaced) follows nothing any more.
        auto banner = weakBanner.lock();
        if (!banner || !banner->superview()) return;
        auto manager = weakManager.lock();
        if (!manager || manager->runNumber() != run) return;
        if (!success) {
          banner->setUploadState(PhotoUploadProgressView::kFailed);
          return;
        }
        auto finished = succeeded ? succeeded() : nullptr;
        banner->setProgressDuration(unit, 0, [finished](bool) {
          if (finished) finished();
        });
      });
  // The run may have ended while the camera was closing, before anyone followed it.
  if (auto ended = manager->runEnded()) {
    if (auto handler = manager->uploadCompeletedHandler()) handler(*ended);
  }
  return banner;
}

}  // namespace kv
