#pragma once
// The login card the login gate shows: the app's logo, a one-line invitation and one button per
// way of signing in. Where WeChat is installed it offers Weibo, WeChat and QQ from the top;
// elsewhere the phone button ("注册/登录"), Weibo and QQ from the bottom. A button fades the card
// away and, 0.3 s after the tap, starts that login over the window's root screen; a social login
// that fails (not one the user cancelled) ends in the alert "登录失败" saying what went wrong.
// Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "base/LoadFailure.h"
#include "base/PopView.h"
#include "platform/foundation/result.h"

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

  // The alert of a failed social login: its title, and its message by what failed.
  static constexpr const char kLoginFailedTitle[] = "登录失败";
  static constexpr const char kWechatAccountFailureText[] = "没能取得微信账号信息，请稍后再试";
  static constexpr const char kRefusedText[] = "服务器未能完成登录，请稍后再试";
  static constexpr const char kAuthorizationFailureText[] = "授权未能完成，请稍后再试";
  // The message for a login that failed with `error` (or without one); none when the user
  // cancelled it.
  static std::optional<std::string> loginFailureText(const std::optional<fnd::Error>& error);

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
