#pragma once
// The launch configuration: the outside services' keys, the quiet re-login, the notification
// permission, the fonts shipped in the bundle, and the managers that start at launch. Holds no
// state. Main thread, except the font registration it starts on the global queue.
#include <filesystem>
#include <memory>

namespace kv {

class AppConfigureManager {
 public:
  // Made on first use; making it excludes the documents folder from device backups.
  static std::shared_ptr<AppConfigureManager> sharedManager();
  AppConfigureManager();

  // Runs the launch configuration with the test (`test` true) or production service keys.
  // Once per launch; the application passes false.
  void configureWithTestEnvironment(bool test);

  // Excludes the existing item at `item` from device backups. True when it now is; false, with
  // a log line naming the item, when it is missing or cannot be marked.
  bool addSkipBackupAttributeToItemAtURL(const std::filesystem::path& item);

  // Starts, on the global queue, the registration of the fonts in Caches/FontFile, extracting
  // the bundle's "FontFile.zip" there first when the folder does not exist yet (an existing
  // folder is never refreshed). A missing or unreadable archive leaves the fonts unregistered.
  void registerCustomFont();

  // Caches/FontFile.
  static std::filesystem::path fontFolder();
  // Whether a file name's extension is a font type the font manager takes.
  static bool isFontFile(const std::filesystem::path& file);
};

}  // namespace kv
