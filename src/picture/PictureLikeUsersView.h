#pragma once
// The likers list's table: one user row per liker, 55 points high, below a 64-point navigation
// bar, with pull-down refresh and load-more; the first page is asked for at once. Main thread
// only.
#include <memory>
#include <vector>

#include "base/BaseListView.h"
#include "base/Style.h"
#include "picture/PictureLikeUsersViewModel.h"

namespace kv {

class PictureLikeUsersView : public BaseListView {
 public:
  static constexpr double kRowHeight = 55;
  static constexpr double kTopInset = style::kTopBarsHeight;

  static std::vector<ListCellClass> registerClasses();

  // The list, asking for its first page once it is owned (a stored answer comes at once).
  static std::shared_ptr<PictureLikeUsersView> create(const gfx::Rect& frame, const Text& pictureId);
  std::string className() const override { return "PictureLikeUsersView"; }

  std::shared_ptr<PictureLikeUsersViewModel> likeUsersViewModel() const {
    return std::static_pointer_cast<PictureLikeUsersViewModel>(viewModel());
  }

 private:
  PictureLikeUsersView(const gfx::Rect& frame, const Text& pictureId);
};

}  // namespace kv
