#pragma once
// The picture pager any picture list opens: the list's pictures one detail screen each, swiped
// sideways from the tapped one, every page in the list's topic. Its title and bar items act on
// the page on screen (never on a neighbour built ahead of a swipe); a swipe from the left edge
// goes back instead of paging. Main thread only.
#include <cstdint>
#include <memory>

#include "base/BaseViewController.h"
#include "models/CoreModels.h"
#include "picture/PictureDetailViewController.h"
#include "platform/ui/controllers/page_view_controller.h"

namespace kv {

class PictureDetailPageViewController : public BaseViewController,
                                        public ui::PageViewControllerDataSource,
                                        public ui::PageViewControllerDelegate {
 public:
  static constexpr char kTitle[] = "好物详情";

  PictureDetailPageViewController(ModelList<PictureModel> dataSource, std::int64_t index, Text topicId = std::nullopt);
  std::string className() const override { return "PictureDetailPageViewController"; }

  // Never changed by the pager.
  const ModelList<PictureModel>& dataSource() const { return dataSource_; }
  // The start index, as given.
  std::int64_t index() const { return atIndex_; }
  // None outside a topic.
  const Text& topicId() const { return topicId_; }
  // Made when the view loads.
  const std::shared_ptr<ui::PageViewController>& pageViewController() const { return pageViewController_; }
  // The page on screen; null before the view loads (or for a start index outside the list).
  const std::shared_ptr<PictureDetailViewController>& currentViewController() const { return currentViewController_; }

  // A new page for the picture at `index` in this pager's topic; null outside the list.
  std::shared_ptr<PictureDetailViewController> viewControllerAtIndex(std::int64_t index) const;
  // The index a page was built for; none for a page of no index.
  std::optional<std::int64_t> indexOfViewController(const PictureDetailViewController& page) const;

  void viewDidLoad() override;
  // Goes back, then ends editing on the page on screen.
  void backItemPressed(ui::Control* sender) override;
  // Ends editing on the page on screen, then opens its share sheet.
  void detailMoreButtonPressed();

  ui::ViewControllerPtr viewControllerBeforeViewController(ui::PageViewController& pager,
                                                           ui::ViewController& viewController) override;
  ui::ViewControllerPtr viewControllerAfterViewController(ui::PageViewController& pager,
                                                          ui::ViewController& viewController) override;
  // A completed swipe makes the page that came to rest the current one.
  void didFinishAnimating(ui::PageViewController& pager, bool finished,
                          const std::vector<ui::ViewControllerPtr>& previousViewControllers, bool completed) override;

 private:
  ModelList<PictureModel> dataSource_;
  std::int64_t atIndex_;
  Text topicId_;
  std::shared_ptr<ui::PageViewController> pageViewController_;
  std::shared_ptr<PictureDetailViewController> currentViewController_;
};

}  // namespace kv
