#pragma once
// The share sheet: a white panel that slides up from the bottom of the screen over a dimmed
// backdrop, with the share targets in its first row (Weibo, WeChat moments, WeChat chat and,
// where QQ is installed, QZone), the extra actions given (save, collect, report or delete) in a
// second row, and a cancel button. A tap on the backdrop or on cancel takes it away; a tap on
// an item takes it away and reports the item's tag, except that Weibo and QZone first need the
// matching account bound: while it is not, the tap starts the binding and the sheet stays.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Style.h"
#include "platform/graphics/image.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/core/view.h"

namespace kv {

class ShareActionSheet : public ui::View {
 public:
  using ItemSelectedBlock = std::function<void(std::int64_t tag)>;

  static constexpr double kItemHeight = 106;
  static constexpr double kCancelHeight = 44;
  static constexpr double kPanelHeight = 150;
  static constexpr double kPanelHeightWithExtras = 256;
  static constexpr double kAnimationDuration = 0.2;
  static constexpr gfx::Color kLineColor = style::kHairline;

  // The titles of the first row, in order.
  static const std::vector<std::string>& shareItemTitles();
  // The tag of an item title (ShareItemType), 0 for any other title.
  static std::int64_t ShareSheetItemTag(const std::string& title);
  // The bundle image of an item title ("share_sheet_weibo", ...); null for any other title.
  static gfx::ImagePtr ShareSheetItemImageName(const std::string& title);
  // Accessibility identifier of the item button with `tag`: "share.item.<tag>"; the cancel
  // button's is "share.cancel".
  static std::string itemIdentifier(std::int64_t tag);
  static constexpr const char kCancelIdentifier[] = "share.cancel";

  // A sheet covering the main screen, its panel just below it, with the extra items `otherItems`
  // (titles, in order; none: no second row), laid out (setupContentView). Not yet shown.
  static std::shared_ptr<ShareActionSheet> initWithOtherlItem(std::vector<std::string> otherItems);
  explicit ShareActionSheet(std::vector<std::string> otherItems);  // use initWithOtherlItem
  std::string className() const override { return "ShareActionSheet"; }

  // Adds the sheet to the application's window, reports the analytics event "featureButton" and
  // over 0.2 s slides the panel up while the backdrop darkens to black at alpha 0.5.
  void show();
  // Over 0.2 s slides the panel down and clears the backdrop, then takes the sheet away.
  void cancelSheet();
  // The item gate (see above).
  void shareItemPressed(ui::Button& button);
  // One item: its image over its title, both centred, the image 30 points from the top.
  std::shared_ptr<ui::Button> shareButtonWithFrame(const gfx::Rect& frame, const std::string& title,
                                                   const gfx::ImagePtr& image);
  // Lays out the rows, lines and cancel button, and sizes the panel (150, or 256 with extras).
  void setupContentView();

  const ItemSelectedBlock& itemSelectedBlock() const { return itemSelectedBlock_; }
  void setItemSelectedBlock(ItemSelectedBlock block) { itemSelectedBlock_ = std::move(block); }
  const std::shared_ptr<ui::View>& contentView() const { return contentView_; }
  const std::vector<std::string>& otherItemTitles() const { return otherItemTitles_; }

 private:
  void addRow(const std::vector<std::string>& titles, double y);

  ItemSelectedBlock itemSelectedBlock_;
  std::shared_ptr<ui::View> contentView_;
  std::vector<std::string> otherItemTitles_;
};

}  // namespace kv
