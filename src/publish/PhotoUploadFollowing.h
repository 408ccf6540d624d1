#pragma once
// How a feed screen follows a publish: the upload banner 64 points from the top of the screen's
// list, its bar running for 2 × T seconds to 56 points short of the end (T = the screen width
// ÷ 320, rounded up), retry from the banner, and the upload manager's completion replaced by the
// screen's own: success runs the bar home in T seconds, takes the banner away, hands the
// published picture to the screen and shows the success card; failure leaves the banner failed
// with retry and cancel, the cancel giving the publish up. A run that ended before the banner
// came (while the camera was closing, or in an earlier launch) is taken as it ended. A logout
// takes the banner away, whatever its state. Main thread only.
#include <functional>
#include <memory>

#include "base/Style.h"
#include "models/CoreModels.h"
#include "platform/foundation/notification_center.h"
#include "platform/graphics/image.h"
#include "platform/ui/core/view.h"
#include "publish/PhotoUploadProgressView.h"

namespace kv {

struct PhotoUploadFollowing {
  static constexpr char kUploadFailedText[] = "上传失败";
  static constexpr double kBannerTop = style::kTopBarsHeight;
  static constexpr gfx::Size kBannerImageSize{80, 80};
  // How far short of its track's end the bar waits for the upload's answer.
  static constexpr double kBannerWaitEdge = 56;

  // The seconds of the banner's last run (ceil(W / 320) in single precision).
  static double progressUnit();
  // The photo a publish notification carries, however its sender typed it; none without one.
  static gfx::ImagePtr photoOf(const fnd::Notification& notification);

  // Puts a new banner for `photo` on `host` (above its subviews) and follows the upload; the
  // banner of an earlier publish, when given and still on `host`, is finished first: its answer
  // will never come. On success `inserted` gets the upload manager's picture (or none); it is
  // kept until then, so what it holds stays alive. Returns the new banner.
  static std::shared_ptr<PhotoUploadProgressView> follow(
      const std::shared_ptr<ui::View>& host, gfx::ImagePtr photo,
      const std::shared_ptr<PhotoUploadProgressView>& previous,
      std::function<void(const std::shared_ptr<PictureModel>&)> inserted);
  // The same with the banner `top` points from the top of `host`, and on success `finished` in
  // place of the picture and the success card, once the banner has left.
  static std::shared_ptr<PhotoUploadProgressView> follow(const std::shared_ptr<ui::View>& host, double top,
                                                         gfx::ImagePtr photo,
                                                         const std::shared_ptr<PhotoUploadProgressView>& previous,
                                                         std::function<void()> finished);

 private:
  // Both of the above: `succeeded` runs as the run reports its success and gives what is to
  // run once the banner has left.
  static std::shared_ptr<PhotoUploadProgressView> followRun(const std::shared_ptr<ui::View>& host, double top,
                                                            gfx::ImagePtr photo,
                                                            const std::shared_ptr<PhotoUploadProgressView>& previous,
                                                            std::function<std::function<void()>()> succeeded);
};

}  // namespace kv
