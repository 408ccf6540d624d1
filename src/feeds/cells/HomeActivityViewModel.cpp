/*
 * Loads the friends' activity pages and serves the list's table with them. requestData builds the
 * parameters, makes the request object on first use, and hands each answer or failure back to
 * BaseViewModel together with the page request it was sent as. The table callbacks read rows from
 * dataSource() through activityAt, which turns any index outside the rows into null.
 * HomeActivityViewCell then shows or measures an empty activity for a null row.
 */
#include "feeds/cells/HomeActivityViewModel.h"

#include "Managers/AccountManager.h"
#include "feeds/cells/HomeActivityViewCell.h"
#include "models/ListModels.h"

namespace kv {

namespace {

constexpr char kEndpoint[] = "friend_event_list";

std::shared_ptr<ActivityModel> activityAt(const RowList& rows, const ui::IndexPath& indexPath) {
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= rows.size()) return nullptr;
  // A row that is not an ActivityModel also comes back as null.
  return std::dynamic_pointer_cast<ActivityModel>(rows[indexPath.row]);
}

}  // namespace

void HomeActivityViewModel::requestData() {
  // The list and its host may both ask for the first page; one request brings it.
  if (loadInFlight()) return;
  fnd::Value parameters = pagingParameters(true);
  auto account = AccountManager::sharedManager();
  parameters.update(account->signInParameters());
  // The count is sent as a string, the form the other parameters use.
  parameters["pic_count"] = "5";

  if (!request_) {
    request_ = std::make_shared<KVHTTPRequest>(ModelClassTable{{kEndpoint, &HomeActivityModel::classInfo()}});
    request_->setTimeoutInterval(kTimeoutInterval);
  }
  // The callbacks hold the model weakly: an answer that arrives after the model is gone is
  // dropped.
  std::weak_ptr<HomeActivityViewModel> weak = weak_from_this();
  // The page request is captured when sending, so a later change of refresh type cannot change how
  // this answer is applied.
  const PageRequest asked = pageRequest();
  request_->getRequest<HomeActivityModel>(
      kEndpoint, parameters,
      [weak, asked](const std::shared_ptr<HomeActivityModel>& page) {
        auto self = weak.lock();
        if (!self) return;
        self->applyTimeOrderedPage(asked, RowList(page->event_list.begin(), page->event_list.end()), page->has_more);
      },
      [weak, asked](const fnd::Error& error) {
        if (auto self = weak.lock()) self->applyFailure(asked, error);
      });
}

int HomeActivityViewModel::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(dataSource().size()); }

std::shared_ptr<ui::TableViewCell> HomeActivityViewModel::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<HomeActivityViewCell>(
      tableView.dequeueReusableCellWithIdentifier(HomeActivityViewCell::kReuseIdentifier, indexPath));
  // Without a reusable activity cell the table gets null; no cell is made here.
  if (!cell) return nullptr;
  cell->setActivity(activityAt(dataSource(), indexPath));
  cell->setSeparatorInset({0, HomeActivityViewCell::kContentX, 0, 0});
  return cell;
}

std::optional<double> HomeActivityViewModel::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  auto activity = activityAt(dataSource(), indexPath);
  // A missing row is measured as an empty activity, the same one setActivity shows for it.
  return HomeActivityViewCell::heighForCelltWithActivityModel(activity ? *activity : ActivityModel());
}

std::optional<double> HomeActivityViewModel::estimatedHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return kEstimatedRowHeight;
}

void HomeActivityViewModel::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  // The row is deselected first; with no action set by the host, a tap only deselects.
  if (auto action = didSelectItemAtIndexPathAction()) action(indexPath, dataSource());
}

}  // namespace kv
