#pragma once
// The login card the login gate shows: the app's logo, a one-line invitation and one button per
// way of signing in. Where WeChat is installed it offers Weibo, WeChat and QQ from the top;
// elsewhere the phone button ("注册/登录"), Weibo and QQ from the bottom. A button fades the card
// away and, 0.3 s after the tap, starts that login over the window's root screen. Main thread
// only.
#include <memory>
#include <string>

#include "base/PopView.h"

namespace kv {

class LoginPopView : public PopView {
 public:
  // The delay between a tap and the start of its login, and how long the card takes to fade.
  static constexpr double kLoginDelay = 0.3;
  static constexpr double kExitDuration = 0.3;
  // The buttons' size and place in the content view.
  static constexpr double kButtonHeight = 35;
  static constexpr double kButtonInset = 15;

  // Accessibility identifiers of the buttons: "login.<platform>" ("sina", "wxsession", "qq"),
  // "login.phone", and the close button's "login.close".
  static std::string buttonIdentifier(const std::string& platform);
  static constexpr const char kPhoneIdentifier[] = "login.phone";
  static constexpr const char kCloseIdentifier[] = "login.close";

  // A card laid out for the phone as it is now (whether WeChat is installed), not yet shown.
  static std::shared_ptr<LoginPopView> make();
  LoginPopView();  // use make()
  std::string className() const override { return "LoginPopView"; }

  // The buttons' actions: each ends the card (exitAnimation) and starts its login later.
  void sinaLogin();
  void wechatLogin();
  void qqLogin();
  void phoneLogin();
  // Over kExitDuration fades the card to nothing, then takes its views and the pop-up off the
  // screen.
  void exitAnimation();

 private:
  void build();
  void startSocialLogin(const std::string& platform);
};

}  // namespace kv
