#pragma once
// What the feature-article tests share: the development server over the sample community with
// its own pictures, the app's five-tab shell, and the article screen pushed onto the home tab as
// a link or a push opens it, with its parts at hand.
#include <memory>
#include <string>

#include "Managers/GlobalManager.h"
#include "feeds/feature/FeatureDetailsViewController.h"
#include "feeds/feature/FeatureHeaderView.h"
#include "feeds/feature/FeatureTableViewCell.h"
#include "models/RecordModels.h"
#include "network/KVHTTPRequest.h"
#include "platform/automation/driver.h"
#include "platform/ui/core/screen.h"
#include "services/refresh/refresh_header.h"
#include "tests/app/account/account_test_env.h"
#include "tests/app/feeds/timeline_cards_env.h"

namespace kvtest {

class FeatureEnvironment : public TimelineCardsEnvironment {
 protected:
  // The screen pushed onto the home tab (the shell shown first when it is not), after `settle`
  // seconds: 0.3 s for the first load, and the push.
  std::shared_ptr<kv::FeatureDetailsViewController> open(std::shared_ptr<kv::FeatureDetailsViewController> screen,
                                                         double settle = 1) {
    if (!window) showTabs();
    kv::GlobalManager::sharedManager()->pushOnCurrentNavigation(screen);
    loop.runFor(settle);
    loop.runUntilIdle();
    if (!driver) driver = std::make_unique<automation::Driver>(window);
    return screen;
  }
  std::shared_ptr<kv::FeatureDetailsViewController> openById(const kv::Text& id, double settle = 1) {
    return open(std::make_shared<kv::FeatureDetailsViewController>(id), settle);
  }

  // The article as the app reads it, with the sign-in parameters of whoever is signed in.
  std::shared_ptr<kv::ArticleModel> readArticle(const std::string& id) {
    fnd::Value parameters = {{"article", id}};
    if (const auto& signIn = kv::AccountManager::sharedManager()->userData()) parameters.update(*signIn);
    std::shared_ptr<kv::ArticleModel> out;
    auto request = std::make_shared<kv::KVHTTPRequest>(
        kv::ModelClassTable{{"article_detail", &kv::FeatureDetailModel::classInfo()}});
    request->getRequest<kv::FeatureDetailModel>(
        "article_detail", parameters,
        [&](const std::shared_ptr<kv::FeatureDetailModel>& answer) { out = answer->article; },
        [](const fnd::Error& error) { ADD_FAILURE() << error.message; });
    loop.runUntilIdle();
    return out;
  }

  static kv::FeatureDetailsView& details(const std::shared_ptr<kv::FeatureDetailsViewController>& screen) {
    return *screen->detailsView();
  }
  static ui::TableView& table(const std::shared_ptr<kv::FeatureDetailsViewController>& screen) {
    return *screen->detailsView()->tableView();
  }
  static std::shared_ptr<svc::RefreshHeader> pullDown(const std::shared_ptr<kv::FeatureDetailsViewController>& screen) {
    return svc::refreshHeader(table(screen));
  }
  // The row showing picture `row`, scrolled into view.
  std::shared_ptr<kv::FeatureTableViewCell> row(const std::shared_ptr<kv::FeatureDetailsViewController>& screen,
                                                int index) {
    auto& list = table(screen);
    list.scrollToRowAtIndexPath(ui::IndexPath::forRow(index, 0), ui::TableViewScrollPosition::Top, false);
    list.layoutIfNeeded();
    loop.runUntilIdle();  // its photo
    return std::dynamic_pointer_cast<kv::FeatureTableViewCell>(
        list.cellForRowAtIndexPath(ui::IndexPath::forRow(index, 0)));
  }

  // The screen on top of the home tab now.
  ui::ViewControllerPtr topScreen() { return homeNavigation()->topViewController(); }

  static gfx::Point centreOf(const ui::View& view) { return view.convertRect(view.bounds(), nullptr).center(); }

  // A user, picture or goods record made from `json`.
  template <class M>
  static std::shared_ptr<M> record(const fnd::Value& json) {
    auto made = M::fromJSON(json);
    EXPECT_TRUE(made.ok());
    return made.ok() ? made.value() : std::make_shared<M>();
  }

  std::unique_ptr<automation::Driver> driver;
};

// The first label in `root`'s tree that shows `text`, or null.
inline std::shared_ptr<ui::Label> labelWithText(const ui::ViewPtr& root, const std::string& text) {
  if (!root) return nullptr;
  if (auto label = std::dynamic_pointer_cast<ui::Label>(root); label && label->text() == text) return label;
  for (const auto& child : root->subviews())
    if (auto found = labelWithText(child, text)) return found;
  return nullptr;
}

inline const ui::ScreenModel kThreeScreens[] = {ui::ScreenModel::Phone320x568, ui::ScreenModel::Phone375x667,
                                                ui::ScreenModel::Phone414x736};

}  // namespace kvtest
