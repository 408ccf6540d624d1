/*
 * Builds the goods search panel and turns search bar events into requests on its view model.
 * create() owns the panel before build() runs, because build() hands out weak and shared pointers
 * to it for the selection block, the bar's delegate and the dragging observer. Row taps travel
 * from the view model through the base list's selection block to the host's selectAction_, which
 * is read at tap time, so a block set after create() still gets them. installGoodsResultList lays
 * out the table, spinners and photo backdrop, and other overlays can reuse it.
 */
#include "pin/GoodsSearchView.h"

#include <tuple>

#include "base/EmptyState.h"
#include "base/SearchPanel.h"
#include "pin/GoodsKind.h"
#include "pin/GoodsSearchViewCell.h"
#include "pin/PhotoBackdrop.h"
#include "platform/ui/core/screen.h"
#include "services/refresh/refresh_footer.h"

namespace kv {

namespace {

constexpr double kTopBarBottom = SearchPanelLook::kTopBarBottom;
constexpr double kSearchBarHeight = SearchPanelLook::kSearchBarHeight;

}  // namespace

std::vector<ListCellClass> GoodsSearchView::registerClasses() {
  return {ListCellClass::of<GoodsSearchViewCell>(GoodsSearchViewModel::kCellIdentifier)};
}

std::shared_ptr<GoodsSearchView> GoodsSearchView::create(gfx::ImagePtr backgroundImage, long goodsType) {
  // The constructor is private, so make_shared cannot reach it; build() needs the shared pointer
  // to exist before it calls shared_from_this().
  std::shared_ptr<GoodsSearchView> panel(new GoodsSearchView());
  panel->build(std::move(backgroundImage), goodsType);
  return panel;
}

GoodsSearchView::~GoodsSearchView() = default;

std::shared_ptr<GoodsSearchViewModel> GoodsSearchView::goodsViewModel() const {
  return std::static_pointer_cast<GoodsSearchViewModel>(viewModel());
}

void GoodsSearchView::build(gfx::ImagePtr backgroundImage, long goodsType) {
  auto model = std::make_shared<GoodsSearchViewModel>();
  // The kind goes on the model before the list is installed: for the dining kind, installing it
  // starts the first request, which sends the model's kind as "type".
  model->setGoodsType(goodsType);
  const gfx::Rect screen = ui::Screen::main().bounds();
  const double width = screen.width();
  initTableViewWithFrame<GoodsSearchView>(screen, model);
  setBackgroundColor(kBackgroundColor);
  goodsType_ = goodsType;

  std::weak_ptr<GoodsSearchView> weak = std::static_pointer_cast<GoodsSearchView>(shared_from_this());
  // Captures the panel weakly so the stored block does not own the panel it belongs to.
  BaseListView::setDidSelectCellAction([weak](const ui::IndexPath& indexPath, const RowList& rows) {
    auto self = weak.lock();
    if (!self || !self->selectAction_) return;
    // Copied before the call, so the host can replace or clear selectAction_ inside its block
    // without destroying the function that is running.
    auto action = self->selectAction_;
    action(indexPath, rows);
  });

  auto table = tableView();
  // The photo and its blur are inserted under the table. Only the dining kind asks for rows at
  // once (the nearby places); other kinds wait for a keyword.
  std::tie(backgroundView_, blurView_) = installGoodsResultList(*this, model, backgroundImage,
                                                                goodsType == kGoodsKindDining);

  searchBar_ = makeSearchPanelBar(width, gfx::Color::black().withAlpha(0.2));
  searchBar_->setDelegate(std::static_pointer_cast<GoodsSearchView>(shared_from_this()));
  searchBar_->setPlaceholder(goodsType == kGoodsKindDining ? kDiningPlaceholder : kGoodsPlaceholder);
  auto hairline = std::make_shared<ui::View>(gfx::Rect{0, kSearchBarHeight, width, 0.5});
  hairline->setBackgroundColor(gfx::Color::white(1, 0.3));
  searchBar_->addSubview(hairline);
  // Placed above the table so the rows scroll beneath the bar.
  insertSubviewAbove(searchBar_, table.get());

  // The token is a member, so the observation ends with the panel.
  draggingObservation_ = model->observeIsWillBeginDragging([weak](bool dragging, bool) {
    if (auto self = weak.lock()) self->willBeginDraggingChanged(dragging);
  });
}

void GoodsSearchView::setHidden(bool hidden) {
  if (!hidden) {
    searchBar_->becomeFirstResponder();
    slideSearchPanelIn(shared_from_this());
    return;
  }
  // true keeps the cancel button showing after the keyboard goes.
  searchBar_->resignFirstResponderWithShowCancelButton(true);
  slideSearchPanelOut(shared_from_this());
}

void GoodsSearchView::searchBarSearchButtonClicked(KVSearchBar& bar) {
  const std::string text = bar.text();
  if (text.empty()) {
    searchBarCancelButtonClicked(bar);
    return;
  }
  bar.resignFirstResponderWithShowCancelButton(true);
  auto model = goodsViewModel();
  // The spinner shows only on an empty list; otherwise the earlier rows stay until the new answer
  // replaces them.
  if (model->dataSource().empty()) startLoadingAnimating(*tableView());
  keywords_ = text;
  model->requestWithKeywords(text, goodsType_);
}

void GoodsSearchView::searchBarCancelButtonClicked(KVSearchBar& bar) {
  // Held for the call: the host's block may let go of the panel.
  auto self = shared_from_this();
  // An empty field with a block set tells the host the user gave up, before any keyboard or slide
  // change.
  if (bar.text().empty() && selectAction_) {
    auto action = selectAction_;
    action(std::nullopt, std::nullopt);
  }
  // The first cancel tap with the keyboard up only drops it; a second tap, or one without the
  // keyboard, slides the panel out.
  if (bar.textField()->isFirstResponder()) bar.resignFirstResponderWithShowCancelButton(true);
  else setHidden(true);
}

void GoodsSearchView::willBeginDraggingChanged(bool dragging) {
  // Only the start of a drag (true) acts, and only while the field has the keyboard.
  if (dragging && searchBar_->textField()->isFirstResponder())
    searchBar_->resignFirstResponderWithShowCancelButton(true);
}

std::pair<std::shared_ptr<ui::ImageView>, std::shared_ptr<svc::BlurView>> installGoodsResultList(
    BaseListView& view, const std::shared_ptr<GoodsSearchViewModel>& model, const gfx::ImagePtr& backgroundImage,
    bool startRequest) {
  const gfx::Rect screen = ui::Screen::main().bounds();
  auto table = view.tableView();
  // The table fills the screen below the bar: for a 667-point-high screen and a 64-point bar, y is
  // 64 and the height is 603.
  table->setFrame({0, kTopBarBottom, screen.width(), screen.height() - kTopBarBottom});
  table->setBackgroundColor(gfx::Color::clear());
  table->setDataSource(model);
  table->setDelegate(model);
  table->setRowHeight(GoodsSearchView::kRowHeight);
  table->setSeparatorColor(gfx::Color::white(1, 0.3));

  // Shown first, because loadingBackgroundView looks up the view this puts on the table.
  view.showRequsetLoadingAnimating();
  if (auto loading = loadingBackgroundView(*table)) {
    loading->setActivityIndicatorViewStyle(ui::ActivityIndicatorStyle::White);
    // The spinner sits in the middle of the screen rather than of the list under the bar.
    gfx::Point centre = loading->loadingView()->center();
    // The table starts kTopBarBottom lower than the screen, so moving the spinner up by that much
    // puts it at the screen's centre.
    centre.y -= kTopBarBottom;
    loading->loadingView()->setCenter(centre);
  }
  view.addRefreshWithType(1, startRequest);
  if (auto footer = svc::refreshFooter(*table))
    footer->setActivityIndicatorViewStyle(ui::ActivityIndicatorStyle::White);

  // Passing the table as `below` puts the photo and blur under the rows and the bar.
  return addPhotoBackdrop(view, backgroundImage, table.get());
}

}  // namespace kv
