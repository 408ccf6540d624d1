#pragma once
// The stretching cover: the wide picture at the top of a vertically scrolling page, a strip
// 285 points tall and as wide as the screen. Pulled down past the page's top, it grows into the
// opened gap, widening about its centre, and turns blurrier the further it is pulled; at rest
// or scrolled up it is the sharp strip. Twenty blurs of each new picture are made once, off the
// main thread, so scrolling only swaps ready pictures.
//
// The list of pictures: entry 0 is the picture as set, entries 1 to 20 blurs of it with the
// values 0.1, 0.14, ... (box sizes 5 to 35), made from the picture reduced to fill the cover's
// pixels (the screen's width by 285 points at its scale) when it is larger. Each entry is made on the global queue and
// appended on the main queue only while the picture it was made from is still the cover's, so a
// series that a newer picture superseded adds nothing; an entry that cannot be made is left
// out. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/foundation/observer_token.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/lists/scroll_view.h"

namespace kv {

class StretchCoverView : public ui::ImageView {
 public:
  static constexpr double kCoverHeight = 285;
  // Blurred entries after the picture itself.
  static constexpr int kBlurCount = 20;
  // Points of pull per step of blur.
  static constexpr double kPullPerEntry = 10;
  // Shown while there is no picture (set by addStretchCoverWithImage).
  static constexpr gfx::Color kBackgroundColor = gfx::Color::rgb(57, 45, 81, 0.5);

  // The blur value of entry k (1 to 20): 0.1, then 0.04 more per entry, summed in double
  // precision (entry 11 comes just under 0.5).
  static double blurValue(int entry);

  // Aspect fill, clipped, an empty list. The top view is not kept.
  explicit StretchCoverView(const gfx::Rect& frame = {}, const ui::ViewPtr& contentTopView = nullptr);
  std::string className() const override { return "StretchCoverView"; }

  // Nothing for no picture (picture and list stay). Otherwise shows it at once, empties the
  // list and starts a new series for it.
  void setImage(gfx::ImagePtr image) override;
  // Starts the series of the picture shown; returns at once.
  void prepareForBlurImages();
  const std::vector<gfx::ImagePtr>& blurImages() const { return blurImages_; }

  // The scroll view whose content offset the cover follows, held weakly: each change of its
  // offset lays the cover out again. Setting another stops following the one before.
  std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_.lock(); }
  void setScrollView(const std::shared_ptr<ui::ScrollView>& scrollView);

  // Pulled down by d points: the frame (-d, -d, W + 2d, 285 + d) and entry d / 10 (the last
  // one there is, at most); otherwise (0, 0, W, 285) and entry 0. Nothing while the list is
  // empty.
  void layoutSubviews() override;
  // Leaving its superview stops following the scroll view.
  void willMoveToSuperview(ui::View* newSuperview) override;

 private:
  // Makes entry `entry` of `picture`'s series on the global queue and appends it on the main
  // queue, then goes on with the next, while `generation` is still the cover's.
  void makeEntry(gfx::ImagePtr picture, std::uint64_t generation, int entry);
  void showEntry(const gfx::ImagePtr& image);

  std::vector<gfx::ImagePtr> blurImages_;
  std::uint64_t generation_ = 0;
  std::weak_ptr<ui::ScrollView> scrollView_;
  fnd::ObserverToken offsetToken_;
};

// --- The scroll view's one cover -----------------------------------------------------------

// Adds a cover of (0, 0, main screen width, 285) with the cover's background colour following
// `scrollView`, as its topmost subview (the top view, when given, above it), and keeps it as
// the scroll view's cover. The image is not used: the cover starts without a picture, and
// callers set one on it. Returns the cover.
std::shared_ptr<StretchCoverView> addStretchCoverWithImage(ui::ScrollView& scrollView, const gfx::ImagePtr& image,
                                                           const ui::ViewPtr& topView = nullptr);
// The scroll view's cover while it lives (the scroll view does not own it through this); null
// when none.
std::shared_ptr<StretchCoverView> stretchCoverView(const ui::ScrollView& scrollView);
void setStretchCoverView(ui::ScrollView& scrollView, const std::shared_ptr<StretchCoverView>& cover);
// Takes the cover out of its superview (it stops following) and forgets it.
void removeStretchCoverView(ui::ScrollView& scrollView);

}  // namespace kv
