/*
 * Follows the shared upload manager's run with a banner on a host view. uploadProgressUnit turns
 * the screen width into seconds, and publishedPhotoOf takes the photo from a notification.
 * followUploadWithBanner finishes the previous banner, adds a new one, runs its bar to the waiting
 * edge, wires retry and installs its own completion handler on the manager. Retry and the handler
 * hold the banner weakly, so a banner that has left or been released reacts to nothing.
 */
#include "publish/FeedUploadBanner.h"

#include <cmath>

#include "Managers/UploadManager.h"
#include "base/UIImage+Extensions.h"
#include "platform/ui/screen.h"

namespace kv {

// Width 375 gives 375 / 320 = 1.17, rounded up to 2 seconds; width 320 gives exactly 1.
double uploadProgressUnit() { return std::ceil(static_cast<float>(ui::Screen::main().bounds().width()) / 320.0f); }

gfx::ImagePtr publishedPhotoOf(const fnd::Notification& notification) {
  if (auto photo = notification.objectAs<const gfx::Image>()) return photo;
  return notification.objectAs<gfx::Image>();
}

std::shared_ptr<PhotoUploadProgressView> followUploadWithBanner(ui::View& host, double top, const gfx::ImagePtr& photo,
                                                                const std::shared_ptr<PhotoUploadProgressView>& previous,
                                                                std::function<void()> onSuccess) {
  if (previous) previous->setUploadState(PhotoUploadProgressView::kFinished);
  auto banner = std::make_shared<PhotoUploadProgressView>(
      gfx::Rect{0, top, host.frame().width(), PhotoUploadProgressView::kHeight});
  banner->setErrorMessage(std::string(kUploadFailedText));
  banner->setImage(photo ? scaleToSize(photo, kUploadBannerImageSize) : nullptr);
  host.addSubview(banner);

  const double unit = uploadProgressUnit();
  std::weak_ptr<PhotoUploadProgressView> weakBanner = banner;
  banner->setAgainUploadBlock([weakBanner, unit] {
    auto banner = weakBanner.lock();
    if (!banner) return;
    banner->setUploadState(PhotoUploadProgressView::kUploading);
    banner->setProgressDuration(2 * unit, kUploadBannerWaitEdge);
    UploadManager::sharedManager()->resumeUpload();
  });
  banner->setUploadState(PhotoUploadProgressView::kUploading);
  banner->setProgressDuration(2 * unit, kUploadBannerWaitEdge);

  // On success the bar runs to the end (edge 0), which finishes the banner before onSuccess runs.
  UploadManager::sharedManager()->setUploadCompeletedHandler(
      [weakBanner, unit, onSuccess = std::move(onSuccess)](bool success) {
        auto banner = weakBanner.lock();
        if (!banner || !banner->superview()) return;
        if (!success) {
          banner->setUploadState(PhotoUploadProgressView::kFailed);
          return;
        }
        banner->setProgressDuration(unit, 0, [onSuccess](bool) {
          if (onSuccess) onSuccess();
        });
      });
  return banner;
}

}  // namespace kv
