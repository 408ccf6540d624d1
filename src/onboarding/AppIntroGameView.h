#pragma once
// The first-launch intro, laid over the whole tab-bar screen by the home screen: the quiz page
// (GameWebView) with its skip and back buttons, then a login page that slides in when the quiz
// is submitted or skipped, offering the social logins (or the phone account), a toggle to follow
// the product, and a way on without logging in. The intro ends (removeView) after a login, the
// start button, the skip-login button or the failure alert's button: it fades, writes
// "UDKeyNameShowAppIntroGame" YES, and offers the score share card (quiz played, WeChat
// installed) or the push card (while the system does not allow notifications). Main thread
// only; the handlers it gives out hold it, so a pending ending runs after it left the screen.
#include <memory>
#include <optional>
#include <string>

#include "onboarding/GameWebView.h"
#include "platform/foundation/result.h"
#include "platform/ui/controls/alert_view.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/core/view.h"

namespace kv {

class AppIntroGameView : public ui::View, public ui::AlertViewDelegate {
 public:
  static constexpr const char kSkipTitle[] = "跳过";
  static constexpr const char kStartTitle[] = "马上体验";
  static constexpr const char kWeiboTitle[] = "新浪微博登录";
  static constexpr const char kWechatTitle[] = "微信登录";
  static constexpr const char kQQTitle[] = "QQ登录";
  static constexpr const char kPhoneTitle[] = "注册/登录体验";
  static constexpr const char kFollowTitle[] = "关注我们并分享给好友";
  static constexpr const char kBrowseTitle[] = "先去逛逛";
  static constexpr const char kPhoneLinkTitle[] = "马上登录(注册)";
  static constexpr const char kLoggedIn[] = "登录成功";
  static constexpr const char kFailureTitle[] = "登录失败";
  static constexpr const char kAppPostText[] = "所有生活的美学旨在抵抗一个字——忙";

  // The login page slides after kSlideDelay over kSlideDuration; a login ends the intro
  // kLoginEndDelay after it succeeded; the ending fades over kFadeDuration; a score share
  // offers the push card kPushOfferDelay after WeChat's answer (sent or not), so the card never
  // covers WeChat's own screen.
  static constexpr double kSlideDelay = 0.3;
  static constexpr double kSlideDuration = 0.5;
  static constexpr double kLoginEndDelay = 2.0;
  static constexpr double kFadeDuration = 0.3;
  static constexpr double kPushOfferDelay = 0.3;

  // Accessibility identifiers: the quiz's "intro.skip" and "intro.back", the login page's
  // "intro.loginBack", "intro.start", "intro.skipLogin", "intro.follow", and a login button's
  // "intro.login.<platform>" ("sina", "wxsession", "qq", "phone").
  static std::string loginIdentifier(const std::string& platform) { return "intro.login." + platform; }

  // The intro at the main screen's bounds, built (the login page hidden, the buttons hidden
  // until the page asks for them).
  static std::shared_ptr<AppIntroGameView> init();
  AppIntroGameView();  // use init
  std::string className() const override { return "AppIntroGameView"; }

  // --- What the score share sends ---
  // "<root>/web-games/1/#/home?post_hash=<hash>", or without a hash "<root>/web-games/1/#/home".
  static std::string scoreShareLink(const std::string& siteRoot, const std::optional<std::string>& postHash);
  // "生活中，我真的是如此随性吗？" below 60 (the score text read as a whole number), else
  // "生活中，我真的是如此讲究吗？".
  static std::string scoreShareTitle(const std::string& score);
  // The official Weibo account the follow toggle follows: settings "intro.officialWeiboId".
  static std::string officialWeiboId();

  // --- Parts ---
  const std::shared_ptr<GameWebView>& gameWebView() const { return gameWebView_; }
  const std::shared_ptr<ui::ImageView>& loginView() const { return loginView_; }
  const std::shared_ptr<ui::Button>& backButton() const { return backButton_; }
  const std::shared_ptr<ui::Button>& skipButton() const { return skipButton_; }
  const std::shared_ptr<ui::Button>& loginViewBackButton() const { return loginViewBackButton_; }
  // Only when no valid platform authorisation was found as the page was built.
  const std::shared_ptr<ui::Button>& skipLoginButton() const { return skipLoginButton_; }
  const std::shared_ptr<ui::ImageView>& loginImageView() const { return loginImageView_; }
  const std::shared_ptr<ui::Button>& followButton() const { return followButton_; }
  bool isFollowed() const { return isFollowed_; }
  bool isSkipGame() const { return isSkipGame_; }
  const std::string& score() const { return score_; }

  // --- Actions ---
  void backItemPressed();
  void skipGameButtonPressed();
  void loginViewBackButtonPressed();
  void startButtonPressed();
  void skipLoginButtonPressed();
  void weiboButtonPressed();
  void wechatButtonPressed();
  void qqButtonPressed();
  void kavelinLoginButtonPressed();
  void followButtonPressed();

  void pushLoginView();
  void popLoginView();
  void removeView();
  // The push card, unless the system allows notifications already: the quiz's logo when it
  // was played; "好！" asks for notification permission.
  void showNotificationsPopView();
  // Posts the app to Weibo for "sina" (the text, the store page, the launch image; the result
  // is not used); nothing for another platform.
  void shareAppWithPlatform(const std::string& platform);
  void showLoginFailureAlert();
  // The failure alert's button ends the intro.
  void clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

  // A white login button with rounded corners, the title (system 15, RGB 91/77/74) after the
  // image, 5 points apart.
  std::shared_ptr<ui::Button> loginButtonWithFrame(const gfx::Rect& frame, gfx::ImagePtr image,
                                                   const std::string& title);

 private:
  void commonInit();
  void buildLoginView();
  // Installs `action` on `button` (touch up inside), holding the intro weakly.
  void onTap(ui::Button& button, void (AppIntroGameView::*action)());
  void socialLogin(const std::string& platform);
  // What a login's end means to the intro.
  void loginEnded(bool success, const std::optional<fnd::Error>& error);
  void shareScore();

  std::shared_ptr<GameWebView> gameWebView_;
  std::shared_ptr<ui::ImageView> loginView_;
  std::shared_ptr<ui::Button> backButton_;
  std::shared_ptr<ui::Button> skipButton_;
  std::shared_ptr<ui::Button> loginViewBackButton_;
  std::shared_ptr<ui::Button> skipLoginButton_;
  std::shared_ptr<ui::ImageView> loginImageView_;
  std::shared_ptr<ui::Button> followButton_;
  bool isFollowed_ = false;
  bool isSkipGame_ = false;
  std::string score_;
  bool ending_ = false;
};

}  // namespace kv
