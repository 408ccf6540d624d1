/*
 * Builds the one list a BaseListView owns, either a table or a collection view, registers its
 * subclass's cell classes, and binds the list to a view model through callbacks. Each result the
 * view model reports goes to handleListRefreshWithType, which updates the placeholder, the rows
 * and the refresh controls. A pull-down's result is held back kPullDownResultDelay seconds. A
 * load-more switch reported during that delay waits in pendingFooterEnabled_ until those rows are
 * shown.
 */
#include "base/BaseListView.h"

#include <cxxabi.h>

#include <cstdlib>
#include <utility>

#include "base/AccountSession.h"
#include "base/BackSwipe.h"
#include "base/EmptyState.h"
#include "base/PullToRefresh.h"
#include "base/Style.h"
#include "platform/foundation/dispatch_queue.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/weak_bind.h"
#include "platform/ui/lists/collection_view_flow_layout.h"

namespace kv {

BaseListView::~BaseListView() {
  // The view model may outlive this view: the list must not call into it after we are gone.
  if (tableView_) {
    tableView_->setDelegate(std::weak_ptr<ui::TableViewDelegate>());
    tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>());
  }
  if (collectionView_) {
    collectionView_->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>());
    collectionView_->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>());
  }
}

namespace {

std::invalid_argument missingRegistrationError(const std::string& className) {
  return std::invalid_argument("[" + className + " +registerClasses] 子类必须实现该方法");
}

// A class's own name as its source spells it: no namespaces, template arguments kept.
std::string unqualifiedName(const std::type_info& type) {
  // The demangled string is allocated with malloc and freed by std::free through the unique_ptr.
  // When demangling fails (status not 0), the raw mangled name is used.
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  // The last "::" before any '<' ends the scope, so template arguments keep their namespaces:
  // kv::detail::Feed<kv::Item> gives Feed<kv::Item>. With no '<', find returns npos and rfind
  // searches the whole name.
  const size_t scopeEnd = name.rfind("::", name.find('<'));
  return scopeEnd == std::string::npos ? name : name.substr(scopeEnd + 2);
}

}  // namespace

// Called as BaseListView's own table, this names the base. classesOf stops a subclass that has no
// table before this point, so that error names the subclass instead.
std::vector<ListCellClass> BaseListView::registerClasses() { throw missingRegistrationError("BaseListView"); }

void BaseListView::missingRegistration(const std::type_info& type) {
  throw missingRegistrationError(unqualifiedName(type));
}

std::shared_ptr<ui::ScrollView> BaseListView::list() const {
  if (tableView_) return tableView_;
  return collectionView_;
}

// weak_from_this is empty until a shared_ptr owns this view, for example while a subclass
// constructor runs. The aliasing constructor then shares that owner's control block but points at
// this object.
std::shared_ptr<BaseListView> BaseListView::selfIfOwned() {
  auto owner = weak_from_this().lock();
  return owner ? std::shared_ptr<BaseListView>(owner, this) : nullptr;
}

void BaseListView::buildTable(const gfx::Rect& frame, ui::TableViewStyle style,
                              std::shared_ptr<BaseViewModel> viewModel, const std::vector<ListCellClass>& classes) {
  setFrame(frame);
  tableView_ = std::make_shared<ui::TableView>(bounds(), style);
  tableView_->setBackgroundColor(style::kBackground);
  tableView_->setSeparatorColor(style::kListSeparator);
  tableView_->setTableFooterView(std::make_shared<ui::View>());
  // A table takes every entry as a cell class; a kind means nothing to it.
  for (const auto& entry : classes)
    if (entry.registerInTable) entry.registerInTable(*tableView_, entry.identifier);
  addSubview(tableView_);
  requireScreenEdgePanGestureRecognizerFail(*tableView_);
  // Bound only once the list exists and its cells are registered, because any result the view
  // model reports from here on is applied to list().
  bindViewModel(std::move(viewModel));
}

void BaseListView::buildCollection(const gfx::Rect& frame, std::shared_ptr<BaseViewModel> viewModel,
                                   const std::vector<ListCellClass>& classes) {
  setFrame(frame);
  collectionView_ = std::make_shared<ui::CollectionView>(bounds(), std::make_shared<ui::CollectionViewFlowLayout>());
  collectionView_->setBackgroundColor(style::kBackground);
  collectionView_->setAlwaysBounceVertical(true);
  for (const auto& entry : classes) {
    if (!entry.registerInCollection) continue;
    // An entry whose kind is not a section header or footer is skipped. An entry without a kind
    // registers as a cell when its class is one.
    if (entry.kind && *entry.kind != ui::CollectionElementKindSectionHeader &&
        *entry.kind != ui::CollectionElementKindSectionFooter)
      continue;
    entry.registerInCollection(*collectionView_, entry.identifier, entry.kind);
  }
  addSubview(collectionView_);
  requireScreenEdgePanGestureRecognizerFail(*collectionView_);
  bindViewModel(std::move(viewModel));
}

void BaseListView::bindViewModel(std::shared_ptr<BaseViewModel> viewModel) {
  viewModel_ = std::move(viewModel);
  if (!viewModel_) return;
  // The token goes with this view, so the observer never outlives it.
  sessionObserver_ = fnd::NotificationCenter::defaultCenter()->addObserver(
      notificationAccountSessionEnded, [this](const fnd::Notification&) { accountSessionEnded(); });
  handleLoadItemsAction();
  viewModel_->setDidSelectItemAtIndexPathAction(
      fnd::weakBind(anchor_, this, [](BaseListView& list, const ui::IndexPath& indexPath, const RowList& rows) {
        // Selections are ignored until something owns the view. The action is copied first, so
        // replacing didSelectCellAction_ from inside it cannot destroy the function while it runs.
        if (!list.selfIfOwned() || !list.didSelectCellAction_) return;
        auto action = list.didSelectCellAction_;
        action(indexPath, rows);
      }));
}

void BaseListView::handleLoadItemsAction() {
  if (!viewModel_) return;
  viewModel_->setLoadItemsAction(
      fnd::weakBind(anchor_, this,
                    [](BaseListView& list, long kind, const IndexPathList& indexPaths, const SectionSet& sections,
                       const std::optional<fnd::Error>& error) {
                      // A first page answered from the answer cache arrives while the subclass's constructor still
                      // runs, before anything owns the list: it is applied at once all the same.
                      auto self = list.selfIfOwned();
                      // A result that is not from a pull-down, or one that arrives before the view
                      // is owned, is applied at once.
                      if (!self || !list.isPullToRequest_) {
                        list.handleListRefreshWithType(kind, indexPaths, sections, error);
                        return;
                      }
                      // The header stays in view at least this long, even for an answer from the cache.
                      self->isPullToRequest_ = false;
                      // The lambda captures self, so the view stays alive until the delayed result
                      // is applied. isPullToRequest_ was cleared just before, so the next result
                      // is not delayed too.
                      self->pullResultPending_ = true;
                      fnd::DispatchQueue::main().after(kPullDownResultDelay, [self, kind, indexPaths, sections, error] {
                        self->handleListRefreshWithType(kind, indexPaths, sections, error);
                        self->pullResultPending_ = false;
                        // std::exchange empties the stored footer state, so a load-more switch
                        // reported during the delay takes effect now, after the rows it belongs
                        // to.
                        if (auto enabled = std::exchange(self->pendingFooterEnabled_, std::nullopt))
                          if (auto list = self->list()) setupFooterRefreshEnabled(*list, *enabled);
                      });
                    }));
  viewModel_->setLoadMoreEnabledAction(fnd::weakBind(anchor_, this, [](BaseListView& view, bool enabled) {
    // The footer follows the rows it is under: with a pull-down's rows still waiting to be shown,
    // it would load on from the rows shown before.
    if (view.pullResultPending_) {
      view.pendingFooterEnabled_ = enabled;
      return;
    }
    if (auto list = view.list()) setupFooterRefreshEnabled(*list, enabled);
  }));
}

void BaseListView::setUpTable(const std::shared_ptr<ui::TableViewDataSource>& dataSource,
                              const std::shared_ptr<ui::TableViewDelegate>& delegate, double topInset,
                              double rowHeight) {
  if (!tableView_) return;
  tableView_->setDataSource(dataSource);
  tableView_->setDelegate(delegate);
  const gfx::EdgeInsets insets{topInset, 0, 0, 0};
  tableView_->setContentInset(insets);
  tableView_->setScrollIndicatorInsets(insets);
  tableView_->setRowHeight(rowHeight);
}

void BaseListView::scrollsToTop() {
  if (auto list = this->list()) list->scrollRectToVisible({0, 0, frame().size.width, 10}, true);
}

void BaseListView::showRequsetLoadingAnimating() {
  if (auto list = this->list()) addEmptyDataLoadingView(*list);
}

void BaseListView::showEmptyTextPlaceholder(const std::string& text) {
  showEmptyPlaceholder_ = true;
  emptyText_ = text;
  if (auto list = this->list()) addEmptyTextPlaceholder(*list, text);
}

void BaseListView::updateListPlaceholder() {
  auto list = this->list();
  if (!list) return;
  const bool empty = viewModel_ && viewModel_->isListEmpty();
  // A load that failed is not an empty list: saying "nothing here" would be a wrong answer.
  if (auto failure = empty ? viewModel_->loadFailure() : std::nullopt) {
    showLoadFailure(*list, *failure);
    return;
  }
  if (emptyText_) setPlaceholderText(*list, *emptyText_);
  kv::showEmptyTextPlaceholder(*list, showEmptyPlaceholder_ && empty);
}

void BaseListView::addRefreshWithType(long type, bool startRequest) {
  auto list = this->list();
  if (!list) return;
  kv::addRefreshWithType(*list, type, fnd::weakBind(anchor_, this, [](BaseListView& view, long refreshType) {
    // A refresh control acts only once the view is owned. The view model is copied so it stays
    // alive through requestData even if viewModel_ changes meanwhile.
    auto self = view.selfIfOwned();
    if (!self) return;
    if (auto action = self->pullRefreshAction_) action(refreshType);
    // Marks a pull-down so its result is delayed. A load-more sets the view model's isLoadMore, so
    // pagingParameters keeps the page number; any other type restarts at page 1.
    self->isPullToRequest_ = refreshType == kRefreshPullDown;
    if (!self->viewModel_) return;
    auto viewModel = self->viewModel_;
    viewModel->setRefreshType(refreshType);
    viewModel->setIsLoadMore(refreshType == kRefreshLoadMore);
    viewModel->requestData();
  }));
  // The footer stays off until the view model reports, through the load-more callback, that more
  // pages exist.
  setupFooterRefreshEnabled(*list, false);
  if (startRequest) {
    startLoadingAnimating(*list);
    // A plain first load: the refresh type and the load-more flag are left as they are.
    if (auto viewModel = viewModel_) viewModel->requestData();
  }
}

void BaseListView::accountSessionEnded() {
  auto list = this->list();
  if (!list || !viewModel_) return;
  // When the view model held nothing of the account, the controls keep running and only the cells
  // are made again.
  if (viewModel_->dropAccountData()) {
    stopLoadingAnimating(*list);
    stopRefreshing(*list, kRefreshBoth);
    isPullToRequest_ = false;
    // During a pull-down's delay the footer is left alone for now; the delayed result turns it
    // off.
    if (pullResultPending_) pendingFooterEnabled_ = false;
    else setupFooterRefreshEnabled(*list, false);
  }
  if (tableView_) tableView_->reloadData();
  else collectionView_->reloadData();
  updateListPlaceholder();
}

void BaseListView::handleListRefreshWithType(long kind, const IndexPathList& indexPaths, const SectionSet& sections,
                                             const std::optional<fnd::Error>& error) {
  auto list = this->list();
  if (!list) return;
  stopLoadingAnimating(*list);
  // The placeholder reads the view model's state, which already includes this result, before the
  // rows change.
  updateListPlaceholder();

  // A reload stops only the header. Inserted rows stop both controls. Inserting with reloaded
  // sections stops only the footer. Nothing new and an error stop both.
  switch (kind) {
    case kListReload:
      if (tableView_) tableView_->reloadData();
      else collectionView_->reloadData();
      stopRefreshing(*list, kRefreshHeader);
      break;
    case kListInsertRows:
      if (tableView_) {
        tableView_->beginUpdates();
        (void)tableView_->insertRowsAtIndexPaths(indexPaths, ui::TableViewRowAnimation::Fade);
        (void)tableView_->endUpdates();
      } else {
        (void)collectionView_->insertItemsAtIndexPaths(indexPaths);
      }
      stopRefreshing(*list, kRefreshHeader);
      stopRefreshing(*list, kRefreshFooter);
      break;
    case kListInsertRowsReloadSections:
      if (tableView_) {
        tableView_->beginUpdates();
        (void)tableView_->insertRowsAtIndexPaths(indexPaths, ui::TableViewRowAnimation::Fade);
        if (sections) (void)tableView_->reloadSections(*sections, ui::TableViewRowAnimation::Fade);
        (void)tableView_->endUpdates();
      } else {
        (void)collectionView_->performBatchUpdates([&] {
          (void)collectionView_->insertItemsAtIndexPaths(indexPaths);
          if (sections) (void)collectionView_->reloadSections(*sections);
        });
      }
      stopRefreshing(*list, kRefreshFooter);
      break;
    case kListNothingNew:
    case kListError: stopRefreshing(*list, kRefreshBoth); break;
    // An unknown kind leaves the rows and controls as they are and skips loadDataSourceAction.
    default: return;
  }
  // The error is passed on only with kListError; every other kind gets none.
  if (auto action = loadDataSourceAction_) action(kind, kind == kListError ? error : std::nullopt);
}

}  // namespace kv
