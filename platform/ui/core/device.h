#pragma once
// The device the app runs on, as the settings describe it (there is no phone here).
#include <string>
#include <string_view>

namespace ui {

class Device {
 public:
  // The operating system's version when the settings name none.
  static constexpr char kDefaultSystemVersion[] = "17.4";

  // The operating system's version, from the settings key "device.systemVersion" (a text such
  // as "8.4"); kDefaultSystemVersion when the key is absent, not a text or empty. Any thread.
  static std::string systemVersion();
};

// Compares two version texts part by part as numbers, parts separated by "."; a missing part
// counts as 0 and a part's leading digits are its number ("8.0" < "10.3", "9" == "9.0",
// "8.1b" == "8.1"). -1, 0 or 1. Pure.
int compareVersions(std::string_view a, std::string_view b);

}  // namespace ui
