/*
 * Builds a picture screen from an id or a record, creates its detail list when the view loads, and
 * routes the list's selections through ScreenRouter to newly pushed screens. Back and the share
 * item act on the content view. The analytics page view runs from appear to disappear.
 */
#include "picture/PictureDetailViewController.h"

#include "base/ScreenRouter.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/image.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "services/analytics/analytics_reporter.h"

namespace kv {

PictureDetailViewController::PictureDetailViewController(Text pictureId, Text topicId)
    : pictureId_(std::move(pictureId)), topicId_(std::move(topicId)) {}

PictureDetailViewController::PictureDetailViewController(std::shared_ptr<PictureModel> pictureModel, Text topicId)
    : pictureId_(pictureModel ? pictureModel->picid : Text()),
      pictureModel_(std::move(pictureModel)),
      topicId_(std::move(topicId)) {}

void PictureDetailViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setLeftBackItem();
  setRightItemWithImage(gfx::Image::named("timeline_tool_more"),
                        fnd::weakBind(this, &PictureDetailViewController::detailMoreButtonPressed));
  setTitle(kTitle);
  // The list is built from the id even when the screen was made with a record.
  contentView_ = PictureDetailContentView::create(view()->bounds(), pictureId_, topicId_);
  view()->addSubview(contentView_);
  // Must come after the content view is made, because it installs nothing without one.
  handlePictureDetailViewRecommendCellSelectAction();
}

void PictureDetailViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  svc::AnalyticsReporter::shared()->beginLogPageView(kPageView);
}

void PictureDetailViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  svc::AnalyticsReporter::shared()->endLogPageView(kPageView);
}

void PictureDetailViewController::backItemPressed(ui::Control* sender) {
  BaseViewController::backItemPressed(sender);
  // Editing on the list ends only after the base has gone back.
  endEditing(true);
}

void PictureDetailViewController::detailMoreButtonPressed() {
  if (contentView_) contentView_->pictureDetailShare();
}

// The flag is ignored; the list is always forced.
void PictureDetailViewController::endEditing(bool) {
  if (contentView_) contentView_->endEditing(true);
}

void PictureDetailViewController::handlePictureDetailViewRecommendCellSelectAction() {
  if (!contentView_) return;
  // Held weakly, so the block the list stores does not keep the screen alive.
  auto weak = fnd::weakFrom(this);
  contentView_->setDidSelectCellAction([weak](const ui::IndexPath& indexPath, const RowList& rows) {
    auto self = weak.lock();
    auto navigation = self ? self->navigationController() : nullptr;
    if (!navigation) return;
    const int row = indexPath.item();
    // For a thumbnail tap, row is the thumbnail's index and rows holds the group's pictures.
    if (row < 0 || static_cast<size_t>(row) >= rows.size()) return;
    auto router = ScreenRouter::shared();
    if (!router) return;
    ui::ViewControllerPtr next;
    if (indexPath.section == PictureDetailViewModel::kRecommendSection) {
      auto group = std::dynamic_pointer_cast<RecommendModel>(rows[static_cast<size_t>(row)]);
      if (!group) return;
      // Type 0 opens the topic by its keyword; any other type opens the group's related screen.
      if (group->type == 0) next = router->topicScreen(group->keyword);
      else next = router->recommendScreen(group);
    } else if (indexPath.section == PictureDetailViewModel::kRecommendPictureSection) {
      ModelList<PictureModel> pictures;
      // Entries that are not pictures are dropped; row is still the index the tap reported.
      for (const auto& entry : rows)
        if (auto picture = std::dynamic_pointer_cast<PictureModel>(entry)) pictures.push_back(picture);
      next = router->picturePagerScreen(pictures, row, self->topicId_);
    }
    if (!next) return;
    // Each pushed screen hides the bottom bar.
    next->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(next, true);
  });
}

}  // namespace kv
