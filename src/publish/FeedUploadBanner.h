#pragma once
// How a feed follows a publish with the upload banner (home's following page, discover's latest
// topics): the banner over the host list with the published photo, its bar running to 56 points
// short of the end while the upload works, the failure line and its retry, and on success the
// bar to the end, the banner leaving and then the host's own success step. One banner at a
// time: a new publish finishes the banner before it, whose answer will never come. Main thread
// only.
#include <functional>
#include <memory>

#include "platform/foundation/notification_center.h"
#include "platform/graphics/image.h"
#include "publish/PhotoUploadProgressView.h"

namespace kv {

inline constexpr char kUploadFailedText[] = "上传失败";
// The photo's size in the banner.
inline constexpr gfx::Size kUploadBannerImageSize{80, 80};
// How far short of its track's end the bar waits for the upload's answer.
inline constexpr double kUploadBannerWaitEdge = 56;

// The seconds of the banner's last run on this screen (ceil(W / 320) in single precision): twice
// that to the waiting edge, once that to the end.
double uploadProgressUnit();

// The photo a publish notification carries, however its sender typed it; none without one.
gfx::ImagePtr publishedPhotoOf(const fnd::Notification& notification);

// Finishes `previous` (when given), then adds a banner at (0, top, host's width, 40) to `host`
// and follows the upload pipeline's run with it, replacing the pipeline's completion handler.
// `onSuccess` runs once the banner has left after a success; a banner the user cancelled (or a
// later publish replaced) follows nothing any more.
std::shared_ptr<PhotoUploadProgressView> followUploadWithBanner(ui::View& host, double top, const gfx::ImagePtr& photo,
                                                                const std::shared_ptr<PhotoUploadProgressView>& previous,
                                                                std::function<void()> onSuccess);

}  // namespace kv
