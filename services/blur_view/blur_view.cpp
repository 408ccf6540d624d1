#include "services/blur_view/blur_view.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/foundation/dispatch_queue.h"
#include "platform/graphics/bitmap_context.h"
#include "platform/graphics/box_convolve.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"

namespace svc {

namespace {

constexpr double kShortestInterval = 1.0 / 60;

}  // namespace

// What one blur needs, fixed when its copy is taken so a later change of settings does not
// reach a blur already running.
struct BlurView::Job {
  int boxSize = 1;
  int passes = 0;
  std::optional<gfx::Color> tint;
  unsigned long long generation = 0;
  // A blur shown before, whose pixels the result may take, and the buffer between passes.
  gfx::ImagePtr spare;
  std::shared_ptr<std::vector<uint8_t>> scratch;
};

BlurView::BlurView(const gfx::Rect& frame) : View(frame) {}

BlurView::~BlurView() = default;

// --- Settings --------------------------------------------------------------------------------

void BlurView::setDynamic(bool dynamic) {
  if (dynamic_ == dynamic) return;
  dynamic_ = dynamic;
  updateTimer();
  // Going static keeps the blur shown; only a view with nothing (current) to show blurs again.
  if (!dynamic_ && (stale_ || !blurred_)) scheduleStaticRender();
}

void BlurView::setUpdateInterval(double seconds) {
  seconds = std::isfinite(seconds) ? std::max(seconds, kShortestInterval) : kShortestInterval;
  if (seconds == updateInterval_) return;
  updateInterval_ = seconds;
  timer_.reset();
  updateTimer();
}

void BlurView::setBlurRadius(double radius) {
  radius = std::isfinite(radius) ? std::max(0.0, radius) : 0;
  if (radius == blurRadius_) return;
  blurRadius_ = radius;
  invalidate();
}

void BlurView::setIterations(int iterations) {
  iterations = std::max(0, iterations);
  if (iterations == iterations_) return;
  iterations_ = iterations;
  invalidate();
}

void BlurView::setTintColor(std::optional<gfx::Color> color) {
  if (tintColor_ == color) return;
  tintColor_ = color;
  invalidate();
}

std::shared_ptr<ui::View> BlurView::underlyingView() const {
  if (hasUnderlying_) return underlying_.lock();
  return superview() ? superview()->weak_from_this().lock() : nullptr;
}

void BlurView::setUnderlyingView(const std::shared_ptr<ui::View>& view) {
  underlying_ = view;
  hasUnderlying_ = view != nullptr;
  invalidate();
}

void BlurView::setSourceImage(gfx::ImagePtr image) {
  if (sourceImage_ == image) return;
  sourceImage_ = std::move(image);
  invalidate();
}

void BlurView::setContentMode(gfx::ContentMode mode) {
  if (contentMode_ == mode) return;
  contentMode_ = mode;
  if (sourceImage_) invalidate();
}

// --- Taking and blurring the copy ------------------------------------------------------------

gfx::ImagePtr BlurView::takeCopy() {
  const gfx::Rect b = bounds();
  if (b.isEmpty()) return nullptr;
  const double scale = ui::Screen::main().scale();
  if (sourceImage_) {
    // A picture that already has the pixels the bounds need is blurred as it is: drawing it
    // would copy it pixel for pixel.
    const gfx::Image& source = *sourceImage_;
    const gfx::Rect shown = ui::contentModeRect(contentMode_, source.size(), b);
    if (shown == b && source.orientation() == gfx::ImageOrientation::Up && !source.isStretchable() &&
        source.pixelWidth() == b.width() * scale && source.pixelHeight() == b.height() * scale)
      return sourceImage_;
  }
  auto bitmap = gfx::BitmapContext::create(b.size, scale);
  if (!bitmap) return nullptr;
  gfx::DrawingContext& c = bitmap->context();
  c.translate(-b.x(), -b.y());

  if (sourceImage_) {
    c.drawImage(*sourceImage_, ui::contentModeRect(contentMode_, sourceImage_->size(), b));
    return bitmap->takeImage();
  }

  const auto under = underlyingView();
  if (!under) return nullptr;
  // The underlying view's bounds space as seen in this view's bounds space.
  const gfx::Point o = convertPointFrom({0, 0}, under.get());
  const gfx::Point x = convertPointFrom({1, 0}, under.get());
  const gfx::Point y = convertPointFrom({0, 1}, under.get());
  c.concatTransform({x.x - o.x, x.y - o.y, y.x - o.x, y.y - o.y, o.x, o.y});

  // Only what lies behind: this view (with its own subviews) and every view in front of it or
  // of its ancestors, up to the underlying view, are left out of the copy.
  std::vector<ui::Layer*> hidden;
  auto hide = [&](ui::View& v) {
    if (v.layer().isHidden()) return;
    v.layer().setHidden(true);
    hidden.push_back(&v.layer());
  };
  hide(*this);
  if (isDescendantOf(under.get())) {
    for (ui::View* v = this; v != under.get() && v->superview(); v = v->superview()) {
      const auto& siblings = v->superview()->subviews();
      auto it = std::find_if(siblings.begin(), siblings.end(), [v](const ui::ViewPtr& s) { return s.get() == v; });
      if (it == siblings.end()) break;
      for (++it; it != siblings.end(); ++it) hide(**it);
    }
  }
  under->layer().renderInContext(c);
  for (ui::Layer* layer : hidden) layer->setHidden(false);
  return bitmap->takeImage();
}

gfx::ImagePtr BlurView::blur(const gfx::ImagePtr& copy, Job& job) {
  auto blurred = gfx::boxBlurredImage(*copy, job.boxSize, job.passes, std::move(job.spare), job.scratch.get());
  if (!blurred) return nullptr;
  if (!job.tint || job.tint->isClear()) return *blurred;
  const gfx::Image& image = **blurred;
  auto bitmap = gfx::BitmapContext::create(image.size(), image.scale());
  if (!bitmap) return nullptr;
  const gfx::Rect all{{0, 0}, image.size()};
  bitmap->context().drawImage(image, all);
  bitmap->context().setFillColor(*job.tint);
  bitmap->context().fillRect(all);
  return bitmap->takeImage();
}

void BlurView::updateAsynchronously(bool async, std::function<void()> completion) {
  Job job;
  job.boxSize = int(std::lround(blurRadius_ * ui::Screen::main().scale())) | 1;
  job.passes = iterations_;
  job.tint = tintColor_;
  job.generation = nextGeneration_++;
  job.spare = std::move(spare_);
  // One blur at a time uses the kept buffer; one started while another runs makes its own.
  if (scratch_.use_count() == 1) job.scratch = scratch_;
  gfx::ImagePtr copy = takeCopy();
  if (copy) renderedSize_ = bounds().size;

  if (!async) {
    if (copy) apply(blur(copy, job), job.generation);
    if (completion) completion();
    return;
  }
  if (!copy) {
    if (completion) fnd::DispatchQueue::main().async(std::move(completion));
    return;
  }
  std::weak_ptr<ui::View> weak = weak_from_this();
  fnd::DispatchQueue::global().async(
      [weak, copy = std::move(copy), job = std::move(job), completion = std::move(completion)]() mutable {
        gfx::ImagePtr image = blur(copy, job);
        job.scratch.reset();
        fnd::DispatchQueue::main().async([weak, image = std::move(image), generation = job.generation, completion] {
          if (auto self = std::static_pointer_cast<BlurView>(weak.lock())) self->apply(image, generation);
          if (completion) completion();
        });
      });
}

void BlurView::apply(gfx::ImagePtr image, unsigned long long generation) {
  // A blur that failed (out of memory) leaves the last one shown.
  if (!image || generation <= shownGeneration_) return;
  shownGeneration_ = generation;
  spare_ = std::exchange(blurred_, std::move(image));
  stale_ = false;
  setNeedsDisplay();
}

// --- When to blur ----------------------------------------------------------------------------

bool BlurView::onScreen() const { return window() && !isHidden() && !bounds().isEmpty(); }

void BlurView::invalidate() {
  stale_ = true;
  scheduleStaticRender();
}

void BlurView::scheduleStaticRender() {
  if (dynamic_ || staticRenderPending_ || !onScreen()) return;
  staticRenderPending_ = true;
  std::weak_ptr<ui::View> weak = weak_from_this();
  fnd::DispatchQueue::main().async([weak] {
    auto self = std::static_pointer_cast<BlurView>(weak.lock());
    if (!self) return;
    self->staticRenderPending_ = false;
    if (!self->dynamic_ && self->stale_ && self->onScreen()) self->updateAsynchronously(true);
  });
}

void BlurView::updateTimer() {
  const bool wanted = dynamic_ && window() && !isHidden();
  if (!wanted) {
    timer_.reset();  // destroying the timer cancels it
    return;
  }
  if (timer_) return;
  timer_ = std::make_unique<fnd::DispatchTimer>(fnd::DispatchQueue::main());
  std::weak_ptr<ui::View> weak = weak_from_this();
  timer_->setEventHandler([weak] {
    auto self = std::static_pointer_cast<BlurView>(weak.lock());
    // One live blur at a time: a tick that finds the last one still running is skipped.
    if (!self || self->liveJobInFlight_) return;
    self->liveJobInFlight_ = true;
    self->updateAsynchronously(true, [weak] {
      if (auto view = std::static_pointer_cast<BlurView>(weak.lock())) view->liveJobInFlight_ = false;
    });
  });
  timer_->setTimer(0, updateInterval_);
  timer_->resume();
}

void BlurView::setHidden(bool hidden) {
  View::setHidden(hidden);
  updateTimer();
  if (!hidden && stale_) scheduleStaticRender();
}

void BlurView::didMoveToWindow() {
  updateTimer();
  if (stale_) scheduleStaticRender();
}

void BlurView::layoutSubviews() {
  if (bounds().size != renderedSize_) invalidate();
}

void BlurView::drawRect(gfx::DrawingContext& context, const gfx::Rect&) {
  if (blurred_) context.drawImage(*blurred_, bounds());
}

}  // namespace svc
