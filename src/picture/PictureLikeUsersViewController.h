#pragma once
// Everyone who liked a picture (the detail header's more button opens it): the title counts
// the likes, the list pages through the likers. Main thread only.
#include <cstdint>
#include <memory>

#include "base/BaseViewController.h"
#include "models/CoreModels.h"
#include "picture/PictureLikeUsersView.h"

namespace kv {

class PictureLikeUsersViewController : public BaseViewController {
 public:
  // The title: the like count followed by this.
  static constexpr char kTitleSuffix[] = "个人喜欢";

  PictureLikeUsersViewController(Text pictureId, std::int64_t likeCount)
      : pictureId_(std::move(pictureId)), likeCount_(likeCount) {}
  std::string className() const override { return "PictureLikeUsersViewController"; }

  const Text& pictureId() const { return pictureId_; }
  std::int64_t likeCount() const { return likeCount_; }
  // Made when the view loads.
  const std::shared_ptr<PictureLikeUsersView>& likeUsersView() const { return likeUsersView_; }

  void viewDidLoad() override;

 private:
  Text pictureId_;
  std::int64_t likeCount_ = 0;
  std::shared_ptr<PictureLikeUsersView> likeUsersView_;
};

}  // namespace kv
