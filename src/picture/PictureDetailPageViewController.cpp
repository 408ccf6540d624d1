/*
 * Pages sideways through a list of pictures, one PictureDetailViewController each. viewDidLoad
 * builds the pager around the page at atIndex_ and makes this controller its data source and
 * delegate. Neighbours are built fresh from each page's stored index. didFinishAnimating keeps
 * currentViewController_ on the shown page, which the back and more buttons address.
 */
#include "picture/PictureDetailPageViewController.h"

#include "base/BackSwipe.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/image.h"

namespace kv {

// Only stores the list, start index and topic; no page exists until viewDidLoad.
PictureDetailPageViewController::PictureDetailPageViewController(ModelList<PictureModel> dataSource, std::int64_t index,
                                                                 Text topicId)
    : dataSource_(std::move(dataSource)), atIndex_(index), topicId_(std::move(topicId)) {}

std::shared_ptr<PictureDetailViewController> PictureDetailPageViewController::viewControllerAtIndex(
    std::int64_t index) const {
  // An index outside the list gives no page, which ends paging at either end and leaves the pager
  // empty when atIndex_ is out of range.
  if (index < 0 || index >= static_cast<std::int64_t>(dataSource_.size())) return nullptr;
  auto page = std::make_shared<PictureDetailViewController>(dataSource_[static_cast<size_t>(index)], topicId_);
  page->setPageIndex(index);
  return page;
}

std::optional<std::int64_t> PictureDetailPageViewController::indexOfViewController(
    const PictureDetailViewController& page) const {
  // Each page knows its index: a list may hold one picture twice.
  return page.pageIndex();
}

void PictureDetailPageViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  setLeftBackItem();
  setRightItemWithImage(gfx::Image::named("nav_more"),
                        fnd::weakBind(this, &PictureDetailPageViewController::detailMoreButtonPressed));

  pageViewController_ = std::make_shared<ui::PageViewController>();
  // shared_from_this needs the controller to be held by a shared_ptr already; the pager receives
  // only weak references, so it does not keep this controller alive.
  auto self = std::static_pointer_cast<PictureDetailPageViewController>(shared_from_this());
  currentViewController_ = viewControllerAtIndex(atIndex_);
  if (currentViewController_)
    pageViewController_->setViewControllers({currentViewController_},
                                            ui::PageViewControllerNavigationDirection::Forward, false);
  pageViewController_->setDataSource(std::weak_ptr<ui::PageViewControllerDataSource>(self));
  pageViewController_->setDelegate(std::weak_ptr<ui::PageViewControllerDelegate>(self));
  pageViewController_->view()->setFrame(view()->bounds());
  addChildViewController(pageViewController_);
  view()->addSubview(pageViewController_->view());
  // A swipe from the left edge goes back instead of paging.
  requireScreenEdgePanGestureRecognizerFail(*pageViewController_->scrollView());
}

void PictureDetailPageViewController::backItemPressed(ui::Control* sender) {
  BaseViewController::backItemPressed(sender);
  // Any open editing on the shown page is forced closed on the way back.
  if (currentViewController_) currentViewController_->endEditing(true);
}

void PictureDetailPageViewController::detailMoreButtonPressed() {
  if (!currentViewController_) return;
  // Editing ends first, so the page's more action starts with no input open.
  currentViewController_->endEditing(true);
  currentViewController_->detailMoreButtonPressed();
}

ui::ViewControllerPtr PictureDetailPageViewController::viewControllerBeforeViewController(
    ui::PageViewController&, ui::ViewController& viewController) {
  auto page = dynamic_cast<PictureDetailViewController*>(&viewController);
  auto index = page ? indexOfViewController(*page) : std::nullopt;
  // A page that is not a detail page, or the first page, has nothing before it.
  if (!index || *index == 0) return nullptr;
  return viewControllerAtIndex(*index - 1);
}

ui::ViewControllerPtr PictureDetailPageViewController::viewControllerAfterViewController(
    ui::PageViewController&, ui::ViewController& viewController) {
  auto page = dynamic_cast<PictureDetailViewController*>(&viewController);
  auto index = page ? indexOfViewController(*page) : std::nullopt;
  // Past the last page, viewControllerAtIndex returns null, which stops paging.
  if (!index) return nullptr;
  return viewControllerAtIndex(*index + 1);
}

void PictureDetailPageViewController::didFinishAnimating(ui::PageViewController& pager, bool,
                                                         const std::vector<ui::ViewControllerPtr>&, bool completed) {
  // A cancelled swipe keeps the old current page; only a completed turn moves it.
  if (!completed || pager.viewControllers().empty()) return;
  if (auto page = std::dynamic_pointer_cast<PictureDetailViewController>(pager.viewControllers().front()))
    currentViewController_ = page;
}

}  // namespace kv
