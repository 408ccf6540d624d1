/*
 * Builds the first-launch intro and runs it from quiz to ending. commonInit places the quiz web
 * view with its hidden corner buttons, then the login page, hidden until it slides in; the web
 * view's callbacks reveal those buttons and push the login page when a score is submitted. Each
 * login path ends in loginEnded or showLoginFailureAlert, and every way out goes through
 * removeView. removeView runs once, tears the view down, records the launch flag, and then offers
 * the score card or the push card. Button handlers hold the view weakly, while the animation and
 * login closures capture a strong `self`, which keeps the view alive until they run.
 */
#include "onboarding/AppIntroGameView.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "Managers/APNSPushManager.h"
#include "Managers/AccountManager.h"
#include "Managers/AppConstants.h"
#include "Managers/GlobalManager.h"
#include "Managers/ShareContents.h"
#include "Managers/ShareManager.h"
#include "account/KavelinLoginManager.h"
#include "base/ImageAddress.h"
#include "base/LoadFailure.h"
#include "base/Style.h"
#include "onboarding/GameSharePopView.h"
#include "onboarding/PushOAuthPopView.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/image.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/view_animation.h"
#include "platform/ui/core/window.h"
#include "services/hud/progress_hud.h"
#include "services/qq/qq_client.h"
#include "services/social/social_service.h"
#include "services/web_image/image_cache.h"
#include "services/wechat/wechat_client.h"

namespace kv {
namespace {

// Rows on the login page: two rows of kRowHeight with kRowGap between them, stacked up from the
// bottom margin in buildLoginView.
constexpr double kRowHeight = 44;
constexpr double kRowGap = 10;
constexpr char kDefaultOfficialWeiboId[] = "5681247390";

// The screen-size classes the intro lays out by: the main screen's height is (about) `height`.
bool screenIs(double height) {
  // A height matches only when it equals `height` within double epsilon; any other screen falls to
  // the caller's last branch (for example 32 in cornerButtonTop).
  return std::fabs(ui::Screen::main().bounds().height() - height) < std::numeric_limits<double>::epsilon();
}

// The top of the quiz's and the login page's corner buttons.
double cornerButtonTop() { return screenIs(480) ? 25 : 32; }

// The screen the logins present their pages over: the root screen of the app's window.
std::shared_ptr<ui::ViewController> loginPresenter() {
  // With no app window the logins get a null presenter.
  auto window = GlobalManager::appWindow();
  return window ? window->rootViewController() : nullptr;
}

// A missing error, or any other code, counts as a real failure, so the failure alert is shown.
bool cancelledByUser(const std::optional<fnd::Error>& error) { return error && error->code == svc::kSocialCancelled; }

// Only the x origin moves; y and size stay as they are.
void setFrameX(ui::View& view, double x) {
  gfx::Rect frame = view.frame();
  frame.origin.x = x;
  view.setFrame(frame);
}

}  // namespace

// The parts are built only after the object is owned by a shared_ptr, because the actions later
// call shared_from_this, which needs that ownership.
std::shared_ptr<AppIntroGameView> AppIntroGameView::init() {
  auto intro = std::make_shared<AppIntroGameView>();
  intro->commonInit();
  return intro;
}

AppIntroGameView::AppIntroGameView() : View(ui::Screen::main().bounds()) {}

std::string AppIntroGameView::scoreShareLink(const std::string& siteRoot, const std::optional<std::string>& postHash) {
  const std::string home = siteRoot + "/web-games/1/#/home";
  // A present but empty hash still appends "?post_hash=" with nothing after it.
  return postHash ? home + "?post_hash=" + *postHash : home;
}

std::string AppIntroGameView::scoreShareTitle(const std::string& score) {
  // Leading spaces are skipped and then digits are parsed up to the first non-digit: "75" gives 75
  // and the second title, "59.9" gives 59 and the first, and "" or "abc" leaves 0 and the first.
  long value = 0;
  const char* begin = score.data();
  while (begin < score.data() + score.size() && *begin == ' ') ++begin;
  // The parse result is ignored, so when no digits are found `value` keeps its 0.
  std::from_chars(begin, score.data() + score.size(), value);
  return value < 60 ? "生活中，我真的是如此随性吗？" : "生活中，我真的是如此讲究吗？";
}

std::string AppIntroGameView::officialWeiboId() {
  return fnd::Settings::shared().text("intro.officialWeiboId", kDefaultOfficialWeiboId);
}

void AppIntroGameView::onTap(ui::Button& button, void (AppIntroGameView::*action)()) {
  button.addAction(this, ui::ControlEvent::TouchUpInside, fnd::weakBind(this, action));
}

// --- Construction ----------------------------------------------------------------------------

void AppIntroGameView::commonInit() {
  const double W = bounds().width();
  gameWebView_ = GameWebView::initWithFrame(bounds());
  addSubview(gameWebView_);

  // The button sits 15 points from the right edge (W - 65 + 50 = W - 15), matching the back
  // button's 15 on the left; it stays hidden until the page finishes loading or asks for it.
  skipButton_ = std::make_shared<ui::Button>(gfx::Rect{W - 65, cornerButtonTop(), 50, 30});
  skipButton_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
  skipButton_->setTitle(std::string(kSkipTitle), ui::ControlStates::Normal);
  skipButton_->titleLabel()->setFont(gfx::Font::systemFont(style::kTitleTextSize));
  skipButton_->setTitleColor(style::kSecondaryText, ui::ControlStates::Normal);
  skipButton_->setImage(gfx::Image::named("game_skip"), ui::ControlStates::Normal);
  skipButton_->setImageEdgeInsets({0, 32, 0, 0});
  skipButton_->setTitleEdgeInsets({0, -18, 0, 0});
  skipButton_->setAccessibilityIdentifier("intro.skip");
  onTap(*skipButton_, &AppIntroGameView::skipGameButtonPressed);
  skipButton_->setHidden(true);
  gameWebView_->addSubview(skipButton_);

  backButton_ = std::make_shared<ui::Button>(gfx::Rect{15, cornerButtonTop(), 50, 30});
  backButton_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
  backButton_->setImage(gfx::Image::named("game_back"), ui::ControlStates::Normal);
  backButton_->setAccessibilityIdentifier("intro.back");
  onTap(*backButton_, &AppIntroGameView::backItemPressed);
  backButton_->setHidden(true);
  gameWebView_->addSubview(backButton_);

  // The login page must exist before the callbacks below are installed, because they touch
  // loginImageView_ and skipLoginButton_.
  buildLoginView();
  loginView_->setHidden(true);
  addSubview(loginView_);

  // A submission that is not an object, or has no "score", leaves the score empty. Submitting
  // clears the skip flag and hides the skip-login button that an earlier skip may have shown, so a
  // played quiz reaches the login page without the way on that skips login.
  gameWebView_->setSubmitResultBlock(fnd::weakBind(this, [](AppIntroGameView& self, const fnd::Value& submission) {
    auto score = submission.is_object() ? submission.find("score") : submission.end();
    self.score_ = submission.is_object() && score != submission.end() ? fnd::queryValueText(*score) : std::string();
    self.isSkipGame_ = false;
    if (self.skipLoginButton_) self.skipLoginButton_->setHidden(true);
    self.pushLoginView();
  }));
  gameWebView_->setWebFinishLoadBlock(
      fnd::weakBind(this, [](AppIntroGameView& self) { self.skipButton_->setHidden(false); }));
  gameWebView_->setShowBackButtonBlock(fnd::weakBind(this, [](AppIntroGameView& self, bool show) {
    self.backButton_->setHidden(!show);
    // The tip image depends on the login state at the moment the back button appears;
    // skipGameButtonPressed puts the logo back.
    if (show)
      self.loginImageView_->setImage(gfx::Image::named(
          AccountManager::sharedManager()->isAlreadyLogged() ? "appIntro_login_tip2" : "appIntro_login_tip"));
  }));
  gameWebView_->setShowSkipButtonBlock(
      fnd::weakBind(this, [](AppIntroGameView& self, bool show) { self.skipButton_->setHidden(!show); }));
}

void AppIntroGameView::buildLoginView() {
  const double W = bounds().width(), H = bounds().height();
  gfx::ImagePtr background;
  // Any missing step (sub-bundle, file or decode) leaves the background null, and the page is
  // still built.
  if (auto bundle = fnd::Bundle::main().subBundle("AppIntro"))
    if (auto file = bundle->pathForResource("appIntro_background", "jpg"))
      if (auto image = gfx::Image::fromFile(*file, 2)) background = *image;
  loginView_ = std::make_shared<ui::ImageView>(background);
  loginView_->setFrame(bounds());
  loginView_->setUserInteractionEnabled(true);

  // The picture's top depends on the screen class; its height is W * 0.75625, so it scales with
  // the width.
  const double pictureTop = screenIs(480) ? 40 : screenIs(568) ? 60 : 100;
  loginImageView_ = std::make_shared<ui::ImageView>(gfx::Image::named("appIntro_login_logo"));
  loginImageView_->setFrame({0, pictureTop, W, W * 0.75625});
  loginView_->addSubview(loginImageView_);

  auto defaults = fnd::UserDefaults::standard();
  // The login platform key is read first and the OAuth platform key is the fallback. A platform
  // with a valid token replaces the login buttons with the start button and leaves out the
  // skip-login button.
  std::optional<std::string> platform = defaults->stringForKey(AccountKeys::LoginOAuthPlatform);
  if (!platform) platform = defaults->stringForKey(AccountKeys::OAuthPlatform);
  const bool validAuthorization = platform && svc::SocialService::shared()->isAuthorizedWithValidToken(*platform);

  const double bottom = screenIs(480) ? 80 : 120;
  // For H = 568 with bottom 120, y2 = 568 - 120 - 44 = 404 and y1 = 404 - 10 - 44 = 350.
  const double y1 = H - bottom - kRowHeight - kRowGap - kRowHeight, y2 = H - bottom - kRowHeight;
  const gfx::Rect fullRow1{35, y1, W - 70, kRowHeight}, fullRow2{35, y2, W - 70, kRowHeight};
  const bool wechat = svc::WechatClient::shared()->isWXAppInstalled();
  const bool qq = svc::QQClient::shared()->isQQInstalled();
  auto add = [this](const std::shared_ptr<ui::Button>& button, const std::string& identifier,
                    void (AppIntroGameView::*action)()) {
    button->setAccessibilityIdentifier(identifier);
    onTap(*button, action);
    loginView_->addSubview(button);
  };
  if (validAuthorization) {
    auto start = loginButtonWithFrame(fullRow1, nullptr, kStartTitle);
    start->titleLabel()->setFont(gfx::Font::systemFont(style::kTitleTextSize));
    add(start, "intro.start", &AppIntroGameView::startButtonPressed);
  } else {
    add(loginButtonWithFrame(fullRow1, gfx::Image::named("appIntro_login_weibo"), kWeiboTitle),
        loginIdentifier(svc::kPlatformSina), &AppIntroGameView::weiboButtonPressed);
    // For W = 320, half = 120: WeChat spans 35 to 155 and QQ spans 165 to 285, which leaves 35
    // points on each side as the full rows do.
    const double half = (W - 80) / 2;
    if (wechat)
      add(loginButtonWithFrame({35, y2, half, kRowHeight}, gfx::Image::named("appIntro_login_wechat"), kWechatTitle),
          loginIdentifier(svc::kPlatformWechatSession), &AppIntroGameView::wechatButtonPressed);
    if (qq)
      add(loginButtonWithFrame(wechat ? gfx::Rect{35 + half + 10, y2, half, kRowHeight} : fullRow2,
                               gfx::Image::named("appIntro_login_qq"), kQQTitle),
          loginIdentifier(svc::kPlatformQQ), &AppIntroGameView::qqButtonPressed);
    // With neither app installed, the phone login takes the second row.
    if (!wechat && !qq) {
      auto phone = loginButtonWithFrame(fullRow2, nullptr, kPhoneTitle);
      phone->titleLabel()->setFont(gfx::Font::systemFont(style::kTitleTextSize));
      add(phone, loginIdentifier("phone"), &AppIntroGameView::kavelinLoginButtonPressed);
    }
  }

  // The follow toggle sits 30 points above the first row. It starts selected, so a Sina login
  // follows and posts unless the user turns it off.
  followButton_ = std::make_shared<ui::Button>(gfx::Rect{35, y1 - 30, W - 70, 20});
  followButton_->setTitle(std::string(kFollowTitle), ui::ControlStates::Normal);
  followButton_->titleLabel()->setFont(gfx::Font::systemFont(style::kDetailTextSize));
  followButton_->setTitleColor(style::kSecondaryText, ui::ControlStates::Normal);
  followButton_->setTitleEdgeInsets({0, 5, 0, 0});
  followButton_->setImage(gfx::Image::named("appIntro_follow_normal"), ui::ControlStates::Normal);
  followButton_->setImage(gfx::Image::named("appIntro_follow_selected"), ui::ControlStates::Selected);
  add(followButton_, "intro.follow", &AppIntroGameView::followButtonPressed);
  followButton_->setSelected(true);
  isFollowed_ = true;

  loginViewBackButton_ = std::make_shared<ui::Button>(gfx::Rect{15, cornerButtonTop(), 50, 30});
  loginViewBackButton_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
  loginViewBackButton_->setImage(gfx::Image::named("game_back"), ui::ControlStates::Normal);
  add(loginViewBackButton_, "intro.loginBack", &AppIntroGameView::loginViewBackButtonPressed);

  // With valid authorisation skipLoginButton_ stays null, which is why every use of it checks for
  // null first.
  if (validAuthorization) return;
  skipLoginButton_ = std::make_shared<ui::Button>();
  skipLoginButton_->titleLabel()->setFont(gfx::Font::systemFont(style::kPromptTextSize));
  skipLoginButton_->setTitleColor(style::kText, ui::ControlStates::Normal);
  // With WeChat or QQ installed the button leaves without logging in; otherwise it opens the phone
  // login.
  const bool browse = wechat || qq;
  skipLoginButton_->setTitle(std::string(browse ? kBrowseTitle : kPhoneLinkTitle), ui::ControlStates::Normal);
  skipLoginButton_->sizeToFit();
  const gfx::Size size = skipLoginButton_->frame().size;
  // Centred horizontally at its fitted size, 30 points above the bottom edge.
  skipLoginButton_->setFrame({{(W - size.width) / 2, H - 30 - size.height}, size});
  add(skipLoginButton_, "intro.skipLogin",
      browse ? &AppIntroGameView::skipLoginButtonPressed : &AppIntroGameView::kavelinLoginButtonPressed);
  skipLoginButton_->setHidden(true);
}

std::shared_ptr<ui::Button> AppIntroGameView::loginButtonWithFrame(const gfx::Rect& frame, gfx::ImagePtr image,
                                                                   const std::string& title) {
  auto button = std::make_shared<ui::Button>(frame);
  button->setBackgroundColor(gfx::Color::whiteColor());
  button->layer().setCornerRadius(4);
  button->setClipsToBounds(true);
  button->titleLabel()->setFont(gfx::Font::systemFont(style::kPromptTextSize));
  button->setTitleColor(style::kText, ui::ControlStates::Normal);
  button->setImage(std::move(image), ui::ControlStates::Normal);
  button->setTitle(title, ui::ControlStates::Normal);
  button->setTitleEdgeInsets({0, 5, 0, 0});
  return button;
}

// --- The quiz's buttons and the sliding page -------------------------------------------------

void AppIntroGameView::backItemPressed() { gameWebView_->gotoBack(); }

// Skipping shows the way on without logging in and puts the logo back over any login tip.
void AppIntroGameView::skipGameButtonPressed() {
  isSkipGame_ = true;
  if (skipLoginButton_) skipLoginButton_->setHidden(false);
  loginImageView_->setImage(gfx::Image::named("appIntro_login_logo"));
  pushLoginView();
}

void AppIntroGameView::loginViewBackButtonPressed() { popLoginView(); }

void AppIntroGameView::pushLoginView() {
  const double W = bounds().width();
  // The page is first placed one width to the right, off-screen, so that it slides in from the
  // right edge.
  setFrameX(*loginView_, W);
  loginView_->setHidden(false);
  auto self = std::static_pointer_cast<AppIntroGameView>(shared_from_this());
  ui::View::animate(kSlideDuration, kSlideDelay, 0.9, 0.3, ui::AnimationOption::None, [self, W] {
    // The quiz moves only half a width to the left while the login page covers it.
    setFrameX(*self->gameWebView_, -W / 2);
    setFrameX(*self->loginView_, 0);
  });
}

void AppIntroGameView::popLoginView() {
  const double W = bounds().width();
  auto self = std::static_pointer_cast<AppIntroGameView>(shared_from_this());
  ui::View::animate(
      kSlideDuration, kSlideDelay, 0.9, 0.3, ui::AnimationOption::None,
      [self, W] {
        setFrameX(*self->gameWebView_, 0);
        setFrameX(*self->loginView_, W);
      },
      [self](bool) { self->loginView_->setHidden(true); });
}

// --- The login page's buttons ----------------------------------------------------------------

void AppIntroGameView::followButtonPressed() {
  followButton_->setSelected(!followButton_->isSelected());
  // isFollowed_ always follows the button's selected state, which is what socialLogin reads.
  isFollowed_ = followButton_->isSelected();
}

void AppIntroGameView::startButtonPressed() { removeView(); }
void AppIntroGameView::skipLoginButtonPressed() { removeView(); }
void AppIntroGameView::weiboButtonPressed() { socialLogin(svc::kPlatformSina); }
void AppIntroGameView::wechatButtonPressed() { socialLogin(svc::kPlatformWechatSession); }
void AppIntroGameView::qqButtonPressed() { socialLogin(svc::kPlatformQQ); }

void AppIntroGameView::socialLogin(const std::string& platform) {
  auto self = std::static_pointer_cast<AppIntroGameView>(shared_from_this());
  // The first handler shows a HUD when the login starts. The second hides it on failure (and shows
  // the alert unless the user cancelled), or on success turns it into text and hides it after
  // kLoginEndDelay, the same delay loginEnded uses before ending the intro.
  AccountManager::sharedManager()->loginOAuthWithPlatform(
      platform, loginPresenter(),
      [self] { svc::ProgressHUD::showHUDAddedTo(*self, true)->setRemoveFromSuperViewOnHide(true); },
      [self, platform](bool success, const std::optional<fnd::Error>& error) {
        auto hud = svc::ProgressHUD::HUDForView(*self);
        if (!success) {
          if (hud) hud->hide(true);
          if (!cancelledByUser(error)) self->showLoginFailureAlert();
          return;
        }
        if (hud) {
          hud->setMode(svc::ProgressHUDMode::Text);
          hud->setLabelText(kLoggedIn);
          hud->hide(true, kLoginEndDelay);
        }
        self->loginEnded(true, std::nullopt);
        // Only a Sina login with the toggle on posts the app and follows the official account;
        // both results are ignored.
        if (platform == svc::kPlatformSina && self->isFollowed_) {
          self->shareAppWithPlatform(svc::kPlatformSina);
          svc::SocialService::shared()->follow(svc::kPlatformSina, {officialWeiboId()}, nullptr);
        }
      });
}

void AppIntroGameView::kavelinLoginButtonPressed() {
  auto self = std::static_pointer_cast<AppIntroGameView>(shared_from_this());
  std::make_shared<KavelinLoginManager>()->loginKavelinAccountWithPhone(
      loginPresenter(), [self](bool success, const std::optional<fnd::Error>& error) {
        // Logs the outcome to stderr and then passes it on unchanged.
        std::fprintf(stderr, "login status is %d\n", success ? 1 : 0);
        self->loginEnded(success, error);
      });
}

void AppIntroGameView::loginEnded(bool success, const std::optional<fnd::Error>& error) {
  // Success ends the intro kLoginEndDelay later, a failure shows the alert, and a cancel leaves
  // the user on the login page.
  if (success) {
    auto self = std::static_pointer_cast<AppIntroGameView>(shared_from_this());
    fnd::RunLoop::main().postDelayed(kLoginEndDelay, [self] { self->removeView(); });
  } else if (!cancelledByUser(error)) {
    showLoginFailureAlert();
  }
}

void AppIntroGameView::showLoginFailureAlert() {
  // The alert's only button is kBrowseTitle, and pressing it ends the intro through
  // clickedButtonAtIndex.
  auto alert = std::make_shared<ui::AlertView>(kFailureTitle, kServerFailureText, std::string(kBrowseTitle));
  alert->setDelegate(std::static_pointer_cast<AppIntroGameView>(shared_from_this()));
  alert->show();
}

void AppIntroGameView::clickedButtonAtIndex(ui::AlertView&, int) { removeView(); }

void AppIntroGameView::shareAppWithPlatform(const std::string& platform) {
  if (platform != svc::kPlatformSina) return;
  svc::SocialService::shared()->post({svc::kPlatformSina},
                                     std::string(kAppPostText) + " " + ShareConfiguration::current().storePageURL,
                                     gfx::Image::named("LaunchImage-700"), nullptr, nullptr);
}

// --- The ending ------------------------------------------------------------------------------

void AppIntroGameView::removeView() {
  // Several roads lead here (a login's delayed ending, the buttons, the alert); the intro ends
  // once.
  if (ending_) return;
  // The flag is set before the fade starts, so any later call during the animation returns at
  // once.
  ending_ = true;
  auto self = std::static_pointer_cast<AppIntroGameView>(shared_from_this());
  ui::View::animate(
      kFadeDuration, [self] { self->setAlpha(0); },
      [self](bool) {
        // `auto` takes a local copy of the list, so removing views does not change the list being
        // walked.
        auto subviews = self->subviews();
        for (const auto& view : subviews) view->removeFromSuperview();
        self->removeFromSuperview();
        // The intro stays with the home screen (and the score card) after it ended: its page
        // and the engine behind it need not.
        self->gameWebView_->releasePage();
        auto defaults = fnd::UserDefaults::standard();
        // Once the flag is stored and synchronised, the intro counts as shown.
        defaults->setBool(UDKeyNameShowAppIntroGame, true);
        defaults->synchronize();
        // The score card needs a played quiz and WeChat installed; in every other case the push
        // card is offered directly.
        if (!self->isSkipGame_ && svc::WechatClient::shared()->isWXAppInstalled()) {
          auto card = GameSharePopView::initWithScore(self->score_);
          card->show();
          card->setShareGameFinishBlock([self] { self->shareScore(); });
        } else {
          self->showNotificationsPopView();
        }
      });
}

void AppIntroGameView::shareScore() {
  gfx::ImagePtr image;
  auto user = AccountManager::sharedManager()->userModel();
  // The avatar comes from the memory cache first and then the disk cache; with no user, no address
  // or no cached image, the share goes out without one.
  if (auto avatar = user ? imageURLWithAddress(user->icon) : std::nullopt) {
    auto cache = svc::ImageCache::sharedImageCache();
    const std::string key = avatar->absoluteString();
    image = cache->imageFromMemoryCacheForKey(key);
    if (!image) image = cache->imageFromDiskCacheForKey(key);
  }
  // WeChat's screen stays up until the user sends or cancels; the card waits for that answer.
  auto self = std::static_pointer_cast<AppIntroGameView>(shared_from_this());
  // Shares to the WeChat timeline with the score-based title and the page link. Whatever the
  // result, the push card follows kPushOfferDelay later.
  ShareManager::sharedManager()->shareImageToWeixinWithScene(
      svc::WechatSceneTimeline, scoreShareTitle(score_), std::nullopt, image, std::nullopt,
      scoreShareLink(GlobalManager::sharedManager()->baseURLString(), gameWebView_->postHash()), [self](bool) {
        fnd::RunLoop::main().postDelayed(kPushOfferDelay, [self] { self->showNotificationsPopView(); });
      });
}

void AppIntroGameView::showNotificationsPopView() {
  // Nothing is shown while the system already allows notifications. Type 0 is for a skipped quiz
  // and 1 for a played one.
  if (APNSPushManager::sharedManager()->systemNotificationsEnabled()) return;
  auto card = PushOAuthPopView::initWithType(isSkipGame_ ? 0 : 1);
  card->show();
  card->setPushOAuthActionBlock([] { APNSPushManager::sharedManager()->registerUserNotification(); });
}

}  // namespace kv
