/*
 * Shows a circular progress ring over an image view while a web image loads. The ring is kept on
 * the view as an associated value. setImageWithURL attaches it, wraps the caller's progress and
 * completion callbacks, and hands the load to the web image service. Progress reaches the ring on
 * the main queue, and completion takes the ring off. An image-view layout step, installed once,
 * keeps every ring centred. The shorter overloads only fill in no placeholder, no options and the
 * default ring size.
 */
#include "base/ImageLoadProgress.h"

#include "platform/foundation/dispatch_queue.h"
#include "services/web_image/web_image_views.h"

namespace kv {

namespace {

// Its address is the key the view keeps its ring under.
char kProgressViewKey;

// `value` rounded to single precision. Through a volatile: GCC 12's vectoriser folds a plain
// double-float-double round trip of two neighbouring values away.
double singlePrecision(double value) {
  volatile float rounded = float(value);
  return rounded;
}

// Every image view keeps its ring centred when it lays out.
void installLayoutStep() {
  // Set when the first ring is added, so the layout step is registered at most once however many
  // rings follow.
  static bool installed = false;
  if (installed) return;
  installed = true;
  ui::ImageView::addLayoutStep([](ui::ImageView& view) { updateProgressViewFrame(view); });
}

}  // namespace

std::shared_ptr<svc::CircularProgressView> progressView(const ui::ImageView& imageView) {
  return std::static_pointer_cast<svc::CircularProgressView>(imageView.associatedValue(&kProgressViewKey));
}

void addProgressViewWithSize(const std::shared_ptr<ui::ImageView>& imageView, gfx::Size size) {
  // A view that already has a ring keeps it, and the new size is ignored.
  if (!imageView || progressView(*imageView)) return;
  installLayoutStep();
  auto ring = std::make_shared<svc::CircularProgressView>(gfx::Rect({0, 0}, size));
  ring->setTrackTintColor(gfx::Color::rgb(164, 164, 164));
  ring->setProgressTintColor(gfx::Color::whiteColor());
  // The ring is stored now but added as a subview only on a later main-queue turn.
  // removeProgressView clears the stored value, which is how the deferred step tells that the load
  // has already ended.
  imageView->setAssociatedValue(&kProgressViewKey, ring);
  updateProgressViewFrame(*imageView);
  // A load that ended before this step (a memory hit) has already taken the ring away: it is
  // then not added, or it would stay over the picture for good.
  fnd::DispatchQueue::main().async([weak = std::weak_ptr<ui::ImageView>(imageView), ring] {
    auto view = weak.lock();
    if (view && progressView(*view) == ring) view->addSubview(ring);
  });
}

void updateProgressViewFrame(ui::ImageView& imageView) {
  auto ring = progressView(imageView);
  if (!ring) return;
  const gfx::Size outer = imageView.bounds().size;
  const gfx::Size size = ring->bounds().size;
  // Example: a 100 × 80 view and a 40 × 40 ring give the origin (30, 20).
  const double x = singlePrecision((outer.width - size.width) / 2);
  const double y = singlePrecision((outer.height - size.height) / 2);
  ring->setFrame(gfx::Rect({x, y}, size));
}

void updateProgress(ui::ImageView& imageView, double progress) {
  if (auto ring = progressView(imageView)) ring->setProgress(progress);
}

void removeProgressView(ui::ImageView& imageView) {
  auto ring = progressView(imageView);
  if (!ring) return;
  ring->removeFromSuperview();
  // Once this is cleared, progressView returns null, so later progress updates and removals do
  // nothing.
  imageView.setAssociatedValue(&kProgressViewKey, nullptr);
}

void setImageWithURL(const std::shared_ptr<ui::ImageView>& imageView, const std::optional<fnd::URL>& url,
                     gfx::ImagePtr placeholder, svc::WebImageOptions options, svc::WebImageProgress progress,
                     svc::WebImageCompletion completed, gfx::Size progressViewSize) {
  if (!imageView) return;
  addProgressViewWithSize(imageView, progressViewSize);
  // The callbacks hold the view weakly, so a load that outlives its view still calls the caller's
  // callbacks but touches no ring.
  const std::weak_ptr<ui::ImageView> weak = imageView;
  auto onProgress = [weak, progress = std::move(progress)](std::int64_t received, std::int64_t expected) {
    // Example: 512 of 2048 bytes received gives 0.25.
    const double fraction = double(received) / double(expected);
    fnd::DispatchQueue::main().async([weak, fraction] {
      if (auto view = weak.lock()) updateProgress(*view, fraction);
    });
    // The caller's progress callback is called at once, outside the main-queue step that updates
    // the ring.
    if (progress) progress(received, expected);
  };
  auto onCompleted = [weak, completed = std::move(completed)](
                         const gfx::ImagePtr& image, const std::optional<fnd::Error>& error,
                         svc::ImageCacheType cacheType, const std::optional<fnd::URL>& imageURL) {
    if (auto view = weak.lock()) removeProgressView(*view);
    if (completed) completed(image, error, cacheType, imageURL);
    // Removing again after the caller's completion takes away any ring stored while that
    // completion ran; each removal does nothing when no ring is stored.
    if (auto view = weak.lock()) removeProgressView(*view);
  };
  svc::setImageWithURL(imageView, url, std::move(placeholder), options, std::move(onProgress), std::move(onCompleted));
}

void setImageProgressWithURL(const std::shared_ptr<ui::ImageView>& imageView, const std::optional<fnd::URL>& url) {
  setImageWithURL(imageView, url, nullptr, svc::WebImageOption::None, {}, {}, kDefaultProgressViewSize);
}

void setImageProgressWithURL(const std::shared_ptr<ui::ImageView>& imageView, const std::optional<fnd::URL>& url,
                             svc::WebImageCompletion completed) {
  setImageWithURL(imageView, url, nullptr, svc::WebImageOption::None, {}, std::move(completed),
                  kDefaultProgressViewSize);
}

void setImageWithURL(const std::shared_ptr<ui::ImageView>& imageView, const std::optional<fnd::URL>& url,
                     gfx::Size progressViewSize) {
  setImageWithURL(imageView, url, nullptr, svc::WebImageOption::None, {}, {}, progressViewSize);
}

void setImageWithURL(const std::shared_ptr<ui::ImageView>& imageView, const std::optional<fnd::URL>& url,
                     svc::WebImageCompletion completed, gfx::Size progressViewSize) {
  setImageWithURL(imageView, url, nullptr, svc::WebImageOption::None, {}, std::move(completed), progressViewSize);
}

}  // namespace kv
