/*
 * Answers whether an app counts as installed. A per-environment override map is checked first,
 * then the settings list, and an app decided by neither counts as installed.
 */
#include "services/installed_apps/installed_apps.h"

#include <map>
#include <string>

#include "platform/foundation/settings.h"
#include "platform/foundation/singleton.h"

namespace svc {
namespace {

// The apps installed or removed in this environment; the others follow the settings.
struct DeviceApps {
  // std::less<> lets find take a string_view without building a string.
  std::map<std::string, bool, std::less<>> changed;
};

}  // namespace

bool isAppInstalledOnDevice(std::string_view app) {
  const auto& changed = fnd::Singleton<DeviceApps>::get()->changed;
  if (auto it = changed.find(app); it != changed.end()) return it->second;
  auto listed = fnd::Settings::shared().value("device.installedApps");
  if (!listed || !listed->is_object()) return true;
  auto entry = listed->find(std::string(app));
  return entry == listed->end() || !entry->is_boolean() || entry->get<bool>();
}

void setAppInstalledOnDevice(std::string_view app, std::optional<bool> installed) {
  auto& changed = fnd::Singleton<DeviceApps>::get()->changed;
  if (installed) changed.insert_or_assign(std::string(app), *installed);
  else if (auto it = changed.find(app); it != changed.end()) changed.erase(it);
}

}  // namespace svc
