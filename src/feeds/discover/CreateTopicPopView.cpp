/*
 * Builds the topic-creation card: a web view showing the rules page and, below it, a create
 * button. The card is made with create(), which finishes setup only after a shared pointer owns
 * it. If the rules page fails, the card tries once to load a cached copy of the plain rules
 * address. The button's handler takes the card off screen first. It then checks login and points,
 * sets the camera's topic keys in user defaults and presents the camera.
 */
#include "feeds/discover/CreateTopicPopView.h"

#include <cctype>
#include <charconv>

#include "Managers/AccountManager.h"
#include "Managers/AppConstants.h"
#include "Managers/GlobalManager.h"
#include "base/RoundedCorners.h"
#include "base/ScreenRouter.h"
#include "network/KVNetworkConfigManager.h"
#include "platform/foundation/url.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/web/web_cache.h"
#include "share/InvitePopView.h"

namespace kv {

// commonInit needs shared_from_this for the web view's delegate, so it can only run once the
// shared pointer exists, not in the constructor.
std::shared_ptr<CreateTopicPopView> CreateTopicPopView::create() {
  auto card = std::make_shared<CreateTopicPopView>();
  card->commonInit();
  return card;
}

CreateTopicPopView::CreateTopicPopView() = default;

std::string CreateTopicPopView::rulesAddress(bool signedIn) {
  std::string address = KVNetworkConfigManager::sharedManager()->productionURLString() + kRulesPath + "?" + kRulesQuery;
  const auto& userData = AccountManager::sharedManager()->userData();
  // With no user data, or data that is not an object, the address stays
  // "<production><kRulesPath>?ver=1.5" even for a signed-in user.
  if (!signedIn || !userData || !userData->is_object()) return address;
  const auto& allowed = fnd::URLCharacterSet::queryValueAllowed();
  for (const auto& [key, value] : userData->items()) {
    address += "&" + fnd::percentEncode(key, allowed) + "=" + fnd::percentEncode(parameterText(value), allowed);
  }
  return address;
}

long long CreateTopicPopView::topicCost(const Text& cost) {
  if (!cost) return 0;
  std::string_view text = *cost;
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  // Only one '+' is dropped: " +30" gives 30, but "++5" leaves "+5", which from_chars rejects, so
  // it gives 0.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  long long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits stop at the first non-digit, so "30 points" gives 30. Text with no leading number, or a
  // number too large for long long, gives 0. A leading '-' is parsed, so "-5" gives -5.
  return ec == std::errc() ? value : 0;
}

void CreateTopicPopView::commonInit() {
  const gfx::Size area = contentView()->bounds().size;
  const double c = area.width, d = area.height;

  // The web view takes all but the bottom 65 points. With a 400-point-high area it is 335 high,
  // and the button sits at y = 400 - 15 - 35 = 350 with 10-point side margins.
  webView_ = std::make_shared<ui::WebView>(gfx::Rect{0, 0, c, d - 65});
  webView_->setDelegate(std::static_pointer_cast<CreateTopicPopView>(shared_from_this()));
  contentView()->addSubview(webView_);
  // A rules address that does not form a request loads nothing and leaves the web view blank.
  if (auto request = ui::WebRequest::withURLString(rulesAddress(AccountManager::sharedManager()->isAlreadyLogged())))
    webView_->loadRequest(*request);

  constexpr double kMargin = 10, kButtonHeight = 35, kBottom = 15;
  createButton_ = std::make_shared<ui::Button>(
      gfx::Rect{kMargin, d - kBottom - kButtonHeight, c - 2 * kMargin, kButtonHeight});
  createButton_->setBackgroundColor(kButtonColor);
  addRoundedCorners(*createButton_, 4);
  createButton_->titleLabel()->setFont(gfx::Font::systemFont(style::kBodyTextSize));
  createButton_->setTitleColor(gfx::Color::whiteColor(), ui::ControlStates::Normal);
  createButton_->setImage(gfx::Image::named(kButtonImage), ui::ControlStates::Normal);
  createButton_->setTitle(std::string(kButtonTitle), ui::ControlStates::Normal);
  createButton_->setTitleEdgeInsets({0, 5, 0, 0});
  createButton_->setAccessibilityIdentifier("createTopic.create");
  createButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                           fnd::weakBind(this, &CreateTopicPopView::createButtonPressed));
  contentView()->addSubview(createButton_);
}

void CreateTopicPopView::closeNow() {
  // Holds a strong reference so the card outlives its own removeFromSuperview, which may drop the
  // last other reference.
  auto keep = shared_from_this();
  // Iterates a copy, because each removal changes the subviews list.
  for (const auto& view : std::vector<ui::ViewPtr>(subviews())) view->removeFromSuperview();
  removeFromSuperview();
}

void CreateTopicPopView::createButtonPressed() {
  closeNow();
  if (!AccountManager::checkForLoginWithSheet()) return;
  const auto& user = AccountManager::sharedManager()->userModel();
  // A missing user or cost counts as 0, so with no user model, 0 points against a cost of 0 passes
  // the check.
  const long long cost = topicCost(user ? user->create_theme_cost : std::nullopt);
  const long long points = user ? user->point : 0;
  if (points < cost) {
    InvitePopView::initWithFromType(InviteFromTypeCreateTopic)->show();
    return;
  }
  // These keys are written before the router and current controller are checked, so they stay set
  // even when nothing ends up presented.
  auto defaults = fnd::UserDefaults::standard();
  defaults->setBool(UDKeyNameUploadInTopic, false);
  defaults->setBool(UDKeyNameCreateTopic, true);
  defaults->removeObjectForKey(UDKeyNameTopicData);

  auto router = ScreenRouter::shared();
  if (!router) return;
  auto camera = ui::NavigationController::withRootViewController(router->cameraScreen());
  auto current = GlobalManager::sharedManager()->currentViewController();
  if (!current) return;
  // Presents from the current screen's navigation controller when it has one, else from the screen
  // itself.
  ui::ViewControllerPtr presenter = current->navigationController();
  if (!presenter) presenter = current;
  presenter->presentViewController(camera, true);
}

void CreateTopicPopView::webViewDidFailLoad(ui::WebView& webView, const fnd::Error&) {
  // Once: should the cached copy itself fail, nothing more is tried.
  if (triedCachedRules_) return;
  // Uses the address without sign-in parameters, which is the form the cache is checked for.
  auto plain = ui::WebRequest::withURLString(rulesAddress(false));
  if (!plain || !ui::WebCache::shared()->cachedAnswer(plain->url)) return;
  // Set only once a cached answer exists, so a failure with nothing cached leaves later failures
  // free to check again.
  triedCachedRules_ = true;
  plain->cachePolicy = ui::URLRequestCachePolicy::ReturnCacheDataElseLoad;
  plain->timeoutInterval = kCachedRulesTimeout;
  webView.loadRequest(*plain);
}

}  // namespace kv
