/*
 * Builds the settings titles once, when the object is made, and serves them to the table as cells.
 * Sections 1 and 2 become switch rows and every other section becomes plain rows with an arrow. A
 * switch row's tag is derived from its section and row. Its shown state is read by that tag from
 * the push manager or the global manager, and a change is written back by the same tag through
 * switchyChange.
 */
#include "settings/SettingDataSource.h"

#include "Managers/APNSPushManager.h"
#include "Managers/AccountManager.h"
#include "Managers/GlobalManager.h"
#include "base/SettingViewCell.h"
#include "platform/foundation/bundle.h"

namespace kv {

namespace {

// These indexes must match the order of the title groups built in the constructor; they decide
// which rows are switches.
constexpr int kPushSection = 1;
constexpr int kPublishSection = 2;

bool isSwitchSection(int section) { return section == kPushSection || section == kPublishSection; }

}  // namespace

SettingDataSource::SettingDataSource() {
  const std::string version = fnd::Bundle::main().infoText("CFBundleShortVersionString");
  // The account row's title is fixed at this point, so signing in or out while this object lives
  // leaves it unchanged; the controller reads this title to choose between login and logout.
  dataSource_ = {
      {"我的收藏", "水印库", "账号绑定"},
      {"消息推送", "分享地理位置"},
      {"保持水印照片到相册", "分享明信片样式到微信"},
      {"Kavelin帮助（v" + version + "）", "分享Kavelin给好友"},
      {"去AppStore给五星好评", "用户条款", "我要吐槽", "清除缓存"},
      {AccountManager::sharedManager()->isAlreadyLogged() ? kLogoutTitle : kLoginTitle},
  };
}

std::string SettingDataSource::titleAt(int section, int row) const {
  // Any out-of-range section or row gives "" instead of indexing past the vectors, so callers may
  // pass any index path.
  if (section < 0 || section >= static_cast<int>(dataSource_.size())) return "";
  const auto& titles = dataSource_[section];
  return row >= 0 && row < static_cast<int>(titles.size()) ? titles[row] : "";
}

bool SettingDataSource::switchStateForTag(int tag) {
  auto global = GlobalManager::sharedManager();
  switch (tag) {
    // This reads the app's own push preference; the help-row test below uses
    // systemNotificationsEnabled, which is a different state.
    case kPushSwitchTag: return APNSPushManager::sharedManager()->userNotificationsEnabled();
    case kShareLocationSwitchTag: return global->shareLocationEnabled();
    case kSaveWaterToAlbumSwitchTag: return global->saveWaterToAlbumEnabled();
    case kShareMediaToWechatSwitchTag: return global->shareMediaToWechatEnabled();
    default: return false;
  }
}

void SettingDataSource::switchyChange(ui::Switch& switchy) {
  const bool on = switchy.isOn();
  auto global = GlobalManager::sharedManager();
  switch (switchy.tag()) {
    case kPushSwitchTag: APNSPushManager::sharedManager()->setCloudPushNotificationsEnabled(on); break;
    case kShareLocationSwitchTag: global->setShareLocationEnabled(on); break;
    case kSaveWaterToAlbumSwitchTag: global->setSaveWaterToAlbumEnabled(on); break;
    case kShareMediaToWechatSwitchTag: global->setShareMediaToWechatEnabled(on); break;
    default: break;
  }
}

int SettingDataSource::numberOfSectionsInTableView(ui::TableView&) { return static_cast<int>(dataSource_.size()); }

int SettingDataSource::numberOfRowsInSection(ui::TableView&, int section) {
  // Negative or unknown sections report no rows.
  if (section < 0 || section >= static_cast<int>(dataSource_.size())) return 0;
  return static_cast<int>(dataSource_[section].size());
}

std::shared_ptr<ui::TableViewCell> SettingDataSource::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                            const ui::IndexPath& indexPath) {
  const std::string title = titleAt(indexPath.section, indexPath.row);
  if (!isSwitchSection(indexPath.section)) {
    auto cell = std::dynamic_pointer_cast<SettingViewCell>(
        tableView.dequeueReusableCellWithIdentifier(kCellIdentifier, indexPath));
    // If the dequeued cell is not a SettingViewCell, the cast yields null and that null is
    // returned unchanged.
    if (!cell) return cell;
    cell->setTitle(title);
    cell->accessoryIndicator()->setHidden(false);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Default);
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<SettingSwitchViewCell>(
      tableView.dequeueReusableCellWithIdentifier(kSwitchCellIdentifier, indexPath));
  if (!cell) return cell;
  cell->setTitle(title);
  // For example, section 1 row 1 gives 1000 + 1 = 1001 (location), and section 2 row 0 gives 1002
  // (save to album).
  const int tag = (indexPath.section == kPushSection ? kPushSwitchTag : kSaveWaterToAlbumSwitchTag) + indexPath.row;
  auto switchy = cell->switchy();
  switchy->setTag(tag);
  switchy->setOn(switchStateForTag(tag));
  // A reused cell still carries the action added for its earlier row; removing it first keeps a
  // single action, so one flip writes the preference once.
  switchy->removeActions(this, ui::ControlEvent::ValueChanged);
  std::weak_ptr<SettingDataSource> weak = weak_from_this();
  switchy->addAction(this, ui::ControlEvent::ValueChanged, [weak](ui::Control& control) {
    auto self = weak.lock();
    // The tag is read from the switch at the moment of the change, so a cell reused for another
    // row writes that row's preference.
    if (auto changed = dynamic_cast<ui::Switch*>(&control); self && changed) self->switchyChange(*changed);
  });
  // Until the system lets the app notify, the push row leads to the help in place of a switch.
  const bool helpRow = tag == kPushSwitchTag && !APNSPushManager::sharedManager()->systemNotificationsEnabled();
  // Only the help row hides its switch and shows the arrow; every other switch row shows its
  // switch and has no selection highlight.
  switchy->setHidden(helpRow);
  cell->accessoryIndicator()->setHidden(!helpRow);
  cell->setSelectionStyle(helpRow ? ui::TableViewCellSelectionStyle::Default : ui::TableViewCellSelectionStyle::None);
  cell->setNeedsLayout();
  return cell;
}

}  // namespace kv
