#pragma once
// The base of every list view: owns one table view or one collection view bound to a
// BaseViewModel, registers the cell classes its subclass names, adds pull-down refresh and
// load-more, and applies each result the view model reports to the rows, the refresh controls,
// the loading indicator and the empty-list text.
//
// A subclass constructor calls one of the init... methods with its own type (so its
// registerClasses is used), then makes the view model the list's data source and delegate and
// typically calls showRequsetLoadingAnimating, showEmptyTextPlaceholder and
// addRefreshWithType(.., true). Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "base/BaseViewModel.h"
#include "platform/foundation/observer_token.h"
#include "platform/foundation/weak_bind.h"
#include "platform/ui/core/view.h"
#include "platform/ui/lists/collection_view.h"
#include "platform/ui/lists/collection_view_cell.h"
#include "platform/ui/lists/table_view.h"
#include "platform/ui/lists/table_view_cell.h"

namespace kv {

// One entry of a list's cell registration: a class under a reuse identifier, with an optional
// supplementary kind (collection views only).
struct ListCellClass {
  std::string identifier;
  std::optional<std::string> kind;
  // How the class joins a table (null when it is no table cell) or a collection view (null
  // when it is neither a collection cell nor a reusable view).
  std::function<void(ui::TableView&, const std::string& identifier)> registerInTable;
  std::function<void(ui::CollectionView&, const std::string& identifier, const std::optional<std::string>& kind)>
      registerInCollection;

  template <class C>
  static ListCellClass of(std::string identifier, std::optional<std::string> kind = std::nullopt) {
    ListCellClass entry{std::move(identifier), std::move(kind), nullptr, nullptr};
    if constexpr (std::is_base_of_v<ui::TableViewCell, C>)
      entry.registerInTable = [](ui::TableView& table, const std::string& id) { table.registerClass<C>(id); };
    if constexpr (std::is_base_of_v<ui::CollectionViewCell, C>) {
      entry.registerInCollection = [](ui::CollectionView& collection, const std::string& id,
                                      const std::optional<std::string>& kind) {
        if (!kind) collection.registerClass<C>(id);
        else collection.registerSupplementaryViewClass<C>(*kind, id);
      };
    } else if constexpr (std::is_base_of_v<ui::CollectionReusableView, C>) {
      entry.registerInCollection = [](ui::CollectionView& collection, const std::string& id,
                                      const std::optional<std::string>& kind) {
        if (kind) collection.registerSupplementaryViewClass<C>(*kind, id);
      };
    }
    return entry;
  }
};

class BaseListView : public ui::View {
 public:
  using PullRefreshAction = std::function<void(long refreshType)>;
  using LoadDataSourceAction = std::function<void(long kind, const std::optional<fnd::Error>& error)>;
  using SelectCellAction = BaseViewModel::SelectAction;

  // The delay of the first result after a pull-down, in seconds.
  static constexpr double kPullDownResultDelay = 1.0;
  ~BaseListView() override;
  std::string className() const override { return "BaseListView"; }

  // Every subclass hides this with its own table. The base one fails: it throws
  // std::invalid_argument "[<class> +registerClasses] 子类必须实现该方法", where <class> is
  // the subclass being built when the init... methods find it has no table of its own.
  static std::vector<ListCellClass> registerClasses();

  const std::shared_ptr<BaseViewModel>& viewModel() const { return viewModel_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }
  // The table when there is one, else the collection view, else null.
  std::shared_ptr<ui::ScrollView> list() const;

  const PullRefreshAction& pullRefreshAction() const { return pullRefreshAction_; }
  void setPullRefreshAction(PullRefreshAction action) { pullRefreshAction_ = std::move(action); }
  const LoadDataSourceAction& loadDataSourceAction() const { return loadDataSourceAction_; }
  void setLoadDataSourceAction(LoadDataSourceAction action) { loadDataSourceAction_ = std::move(action); }
  const SelectCellAction& didSelectCellAction() const { return didSelectCellAction_; }
  void setDidSelectCellAction(SelectCellAction action) { didSelectCellAction_ = std::move(action); }
  bool showEmptyPlaceholder() const { return showEmptyPlaceholder_; }
  void setShowEmptyPlaceholder(bool show) { showEmptyPlaceholder_ = show; }
  bool isPullToRequest() const { return isPullToRequest_; }
  void setIsPullToRequest(bool pull) { isPullToRequest_ = pull; }

  // Scrolls the list so that (0, 0, width, 10) shows, animated.
  void scrollsToTop();
  // Installs the loading background on the list; without it the list shows neither the
  // loading indicator nor the empty text.
  void showRequsetLoadingAnimating();
  // Gives the empty-list text; from now on an empty list shows it.
  void showEmptyTextPlaceholder(const std::string& text);
  // What the list says where its rows would be, from its view model now: nothing while it has
  // rows; why the last load failed (showLoadFailure) when that load left it empty; else the
  // empty-list text, when one was given. Each result applied runs it; a host that changes what
  // its view model shows without a result (another of its lists) runs it itself.
  void updateListPlaceholder();
  // Adds the header (0), the footer (1) or both (2) and disables the footer until the view
  // model enables it; with `startRequest`, starts the loading animation and sends a plain load.
  void addRefreshWithType(long type, bool startRequest);
  // Installs the result and load-more callbacks on the view model (replacing any it had).
  void handleLoadItemsAction();
  // Applies one result: stops the loading animation, updates what the list says where its rows
  // would be (updateListPlaceholder), updates the rows and stops the refresh controls by kind,
  // then tells loadDataSourceAction. A kind outside 0 to 4 only does the first two.
  void handleListRefreshWithType(long kind, const IndexPathList& indexPaths, const SectionSet& sections,
                                 const std::optional<fnd::Error>& error);
  // The signed-in account's session ended (AccountSession): the view model drops what it held of
  // the account (BaseViewModel::dropAccountData) and, when it did, the loading and refresh
  // controls stop, as that list's loads will not be answered; then every cell is made again, so
  // that marks a cell shows only for a signed-in account (followed, unread) go too.
  void accountSessionEnded();

 protected:
  BaseListView() = default;

  // Makes the table list with `Self::registerClasses()` and binds `viewModel`.
  template <class Self>
  void initTableViewWithFrame(const gfx::Rect& frame, std::shared_ptr<BaseViewModel> viewModel,
                              ui::TableViewStyle style = ui::TableViewStyle::Plain) {
    buildTable(frame, style, std::move(viewModel), classesOf<Self>());
  }
  // The usual table after initTableViewWithFrame: `model` its data source and delegate, its
  // content and scroll-indicator insets `topInset` from the top (for the bars over it), rows
  // `rowHeight` high.
  template <class Model>
  void setUpTable(const std::shared_ptr<Model>& model, double topInset, double rowHeight) {
    setUpTable(std::static_pointer_cast<ui::TableViewDataSource>(model),
               std::static_pointer_cast<ui::TableViewDelegate>(model), topInset, rowHeight);
  }
  void setUpTable(const std::shared_ptr<ui::TableViewDataSource>& dataSource,
                  const std::shared_ptr<ui::TableViewDelegate>& delegate, double topInset, double rowHeight);
  // Makes the collection list (default flow layout) with `Self::registerClasses()`.
  template <class Self>
  void initCollectionViewWithFrame(const gfx::Rect& frame, std::shared_ptr<BaseViewModel> viewModel) {
    buildCollection(frame, std::move(viewModel), classesOf<Self>());
  }

 private:
  // `Self`'s table; a subclass that did not declare one fails under its own name, not the base's.
  template <class Self>
  static std::vector<ListCellClass> classesOf() {
    if constexpr (&Self::registerClasses == &BaseListView::registerClasses) missingRegistration(typeid(Self));
    return Self::registerClasses();
  }
  [[noreturn]] static void missingRegistration(const std::type_info& type);
  void buildTable(const gfx::Rect& frame, ui::TableViewStyle style, std::shared_ptr<BaseViewModel> viewModel,
                  const std::vector<ListCellClass>& classes);
  void buildCollection(const gfx::Rect& frame, std::shared_ptr<BaseViewModel> viewModel,
                       const std::vector<ListCellClass>& classes);
  void bindViewModel(std::shared_ptr<BaseViewModel> viewModel);
  // This view once a shared owner holds it, else null: the callbacks it hands out are made
  // before that (they reach the view through `anchor_`), and some need to keep it.
  std::shared_ptr<BaseListView> selfIfOwned();

  std::shared_ptr<BaseViewModel> viewModel_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::CollectionView> collectionView_;
  PullRefreshAction pullRefreshAction_;
  LoadDataSourceAction loadDataSourceAction_;
  SelectCellAction didSelectCellAction_;
  bool showEmptyPlaceholder_ = false;
  std::optional<std::string> emptyText_;
  bool isPullToRequest_ = false;
  bool pullResultPending_ = false;            // a pull-down's result waits out its delay
  std::optional<bool> pendingFooterEnabled_;  // what the footer becomes with that result
  fnd::ObserverToken sessionObserver_;
  fnd::WeakAnchor anchor_;
};

}  // namespace kv
