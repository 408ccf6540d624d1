#include "settings/SettingViewController.h"

namespace kv {

SettingViewController::SettingViewController() : PlaceholderViewController("设置", "设置正在建设中") {}

}  // namespace kv
