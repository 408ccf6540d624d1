#pragma once
// The home screen's following page: picture cards of the people the user follows, newest
// first, under the 64-point bar and above the 49-point tab bar, with pull-down and load-more
// and no empty text. It takes out a picture its owner deleted and puts the picture just
// published on top. The host decides, through didSelectCellAction, what a card tap opens.
// Main thread only.
#include <memory>
#include <vector>

#include "base/BaseListView.h"
#include "feeds/home/HomeFollowViewModel.h"
#include "platform/foundation/notification_center.h"

namespace kv {

class HomeFollowView : public BaseListView {
 public:
  static std::vector<ListCellClass> registerClasses();

  // Starts loading the first page at once.
  explicit HomeFollowView(const gfx::Rect& frame);
  std::string className() const override { return "HomeFollowView"; }

  // Loads from the first page again, as a plain load (rows replaced).
  void requestData();
  // Puts `picture` on top as row 0 without asking the server; none reloads from page 1.
  void insertNewPictureModel(const std::shared_ptr<PictureModel>& picture);
  // Takes out the first row showing the notification's picture (by picid); nothing without a
  // picture or when none shows it.
  void deletePictureNotification(const fnd::Notification& notification);

  std::shared_ptr<HomeFollowViewModel> followViewModel() const {
    return std::static_pointer_cast<HomeFollowViewModel>(viewModel());
  }

 private:
  fnd::ObserverToken deleteObserver_;
};

}  // namespace kv
