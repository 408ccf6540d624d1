#pragma once
// The detail screen of one picture: its detail list (PictureDetailContentView, always loaded by
// the picture's id) with the tool bar, a share item on the right, and the screens the related
// pictures lead to: a topic's group opens the topic, another group its related content, a
// thumbnail a new pager over the group's pictures in this screen's topic. Known by an id or by
// the record of the list it was opened from; the pager also tells each page the index it was
// built for. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>

#include "base/BaseViewController.h"
#include "models/CoreModels.h"
#include "picture/PictureDetailContentView.h"

namespace kv {

class PictureDetailViewController : public BaseViewController {
 public:
  // The analytics page view while the screen is on screen.
  static constexpr char kPageView[] = "评论view";
  static constexpr char kTitle[] = "好物详情";

  explicit PictureDetailViewController(Text pictureId, Text topicId = std::nullopt);
  explicit PictureDetailViewController(std::shared_ptr<PictureModel> pictureModel, Text topicId = std::nullopt);
  std::string className() const override { return "PictureDetailViewController"; }

  // The id it was made with, or the record's "picid".
  const Text& pictureId() const { return pictureId_; }
  // The record it was made with; none when made with an id.
  const std::shared_ptr<PictureModel>& pictureModel() const { return pictureModel_; }
  // None outside a topic.
  const Text& topicId() const { return topicId_; }
  // Made when the view loads.
  const std::shared_ptr<PictureDetailContentView>& contentView() const { return contentView_; }
  // The index of the pager's list this page was built for; none outside a pager.
  std::optional<std::int64_t> pageIndex() const { return pageIndex_; }
  void setPageIndex(std::optional<std::int64_t> index) { pageIndex_ = index; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void backItemPressed(ui::Control* sender) override;

  // The share sheet of the picture on screen; nothing before its record has arrived.
  void detailMoreButtonPressed();
  // Closes an open tag input and ends editing in the list.
  void endEditing(bool force);
  // Installs what the list's selections open.
  void handlePictureDetailViewRecommendCellSelectAction();

 private:
  Text pictureId_;
  std::shared_ptr<PictureModel> pictureModel_;
  Text topicId_;
  std::optional<std::int64_t> pageIndex_;
  std::shared_ptr<PictureDetailContentView> contentView_;
};

}  // namespace kv
