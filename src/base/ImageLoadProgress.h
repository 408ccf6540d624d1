#pragma once
// Remote images in image views with a circular progress ring centred over them while they
// load. Each image view keeps at most one ring (`progressView`). Main thread only, except where
// a callback says otherwise.
#include <memory>
#include <optional>

#include "platform/foundation/url.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"
#include "platform/ui/controls/image_view.h"
#include "services/progress_ring/circular_progress_view.h"
#include "services/web_image/web_image_manager.h"

namespace kv {

// The ring's size when none is given.
inline constexpr gfx::Size kDefaultProgressViewSize{60, 60};

// The ring shown over the image view; none when idle.
std::shared_ptr<svc::CircularProgressView> progressView(const ui::ImageView& imageView);

// When no ring is kept: makes a ring of frame (0, 0, size), track RGB 164/164/164, progress
// white, keeps it, centres it and adds it to the image view in a later step on the main queue
// (only if it is still the view's ring by then). A ring already kept stays as it is.
void addProgressViewWithSize(const std::shared_ptr<ui::ImageView>& imageView, gfx::Size size);
// Centres the ring, if any, keeping its size; coordinates in single precision.
void updateProgressViewFrame(ui::ImageView& imageView);
// Sets the ring's progress, if there is a ring.
void updateProgress(ui::ImageView& imageView, double progress);
// Takes the ring out of the view and forgets it.
void removeProgressView(ui::ImageView& imageView);

// Shows a ring of `progressViewSize` and loads `url` into the image view with `placeholder`
// and `options`. Progress reports update the ring on the main queue, then go to `progress` on
// the reporting thread; on completion the ring is removed, `completed` runs, and the ring is
// removed again. The image view is held weakly throughout.
void setImageWithURL(const std::shared_ptr<ui::ImageView>& imageView, const std::optional<fnd::URL>& url,
                     gfx::ImagePtr placeholder, svc::WebImageOptions options, svc::WebImageProgress progress,
                     svc::WebImageCompletion completed, gfx::Size progressViewSize);
// The shortcuts: no placeholder, default options, no progress callback.
void setImageProgressWithURL(const std::shared_ptr<ui::ImageView>& imageView, const std::optional<fnd::URL>& url);
void setImageProgressWithURL(const std::shared_ptr<ui::ImageView>& imageView, const std::optional<fnd::URL>& url,
                             svc::WebImageCompletion completed);
void setImageWithURL(const std::shared_ptr<ui::ImageView>& imageView, const std::optional<fnd::URL>& url,
                     gfx::Size progressViewSize);
void setImageWithURL(const std::shared_ptr<ui::ImageView>& imageView, const std::optional<fnd::URL>& url,
                     svc::WebImageCompletion completed, gfx::Size progressViewSize);

}  // namespace kv
