/*
 * Declares the router the app installs, which overrides every ScreenRouter hook. Some screens have
 * two factories: one for a caller holding only an id, one for a caller holding the loaded model.
 * The share sheet and the Weibo card return the chosen item or the text to send through their
 * callbacks. The shell accessors give callers the window, the tab controller and the front screen
 * without holding them. installIfNeeded is the one way an instance is put in place.
 */
#pragma once
// The router the app installs: it knows every screen's class and the application delegate's
// shell. See base/ScreenRouter.h.
#include "base/ScreenRouter.h"

namespace kv {

class AppScreenRouter : public ScreenRouter {
 public:
  // Installs a new AppScreenRouter unless one is installed already.
  static void installIfNeeded();

  // Picture screens also take a topic id alongside the picture or its id.
  ui::ViewControllerPtr pictureScreen(const Text& pictureId, const Text& topicId) override;
  ui::ViewControllerPtr pictureScreen(const std::shared_ptr<PictureModel>& picture, const Text& topicId) override;
  // `index` is the page in `pictures` the pager opens on.
  ui::ViewControllerPtr picturePagerScreen(const ModelList<PictureModel>& pictures, std::int64_t index,
                                           const Text& topicId) override;
  ui::ViewControllerPtr topicScreen(const std::shared_ptr<TopicModel>& topic) override;
  ui::ViewControllerPtr topicScreen(const Text& topicId) override;
  ui::ViewControllerPtr userScreen(const std::shared_ptr<UserModel>& user) override;
  ui::ViewControllerPtr articleScreen(const Text& articleId) override;
  ui::ViewControllerPtr articleScreen(const std::shared_ptr<ArticleModel>& article) override;
  ui::ViewControllerPtr recommendScreen(const std::shared_ptr<RecommendModel>& recommend) override;
  ui::ViewControllerPtr goodsScreen(const Text& pictureId, const std::shared_ptr<GoodsModel>& goods) override;
  // `url` may be absent, so the screen can be built without a page.
  ui::ViewControllerPtr webScreen(const std::string& title, const std::optional<fnd::URL>& url,
                                  bool showToolbar) override;
  ui::ViewControllerPtr watermarkLibraryScreen() override;
  ui::ViewControllerPtr cameraScreen() override;
  ui::ViewControllerPtr pinScreen(const gfx::ImagePtr& photo, const Text& text) override;
  // Receives the photo together with the pin's text and its position in the photo, plus the goods
  // type and goods item.
  ui::ViewControllerPtr publishScreen(const gfx::ImagePtr& photo, const Text& title, const Text& pinText,
                                      gfx::Point pinPosition, long goodsType,
                                      const std::shared_ptr<GoodsModel>& goods) override;
  ui::ViewControllerPtr picturePinScreen(const std::shared_ptr<PictureModel>& picture) override;
  ui::ViewControllerPtr settingsScreen() override;
  ui::ViewControllerPtr favoritesScreen() override;
  void showLoginCard() override;
  void showShareSheet(std::vector<std::string> extras, std::function<void(std::int64_t item)> selected) override;
  void showWeiboCard(const std::string& text, std::function<void(const std::string& text)> send) override;

  std::shared_ptr<ui::Window> window() const override;
  std::shared_ptr<ui::TabBarController> tabs() const override;
  ui::ViewControllerPtr frontScreen() const override;
  // Classifies a screen into a ScreenKind, so callers can branch without knowing the concrete
  // screen classes.
  ScreenKind kindOf(const ui::ViewControllerPtr& screen) const override;
  // Tab selection and the messages badge are forwarded to the shell.
  void selectTab(ShellTab tab) override;
  void badgeMessagesTab() override;
  void unbadgeMessagesTab() override;
};

}  // namespace kv
