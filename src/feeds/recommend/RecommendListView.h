#pragma once
// The related-content list: the collection of a RecommendViewModel under the 64 points of the
// navigation bar, with pull-down refresh and load-more and the loading background (no empty
// text: an empty answer leaves an empty screen). A picture deleted elsewhere leaves the grid at
// once. The first page is asked for once the view is owned. Main thread only.
#include <memory>
#include <vector>

#include "base/BaseListView.h"
#include "feeds/recommend/RecommendViewModel.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/observer_token.h"

namespace kv {

class RecommendListView : public BaseListView {
 public:
  static constexpr gfx::EdgeInsets kContentInset{64, 0, 0, 0};

  static std::vector<ListCellClass> registerClasses();

  static std::shared_ptr<RecommendListView> create(const gfx::Rect& frame, std::shared_ptr<RecommendModel> recommend);
  std::string className() const override { return "RecommendListView"; }

  std::shared_ptr<RecommendViewModel> recommendViewModel() const {
    return std::static_pointer_cast<RecommendViewModel>(viewModel());
  }

  // The first grid picture with the deleted picture's id leaves the grid; topics and users stay.
  void deletePictureNotification(const fnd::Notification& notification);

 private:
  RecommendListView(const gfx::Rect& frame, std::shared_ptr<RecommendModel> recommend);

  fnd::ObserverToken deleteToken_;
};

}  // namespace kv
