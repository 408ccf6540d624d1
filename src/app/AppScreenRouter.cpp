/*
 * The app's ScreenRouter. Each factory returns a new controller built from its arguments and does
 * not show it. The shell queries and actions work over the window and tab bar that the AppDelegate
 * owns. installIfNeeded must run before anything routes, and the delegate calls it first at
 * launch. Shell lookups return null or do nothing when the delegate or window is missing, and
 * reading the tabs builds the tab bar on first use.
 */
#include "app/AppScreenRouter.h"

#include "account/LoginPopView.h"
#include "app/AppDelegate.h"
#include "app/KVTabBarController.h"
#include "camera/CameraViewController.h"
#include "feeds/feature/FeatureDetailsViewController.h"
#include "feeds/recommend/RecommendViewController.h"
#include "feeds/topic/TopicDetailViewController.h"
#include "goods/GoodsDetailViewController.h"
#include "picture/PictureDetailPageViewController.h"
#include "picture/PictureDetailViewController.h"
#include "pin/PicturePinViewController.h"
#include "pin/PinPhotoViewController.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/core/application.h"
#include "profile/FavoriteViewController.h"
#include "profile/ProfileViewController.h"
#include "publish/SendPhotoViewController.h"
#include "settings/SettingViewController.h"
#include "share/ShareActionSheet.h"
#include "share/ShareWeiboPopView.h"
#include "watermark/WatermarkLibraryViewController.h"
#include "web/KVWebViewController.h"

namespace kv {

namespace {

std::shared_ptr<KVTabBarController> shellTabs() {
  // Null when the application's delegate is not an AppDelegate; otherwise the delegate's tab bar,
  // which is built on first read.
  auto delegate = AppDelegate::shared();
  return delegate ? delegate->tabBarController() : nullptr;
}

}  // namespace

void AppScreenRouter::installIfNeeded() {
  // dynamic_cast gives null for no router or another type, so only then is a new AppScreenRouter
  // installed; repeated calls keep the first instance.
  if (!dynamic_cast<AppScreenRouter*>(ScreenRouter::shared()))
    ScreenRouter::install(std::make_shared<AppScreenRouter>());
}

// --- Screens -----------------------------------------------------------------------------------

ui::ViewControllerPtr AppScreenRouter::pictureScreen(const Text& pictureId, const Text& topicId) {
  // The factories only construct; pushing or presenting is left to the caller.
  return std::make_shared<PictureDetailViewController>(pictureId, topicId);
}

ui::ViewControllerPtr AppScreenRouter::pictureScreen(const std::shared_ptr<PictureModel>& picture,
                                                     const Text& topicId) {
  return std::make_shared<PictureDetailViewController>(picture, topicId);
}

ui::ViewControllerPtr AppScreenRouter::picturePagerScreen(const ModelList<PictureModel>& pictures, std::int64_t index,
                                                          const Text& topicId) {
  // The index is passed through as it is, with no check against the list's size.
  return std::make_shared<PictureDetailPageViewController>(pictures, index, topicId);
}

// Topic and article screens can be built from a full model or from an id alone.
ui::ViewControllerPtr AppScreenRouter::topicScreen(const std::shared_ptr<TopicModel>& topic) {
  return std::make_shared<TopicDetailViewController>(topic);
}

ui::ViewControllerPtr AppScreenRouter::topicScreen(const Text& topicId) {
  return std::make_shared<TopicDetailViewController>(topicId);
}

ui::ViewControllerPtr AppScreenRouter::userScreen(const std::shared_ptr<UserModel>& user) {
  return std::make_shared<ProfileViewController>(user);
}

ui::ViewControllerPtr AppScreenRouter::articleScreen(const Text& articleId) {
  return std::make_shared<FeatureDetailsViewController>(articleId);
}

ui::ViewControllerPtr AppScreenRouter::articleScreen(const std::shared_ptr<ArticleModel>& article) {
  return std::make_shared<FeatureDetailsViewController>(article);
}

ui::ViewControllerPtr AppScreenRouter::recommendScreen(const std::shared_ptr<RecommendModel>& recommend) {
  return std::make_shared<RecommendViewController>(recommend);
}

ui::ViewControllerPtr AppScreenRouter::goodsScreen(const Text& pictureId, const std::shared_ptr<GoodsModel>& goods) {
  return std::make_shared<GoodsDetailViewController>(pictureId, goods);
}

ui::ViewControllerPtr AppScreenRouter::webScreen(const std::string& title, const std::optional<fnd::URL>& url,
                                                 bool showToolbar) {
  // The toolbar flag is fixed at construction; title and URL are set afterwards, and an empty URL
  // is passed through unchanged.
  auto web = std::make_shared<KVWebViewController>(showToolbar);
  web->setTitle(title);
  web->setURL(url);
  return web;
}

ui::ViewControllerPtr AppScreenRouter::watermarkLibraryScreen() {
  return std::make_shared<WatermarkLibraryViewController>();
}

ui::ViewControllerPtr AppScreenRouter::cameraScreen() { return std::make_shared<CameraViewController>(); }

ui::ViewControllerPtr AppScreenRouter::pinScreen(const gfx::ImagePtr& photo, const Text& text) {
  return std::make_shared<PinPhotoViewController>(photo, text);
}

ui::ViewControllerPtr AppScreenRouter::publishScreen(const gfx::ImagePtr& photo, const Text& title, const Text& pinText,
                                                     gfx::Point pinPosition, long goodsType,
                                                     const std::shared_ptr<GoodsModel>& goods) {
  // All publish arguments go straight to the controller; nothing is checked here.
  return std::make_shared<SendPhotoViewController>(photo, title, pinText, pinPosition, goodsType, goods);
}

ui::ViewControllerPtr AppScreenRouter::picturePinScreen(const std::shared_ptr<PictureModel>& picture) {
  return std::make_shared<PicturePinViewController>(picture);
}

ui::ViewControllerPtr AppScreenRouter::settingsScreen() { return std::make_shared<SettingViewController>(); }

ui::ViewControllerPtr AppScreenRouter::favoritesScreen() { return std::make_shared<FavoriteViewController>(); }

// Makes a new card on each call, laid out by make() for the current WeChat state before show().
void AppScreenRouter::showLoginCard() { LoginPopView::make()->show(); }

void AppScreenRouter::showShareSheet(std::vector<std::string> extras, std::function<void(std::int64_t item)> selected) {
  // The sheet is shown first, and its selection callback is attached right after.
  auto sheet = ShareActionSheet::initWithOtherlItem(std::move(extras));
  sheet->show();
  sheet->setItemSelectedBlock(std::move(selected));
}

void AppScreenRouter::showWeiboCard(const std::string& text, std::function<void(const std::string& text)> send) {
  // As with the share sheet, the card is shown before its send callback is attached.
  auto card = ShareWeiboPopView::initWithText(text);
  card->show();
  card->setShareWeiboActionBlock(std::move(send));
}

// --- The shell ---------------------------------------------------------------------------------

std::shared_ptr<ui::Window> AppScreenRouter::window() const {
  // Prefers the delegate's window, and falls back to the application's key window when the
  // delegate is another type or has no window yet.
  if (auto delegate = AppDelegate::shared(); delegate && delegate->window()) return delegate->window();
  return ui::Application::shared()->keyWindow();
}

std::shared_ptr<ui::TabBarController> AppScreenRouter::tabs() const { return shellTabs(); }

// Returns the root when it is not the shell's tab bar or no tab is selected. Inside a selected
// navigation controller it returns the visible controller. Otherwise it returns the selected
// controller itself, as for the camera placeholder.
ui::ViewControllerPtr AppScreenRouter::frontScreen() const {
  auto window = this->window();
  if (!window) return nullptr;
  ui::ViewControllerPtr root = window->rootViewController();
  auto tabs = std::dynamic_pointer_cast<KVTabBarController>(root);
  if (!tabs) return root;
  ui::ViewControllerPtr selected = tabs->selectedViewController();
  if (!selected) return root;
  if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(selected))
    return navigation->visibleViewController();
  return selected;
}

ScreenKind AppScreenRouter::kindOf(const ui::ViewControllerPtr& screen) const {
  // Checked by dynamic cast, so subclasses count too, and the first match wins; anything else is
  // Other.
  if (std::dynamic_pointer_cast<ProfileViewController>(screen)) return ScreenKind::Profile;
  if (std::dynamic_pointer_cast<PictureDetailViewController>(screen)) return ScreenKind::Picture;
  if (std::dynamic_pointer_cast<PictureDetailPageViewController>(screen)) return ScreenKind::PicturePager;
  return ScreenKind::Other;
}

void AppScreenRouter::selectTab(ShellTab tab) {
  auto tabs = shellTabs();
  // The ShellTab value is used directly as the index into the shell's tab order.
  const auto index = static_cast<std::size_t>(tab);
  // Set only when it differs, so selecting the current tab does nothing; without a shell nothing
  // happens.
  if (tabs && tabs->selectedIndex() != index) tabs->setSelectedIndex(index);
}

void AppScreenRouter::badgeMessagesTab() {
  // Without a shell the badge is neither added nor removed.
  if (auto tabs = shellTabs()) tabs->addNewMessageBadge();
}

void AppScreenRouter::unbadgeMessagesTab() {
  if (auto tabs = shellTabs()) tabs->removeNewMessageBadge();
}

}  // namespace kv
