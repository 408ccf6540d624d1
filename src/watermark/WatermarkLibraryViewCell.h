#pragma once
// One row of the watermark library: the pack's icon, title, designer and status, and the status
// button that obtains the pack with points, downloads and installs it (WatermarkPackTasks). The
// row shows its pack's run while there is one (the button hidden, the spinner turning) and
// follows every change of that pack's run, whichever row started it. Main thread only.
#include <memory>
#include <string>

#include "base/Style.h"
#include "models/WatermarkLibraryModels.h"
#include "platform/foundation/observer_token.h"
#include "platform/graphics/attributed_string.h"
#include "platform/ui/controls/activity_indicator_view.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/lists/table_view_cell.h"

namespace kv {

// The status line: `label` followed by `value` (none: nothing) in the 10-point system font and
// RGB 152/144/138, the value itself in the accent RGB 187/94/78.
gfx::AttributedString WatermarkLibraryStatusText(const std::string& label, const Text& value);

class WatermarkLibraryViewCell : public ui::TableViewCell {
 public:
  static constexpr char kCellIdentifier[] = "WatermarkLibraryViewCellIdentifier";
  static constexpr gfx::Color kBackgroundColor = style::kBackground;
  static constexpr gfx::Color kTitleColor = style::kText;
  static constexpr gfx::Color kDetailColor = style::kSecondaryText;
  static constexpr gfx::Color kAccentColor = style::kAccent;
  static constexpr char kPlaceholderImage[] = "image_placeholder70";
  static constexpr char kDownloadImage[] = "watermark_library_download";
  static constexpr char kDownloadedImage[] = "watermark_library_download_finished";
  static constexpr char kPriceLabel[] = "所需积分：";
  static constexpr char kStatusLabel[] = "状态：";
  static constexpr char kOfflineText[] = "离线";
  static constexpr char kInstalledText[] = "状态：已下载";

  // `style` is ignored: the row is always of the subtitle style.
  explicit WatermarkLibraryViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Subtitle,
                                    std::string reuseIdentifier = kCellIdentifier);
  std::string className() const override { return "WatermarkLibraryViewCell"; }

  // Fills the row for `pack`: the icon (the placeholder until it loads), title, designer, the
  // status line and button by the pack's status, and the spinner while the pack is busy.
  const std::shared_ptr<WatermarkLibraryModel>& libraryModel() const { return libraryModel_; }
  void setLibraryModel(std::shared_ptr<WatermarkLibraryModel> pack);

  // The status button's action (also sent by the preview card): an installed pack keeps the
  // button selected and nothing happens; otherwise the pack is downloaded or obtained.
  void statusButtonPressed();

  const std::shared_ptr<ui::Button>& statusButton() const { return statusButton_; }
  const std::shared_ptr<ui::Label>& statusLabel() const { return statusLabel_; }
  const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicatorView() const { return activityIndicatorView_; }

  // Icon at (10, 10), 50 square; the three lines from x = 70, 40 points short of the right edge;
  // the button and the spinner 10 points from the right edge, centred.
  void layoutSubviews() override;

 private:
  // The status line, the button and the spinner for the pack as it is now.
  void showStatus();

  std::shared_ptr<WatermarkLibraryModel> libraryModel_;
  std::shared_ptr<ui::Label> statusLabel_;
  std::shared_ptr<ui::Button> statusButton_;
  std::shared_ptr<ui::ActivityIndicatorView> activityIndicatorView_;
  fnd::ObserverToken packStateToken_;
};

}  // namespace kv
