#pragma once
// The rows of the settings screen, in six grouped sections: shortcuts (favourites, the
// watermark library, account binding), the four preference switches, help and sharing the app,
// the store, terms, feedback and clearing the image cache, and logout ("登录" while nobody is
// signed in, fixed when the data source is made). Serves the settings table its cells; a
// switch's change goes to the preference of its tag. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls/switch.h"
#include "platform/ui/lists/table_view.h"

namespace kv {

class SettingDataSource : public ui::TableViewDataSource, public std::enable_shared_from_this<SettingDataSource> {
 public:
  static constexpr char kCellIdentifier[] = "SettingCellIdentifier";
  static constexpr char kSwitchCellIdentifier[] = "SettingSwitchCellIdentifier";
  // The switches' tags: push notifications, sharing the location, saving the watermarked photo
  // to the album, sharing the postcard-style image to WeChat.
  static constexpr int kPushSwitchTag = 1000;
  static constexpr int kShareLocationSwitchTag = 1001;
  static constexpr int kSaveWaterToAlbumSwitchTag = 1002;
  static constexpr int kShareMediaToWechatSwitchTag = 1003;
  static constexpr char kLogoutTitle[] = "退出登录";
  static constexpr char kLoginTitle[] = "登录";

  // The titles, the help row carrying the application's short version string.
  SettingDataSource();

  // The titles by section.
  const std::vector<std::vector<std::string>>& dataSource() const { return dataSource_; }
  // The title at `indexPath`; "" outside the table.
  std::string titleAt(int section, int row) const;

  // The preference behind a switch tag, as the switch shows it; false for another tag.
  static bool switchStateForTag(int tag);
  // Writes the switch's state to the preference of its tag; another tag changes nothing.
  void switchyChange(ui::Switch& switchy);

  // --- ui::TableViewDataSource ---
  int numberOfSectionsInTableView(ui::TableView& tableView) override;
  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  // Sections 1 and 2 are switch rows (tags 1000 + row and 1002 + row); the push row shows an
  // arrow in place of its switch, and is selectable, while the system refuses notifications.
  // The other rows show an arrow.
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;

 private:
  std::vector<std::vector<std::string>> dataSource_;
};

}  // namespace kv
