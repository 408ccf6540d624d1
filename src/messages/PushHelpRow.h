#pragma once
// The row at the top of the messages screen while the phone does not let the app alert:
// "推送设置已关闭", and a tap on it opens the notifications help. It shows or hides itself on each
// return to the foreground and each answer to the notification registration. Main thread only.
#include <functional>
#include <memory>

#include "base/SettingViewCell.h"
#include "platform/foundation/notification_center.h"

namespace kv {

class PushHelpRow : public SettingViewCell {
 public:
  static constexpr const char kTitle[] = "推送设置已关闭";
  static constexpr double kHeight = 44;

  // A row `width` wide at `top`, running `opened` on a tap.
  static std::shared_ptr<PushHelpRow> make(double top, double width, std::function<void()> opened);
  PushHelpRow() = default;  // use make()
  std::string className() const override { return "PushHelpRow"; }

  // Hidden while the system lets the app alert.
  void refresh();

 private:
  std::function<void()> opened_;
  fnd::ObserverToken foreground_, registered_;
};

}  // namespace kv
