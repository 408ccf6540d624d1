#pragma once
// Makes the app's screens for the code below them. Managers, base and the screens open a
// picture, topic, user, article or web page through the router instead of naming the screen's
// class, so those folders never include a screen or the shell: the shell (src/app) installs the
// one implementation at start-up, and the test programs install it before their first test.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "models/CoreModels.h"
#include "models/RecordModels.h"
#include "platform/foundation/url.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/core/window.h"

namespace kv {

// The shell's tabs, in their order.
enum class ShellTab : std::size_t { Home = 0, Discover = 1, Camera = 2, Messages = 3, Profile = 4 };

// The kinds of screen the code below the screens asks about.
enum class ScreenKind { Other, Profile, Picture, PicturePager };

class ScreenRouter {
 public:
  virtual ~ScreenRouter() = default;

  // The installed router; null before one is installed.
  static ScreenRouter* shared();
  // Makes `router` the one every caller reaches (null uninstalls). It outlives the singletons a
  // test drops between cases, as the program's code does.
  static void install(std::shared_ptr<ScreenRouter> router);

  // What the code below the shell asks of it, installed router or not: the router's window (else
  // the key window), its front screen (else the window's root) and its tab bar (else none).
  static std::shared_ptr<ui::Window> appWindow();
  static ui::ViewControllerPtr currentScreen();
  static std::shared_ptr<ui::TabBarController> appTabs();

  // --- Screens (each new, not yet shown) ---

  virtual ui::ViewControllerPtr pictureScreen(const Text& pictureId, const Text& topicId = std::nullopt) = 0;
  virtual ui::ViewControllerPtr pictureScreen(const std::shared_ptr<PictureModel>& picture,
                                              const Text& topicId = std::nullopt) = 0;
  // The pager over `pictures` from `index`.
  virtual ui::ViewControllerPtr picturePagerScreen(const ModelList<PictureModel>& pictures, std::int64_t index,
                                                   const Text& topicId) = 0;
  virtual ui::ViewControllerPtr topicScreen(const std::shared_ptr<TopicModel>& topic) = 0;
  virtual ui::ViewControllerPtr topicScreen(const Text& topicId) = 0;
  virtual ui::ViewControllerPtr userScreen(const std::shared_ptr<UserModel>& user) = 0;
  virtual ui::ViewControllerPtr articleScreen(const Text& articleId) = 0;
  virtual ui::ViewControllerPtr articleScreen(const std::shared_ptr<ArticleModel>& article) = 0;
  virtual ui::ViewControllerPtr recommendScreen(const std::shared_ptr<RecommendModel>& recommend) = 0;
  virtual ui::ViewControllerPtr goodsScreen(const Text& pictureId, const std::shared_ptr<GoodsModel>& goods) = 0;
  // The web screen titled `title` showing `url` (an empty page for none).
  virtual ui::ViewControllerPtr webScreen(const std::string& title, const std::optional<fnd::URL>& url,
                                          bool showToolbar) = 0;
  virtual ui::ViewControllerPtr watermarkLibraryScreen() = 0;
  virtual ui::ViewControllerPtr cameraScreen() = 0;
  // After the camera: pinning goods on `photo` (with its watermark text), then the publish form.
  virtual ui::ViewControllerPtr pinScreen(const gfx::ImagePtr& photo, const Text& text) = 0;
  virtual ui::ViewControllerPtr publishScreen(const gfx::ImagePtr& photo, const Text& title, const Text& pinText,
                                              gfx::Point pinPosition, long goodsType,
                                              const std::shared_ptr<GoodsModel>& goods) = 0;
  // Pinning goods on a published picture.
  virtual ui::ViewControllerPtr picturePinScreen(const std::shared_ptr<PictureModel>& picture) = 0;
  virtual ui::ViewControllerPtr settingsScreen() = 0;
  // The signed-in user's collected pictures.
  virtual ui::ViewControllerPtr favoritesScreen() = 0;
  // Shows the login card over the window (the login gate's).
  virtual void showLoginCard() = 0;
  // The share sheet over the window, `extras` after the platforms; `selected` gets the item
  // picked (ShareItemType), once the sheet has gone.
  virtual void showShareSheet(std::vector<std::string> extras, std::function<void(std::int64_t item)> selected) = 0;
  // The Weibo card holding `text` to edit; `send` gets the text the person sends.
  virtual void showWeiboCard(const std::string& text, std::function<void(const std::string& text)> send) = 0;

  // --- The shell ---

  // The app's window (the key window when the app has no shell, as under some tests); null
  // before launch.
  virtual std::shared_ptr<ui::Window> window() const = 0;
  // The shell's tab bar; null when the app has none.
  virtual std::shared_ptr<ui::TabBarController> tabs() const = 0;
  // The visible screen of the selected tab when the window's root is the shell's tab bar (the
  // root itself while no tab is selected); otherwise the window's root. None without a window.
  virtual ui::ViewControllerPtr frontScreen() const = 0;
  // What kind of screen `screen` is.
  virtual ScreenKind kindOf(const ui::ViewControllerPtr& screen) const = 0;
  // Selects `tab` unless it is selected already; nothing without a shell.
  virtual void selectTab(ShellTab tab) = 0;
  // Shows the messages tab's "new" images; nothing without a shell.
  virtual void badgeMessagesTab() = 0;
  // Takes them away again; nothing without a shell.
  virtual void unbadgeMessagesTab() = 0;
};

}  // namespace kv
