#pragma once
// The full-screen photo viewer: one page per image address on black, side by side in a paging
// scroll view with a small gap between pages; each page shows its image fitted to the screen,
// with a spinner while it loads, and zooms with two fingers. The title says "n / count" for the
// page in front (when there is more than one image and the count is not switched off). Shown
// inside a navigation controller: pushed, or presented in one of its own, when it offers a
// button to close it.
//
// Images come from a loading function (by default the app's image manager, with its memory and
// disk caches), asked for the page in front and its two neighbours only, once per page (again
// after a failure, when the page comes back).
// Main thread only, like every controller.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/url.h"
#include "platform/graphics/image.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/controls/activity_indicator_view.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/lists/scroll_view.h"
#include "services/web_image/image_cache.h"

namespace svc {

// Loads the image at `url` and calls `completion` once, on the main thread, later or at once:
// with the image, or with null when it could not be had.
using PhotoLoader = std::function<void(const fnd::URL& url, std::function<void(gfx::ImagePtr)> completion)>;

// One page: a scroll view that zooms its image between 1 (fitted to the page) and
// kMaximumZoomScale.
class ZoomingPhotoView : public ui::ScrollView {
 public:
  // As far as the pixels pictures from the network are decoded to show detail
  // (svc::picturePixelBudget).
  static constexpr double kMaximumZoomScale = kMaxPictureZoom;

  // An empty black page of `frame`, not zoomable until it has an image.
  explicit ZoomingPhotoView(const gfx::Rect& frame = {});
  std::string className() const override { return "ZoomingPhotoView"; }

  // Shows the spinner (no image yet).
  void showLoading();
  // Shows `image` fitted to the page and lets it zoom; null shows the failure mark instead.
  void showImage(gfx::ImagePtr image);
  // The image shown, or null.
  const gfx::ImagePtr& image() const { return imageView_->image(); }
  bool isLoading() const { return spinner_->isAnimating(); }
  bool hasFailed() const { return failed_; }
  // The view holding the image (the one that zooms).
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }

  void layoutSubviews() override;
  // The failure mark: a framed picture crossed out, in the middle of the page.
  void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;

 private:
  class Zoom;
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::ActivityIndicatorView> spinner_;
  std::shared_ptr<Zoom> zoom_;  // delegate naming the image view for zooming
  bool failed_ = false;
};

class PhotoBrowser : public ui::ViewController {
 public:
  // Room between two pages, in points (half on each side of a page).
  static constexpr double kPageGap = 20;
  // The close button's title when the viewer is presented.
  static constexpr const char* kDoneTitle = "完成";

  // A viewer over `urls`, starting at the first, loading with `loader` (an empty one loads
  // nothing: every page shows its failure mark).
  PhotoBrowser(std::vector<fnd::URL> urls, PhotoLoader loader);
  // A viewer loading through webImageLoader().
  explicit PhotoBrowser(std::vector<fnd::URL> urls);

  // Loads through the shared image manager (svc::WebImageManager): from its caches, else over
  // the network, trying again a URL that failed before.
  static PhotoLoader webImageLoader();
  ~PhotoBrowser() override;

  std::string className() const override { return "PhotoBrowser"; }

  size_t numberOfPhotos() const { return urls_.size(); }
  const std::vector<fnd::URL>& urls() const { return urls_; }

  // The page in front (0 with no images).
  size_t currentIndex() const { return current_; }
  // Turns to page `index` (clamped to the last page) without animation; before the view is
  // loaded it names the page to start at.
  void setCurrentPhotoIndex(size_t index);

  // Whether the title shows "n / count" (true by default). Off: no title.
  bool displaysItemCount() const { return displaysItemCount_; }
  void setDisplaysItemCount(bool displays);

  // The page view for `index` while it exists (the page in front and its neighbours), or null.
  std::shared_ptr<ZoomingPhotoView> pageAt(size_t index) const;
  // The paging scroll view (null before the view is loaded).
  const std::shared_ptr<ui::ScrollView>& pagingScrollView() const { return pager_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

 private:
  class Paging;
  enum class Load { None, Loading, Loaded, Failed };

  double pageWidth() const;
  gfx::Rect pageFrame(size_t index) const;
  void layoutPages();
  void pagerDidScroll();
  // Makes the pages of the current index and its neighbours, dropping the others, and asks for
  // their images.
  void tilePages();
  void requestImage(size_t index);
  void updateTitle();

  std::vector<fnd::URL> urls_;
  PhotoLoader loader_;
  std::vector<Load> states_;
  std::vector<gfx::ImagePtr> images_;
  size_t current_ = 0;
  bool displaysItemCount_ = true;
  bool laying_ = false;  // offsets set by layout are not page turns
  std::shared_ptr<ui::ScrollView> pager_;
  std::shared_ptr<Paging> paging_;
  std::map<size_t, std::shared_ptr<ZoomingPhotoView>> pages_;
};

}  // namespace svc
