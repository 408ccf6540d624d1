#pragma once
// A horizontal pager of screens: one page (a view controller) fills the view, and a swipe
// brings the page before or after it, as the data source names them. The pages lie side by
// side in a paging scroll view, the view's first subview. The neighbours of the page on screen
// are asked for when it comes to rest (so a swipe knows where it may go) and join the scroll
// view when a drag begins; a page that leaves is released. The delegate hears when a swipe
// heads for a page and when it has come to rest. Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/lists/scroll_view.h"

namespace ui {

class PageViewController;

enum class PageViewControllerNavigationDirection { Forward, Reverse };

class PageViewControllerDataSource {
 public:
  virtual ~PageViewControllerDataSource() = default;
  // The page before / after `viewController`, or null at the ends.
  virtual ViewControllerPtr viewControllerBeforeViewController(PageViewController& pager,
                                                               ViewController& viewController) = 0;
  virtual ViewControllerPtr viewControllerAfterViewController(PageViewController& pager,
                                                              ViewController& viewController) = 0;
};

class PageViewControllerDelegate {
 public:
  virtual ~PageViewControllerDelegate() = default;
  // A swipe started towards `pending` (the page it would bring).
  virtual void willTransitionToViewControllers(PageViewController& pager,
                                               const std::vector<ViewControllerPtr>& pending) {}
  // A swipe came to rest: `completed` when it brought the new page (now viewControllers()),
  // false when it went back; `previous` holds the page that was on screen before. Told only
  // for swipes, not for setViewControllers.
  virtual void didFinishAnimating(PageViewController& pager, bool finished,
                                  const std::vector<ViewControllerPtr>& previousViewControllers, bool completed) {}
};

class PageViewController : public ViewController {
 public:
  // A pager with no pages yet; the view (loaded on first use) is a plain view holding the
  // paging scroll view, both following their superview's size.
  PageViewController();
  ~PageViewController() override;

  std::string className() const override { return "PageViewController"; }

  // Held weakly. Setting one asks it for the neighbours of the page on screen.
  std::shared_ptr<PageViewControllerDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<PageViewControllerDataSource> dataSource);
  std::shared_ptr<PageViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<PageViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

  // The page on screen (one), or none before the first setViewControllers.
  const std::vector<ViewControllerPtr>& viewControllers() const { return pages_; }
  // Shows `controllers.front()` as the page. Animated, it slides in from the right (Forward)
  // or the left (Reverse) over ScrollView::kAnimationDuration while swiping is held off;
  // `completion` runs with true when it is in place (at once when not animated; the page
  // already shown is shown again at once, its neighbours asked anew). Nothing, and
  // completion(false), for an empty list or while another animated change runs.
  void setViewControllers(std::vector<ViewControllerPtr> controllers, PageViewControllerNavigationDirection direction,
                          bool animated, std::function<void(bool finished)> completion = {});

  // The paging scroll view (loads the view).
  std::shared_ptr<ScrollView> scrollView();

  // Makes the view and its scroll view, and shows the page set before it was loaded.
  void loadView() override;
  // Pages follow a new size of the view; the page on screen stays there.
  void viewDidLayoutSubviews() override;

 private:
  class Pager;
  friend class Pager;

  double pageWidth() const;
  // Puts the page on screen in the middle slot, asks for its neighbours and rests the scroll
  // view on the middle.
  void recentre();
  void askNeighbours();
  void showPage(const ViewControllerPtr& page, int slot);
  void dropPage(const ViewControllerPtr& page);
  // Drag and rest, from the scroll view.
  void dragBegan();
  void scrolled();
  void cameToRest();
  void finishProgrammatic();

  std::weak_ptr<PageViewControllerDataSource> dataSource_;
  std::weak_ptr<PageViewControllerDelegate> delegate_;
  std::vector<ViewControllerPtr> pages_;
  ViewControllerPtr before_, after_;
  std::shared_ptr<ScrollView> scrollView_;
  std::shared_ptr<Pager> pager_;
  bool recentring_ = false;
  bool swiping_ = false;         // a drag showed the neighbours and has not come to rest
  ViewControllerPtr announced_;  // the page willTransition named
  // An animated setViewControllers in flight.
  ViewControllerPtr incoming_;
  std::function<void(bool)> completion_;
};

}  // namespace ui
