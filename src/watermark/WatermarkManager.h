#pragma once
// The watermark template store: the categories of templates the picker shows, built at launch
// from the bundle's two template folders, the installed packs and the recent list; installing
// and removing packs; recording the template of each published photo.
//
// Every change assigns a new WatermarkModel, always on the main thread, so observers of
// `watermarkModel` are told there. Persistent state: the user-defaults dictionary
// "com.kavelin.existDownloadData" (pack title -> the pack's template objects, titles in
// byte-wise order), one folder per pack under Documents/watermark named by the pack's id, and
// the recent list in Documents/com.kavelin.recentWatermarkData (an archive of at most five
// templates, most recent first). Main thread, except where told.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "models/WatermarkLibraryModels.h"
#include "models/WatermarkModels.h"
#include "platform/foundation/observable_property.h"

namespace kv {

class WatermarkManager : public std::enable_shared_from_this<WatermarkManager> {
 public:
  static constexpr char kDefaultCategoryName[] = "默认";
  static constexpr char kClassicCategoryName[] = "经典";
  static constexpr char kRecentCategoryName[] = "最近使用";
  // User defaults: pack title -> list of the pack's template objects.
  static constexpr char kExistDownloadDataKey[] = "com.kavelin.existDownloadData";
  // Documents file of the recent list.
  static constexpr char kRecentWatermarkFile[] = "com.kavelin.recentWatermarkData";
  static constexpr size_t kRecentLimit = 5;
  // The alert "提示" of a pack refused for its title: an empty one, or one another category has
  // (then after "已有名为「<title>」的水印分类，").
  static constexpr char kUntitledPackMessage[] = "这个水印没有名称，无法添加";
  static constexpr char kTitleTakenMessage[] = "这个水印无法添加";

  static std::shared_ptr<WatermarkManager> sharedManager();

  // Starts building the categories on the global queue and returns at once; `watermarkModel`
  // is published on the main queue when the build ends (unless a change came first, which
  // already built them).
  void setupDefaultWatermarkModel();

  // The template reader: the top-level object of the JSON file at `path`, or none when the
  // file is missing, unreadable, not UTF-8 JSON, or its top level is not an object. Any thread.
  static std::optional<fnd::Value> configInfoWithFilePath(const std::filesystem::path& path);

  // Whether the pack `packId` is installed (its folder exists). NO for an id that is not made
  // only of A-Z, a-z, 0-9, "_" and "-": such an id never names a folder.
  static bool existWithId(const std::string& packId);
  // Whether the store takes `packId` as a pack's id (and folder name): not empty, made only of
  // A-Z, a-z, 0-9, "_" and "-". Pure.
  static bool isPackId(const std::string& packId);

  // Installs the downloaded pack archive at `archive` as pack `packId` titled `title`: unzips it
  // on the global queue (the guarded extractor, the settings' limits) into its folder, reads
  // the templates at the folder's top level, lists them as a category first (or behind
  // "最近使用"), publishes and stores the pack. The completion runs once, after the categories
  // are published: YES when the pack was unzipped (an empty archive lists nothing); NO when the
  // archive is missing, the id is refused, the same pack is already being installed, the title
  // is empty, a built-in category's or another pack's (then with the alert "提示" telling so,
  // kUntitledPackMessage or kTitleTakenMessage), or the archive does not unzip (then with the
  // alert "提示" / "下载的水印文件解压出错，请重新下载"). On NO nothing is listed or stored and no
  // new folder is left. The same pack installed again replaces its own category.
  void updateWatermarkWithFilePath(const std::filesystem::path& archive, const std::string& packId,
                                   const std::string& title, std::function<void(bool)> completion);

  // Uninstalls `pack` (its objectId and title): deletes its folder and drops its category and
  // stored entry, never a built-in category or another pack's. Recent templates stay.
  void removeWatermark(const std::shared_ptr<WatermarkLibraryModel>& pack);

  // Puts `currentWatermarkInfo` at the head of the recent list (once per template name, at most
  // five) and publishes the updated "最近使用" category. Nothing when there is none.
  void saveRecentWatermark();

  // The categories in picker order; null until the launch build has finished.
  std::shared_ptr<WatermarkModel> watermarkModel() const { return watermarkModel_.get(); }
  // Calls `observer` with the new and the former model on each change (on the main thread).
  [[nodiscard]] fnd::ObserverToken observeWatermarkModel(
      fnd::ObservableProperty<std::shared_ptr<WatermarkModel>>::Observer observer,
      fnd::ObserveOption option = fnd::ObserveOption::changes);

  // The template last applied in the picker; what `saveRecentWatermark` records.
  std::shared_ptr<WatermarkInfoModel> currentWatermarkInfo() const { return currentWatermarkInfo_; }
  void setCurrentWatermarkInfo(std::shared_ptr<WatermarkInfoModel> info) { currentWatermarkInfo_ = std::move(info); }

  // Where things live (for the picker, the library and tests).
  static std::filesystem::path packsFolder();  // Documents/watermark
  static std::filesystem::path recentFile();

 private:
  struct Folders;
  static Folders currentFolders();
  // The category set built from the bundle, the stored packs and the recent file. Any thread.
  static fnd::Value buildCategories(const Folders& folders, const fnd::Value& storedPacks, int month);
  // The JSON form of the current categories, building them first when nothing was published.
  fnd::Value currentCategories();
  void publish(const fnd::Value& categories);
  void finishInstall(bool extracted, bool folderExisted, const std::filesystem::path& destination,
                     const std::string& packId, const std::string& title, const std::function<void(bool)>& completion);

  fnd::ObservableProperty<std::shared_ptr<WatermarkModel>> watermarkModel_;
  std::shared_ptr<WatermarkInfoModel> currentWatermarkInfo_;
  std::set<std::string> installing_;  // pack ids whose archive is being unzipped
};

}  // namespace kv
