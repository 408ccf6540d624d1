#pragma once
// The other apps of the simulated phone that the app asks about ("wechat", "qq"). An app is
// installed unless the settings key "device.installedApps" says otherwise ({"wechat": false,
// "qq": true}; an app it leaves out, or gives no boolean, counts as installed), or unless it was
// installed or removed in this environment with `setAppInstalledOnDevice`, as a person does on
// the phone (tests). A fresh environment starts from the settings. Main thread.
#include <optional>
#include <string_view>

namespace svc {

bool isAppInstalledOnDevice(std::string_view app);
// Installs (true) or removes (false) `app` in this environment; none goes back to the settings.
void setAppInstalledOnDevice(std::string_view app, std::optional<bool> installed);

}  // namespace svc
