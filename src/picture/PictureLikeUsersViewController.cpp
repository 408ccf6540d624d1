#include "picture/PictureLikeUsersViewController.h"

#include <string>

namespace kv {

// Titles the screen with the like count plus the suffix, then fills its bounds with the likers
// list for the picture.
void PictureLikeUsersViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setLeftBackItem();
  setTitle(std::to_string(likeCount_) + kTitleSuffix);
  likeUsersView_ = PictureLikeUsersView::create(view()->bounds(), pictureId_);
  view()->addSubview(likeUsersView_);
}

}  // namespace kv
