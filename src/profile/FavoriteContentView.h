#pragma once
// The favourites list: a table of FavoriteTableViewCell rows, 70 points high, over its own
// FavoriteViewModel, below a 64-point bar, with the loading background, the empty text
// "暂无收藏的好物", pull-down refresh and load-more; it loads its first page as it is made.
// Removed rows fade out; rows the view model puts back fade in. Main thread only.
#include <memory>
#include <vector>

#include "base/BaseListView.h"
#include "base/Style.h"
#include "platform/foundation/weak_bind.h"
#include "profile/FavoriteViewModel.h"

namespace kv {

class FavoriteContentView : public BaseListView {
 public:
  static constexpr double kTopInset = style::kTopBarsHeight;
  static constexpr char kEmptyText[] = "暂无收藏的好物";

  static std::vector<ListCellClass> registerClasses();

  explicit FavoriteContentView(const gfx::Rect& frame);
  std::string className() const override { return "FavoriteContentView"; }

  std::shared_ptr<FavoriteViewModel> favoriteViewModel() const;

 private:
  fnd::WeakAnchor anchor_;
};

}  // namespace kv
