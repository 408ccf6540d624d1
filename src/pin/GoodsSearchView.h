#pragma once
// The goods search panel: a full-screen list of goods items (or dining places) over a blurred,
// darkened copy of the photo, with a search bar at the top. It slides up from the bottom of the
// screen when shown and down again when hidden, staying in the window in between, and reports
// the row the user picks (or that they gave up) to the screen that made it. For the dining kind
// it lists the nearby places as soon as it is built; for the others it waits for a keyword.
// Made with create(); main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/BaseListView.h"
#include "base/KVSearchBar.h"
#include "base/SearchPanel.h"
#include "pin/GoodsSearchViewModel.h"
#include "platform/foundation/observer_token.h"
#include "platform/ui/controls/image_view.h"
#include "services/blur_view/blur_view.h"

namespace kv {

class GoodsSearchView : public BaseListView, public KVSearchBarDelegate {
 public:
  // The host's selection block: the tapped row and every row, or (none, none) when the user
  // gave up with an empty search field.
  using SelectAction =
      std::function<void(const std::optional<ui::IndexPath>& indexPath, const std::optional<RowList>& rows)>;

  static constexpr gfx::Color kBackgroundColor = SearchPanelLook::kBackgroundColor;
  static constexpr gfx::Color kTextColor = SearchPanelLook::kTextColor;
  static constexpr double kRowHeight = 55;
  static constexpr double kShowDuration = SearchPanelLook::kShowDuration;
  static constexpr double kHideDuration = SearchPanelLook::kHideDuration;
  static constexpr char kDiningPlaceholder[] = "输入用餐地点";
  static constexpr char kGoodsPlaceholder[] = "输入好物名称";

  static std::vector<ListCellClass> registerClasses();

  // The panel over `backgroundImage` for goods kind `goodsType`, the size of the main screen,
  // ready but in no window. The dining kind starts loading the nearby places at once.
  static std::shared_ptr<GoodsSearchView> create(gfx::ImagePtr backgroundImage, long goodsType);
  ~GoodsSearchView() override;
  std::string className() const override { return "GoodsSearchView"; }

  // The last non-empty text submitted with the search key; none before the first.
  const Text& keywords() const { return keywords_; }
  long goodsType() const { return goodsType_; }
  std::shared_ptr<GoodsSearchViewModel> goodsViewModel() const;
  const std::shared_ptr<KVSearchBar>& searchBar() const { return searchBar_; }
  const std::shared_ptr<ui::ImageView>& backgroundView() const { return backgroundView_; }
  const std::shared_ptr<svc::BlurView>& blurView() const { return blurView_; }

  const SelectAction& didSelectCellAction() const { return selectAction_; }
  void setDidSelectCellAction(SelectAction action) { selectAction_ = std::move(action); }

  // false slides the panel up over the application's window (joining it, above everything,
  // the first time) with the keyboard up; true drops the keyboard (the cancel button stays)
  // and slides the panel down below the screen. The view's own hidden flag never changes.
  void setHidden(bool hidden) override;

  // The search key: a non-empty text becomes the keyword of a new search (page 1, replacing
  // the rows); an empty one acts as the cancel button.
  void searchBarSearchButtonClicked(KVSearchBar& bar) override;
  // With an empty field, reports (none, none); then drops the keyboard if the field still has
  // it, else slides the panel out.
  void searchBarCancelButtonClicked(KVSearchBar& bar) override;

 private:
  GoodsSearchView() = default;
  void build(gfx::ImagePtr backgroundImage, long goodsType);
  // The view model started dragging the rows: the keyboard goes, the cancel button stays.
  void willBeginDraggingChanged(bool dragging);

  Text keywords_;
  long goodsType_ = 0;
  std::shared_ptr<ui::ImageView> backgroundView_;
  std::shared_ptr<svc::BlurView> blurView_;
  std::shared_ptr<KVSearchBar> searchBar_;
  SelectAction selectAction_;
  fnd::ObserverToken draggingObservation_;
};

// The goods search's result list as the search overlays show it, on `view` built over the main
// screen: the table under the 64-point bar, clear, rows 55 high, separators white at 30%, the
// loading background with its white spinner in the middle of the screen rather than of the
// list, load-more (`startRequest` as addRefreshWithType's) with a white spinner; under it the
// photo, aspect-filled, and its blurred, darkened backdrop, handed back in that order.
std::pair<std::shared_ptr<ui::ImageView>, std::shared_ptr<svc::BlurView>> installGoodsResultList(
    BaseListView& view, const std::shared_ptr<GoodsSearchViewModel>& model, const gfx::ImagePtr& backgroundImage,
    bool startRequest);

}  // namespace kv
