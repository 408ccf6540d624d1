#pragma once
// The view model of the watermark library: pages of packs from "watermark_list" (all packs, or
// the ones the user has bought), the "已购买水印" header of the all-packs list, the preview card
// of a tapped row, and removing installed packs from the purchased list. The data source and
// delegate of a table of WatermarkLibraryViewCell rows. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>

#include "base/BaseViewModel.h"
#include "models/WatermarkLibraryModels.h"
#include "platform/ui/lists/table_view.h"

namespace kv {

class KVHTTPRequest;

// The two forms of the library.
enum WatermarkLibraryType : long {
  WatermarkLibraryTypeAll = 0,
  WatermarkLibraryTypePurchased = 1,
};

class WatermarkLibraryViewModel : public BaseViewModel,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public std::enable_shared_from_this<WatermarkLibraryViewModel> {
 public:
  static constexpr char kEndpoint[] = "watermark_list";
  // The request object's GET timeout and cache window, in seconds.
  static constexpr double kRequestTimeout = 20;
  static constexpr double kCacheWindow = 60;
  // A page this long may be followed by another.
  static constexpr size_t kFullPage = 20;
  static constexpr double kHeaderHeight = 35;
  static constexpr double kHeaderViewHeight = 40;
  static constexpr char kPurchasedTitle[] = "已购买水印";
  static constexpr char kRemoveTitle[] = "移除";

  // A view model for `libraryType` (0 all packs, 1 the purchased ones).
  explicit WatermarkLibraryViewModel(long libraryType = WatermarkLibraryTypeAll);

  long libraryType() const { return libraryType_; }
  // How many packs the user has bought, from the last answer.
  std::int64_t purchasedCount() const { return purchasedCount_; }
  // The request object, made at the first load and kept.
  const std::shared_ptr<KVHTTPRequest>& request() const { return request_; }

  // The header button was tapped.
  const std::function<void()>& lookForPurchasedWatermarkAction() const { return lookForPurchased_; }
  void setLookForPurchasedWatermarkAction(std::function<void()> action) { lookForPurchased_ = std::move(action); }

  // GETs the first page ("page" 1), or the next one while isLoadMore, with the sign-in
  // parameters and "type". Every answer sets purchasedCount; packs replace the rows (0) or, when
  // loading more, are appended (1), and a page of 20 or more turns load-more on (the page number
  // moving on), a shorter one off; an answer without packs reports 3 and changes no paging; a
  // failure reports 4 and keeps the rows.
  void requestData() override;

  // The query of page `page` of the list `libraryType`: the sign-in parameters, "page" and
  // "type" as numbers.
  static fnd::Value listParameters(long libraryType, long page);
  // Forgets the signer's stored answers of both lists, every page of them, so the next load of
  // either reads the server: a pack obtained since is never shown again as not bought (from the
  // cache window, nor in place of a failed load). Main thread.
  static void forgetStoredPages();

  // The pack with `packId` among the rows, or null.
  std::shared_ptr<WatermarkLibraryModel> packWithId(const Text& packId) const;

  // --- Table ---
  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  // The header of the all-packs list once the user has bought a pack: 35 points, holding a
  // white button titled "已购买水印" that calls lookForPurchasedWatermarkAction.
  std::optional<double> heightForHeaderInSection(ui::TableView& tableView, int section) override;
  ui::ViewPtr viewForHeaderInSection(ui::TableView& tableView, int section) override;
  // Deselects the row and shows its pack's preview card; the card's buy acts on that pack (the
  // row's current record of it, found by id, else the card's own) as the status button does.
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  // Only an installed pack of the purchased list can be removed, with the button "移除": the
  // store uninstalls it and its row goes (deleteItemsAction).
  bool canEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  std::optional<std::string> titleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView& tableView,
                                                                               const ui::IndexPath& indexPath) override;
  void commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                          const ui::IndexPath& indexPath) override;

 private:
  std::shared_ptr<WatermarkLibraryModel> packAt(const ui::IndexPath& indexPath) const;

  long libraryType_;
  std::int64_t purchasedCount_ = 0;
  std::shared_ptr<KVHTTPRequest> request_;
  std::function<void()> lookForPurchased_;
};

}  // namespace kv
