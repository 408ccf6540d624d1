#pragma once
// The goods page's collection: the header section and the pictures of a GoodsDetailViewModel
// below a 64-point navigation bar, with pull-down refresh and load-more; the first page is
// asked for once the view is owned. A deleted picture leaves the list at once. Main thread only.
#include <memory>
#include <vector>

#include "base/BaseListView.h"
#include "base/Style.h"
#include "goods/GoodsDetailViewModel.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/observer_token.h"

namespace kv {

class GoodsDetailView : public BaseListView {
 public:
  static constexpr double kTopInset = style::kTopBarsHeight;

  static std::vector<ListCellClass> registerClasses();

  // The list, asking for its first page once it is owned (a stored answer comes at once).
  static std::shared_ptr<GoodsDetailView> create(const gfx::Rect& frame, const Text& pictureId);
  std::string className() const override { return "GoodsDetailView"; }

  std::shared_ptr<GoodsDetailViewModel> goodsViewModel() const {
    return std::static_pointer_cast<GoodsDetailViewModel>(viewModel());
  }

  // The first listed picture with the deleted picture's id leaves the list and the collection.
  void deletePictureNotification(const fnd::Notification& notification);

 private:
  GoodsDetailView(const gfx::Rect& frame, const Text& pictureId);

  fnd::ObserverToken deleteToken_;
};

}  // namespace kv
