/*
 * Shows a list of image URLs as a horizontally paged, full-screen viewer whose pages each zoom.
 * The pager reports scrolling through Paging; the browser rounds the offset to a current index,
 * updates the "n / count" title and keeps page views only for that index and its neighbours. Each
 * image's load state and result are kept per index, so a re-created page shows a loaded image at
 * once. A page shows a spinner while loading and draws a failure mark when the load gave no image.
 */
#include "services/photo_viewer/photo_browser.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/navigation_item.h"
#include "services/web_image/web_image_manager.h"

namespace svc {

// --- A page ---

class ZoomingPhotoView::Zoom : public ui::ScrollViewDelegate {
 public:
  explicit Zoom(ZoomingPhotoView& page) : page_(page) {}
  std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView&) override {
    // Returning null while the page has no image keeps loading and failed pages from zooming.
    return page_.image() ? page_.imageView_ : nullptr;
  }

 private:
  ZoomingPhotoView& page_;  // the page owns this delegate
};

ZoomingPhotoView::ZoomingPhotoView(const gfx::Rect& frame) : ScrollView(frame), zoom_(std::make_shared<Zoom>(*this)) {
  setBackgroundColor(gfx::Color::black());
  setShowsHorizontalScrollIndicator(false);
  setShowsVerticalScrollIndicator(false);
  setDecelerationRate(kDecelerationRateFast);
  setDelegate(zoom_);

  imageView_ = std::make_shared<ui::ImageView>(gfx::Rect{{}, frame.size});
  imageView_->setContentMode(gfx::ContentMode::ScaleAspectFit);
  addSubview(imageView_);
  spinner_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::WhiteLarge);
  addSubview(spinner_);
}

void ZoomingPhotoView::showLoading() {
  failed_ = false;
  setNeedsDisplay();
  spinner_->startAnimating();
}

void ZoomingPhotoView::showImage(gfx::ImagePtr image) {
  spinner_->stopAnimating();
  // A null image means the load failed and makes drawRect paint the mark; the zoom goes back to 1
  // before the image changes so layoutSubviews fits the new one to the page.
  failed_ = image == nullptr;
  setNeedsDisplay();
  setZoomScale(1);
  imageView_->setImage(std::move(image));
  // Zooming only once there is something to look at closely.
  setMaximumZoomScale(failed_ ? 1 : kMaximumZoomScale);
  setNeedsLayout();
}

void ZoomingPhotoView::layoutSubviews() {
  ScrollView::layoutSubviews();
  const gfx::Size size = bounds().size;
  // When zoomed, the image view's frame and the content size are left as zooming set them.
  if (zoomScale() == 1) {
    // Unzoomed, the image view is the page and fits the image inside it.
    imageView_->setFrame({{0, 0}, size});
    setContentSize(size);
  }
  const gfx::Size s = spinner_->frame().size;
  const gfx::Point origin = contentOffset();
  // Centred on the visible area, offset by the scroll position; example: bounds 320 × 480, spinner
  // 37 × 37 and offset (0, 0) give origin (142, 222), from 141.5 and 221.5 rounded.
  spinner_->setFrame({std::round(origin.x + (size.width - s.width) / 2),
                      std::round(origin.y + (size.height - s.height) / 2), s.width, s.height});
}

void ZoomingPhotoView::drawRect(gfx::DrawingContext& c, const gfx::Rect&) {
  if (!failed_) return;
  const gfx::Point mid = bounds().center();
  // The mark: a 60 × 48 rounded frame centred on the page, a zigzag inside it, and a diagonal
  // running 6 past two opposite corners.
  const gfx::Rect frame{mid.x - 30, mid.y - 24, 60, 48};
  c.save();
  c.setColor(gfx::Color::white(0.6));
  c.setLineWidth(2);
  c.stroke(gfx::Path::roundedRect(frame, 4));
  gfx::Path hill, cross;
  hill.moveTo({frame.minX() + 6, frame.maxY() - 8});
  hill.lineTo({frame.minX() + 22, frame.minY() + 20});
  hill.lineTo({frame.minX() + 34, frame.maxY() - 16});
  hill.lineTo({frame.minX() + 42, frame.minY() + 26});
  hill.lineTo({frame.maxX() - 6, frame.maxY() - 8});
  c.stroke(hill);
  cross.moveTo({frame.minX() - 6, frame.minY() - 6});
  cross.lineTo({frame.maxX() + 6, frame.maxY() + 6});
  c.stroke(cross);
  c.restore();
}

// --- The viewer ---

// The pager's delegate; turns its scrolling into page changes.
class PhotoBrowser::Paging : public ui::ScrollViewDelegate {
 public:
  explicit Paging(PhotoBrowser& browser) : browser_(browser) {}
  void scrollViewDidScroll(ui::ScrollView&) override { browser_.pagerDidScroll(); }

 private:
  PhotoBrowser& browser_;  // the browser owns this delegate
};

PhotoBrowser::PhotoBrowser(std::vector<fnd::URL> urls, PhotoLoader loader)
    : urls_(std::move(urls)), loader_(std::move(loader)), states_(urls_.size(), Load::None), images_(urls_.size()) {
  // The pager lays itself out; no insets for the bars.
  setAutomaticallyAdjustsScrollViewInsets(false);
  updateTitle();
}

PhotoBrowser::PhotoBrowser(std::vector<fnd::URL> urls) : PhotoBrowser(std::move(urls), webImageLoader()) {}

PhotoLoader PhotoBrowser::webImageLoader() {
  return [](const fnd::URL& url, std::function<void(gfx::ImagePtr)> completion) {
    // The error, cache type and URL are dropped: a failed download reaches the completion as a
    // null image.
    WebImageManager::sharedManager()->downloadImageWithURL(
        url, WebImageOption::RetryFailed, {},
        [completion = std::move(completion)](const gfx::ImagePtr& image, const std::optional<fnd::Error>&,
                                             ImageCacheType, const std::optional<fnd::URL>&) { completion(image); });
  };
}

PhotoBrowser::~PhotoBrowser() {
  // Paging holds a plain reference to this browser, so the pager is detached in case it outlives
  // the browser.
  if (pager_) pager_->setDelegate({});
}

void PhotoBrowser::viewDidLoad() {
  const ui::ViewPtr& root = view();
  root->setBackgroundColor(gfx::Color::black());
  root->setClipsToBounds(true);

  paging_ = std::make_shared<Paging>(*this);
  pager_ = std::make_shared<ui::ScrollView>();
  pager_->setPagingEnabled(true);
  pager_->setBackgroundColor(gfx::Color::black());
  pager_->setShowsHorizontalScrollIndicator(false);
  pager_->setShowsVerticalScrollIndicator(false);
  pager_->setDelegate(paging_);
  root->addSubview(pager_);
  layoutPages();
}

void PhotoBrowser::viewWillAppear(bool) {
  // Presented, alone or at the root of a navigation controller of its own: with no screen to go
  // back to, this button is the way out.
  auto nav = navigationController();
  // Also true outside any navigation controller. The button is added once and captures the browser
  // weakly, so the item holding it does not keep the browser alive.
  const bool atRoot = !nav || (!nav->viewControllers().empty() && nav->viewControllers().front().get() == this);
  if (atRoot && presentingViewController() && !navigationItem()->rightBarButtonItem()) {
    std::weak_ptr<ViewController> weak = weak_from_this();
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withTitle(kDoneTitle, [weak](ui::BarButtonItem&) {
      if (auto self = weak.lock()) self->dismissViewController(true);
    }));
  }
}

void PhotoBrowser::viewDidLayoutSubviews() { layoutPages(); }

double PhotoBrowser::pageWidth() const {
  const ui::ViewPtr& root = viewIfLoaded();
  return root ? root->bounds().size.width + kPageGap : 0;
}

gfx::Rect PhotoBrowser::pageFrame(size_t index) const {
  const gfx::Size size = viewIfLoaded()->bounds().size;
  // The pager is kPageGap wider than the root and starts half a gap to its left, so a shown page
  // lines up with the root; example: width 320 and gap 20 put pages 340 apart, page 2 at 690,
  // shown at offset 680.
  return {double(index) * pageWidth() + kPageGap / 2, 0, size.width, size.height};
}

void PhotoBrowser::layoutPages() {
  if (!pager_) return;
  // laying_ makes pagerDidScroll ignore the scrolls these changes cause, so a resize keeps
  // current_ and scrolls back to its page.
  laying_ = true;
  const gfx::Size size = viewIfLoaded()->bounds().size;
  pager_->setFrame({-kPageGap / 2, 0, size.width + kPageGap, size.height});
  pager_->setContentSize({pageWidth() * double(urls_.size()), size.height});
  pager_->setContentOffset({pageWidth() * double(current_), 0});
  for (const auto& [index, page] : pages_) page->setFrame(pageFrame(index));
  laying_ = false;
  tilePages();
}

void PhotoBrowser::pagerDidScroll() {
  if (laying_ || urls_.empty() || pageWidth() <= 0) return;
  const double position = pager_->contentOffset().x / pageWidth();
  // Nearest page: with pages 340 apart, offset 500 (1.47) stays on page 1 and 520 (1.53) becomes
  // page 2; clamping keeps bounces past either end on the first or last page.
  const auto index = size_t(std::clamp(std::lround(position), 0L, long(urls_.size()) - 1));
  if (index == current_) return;
  current_ = index;
  updateTitle();
  tilePages();
}

void PhotoBrowser::setCurrentPhotoIndex(size_t index) {
  if (urls_.empty()) return;
  // An index past the end becomes the last; before the view loads only current_ changes, and
  // viewDidLoad's layout scrolls to it.
  index = std::min(index, urls_.size() - 1);
  if (index == current_) return;
  current_ = index;
  updateTitle();
  if (pager_) layoutPages();
}

void PhotoBrowser::setDisplaysItemCount(bool displays) {
  if (displays == displaysItemCount_) return;
  displaysItemCount_ = displays;
  updateTitle();
}

void PhotoBrowser::updateTitle() {
  // A single image needs no count.
  if (!displaysItemCount_ || urls_.size() < 2) {
    setTitle("");
    return;
  }
  setTitle(std::to_string(current_ + 1) + " / " + std::to_string(urls_.size()));
}

std::shared_ptr<ZoomingPhotoView> PhotoBrowser::pageAt(size_t index) const {
  auto it = pages_.find(index);
  return it == pages_.end() ? nullptr : it->second;
}

void PhotoBrowser::tilePages() {
  if (!pager_ || urls_.empty()) return;
  // Keeps at most three page views: current 5 of 10 keeps 4 to 6, current 0 keeps 0 and 1.
  const size_t first = current_ == 0 ? 0 : current_ - 1;
  const size_t last = std::min(current_ + 1, urls_.size() - 1);
  for (auto it = pages_.begin(); it != pages_.end();) {
    if (it->first < first || it->first > last) {
      it->second->removeFromSuperview();
      it = pages_.erase(it);
    } else {
      ++it;
    }
  }
  for (size_t i = first; i <= last; ++i) {
    if (pages_.count(i)) continue;
    auto page = std::make_shared<ZoomingPhotoView>(pageFrame(i));
    pager_->addSubview(page);
    pages_[i] = page;
    // A page still Loading shows only the spinner, since its pending answer reaches the new page
    // through pageAt; None and Failed start a request, so a failed image is retried when its page
    // is made again.
    if (states_[i] == Load::Loaded) page->showImage(images_[i]);
    else page->showLoading();
    if (states_[i] == Load::None || states_[i] == Load::Failed) requestImage(i);
  }
}

void PhotoBrowser::requestImage(size_t index) {
  states_[index] = Load::Loading;
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto answered = std::make_shared<bool>(false);
  auto done = [weak, index, answered](gfx::ImagePtr image) {
    if (*answered) return;  // only the first answer counts
    *answered = true;
    // Held weakly, so an answer after the browser is gone does nothing; the state and image are
    // stored even when the page has gone, for a later page to show.
    auto self = std::static_pointer_cast<PhotoBrowser>(weak.lock());
    if (!self) return;
    self->states_[index] = image ? Load::Loaded : Load::Failed;
    self->images_[index] = image;
    if (auto page = self->pageAt(index)) page->showImage(std::move(image));
  };
  if (loader_) loader_(urls_[index], done);
  else done(nullptr);  // nothing to load with: the page shows its failure mark
}

}  // namespace svc
