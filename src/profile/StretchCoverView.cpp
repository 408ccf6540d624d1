/*
 * Keeps an aspect-filled, clipped cover in step with a scroll view's vertical offset, and fills
 * its list of pictures one entry at a time. A new picture bumps the generation and starts a chain:
 * each entry is computed on the global queue and appended on the main queue, and only then is the
 * next one started, so blurs run one after another and a stale chain stops at its next step.
 * Layout picks an entry by the pull, and the scroll view finds its cover through a weakly held
 * associated value.
 */
#include "profile/StretchCoverView.h"

#include <algorithm>
#include <cmath>

#include "base/ScreenSize.h"
#include "platform/foundation/dispatch_queue.h"
#include "platform/foundation/weak_bind.h"
#include "platform/ui/core/screen.h"
#include "profile/CoverBlur.h"

namespace kv {

namespace {

constexpr double kFirstBlur = 0.1;
constexpr double kBlurStep = 0.04;

// The key of a scroll view's cover among its associated values.
const char kStretchCoverKey = 0;

// What the blurs are made from: `picture` reduced to fill `coverPixels` (as shown, its aspect
// kept) when it is larger, else the picture itself. The cover never shows more of it, and twenty
// blurs of a camera's original would cost twenty originals.
gfx::ImagePtr blurSource(const gfx::ImagePtr& picture, gfx::Size coverPixels) {
  const bool turned = gfx::isTransposed(picture->orientation());
  const double w = turned ? picture->pixelHeight() : picture->pixelWidth();
  const double h = turned ? picture->pixelWidth() : picture->pixelHeight();
  // Example: a 3000 × 2000 picture for a 1170 × 855 pixel cover gives f = max(0.39, 0.4275) =
  // 0.4275, so the source is 1283 × 855; a picture already no larger than the cover gives f of 1
  // or more and is kept as it is.
  const double f = std::max(coverPixels.width / w, coverPixels.height / h);
  if (!(f < 1)) return picture;
  // The tiny subtraction keeps a product that should be whole, such as 855 above, from rounding up
  // to 856 through floating-point error.
  const int fillW = int(std::ceil(w * f - 1e-9)), fillH = int(std::ceil(h * f - 1e-9));
  // scaled takes pixel order, so a turned picture gets the shown sizes swapped back.
  gfx::ImagePtr reduced = turned ? picture->scaled(fillH, fillW, gfx::InterpolationQuality::High)
                                 : picture->scaled(fillW, fillH, gfx::InterpolationQuality::High);
  return reduced ? reduced : picture;
}

}  // namespace

double StretchCoverView::blurValue(int entry) {
  double value = kFirstBlur;
  // Repeated addition, not a single product: entry 3 gives 0.1 + 0.04 + 0.04 = 0.18.
  for (int k = 2; k <= entry; ++k) value += kBlurStep;
  return value;
}

StretchCoverView::StretchCoverView(const gfx::Rect& frame, const ui::ViewPtr&) : ui::ImageView(frame) {
  setContentMode(gfx::ContentMode::ScaleAspectFill);
  setClipsToBounds(true);
  blurImages_.reserve(kBlurCount + 1);
}

void StretchCoverView::setImage(gfx::ImagePtr image) {
  if (!image) return;
  ui::ImageView::setImage(image);
  blurImages_.clear();
  prepareForBlurImages();
}

void StretchCoverView::prepareForBlurImages() {
  if (!image()) return;
  makeEntry(image(), ++generation_, 0);
}

void StretchCoverView::makeEntry(gfx::ImagePtr picture, std::uint64_t generation, int entry) {
  // Entry 0 is the picture; the blurs after it are made from its blur source.
  std::function<void(gfx::ImagePtr, gfx::ImagePtr)> done = fnd::weakBind(
      this, [generation, entry](StretchCoverView& self, const gfx::ImagePtr& made, const gfx::ImagePtr& source) {
        // A newer picture has bumped generation_, so this chain stops here.
        if (self.generation_ != generation) return;
        if (made) {
          self.blurImages_.push_back(made);
          self.setNeedsLayout();
        }
        // A failed blur is skipped but the chain goes on, so the later blurs each sit one place
        // lower in the list; layout indexes the list, not the blur numbers.
        if (entry < kBlurCount) self.makeEntry(source, generation, entry + 1);
      });
  const double scale = ui::Screen::main().scale();
  // Read here on the main thread and passed by value, since the work below runs off it.
  const gfx::Size coverPixels{std::ceil(screenWidth() * scale), std::ceil(kCoverHeight * scale)};
  fnd::DispatchQueue::global().async([done, picture, entry, coverPixels] {
    // Entry 0 appends the picture itself and hands the reduced source on; each later entry blurs
    // that source and passes it on unchanged.
    gfx::ImagePtr made = picture, source = picture;
    if (entry == 0) {
      source = blurSource(picture, coverPixels);
    } else {
      auto blurred = boxblurImageWithBlur(*picture, blurValue(entry));
      made = blurred ? *blurred : nullptr;
    }
    fnd::DispatchQueue::main().async([done, made, source] { done(made, source); });
  });
}

void StretchCoverView::setScrollView(const std::shared_ptr<ui::ScrollView>& scrollView) {
  offsetToken_ = {};
  scrollView_ = scrollView;
  if (!scrollView) return;
  std::weak_ptr<ui::View> weak = weak_from_this();
  // The observer holds the cover weakly, so the scroll view's observation does not keep a removed
  // cover alive.
  offsetToken_ = scrollView->observeContentOffset([weak](const gfx::Point&, const gfx::Point&) {
    if (auto self = weak.lock()) self->setNeedsLayout();
  });
}

void StretchCoverView::willMoveToSuperview(ui::View* newSuperview) {
  ui::ImageView::willMoveToSuperview(newSuperview);
  if (!newSuperview) offsetToken_ = {};
}

void StretchCoverView::showEntry(const gfx::ImagePtr& entry) {
  // Not this class's own setter: that would start the series again.
  if (image() != entry) ui::ImageView::setImage(entry);
}

void StretchCoverView::layoutSubviews() {
  ui::ImageView::layoutSubviews();
  if (blurImages_.empty()) return;
  auto scroll = scrollView();
  const double offset = scroll ? scroll->contentOffset().y : 0;
  const double W = screenWidth();
  if (offset < 0) {
    const double pull = -offset;
    setFrame({-pull, -pull, W + 2 * pull, kCoverHeight + pull});
    // Pull 47 with all 21 entries ready: frame (−47, −47, W + 94, 332) and entry min(4, 20) = 4;
    // with only three entries ready it shows entry 2.
    const size_t entry = std::min(static_cast<size_t>(pull / kPullPerEntry), blurImages_.size() - 1);
    showEntry(blurImages_[entry]);
  } else {
    setFrame({0, 0, W, kCoverHeight});
    showEntry(blurImages_.front());
  }
}

// --- The scroll view's one cover -----------------------------------------------------------

std::shared_ptr<StretchCoverView> addStretchCoverWithImage(ui::ScrollView& scrollView, const gfx::ImagePtr&,
                                                           const ui::ViewPtr& topView) {
  auto cover = std::make_shared<StretchCoverView>(gfx::Rect{0, 0, screenWidth(), StretchCoverView::kCoverHeight},
                                                  topView);
  cover->setBackgroundColor(StretchCoverView::kBackgroundColor);
  cover->setScrollView(fnd::weakFrom(&scrollView).lock());
  scrollView.addSubview(cover);
  // Added after the cover, so the top view lies over it.
  if (topView) scrollView.addSubview(topView);
  setStretchCoverView(scrollView, cover);
  return cover;
}

std::shared_ptr<StretchCoverView> stretchCoverView(const ui::ScrollView& scrollView) {
  // The key is the address of kStretchCoverKey; the result is null when nothing was set, and null
  // again once the cover itself is gone.
  auto held = std::static_pointer_cast<std::weak_ptr<StretchCoverView>>(scrollView.associatedValue(&kStretchCoverKey));
  return held ? held->lock() : nullptr;
}

void setStretchCoverView(ui::ScrollView& scrollView, const std::shared_ptr<StretchCoverView>& cover) {
  scrollView.setAssociatedValue(&kStretchCoverKey,
                                cover ? std::make_shared<std::weak_ptr<StretchCoverView>>(cover) : nullptr);
}

void removeStretchCoverView(ui::ScrollView& scrollView) {
  if (auto cover = stretchCoverView(scrollView)) cover->removeFromSuperview();
  setStretchCoverView(scrollView, nullptr);
}

}  // namespace kv
