#include "watermark/WatermarkManager.h"

#include <cctype>
#include <cstdio>

#include "platform/foundation/bundle.h"
#include "platform/foundation/date.h"
#include "platform/foundation/dispatch_queue.h"
#include "platform/foundation/files.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/singleton.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/zip_extract.h"
#include "platform/ui/controls/alert_view.h"

namespace kv {

namespace fs = std::filesystem;
using fnd::Value;

// The folders the store reads, resolved on the main thread where the environment is set up.
struct WatermarkManager::Folders {
  fs::path documents;
  std::optional<fs::path> defaultFolder;
  std::optional<fs::path> classicFolder;
};

namespace {

constexpr char kDefaultBundle[] = "watermark_default";
constexpr char kClassicBundle[] = "watermark_classic";

bool isBuiltInCategory(const std::string& name) {
  return name == WatermarkManager::kDefaultCategoryName || name == WatermarkManager::kClassicCategoryName ||
         name == WatermarkManager::kRecentCategoryName;
}

// A stored folder under an older application folder, moved under the current documents
// folder: everything up to the last "Documents" component followed by "watermark" becomes
// `documents`. Any other path is kept.
std::string rerootedPath(const std::string& stored, const fs::path& documents) {
  const fs::path path(stored);
  const std::vector<fs::path> parts(path.begin(), path.end());
  for (size_t i = parts.size(); i-- > 0;) {
    if (parts[i] != "Documents" || i + 1 >= parts.size() || parts[i + 1] != "watermark") continue;
    fs::path result = documents;
    for (size_t j = i + 1; j < parts.size(); ++j) result /= parts[j];
    return result.string();
  }
  return stored;
}

// The recent list's rule: the two template folders of the bundle by their folder names, other
// folders by the documents rule.
std::string rerootedRecentPath(const std::string& stored, const fs::path& documents,
                               const std::optional<fs::path>& defaultFolder,
                               const std::optional<fs::path>& classicFolder) {
  const fs::path last = fs::path(stored).filename();
  if (defaultFolder && last == std::string(kDefaultBundle) + ".bundle") return defaultFolder->string();
  if (classicFolder && last == std::string(kClassicBundle) + ".bundle") return classicFolder->string();
  return rerootedPath(stored, documents);
}

void rerootTemplate(Value& object, const std::function<std::string(const std::string&)>& reroot) {
  auto it = object.find("filePath");
  if (it != object.end() && it->is_string()) *it = reroot(it->get<std::string>());
}

Value category(const std::string& name, Value configs) { return {{"name", name}, {"configs", std::move(configs)}}; }

// The template of `file` with its folder, or null when the file does not read.
Value templateAt(const fs::path& file, const fs::path& folder) {
  auto config = WatermarkManager::configInfoWithFilePath(file);
  if (!config) return Value();
  (*config)["filePath"] = folder.string();
  return std::move(*config);
}

// The templates of a bundle folder at `indexes` of its sorted listing (every one when empty).
Value bundleTemplates(const std::optional<fs::path>& folder, const std::vector<size_t>& indexes = {}) {
  Value configs = Value::array();
  if (!folder) return configs;
  const auto files = fnd::Bundle(*folder).pathsForResourcesOfType("json");
  auto add = [&](size_t index) {
    if (index >= files.size()) return;  // a missing template is skipped
    if (Value config = templateAt(files[index], *folder); !config.is_null()) configs.push_back(std::move(config));
  };
  if (indexes.empty()) {
    for (size_t i = 0; i < files.size(); ++i) add(i);
  } else {
    for (size_t i : indexes) add(i);
  }
  return configs;
}

// The recent list as stored, or none when the file is missing or does not read back as a list of
// templates.
std::optional<ModelList<WatermarkInfoModel>> readRecentList(const fs::path& file) {
  auto bytes = fnd::files::read(file);
  if (!bytes) return std::nullopt;
  auto models = unarchiveModelList(fnd::Data(std::vector<std::uint8_t>(bytes->begin(), bytes->end())));
  if (!models) return std::nullopt;
  ModelList<WatermarkInfoModel> list;
  for (const auto& model : *models) {
    auto info = std::dynamic_pointer_cast<WatermarkInfoModel>(model);
    if (!info) return std::nullopt;
    list.push_back(std::move(info));
  }
  return list;
}

int currentMonth() {
  const std::string month = fnd::DateFormatter("MM").string(fnd::Date::now());
  return month.size() == 2 ? (month[0] - '0') * 10 + (month[1] - '0') : 1;
}

// The file in a pack's folder that keeps the pack's title, so the pack can be listed again when
// the preferences that list it are lost.
constexpr char kPackTitleFile[] = ".title";

// The installed packs as their folders tell: title (the kept one, else the pack's id) -> its
// templates. For preferences that lost the list while the folders stayed. Any thread.
Value packsFromFolders(const fs::path& documents) {
  Value packs = Value::object();
  auto ids = fnd::files::list(documents / "watermark");
  if (!ids) return packs;
  for (const auto& id : *ids) {
    const fs::path folder = documents / "watermark" / id;
    if (!WatermarkManager::isPackId(id) || !fs::is_directory(folder)) continue;
    std::string title = id;
    if (auto kept = fnd::files::read(folder / kPackTitleFile)) {
      std::string text = std::move(*kept);
      if (!text.empty() && !isBuiltInCategory(text) && !packs.contains(text)) title = std::move(text);
    }
    if (packs.contains(title)) continue;
    Value configs = Value::array();
    auto entries = fnd::files::list(folder);
    for (const auto& name : entries ? *entries : std::vector<std::string>{}) {
      if (!name.ends_with(".json")) continue;
      if (Value config = templateAt(folder / name, folder); !config.is_null()) configs.push_back(std::move(config));
    }
    packs[title] = std::move(configs);
  }
  return packs;
}

Value storedPacks() {
  return fnd::UserDefaults::standard()
      ->dictionaryForKey(WatermarkManager::kExistDownloadDataKey)
      .value_or(Value::object());
}

void storePacks(const Value& packs) {
  auto defaults = fnd::UserDefaults::standard();
  defaults->removeObjectForKey(WatermarkManager::kExistDownloadDataKey);
  defaults->setObject(WatermarkManager::kExistDownloadDataKey, packs);
  defaults->synchronize();
}

// The stored titles that belong to pack `packId`: those whose templates lie in its folder, and
// `title` itself when stored without templates (taking it over loses nothing).
std::set<std::string> ownTitles(const Value& packs, const std::string& packId, const std::string& title,
                                const fs::path& documents) {
  const std::string folder = (documents / "watermark" / packId).string();
  std::set<std::string> titles;
  for (const auto& [name, configs] : packs.items()) {
    if (!configs.is_array() || configs.empty()) {
      if (name == title) titles.insert(name);
      continue;
    }
    for (const auto& config : configs) {
      auto it = config.is_object() ? config.find("filePath") : config.end();
      if (it != config.end() && it->is_string() && rerootedPath(it->get<std::string>(), documents) == folder) {
        titles.insert(name);
        break;
      }
    }
  }
  return titles;
}

size_t indexOfCategory(const Value& categories, const std::string& name) {
  for (size_t i = 0; i < categories.size(); ++i) {
    auto it = categories[i].find("name");
    if (it != categories[i].end() && it->is_string() && it->get_ref<const std::string&>() == name) return i;
  }
  return categories.size();
}

void showUnzipFailure() {
  auto alert = std::make_shared<ui::AlertView>("提示", "下载的水印文件解压出错，请重新下载", "确定");
  alert->show();
}

// A pack whose title cannot name a category of its own is not installed; the user is told why.
void showTitleRefusal(const std::string& title) {
  const std::string message = title.empty()
                                  ? std::string(WatermarkManager::kUntitledPackMessage)
                                  : "已有名为「" + title + "」的水印分类，" + WatermarkManager::kTitleTakenMessage;
  std::make_shared<ui::AlertView>("提示", message, "确定")->show();
}

}  // namespace

std::shared_ptr<WatermarkManager> WatermarkManager::sharedManager() { return fnd::Singleton<WatermarkManager>::get(); }

fs::path WatermarkManager::packsFolder() { return fnd::Sandbox::documents() / "watermark"; }

fs::path WatermarkManager::recentFile() { return fnd::Sandbox::documents() / kRecentWatermarkFile; }

WatermarkManager::Folders WatermarkManager::currentFolders() {
  const fnd::Bundle bundle = fnd::Bundle::main();
  auto path = [&](const char* name) -> std::optional<fs::path> {
    if (auto sub = bundle.subBundle(name)) return sub->path();
    return std::nullopt;
  };
  return Folders{fnd::Sandbox::documents(), path(kDefaultBundle), path(kClassicBundle)};
}

std::optional<Value> WatermarkManager::configInfoWithFilePath(const fs::path& path) {
  auto bytes = fnd::files::read(path);
  if (!bytes) return std::nullopt;
  return watermarkConfigFromData(*bytes);
}

// A pack id names a folder, so only plain names are used in a path.
bool WatermarkManager::isPackId(const std::string& id) {
  if (id.empty()) return false;
  for (unsigned char c : id)
    if (!std::isalnum(c) && c != '_' && c != '-') return false;
  return true;
}

bool WatermarkManager::existWithId(const std::string& packId) {
  return isPackId(packId) && fnd::files::exists(packsFolder() / packId);
}

Value WatermarkManager::buildCategories(const Folders& folders, const Value& packs, int month) {
  Value categories = Value::array();
  for (const auto& [title, stored] : packs.items()) {
    Value configs = Value::array();
    if (stored.is_array()) {
      for (Value config : stored) {
        if (!config.is_object()) continue;
        rerootTemplate(config, [&](const std::string& p) { return rerootedPath(p, folders.documents); });
        configs.push_back(std::move(config));
      }
    }
    categories.push_back(category(title, std::move(configs)));
  }
  // The three everyday templates, then the one of this month (the listing holds January to
  // December after them).
  const std::vector<size_t> defaults = {0, 1, 2, static_cast<size_t>(month) + 2};
  categories.push_back(category(kDefaultCategoryName, bundleTemplates(folders.defaultFolder, defaults)));
  categories.push_back(category(kClassicCategoryName, bundleTemplates(folders.classicFolder)));

  if (auto recent = readRecentList(folders.documents / kRecentWatermarkFile)) {
    Value configs = Value::array();
    for (const auto& info : *recent) {
      Value config = info->toJSON();
      rerootTemplate(config, [&](const std::string& p) {
        return rerootedRecentPath(p, folders.documents, folders.defaultFolder, folders.classicFolder);
      });
      configs.push_back(std::move(config));
    }
    categories.insert(categories.begin(), category(kRecentCategoryName, std::move(configs)));
  }
  return Value{{"category", std::move(categories)}};
}

void WatermarkManager::setupDefaultWatermarkModel() {
  const Folders folders = currentFolders();
  auto defaults = fnd::UserDefaults::standard();
  std::weak_ptr<WatermarkManager> weak = weak_from_this();
  fnd::DispatchQueue::global().async([weak, folders, defaults] {
    auto stored = defaults->dictionaryForKey(kExistDownloadDataKey);
    // Without the list (the preferences were lost) the packs are found again from their folders.
    Value packs = stored ? *stored : packsFromFolders(folders.documents);
    const bool recovered = !stored && !packs.empty();
    Value categories = buildCategories(folders, packs, currentMonth());
    auto model = WatermarkModel::fromJSON(categories);
    if (!model) return;
    fnd::DispatchQueue::main().async([weak, model = model.value(), recovered, packs] {
      auto self = weak.lock();
      // A change made meanwhile built the categories itself and is newer.
      if (!self || self->watermarkModel_.get()) return;
      if (recovered) {
        std::fprintf(stderr, "WatermarkManager: %zu installed packs found again from their folders\n", packs.size());
        storePacks(packs);
      }
      self->watermarkModel_.set(model);
    });
  });
}

fnd::ObserverToken WatermarkManager::observeWatermarkModel(
    fnd::ObservableProperty<std::shared_ptr<WatermarkModel>>::Observer observer, fnd::ObserveOption option) {
  return watermarkModel_.observe(std::move(observer), option);
}

Value WatermarkManager::currentCategories() {
  if (auto model = watermarkModel_.get()) return model->toJSON();
  return buildCategories(currentFolders(), storedPacks(), currentMonth());
}

void WatermarkManager::publish(const Value& categories) {
  if (auto model = WatermarkModel::fromJSON(categories)) watermarkModel_.set(model.value());
}

void WatermarkManager::updateWatermarkWithFilePath(const fs::path& archive, const std::string& packId,
                                                   const std::string& title, std::function<void(bool)> completion) {
  auto finish = [&completion](bool ok) {
    if (completion) completion(ok);
  };
  if (!fnd::files::exists(archive) || !isPackId(packId) || installing_.count(packId)) return finish(false);

  // The title names the category: refuse it when it would be hidden behind another category.
  const fs::path documents = fnd::Sandbox::documents();
  const Value categories = currentCategories()["category"];
  const auto own = ownTitles(storedPacks(), packId, title, documents);
  if (title.empty() || isBuiltInCategory(title) ||
      (indexOfCategory(categories, title) < categories.size() && !own.count(title))) {
    finish(false);
    showTitleRefusal(title);
    return;
  }

  const fs::path destination = packsFolder() / packId;
  const bool folderExisted = fnd::files::exists(destination);
  const fnd::ZipLimits limits = fnd::ZipLimits::fromSettings();
  installing_.insert(packId);
  std::weak_ptr<WatermarkManager> weak = weak_from_this();
  fnd::DispatchQueue::global().async([=, completion = std::move(completion)] {
    const bool extracted = fnd::extractZip(archive, destination, limits).ok();
    fnd::DispatchQueue::main().async([=] {
      if (auto self = weak.lock())
        self->finishInstall(extracted, folderExisted, destination, packId, title, completion);
    });
  });
}

void WatermarkManager::finishInstall(bool extracted, bool folderExisted, const fs::path& destination,
                                     const std::string& packId, const std::string& title,
                                     const std::function<void(bool)>& completion) {
  installing_.erase(packId);
  auto finish = [&completion](bool ok) {
    if (completion) completion(ok);
  };
  if (!extracted) {
    finish(false);
    showUnzipFailure();
    return;
  }

  // Another pack may have taken the title while this one was unzipping.
  const fs::path documents = fnd::Sandbox::documents();
  Value packs = storedPacks();
  Value categories = currentCategories()["category"];
  const auto own = ownTitles(packs, packId, title, documents);
  if (indexOfCategory(categories, title) < categories.size() && !own.count(title)) {
    if (!folderExisted) (void)fnd::files::remove(destination);
    finish(false);
    showTitleRefusal(title);
    return;
  }

  auto entries = fnd::files::list(destination);
  if (!entries || entries->empty()) return finish(true);  // unzipped, but nothing to list

  Value configs = Value::array();
  for (const auto& name : *entries) {
    if (!name.ends_with(".json")) continue;
    if (Value config = templateAt(destination / name, destination); !config.is_null())
      configs.push_back(std::move(config));
  }

  // The pack replaces its own category, if it had one, and goes first or behind the recent list.
  for (const auto& name : own) {
    if (size_t i = indexOfCategory(categories, name); i < categories.size()) categories.erase(categories.begin() + i);
    packs.erase(name);
  }
  categories.insert(categories.begin(), category(title, configs));
  if (size_t recent = indexOfCategory(categories, kRecentCategoryName); recent < categories.size())
    std::swap(categories[0], categories[recent]);
  publish(Value{{"category", std::move(categories)}});

  packs[title] = std::move(configs);
  storePacks(packs);
  if (fnd::Status kept = fnd::files::writeAtomically(destination / kPackTitleFile, title); !kept)
    std::fprintf(stderr, "WatermarkManager: the title of pack %s was not kept: %s\n", packId.c_str(),
                 kept.error().message.c_str());
  finish(true);
}

void WatermarkManager::removeWatermark(const std::shared_ptr<WatermarkLibraryModel>& pack) {
  if (!pack || !pack->objectId || !isPackId(*pack->objectId)) return;
  const std::string& packId = *pack->objectId;
  (void)fnd::files::remove(packsFolder() / packId);  // a folder that stays is not listed any more

  Value packs = storedPacks();
  const auto own = ownTitles(packs, packId, pack->title.value_or(""), fnd::Sandbox::documents());
  if (own.empty()) return;
  Value categories = currentCategories()["category"];
  bool changed = false;
  for (const auto& name : own) {
    if (isBuiltInCategory(name)) continue;
    if (size_t i = indexOfCategory(categories, name); i < categories.size()) {
      categories.erase(categories.begin() + i);
      changed = true;
    }
    packs.erase(name);
  }
  if (changed) publish(Value{{"category", std::move(categories)}});
  storePacks(packs);
}

void WatermarkManager::saveRecentWatermark() {
  const auto info = currentWatermarkInfo_;
  if (!info) return;
  const Folders folders = currentFolders();
  ModelList<WatermarkInfoModel> list = {info->copy()};
  if (auto stored = readRecentList(recentFile())) {
    for (const auto& old : *stored) {
      if (list.size() >= kRecentLimit) break;
      if (old->name == info->name) continue;
      // Folders saved by an earlier installation of the app are moved to where they are now.
      if (old->filePath)
        old->filePath = rerootedRecentPath(*old->filePath, folders.documents, folders.defaultFolder,
                                           folders.classicFolder);
      list.push_back(old);
    }
  }

  Value configs = Value::array();
  for (const auto& entry : list) configs.push_back(entry->toJSON());
  Value categories = currentCategories()["category"];
  Value recent = category(kRecentCategoryName, std::move(configs));
  if (size_t i = indexOfCategory(categories, kRecentCategoryName); i < categories.size())
    categories[i] = std::move(recent);
  else categories.insert(categories.begin(), std::move(recent));
  publish(Value{{"category", std::move(categories)}});

  const fnd::Data bytes = archivedListData(std::vector<ModelPtr>(list.begin(), list.end()));
  auto written = fnd::files::writeAtomically(
      recentFile(), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!written) std::fprintf(stderr, "recent watermarks not saved: %s\n", written.error().message.c_str());
}

}  // namespace kv
