/*
 * Runs the launch configuration in a fixed order. Service keys go first to analytics, social
 * login, feedback and the push registry. Then come the quiet re-login, the network indicator, the
 * conditional notification request, the custom fonts and the managers that load launch data. Font
 * registration is the only step that leaves the main thread: its paths and limits are computed on
 * the main thread and copied into a global-queue block.
 */
#include "app/AppConfigureManager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "Managers/APNSPushManager.h"
#include "Managers/AccountManager.h"
#include "Managers/AppConstants.h"
#include "Managers/GlobalManager.h"
#include "network/KVNetworkConfigManager.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/dispatch_queue.h"
#include "platform/foundation/files.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/singleton.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/zip_extract.h"
#include "platform/graphics/font.h"
#include "services/analytics/analytics_reporter.h"
#include "services/feedback/feedback_service.h"
#include "services/push_registry/push_installation_registry.h"
#include "services/social/social_service.h"
#include "tags/TagDataManager.h"
#include "watermark/WatermarkManager.h"

namespace kv {

namespace {

// The analytics reporter's policy for sending what it gathered.
constexpr int kAnalyticsReportPolicy = 6;

}  // namespace

// The constructor runs on the first call, so the first caller triggers the backup exclusion of the
// documents folder.
std::shared_ptr<AppConfigureManager> AppConfigureManager::sharedManager() {
  return fnd::Singleton<AppConfigureManager>::get();
}

AppConfigureManager::AppConfigureManager() { addSkipBackupAttributeToItemAtURL(fnd::Sandbox::documents()); }

void AppConfigureManager::configureWithTestEnvironment(bool test) {
  // serviceKeys picks the test or production key set, and every service below takes its keys from
  // this one value.
  const ServiceKeys keys = serviceKeys(test);
  const std::string redirect = socialRedirectURL();

  auto analytics = svc::AnalyticsReporter::shared();
  // The report policy is the fixed kAnalyticsReportPolicy, and the third argument is left empty.
  analytics->startWithAppKey(keys.appKey, kAnalyticsReportPolicy, std::nullopt);
  analytics->updateOnlineConfig();
  analytics->checkUpdate();

  // The Weibo, WeChat and QQ settings all share the same redirect URL.
  auto social = svc::SocialService::shared();
  social->setAppKey(keys.appKey);
  social->setWeiboRedirectURL(redirect);
  social->setWechat(keys.wechatAppId, keys.wechatAppSecret, redirect);
  social->setQQ(keys.qqAppId, keys.qqAppKey, redirect);
  social->setQQSupportWebView(true);

  svc::FeedbackService::shared()->setAppKey(keys.appKey);
  svc::PushInstallationRegistry::shared()->setApplicationId(keys.pushApplicationId, keys.pushClientKey);

  // The quiet re-login starts only after every service above has its keys.
  AccountManager::sharedManager()->autoLogin();
  KVNetworkConfigManager::sharedManager()->setNetworkActivityIndicatorEnable(true);

  auto push = APNSPushManager::sharedManager();
  // Notification registration is requested only when the defaults flag UDKeyNameShowAppIntroGame
  // is set or system notifications are already enabled; otherwise nothing is registered here.
  if (fnd::UserDefaults::standard()->boolForKey(UDKeyNameShowAppIntroGame) || push->systemNotificationsEnabled()) {
    push->registerUserNotification();
  }

  registerCustomFont();
  WatermarkManager::sharedManager()->setupDefaultWatermarkModel();
  TagDataManager::sharedManager()->updateTagData();
  GlobalManager::sharedManager()->startQuerynNewMessage();
}

bool AppConfigureManager::addSkipBackupAttributeToItemAtURL(const std::filesystem::path& item) {
  auto status = fnd::files::setExcludedFromBackup(item, true);
  // A failure logs the item's file name with the error message and returns false.
  if (!status) {
    std::fprintf(stderr, "Error excluding %s from backup %s\n", item.filename().c_str(),
                 status.error().message.c_str());
    return false;
  }
  return true;
}

std::filesystem::path AppConfigureManager::fontFolder() { return fnd::Sandbox::caches() / "FontFile"; }

bool AppConfigureManager::isFontFile(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  // Lower-cased byte by byte, with unsigned char keeping std::tolower defined for any byte, so
  // "Font.TTF" passes as ".ttf"; a name with no extension gives "" and fails.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".ttf" || ext == ".otf" || ext == ".ttc" || ext == ".otc";
}

void AppConfigureManager::registerCustomFont() {
  // Paths and limits are resolved here, on the main thread, where the environment is set up.
  const std::filesystem::path folder = fontFolder();
  // Empty when the bundle has no FontFile.zip, which skips extraction.
  const auto archive = fnd::Bundle::main().pathForResource("FontFile", "zip");
  const fnd::ZipLimits limits = fnd::ZipLimits::fromSettings();
  // Everything the block needs is captured by value, so it touches no manager state.
  fnd::DispatchQueue::global().async([folder, archive, limits] {
    // The error_code overloads keep filesystem failures from throwing on the queue; a failed check
    // counts as absent or not a directory.
    std::error_code ec;
    if (!std::filesystem::exists(folder, ec) && archive) {
      // Extraction happens only when the folder is missing, so a folder from an earlier launch is
      // reused as it is; a failure is logged, and the directory check below decides whether
      // anything gets registered.
      if (auto extracted = fnd::extractZip(*archive, folder, limits); !extracted) {
        std::fprintf(stderr, "font pack not extracted: %s\n", extracted.error().message.c_str());
      }
    }
    if (!std::filesystem::is_directory(folder, ec)) return;
    // Only the folder's top level is scanned, not subfolders; each regular file with a font
    // extension is registered, and the result is discarded.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      if (entry.is_regular_file(ec) && isFontFile(entry.path())) (void)gfx::Font::registerFontFile(entry.path());
    }
  });
}

}  // namespace kv
