/*
 * Feeds the watermark library table. requestData fetches one page of packs for its type and hands
 * the rows to the paging base through applyPage or applyFailure. The table callbacks map rows to
 * packs, build the purchased-packs header and open a pack's preview card. Deleting a row is
 * allowed only for installed packs in the purchased list; it removes the pack from
 * WatermarkManager, erases the row and reports it through the delete action. forgetStoredPages
 * drops the stored answers of both list types.
 */
#include "watermark/WatermarkLibraryViewModel.h"

#include "Managers/AccountManager.h"
#include "base/Style.h"
#include "network/KVHTTPRequest.h"
#include "network/KVNetworkConfigManager.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/core/screen.h"
#include "watermark/WatermarkLibraryViewCell.h"
#include "watermark/WatermarkManager.h"
#include "watermark/WatermarkPackTasks.h"
#include "watermark/WatermarkPreviewView.h"

namespace kv {

WatermarkLibraryViewModel::WatermarkLibraryViewModel(long libraryType) : libraryType_(libraryType) {}

fnd::Value WatermarkLibraryViewModel::listParameters(long libraryType, long page) {
  // The same builder serves requests and forgetStoredPages, so the keys rebuilt there come from
  // the same parameters.
  fnd::Value parameters = AccountManager::sharedManager()->signInParameters();
  parameters["page"] = page;
  parameters["type"] = libraryType;
  return parameters;
}

void WatermarkLibraryViewModel::forgetStoredPages() {
  auto db = KVHTTPSessionManager::levelDB();
  if (!db) return;
  const auto request = KVHTTPRequest::manager();
  // Pages are stored one after another as the list loads more, so the first page not stored
  // ends them.
  for (const long type : {long(WatermarkLibraryTypeAll), long(WatermarkLibraryTypePurchased)}) {
    for (long page = 1;; ++page) {
      // Each key is rebuilt as a stored answer is looked up: the parameters are encrypted, made
      // into a GET on the endpoint, and the URL is keyed.
      const fnd::Value query = KVNetworkConfigManager::sharedManager()->encryptParameters(listParameters(type, page));
      auto url = request->requestWithMethod("GET", kEndpoint, query);
      if (!url) break;
      const std::string key = KVHTTPSessionManager::answerKey(url->url);
      // For example, with pages 1 and 2 stored, both are removed and the loop stops at page 3.
      if (!db->has(key)) break;
      (void)db->remove(key);
    }
  }
}

void WatermarkLibraryViewModel::requestData() {
  (void)pagingParameters(false);  // back to page 1 unless loading more
  fnd::Value parameters = listParameters(libraryType_, pageNum());
  // The request is made once and reused, keeping its timeout and cache window across pages. The
  // serializer is set again on every call.
  if (!request_) {
    request_ = std::make_shared<KVHTTPRequest>();
    request_->setTimeoutInterval(kRequestTimeout);
    request_->setTimeinFromCache(kCacheWindow);
  }
  request_->setupResponseSerializer({{kEndpoint, &WatermarkLibraryDataModel::classInfo()}});

  // The view model is held weakly, so an answer that arrives after the list is gone is dropped.
  std::weak_ptr<WatermarkLibraryViewModel> weak = weak_from_this();
  request_->getRequest<WatermarkLibraryDataModel>(
      kEndpoint, parameters,
      [weak](const std::shared_ptr<WatermarkLibraryDataModel>& answer) {
        auto self = weak.lock();
        if (!self) return;
        // The answer's count decides whether the all-packs list shows the purchased header.
        self->purchasedCount_ = answer->count;
        // A page holding fewer than kFullPage packs is passed to applyPage as not full.
        const bool fullPage = answer->data.size() >= kFullPage;
        self->applyPage(RowList(answer->data.begin(), answer->data.end()), fullPage, false, false);
      },
      [weak](const fnd::Error& error) {
        if (auto self = weak.lock()) self->applyFailure(error);
      });
}

std::shared_ptr<WatermarkLibraryModel> WatermarkLibraryViewModel::packAt(const ui::IndexPath& indexPath) const {
  // Only section 0 has rows. An out-of-range path gives null instead of indexing past the data.
  if (indexPath.section != 0 || indexPath.row < 0 || indexPath.row >= static_cast<int>(dataSource().size()))
    return nullptr;
  // A row that is not a WatermarkLibraryModel also gives null.
  return std::dynamic_pointer_cast<WatermarkLibraryModel>(dataSource()[indexPath.row]);
}

std::shared_ptr<WatermarkLibraryModel> WatermarkLibraryViewModel::packWithId(const Text& packId) const {
  // A null id matches nothing. Otherwise the first pack with that id is returned.
  if (!packId) return nullptr;
  for (const auto& row : dataSource())
    if (auto pack = std::dynamic_pointer_cast<WatermarkLibraryModel>(row); pack && pack->objectId == packId)
      return pack;
  return nullptr;
}

int WatermarkLibraryViewModel::numberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(dataSource().size());
}

std::shared_ptr<ui::TableViewCell> WatermarkLibraryViewModel::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                    const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<WatermarkLibraryViewCell>(
      tableView.dequeueReusableCellWithIdentifier(WatermarkLibraryViewCell::kCellIdentifier, indexPath));
  if (cell) cell->setLibraryModel(packAt(indexPath));
  return cell;
}

std::optional<double> WatermarkLibraryViewModel::heightForHeaderInSection(ui::TableView&, int) {
  // The header has height only in the all-packs list, and only after at least one purchase is
  // counted.
  return libraryType_ == WatermarkLibraryTypeAll && purchasedCount_ >= 1 ? kHeaderHeight : 0;
}

ui::ViewPtr WatermarkLibraryViewModel::viewForHeaderInSection(ui::TableView&, int) {
  if (libraryType_ != WatermarkLibraryTypeAll || purchasedCount_ < 1) return nullptr;
  // The header takes the main screen's width, not the table's.
  const double width = ui::Screen::main().bounds().width();
  auto header = std::make_shared<ui::View>(gfx::Rect{0, 0, width, kHeaderViewHeight});
  header->setBackgroundColor(gfx::Color::whiteColor());
  auto button = std::make_shared<ui::Button>(header->bounds());
  button->setTitle(std::string(kPurchasedTitle), ui::ControlStates::Normal);
  button->titleLabel()->setFont(gfx::Font::systemFont(style::kBodyTextSize));
  button->setTitleColor(style::kSecondaryText, ui::ControlStates::Normal);
  std::weak_ptr<WatermarkLibraryViewModel> weak = weak_from_this();
  // The model is captured weakly, so the header does not keep it alive. An unset action does
  // nothing.
  button->addAction(button.get(), ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    auto self = weak.lock();
    if (!self) return;
    if (auto action = self->lookForPurchased_) action();
  });
  auto indicator = std::make_shared<ui::ImageView>(gfx::Image::named("cell_accessory_indicator"));
  indicator->sizeToFit();
  const gfx::Size size = indicator->frame().size;
  // The indicator sits 10 points from the right edge, centred vertically in the header.
  indicator->setFrame({width - 10 - size.width, (kHeaderViewHeight - size.height) / 2, size.width, size.height});
  button->addSubview(indicator);
  header->addSubview(button);
  return header;
}

void WatermarkLibraryViewModel::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  // The row's highlight is cleared, with animation, as the card opens.
  tableView.deselectRowAtIndexPath(indexPath, true);
  auto pack = packAt(indexPath);
  if (!pack) return;
  auto card = WatermarkPreviewView::initWithWatermarkLibraryModel(pack);
  // The rows may have been reloaded by the time the card's button is tapped: it acts on the pack
  // it shows, as the list holds it now.
  std::weak_ptr<WatermarkLibraryViewModel> weak = weak_from_this();
  card->setPreviewBuyWatermarkBlock([weak, pack] {
    auto self = weak.lock();
    if (!self) return;
    // If the list no longer holds that id, the pack the card was opened with is used.
    auto current = self->packWithId(pack->objectId);
    WatermarkPackTasks::shared()->performStatusAction(current ? current : pack);
  });
  card->show();
}

bool WatermarkLibraryViewModel::canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  auto pack = packAt(indexPath);
  // Only installed packs in the purchased list can be deleted.
  return libraryType_ == WatermarkLibraryTypePurchased && pack && pack->objectId &&
         WatermarkManager::existWithId(*pack->objectId);
}

std::optional<std::string> WatermarkLibraryViewModel::titleForDeleteConfirmationButtonForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath&) {
  return std::string(kRemoveTitle);
}

void WatermarkLibraryViewModel::commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                                                   const ui::IndexPath& indexPath) {
  // The check is repeated, so a commit for a row that can no longer be edited changes nothing.
  if (style != ui::TableViewCellEditingStyle::Delete || !canEditRowAtIndexPath(tableView, indexPath)) return;
  auto pack = packAt(indexPath);
  WatermarkManager::sharedManager()->removeWatermark(pack);
  // The row is erased before the action runs, so the table's count already matches when the view
  // deletes the row.
  dataSource().erase(dataSource().begin() + indexPath.row);
  if (auto action = deleteItemsAction()) action({indexPath}, std::nullopt);
}

}  // namespace kv
