#include "Managers/GlobalManager.h"

#include <algorithm>

#include "Managers/AccountManager.h"
#include "Managers/AppConstants.h"
#include "Managers/ServerReadBack.h"
#include "base/MessageBannerView.h"
#include "base/ScreenRouter.h"
#include "base/TextHelpers.h"
#include "models/ListModels.h"
#include "models/MessageNewCountModel.h"
#include "network/KVHTTPRequest.h"
#include "network/KVNetworkConfigManager.h"
#include "network/KVResponse.h"
#include "platform/foundation/dispatch_queue.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/singleton.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/tab_bar.h"
#include "platform/ui/core/application.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"
#include "services/hud/progress_hud.h"
#include "services/photo_viewer/photo_browser.h"

namespace kv {

namespace {

constexpr char kLinkScheme[] = "kavelin://";

// The answers that show whether the signed-in user follows someone: profiles (the follow button,
// the counts) and their picture cards, the follows and fans lists, the users suggested, found
// and liking a picture, and the picture cards of topics, goods and related content. Each of
// the user's own follows and unfollows makes them stale.
constexpr const char* kAnswersShowingFollows[] = {"user_data",    "user_timeline", "user_fdlist",
                                                  "recommend",    "search",        "like_user_list",
                                                  "related_pics", "theme_detail",  "goods_detail"};

// The answers that show whether the signed-in user follows a topic: its page, discover's latest
// topics, home's groups (the followed one) and the topics found.
constexpr const char* kAnswersShowingTopicFollows[] = {"theme_detail", "theme_list", "topic_list", "search"};

template <size_t N>
void forgetAnswers(const char* const (&endpoints)[N]) {
  const auto request = KVHTTPRequest::manager();
  for (const char* endpoint : endpoints) request->removeCacheWithEndpoint(endpoint);
}

// Whether a raw answer says status YES; an answer without one is NO.
bool answerStatus(const AnswerObject& answer) { return KVResponse::answerStatus(answer).value_or(false); }

// Whether the counts add up to more than 0 (summed without overflow: a server may send anything).
bool hasNewMessages(const MessageNewCountModel& m) {
  const __int128 sum = __int128(m.commentCount) + m.messageCount + m.likeCount + m.pinCount + m.tagCount +
                       m.followCount + m.otherCount + m.officialCount + m.gameCount;
  return sum > 0;
}

}  // namespace

std::shared_ptr<GlobalManager> GlobalManager::sharedManager() { return fnd::Singleton<GlobalManager>::get(); }

// --- Preferences -------------------------------------------------------------------------------

GlobalManager::GlobalManager() {
  auto defaults = fnd::UserDefaults::standard();
  const fnd::Value stored = defaults->dictionaryRepresentation();
  auto load = [&](const char* key, void (GlobalManager::*setter)(bool)) {
    (this->*setter)(stored.contains(key) ? defaults->boolForKey(key) : true);
  };
  load(UDKeyNameShareLocation, &GlobalManager::setShareLocationEnabled);
  load(UDKeyNameSaveWaterToAlbum, &GlobalManager::setSaveWaterToAlbumEnabled);
  load(UDKeyNameShareMediaToWechat, &GlobalManager::setShareMediaToWechatEnabled);
}

void GlobalManager::setPreference(const char* key, bool& field, bool value) {
  field = value;
  auto defaults = fnd::UserDefaults::standard();
  defaults->setBool(key, value);
  defaults->synchronize();
}

void GlobalManager::setShareLocationEnabled(bool enabled) {
  setPreference(UDKeyNameShareLocation, shareLocationEnabled_, enabled);
}
void GlobalManager::setSaveWaterToAlbumEnabled(bool enabled) {
  setPreference(UDKeyNameSaveWaterToAlbum, saveWaterToAlbumEnabled_, enabled);
}
void GlobalManager::setShareMediaToWechatEnabled(bool enabled) {
  setPreference(UDKeyNameShareMediaToWechat, shareMediaToWechatEnabled_, enabled);
}

std::string GlobalManager::baseURLString() const { return KVNetworkConfigManager::sharedManager()->baseURLString(); }

// --- The screen in front -----------------------------------------------------------------------

std::shared_ptr<ui::Window> GlobalManager::appWindow() { return ScreenRouter::appWindow(); }

std::shared_ptr<ui::TabBarController> GlobalManager::appTabBarController() { return ScreenRouter::appTabs(); }

ui::ViewControllerPtr GlobalManager::currentViewController() const { return ScreenRouter::currentScreen(); }

void GlobalManager::showHUDWithText(const std::string& text, double afterDelay) {
  auto window = appWindow();
  if (!window) return;
  auto hud = svc::ProgressHUD::showHUDAddedTo(*window, true);
  hud->setMode(svc::ProgressHUDMode::Text);
  hud->setLabelText(text);
  hud->setRemoveFromSuperViewOnHide(true);
  hud->hide(true, afterDelay);
}

// --- Navigation --------------------------------------------------------------------------------

bool GlobalManager::pushOnCurrentNavigation(const ui::ViewControllerPtr& controller) {
  auto current = currentViewController();
  auto navigation = current ? current->navigationController() : nullptr;
  if (!navigation) return false;
  controller->setHidesBottomBarWhenPushed(true);
  return navigation->pushViewController(controller, true);
}

void GlobalManager::pushPictureDetailViewWithPictureId(const Text& pictureId) {
  if (!hasText(pictureId)) return;
  if (auto router = ScreenRouter::shared()) pushOnCurrentNavigation(router->pictureScreen(pictureId));
}

void GlobalManager::pushPictureDetailViewWithPictureModel(const std::shared_ptr<PictureModel>& pictureModel) {
  if (!pictureModel) return;
  if (auto router = ScreenRouter::shared()) pushOnCurrentNavigation(router->pictureScreen(pictureModel));
}

void GlobalManager::pushPictureDetailViewWithDataSource(const ModelList<PictureModel>& dataSource, std::int64_t index) {
  pushPictureDetailViewWithDataSource(dataSource, index, std::nullopt);
}

void GlobalManager::pushPictureDetailViewWithDataSource(const ModelList<PictureModel>& dataSource, std::int64_t index,
                                                        const Text& topicId) {
  if (index < 0 || index >= static_cast<std::int64_t>(dataSource.size())) return;
  if (auto router = ScreenRouter::shared())
    pushOnCurrentNavigation(router->picturePagerScreen(dataSource, index, topicId));
}

void GlobalManager::pushRecommendViewWithRecommendModel(const std::shared_ptr<RecommendModel>& recommendModel) {
  if (!recommendModel) return;
  if (auto router = ScreenRouter::shared()) pushOnCurrentNavigation(router->recommendScreen(recommendModel));
}

void GlobalManager::pushGoodsDetailViewWithPictureId(const Text& pictureId,
                                                     const std::shared_ptr<GoodsModel>& goodsModel) {
  if (!hasText(pictureId)) return;
  if (auto router = ScreenRouter::shared()) pushOnCurrentNavigation(router->goodsScreen(pictureId, goodsModel));
}

void GlobalManager::pushProfileViewWithUserModel(const std::shared_ptr<UserModel>& userModel) {
  if (!userModel) return;
  if (auto router = ScreenRouter::shared()) pushOnCurrentNavigation(router->userScreen(userModel));
}

void GlobalManager::pushTopicDetailViewWithTopicModel(const std::shared_ptr<TopicModel>& topicModel) {
  if (!topicModel) return;
  if (auto router = ScreenRouter::shared()) pushOnCurrentNavigation(router->topicScreen(topicModel));
}

void GlobalManager::pushTopicDetailViewWithTopicId(const Text& topicId) {
  if (!topicId) return;
  if (auto router = ScreenRouter::shared()) pushOnCurrentNavigation(router->topicScreen(topicId));
}

void GlobalManager::pushWebViewControllerWithUrlString(const Text& urlString, const Text& title, bool showToolbar) {
  if (!hasText(urlString)) return;
  auto router = ScreenRouter::shared();
  if (!router) return;
  // An address that is not a URL leaves the page empty, as a missing URL does.
  auto url = fnd::URL::parse(*urlString);
  pushOnCurrentNavigation(
      router->webScreen(title.value_or(""), url ? std::optional<fnd::URL>(*url) : std::nullopt, showToolbar));
}

void GlobalManager::pushPhotoBrowserWithUrlString(const Text& urlString) {
  if (!hasText(urlString)) return;
  auto url = fnd::URL::parse(*urlString);
  if (!url) return;
  auto browser = std::make_shared<svc::PhotoBrowser>(std::vector<fnd::URL>{*url});
  browser->setDisplaysItemCount(false);
  auto wrapper = ui::NavigationController::withRootViewController(browser);
  if (auto window = appWindow()) window->setStatusBarStyle(ui::StatusBarStyle::Default);
  auto current = currentViewController();
  auto navigation = current ? current->navigationController() : nullptr;
  if (navigation) navigation->presentViewController(wrapper, true);
}

// --- Like and follow ---------------------------------------------------------------------------

void GlobalManager::likeForPicture(const std::shared_ptr<PictureModel>& picture, Completion completion) {
  if (!picture) {
    if (completion) completion(false);
    return;
  }
  fnd::Value parameters = AccountManager::sharedManager()->signInParameters();
  parameters["type"] = "0";
  if (picture->picid) parameters["picid"] = *picture->picid;
  if (picture->owner && picture->owner->didudozed) parameters["to_user"] = *picture->owner->didudozed;
  KVHTTPRequest::manager()->postRequest(
      "add_user_event", parameters,
      [completion](const AnswerObject& answer) {
        if (completion) completion(answerStatus(answer));
      },
      [completion](const fnd::Error&) {
        if (completion) completion(false);
      },
      {.readBack =
           [picid = picture->picid.value_or("")](KVHTTPRequest::Settle settle) {
             // The picture's page says whether the signed-in user likes it.
             readCurrentPicture(picid, [settle](const std::shared_ptr<PictureModel>& found) {
               settle(KVHTTPRequest::outcomeOf(found != nullptr, found && found->has_liked));
             });
           },
       .carriedOut =
           [completion](const fnd::Value&) {
             if (completion) completion(true);
           }});
}

void GlobalManager::countLike(PictureModel& picture, const std::shared_ptr<UserModel>& liker) {
  picture.has_liked = true;
  ++picture.likeCount;
  if (liker) picture.like_user_list.insert(picture.like_user_list.begin(), liker);
}

void GlobalManager::uncountLike(PictureModel& picture, const std::shared_ptr<UserModel>& liker) {
  picture.has_liked = false;
  if (picture.likeCount > 0) --picture.likeCount;
  auto& users = picture.like_user_list;
  if (auto mine = std::find(users.begin(), users.end(), liker); liker && mine != users.end()) users.erase(mine);
}

void GlobalManager::showLikeFailed() { showHUDWithText(kLikeFailedText, kLikeFailedDuration); }

void GlobalManager::followUser(const std::shared_ptr<UserModel>& user, const std::shared_ptr<ui::Button>& followButton,
                               Completion completion) {
  if (!AccountManager::checkForLoginWithSheet()) return;
  handleFollowUser(user, followButton, false, std::move(completion));
}

void GlobalManager::unfollowUser(const std::shared_ptr<UserModel>& user,
                                 const std::shared_ptr<ui::Button>& followButton, Completion completion) {
  if (!AccountManager::checkForLoginWithSheet()) return;
  unfollowingUser_ = user;
  unfollowButton_ = followButton;
  unfollowCompeletedBolck_ = std::move(completion);
  showUnfollowSheet(kUnfollowUserSheetTitle);
}

void GlobalManager::followTopic(const std::shared_ptr<TopicModel>& topic,
                                const std::shared_ptr<ui::Button>& followButton, Completion completion) {
  if (!AccountManager::checkForLoginWithSheet()) return;
  handleFollowTopic(topic, followButton, false, std::move(completion));
}

void GlobalManager::unfollowTopic(const std::shared_ptr<TopicModel>& topic,
                                  const std::shared_ptr<ui::Button>& followButton, Completion completion) {
  if (!AccountManager::checkForLoginWithSheet()) return;
  unfollowingTopic_ = topic;
  unfollowButton_ = followButton;
  unfollowCompeletedBolck_ = std::move(completion);
  showUnfollowSheet(kUnfollowTopicSheetTitle);
}

std::shared_ptr<ui::ActionSheet> GlobalManager::showUnfollowSheet(const char* title) {
  auto sheet = std::make_shared<ui::ActionSheet>(std::string(title), std::string(kSheetCancelTitle),
                                                 std::string(kSheetUnfollowTitle));
  sheet->setDelegate(shared_from_this());
  sheet->showInView(appWindow());
  return sheet;
}

void GlobalManager::clickedButtonAtIndex(ui::ActionSheet& actionSheet, int buttonIndex) {
  if (buttonIndex != actionSheet.destructiveButtonIndex() || buttonIndex < 0) return;
  std::weak_ptr<GlobalManager> weak = weak_from_this();
  Completion relay = [weak](bool success) {
    auto self = weak.lock();
    if (self && self->unfollowCompeletedBolck_) self->unfollowCompeletedBolck_(success);
  };
  const std::string title = actionSheet.title().value_or("");
  if (title == kUnfollowUserSheetTitle) {
    handleFollowUser(unfollowingUser_, unfollowButton_, true, std::move(relay));
  } else if (title == kUnfollowTopicSheetTitle) {
    handleFollowTopic(unfollowingTopic_, unfollowButton_, true, std::move(relay));
  }
}

void GlobalManager::sendFollowAction(const char* endpoint, fnd::Value parameters,
                                     const std::shared_ptr<ui::Button>& button, bool isUnfollow,
                                     std::function<void()> accepted, std::function<void()> announce,
                                     std::function<void(KVHTTPRequest::Settle)> readBack, Completion completion) {
  const bool previousSelected = button && button->isSelected();
  if (button) {
    button->setSelected(!isUnfollow);
    button->setEnabled(false);
  }
  // A refused or failed change must not leave the button claiming it happened.
  auto finish = [button, previousSelected, completion](bool ok) {
    if (button) {
      button->setEnabled(true);
      if (!ok) button->setSelected(previousSelected);
    }
    if (completion) completion(ok);
  };
  std::weak_ptr<GlobalManager> weak = weak_from_this();
  auto settled = [weak, finish, accepted = std::move(accepted), announce = std::move(announce)](bool ok) {
    if (!weak.lock()) return;
    if (ok && accepted) accepted();
    finish(ok);
    if (ok && announce) announce();
  };
  KVHTTPRequest::manager()->postRequest(
      endpoint, parameters, [settled](const AnswerObject& answer) { settled(answerStatus(answer)); },
      [settled](const fnd::Error&) { settled(false); },
      {.readBack = std::move(readBack), .carriedOut = [settled](const fnd::Value&) { settled(true); }});
}

void GlobalManager::handleFollowUser(const std::shared_ptr<UserModel>& user,
                                     const std::shared_ptr<ui::Button>& followButton, bool isUnfollow,
                                     Completion completion) {
  if (!user) {
    if (completion) completion(false);
    return;
  }
  fnd::Value parameters = AccountManager::sharedManager()->signInParameters();
  parameters["type"] = isUnfollow ? "0" : "1";
  if (user->didudozed) parameters["to_user"] = *user->didudozed;
  sendFollowAction(
      "rs_action", std::move(parameters), followButton, isUnfollow,
      [user, isUnfollow] {
        user->followed = !isUnfollow;
        // Nothing read before the change may show it undone, on this screen or any other.
        forgetAnswers(kAnswersShowingFollows);
      },
      [weak = weak_from_this()] {
        // The server takes a follow it already holds, and an unfollow of someone not followed,
        // changing nothing: only its own count says whether this one changed the user's. The
        // signed-in user's profile applies it; the stored user is left alone. Unread, the count
        // stays as shown, and the profile's next load brings the server's (its stored answer was
        // forgotten).
        auto self = weak.lock();
        if (!self) return;
        const fnd::Value asked = AccountManager::sharedManager()->signInParameters();
        // Reads of follows in quick succession may come back in any order: an earlier one holds
        // an older count, so only the latest one asked is shown.
        const std::uint64_t read = ++self->ownCountReads_;
        readCurrentUser(std::nullopt, [weak, asked, read](const std::shared_ptr<UserModel>& me) {
          auto self = weak.lock();
          if (!self || read != self->ownCountReads_) return;
          // A count of a session that has ended since (or another account's) is nobody's.
          if (!me || !me->following || AccountManager::sharedManager()->signInParameters() != asked) return;
          fnd::NotificationCenter::defaultCenter()->post(NotificationUpdateUserModel,
                                                         fnd::Value{{"following", integerValue(*me->following)}});
        });
      },
      [id = user->didudozed.value_or(""), isUnfollow](KVHTTPRequest::Settle settle) {
        // The user's profile, as the signed-in user sees it, says whether they follow.
        readCurrentUser(id, [settle, isUnfollow](const std::shared_ptr<UserModel>& found) {
          settle(KVHTTPRequest::outcomeOf(found != nullptr, found && found->followed == !isUnfollow));
        });
      },
      std::move(completion));
}

void GlobalManager::handleFollowTopic(const std::shared_ptr<TopicModel>& topic,
                                      const std::shared_ptr<ui::Button>& followButton, bool isUnfollow,
                                      Completion completion) {
  if (!topic) {
    if (completion) completion(false);
    return;
  }
  fnd::Value parameters = AccountManager::sharedManager()->signInParameters();
  parameters["type"] = isUnfollow ? "0" : "1";
  if (topic->tid) parameters["theme"] = *topic->tid;
  sendFollowAction(
      "theme_action", std::move(parameters), followButton, isUnfollow,
      [topic, isUnfollow] {
        topic->followed = !isUnfollow;
        forgetAnswers(kAnswersShowingTopicFollows);
      },
      nullptr,
      [tid = topic->tid.value_or(""), isUnfollow](KVHTTPRequest::Settle settle) {
        // The topic's page, as the signed-in user sees it, says whether they follow.
        fnd::Value query = AccountManager::sharedManager()->signInParameters();
        query["theme"] = tid;
        KVHTTPRequest::readCurrent<TimelineModel>(
            "theme_detail", query, [settle, isUnfollow](const std::shared_ptr<TimelineModel>& page) {
              settle(KVHTTPRequest::outcomeOf(page != nullptr,
                                              page && page->theme && page->theme->followed == !isUnfollow));
            });
      },
      std::move(completion));
}

// --- New-message poll ------------------------------------------------------------------------

void GlobalManager::startQuerynNewMessage() {
  if (messageTimer_) return;
  messageTimer_ = std::make_shared<fnd::DispatchTimer>(fnd::DispatchQueue::global());
  messageTimer_->setTimer(0, kMessagePollInterval, kMessagePollLeeway);
  // The request object and the account are main-thread objects, so the fire only hands the
  // poll over. The timer belongs to the manager; its handler must not keep the manager alive.
  messageTimer_->setEventHandler([weak = weak_from_this()] {
    fnd::DispatchQueue::main().async([weak] {
      if (auto self = weak.lock()) self->requestNewMessage();
    });
  });
  messageTimer_->resume();
}

void GlobalManager::requestNewMessage() {
  // Only a signed-in user with an identity to ask about: a poll without it is anonymous.
  auto account = AccountManager::sharedManager();
  const auto& identity = account->userData();
  if (!account->isAlreadyLogged() || !identity || !identity->is_object() || identity->empty()) return;
  if (!reuqest_)
    reuqest_ = std::make_shared<KVHTTPRequest>(
        ModelClassTable{{"user_msg_notify", &MessageNewCountModel::classInfo()}});
  std::weak_ptr<GlobalManager> weak = weak_from_this();
  auto task = std::make_shared<std::weak_ptr<net::DataTask>>();
  const fnd::Value asked = account->signInParameters();
  *task = reuqest_->getRequest<MessageNewCountModel>(
      "user_msg_notify", asked,
      [weak, task, asked](const std::shared_ptr<MessageNewCountModel>& counts) {
        // Counts are news only when they come from the server now: a stored answer would stand
        // in for every failed poll and announce messages long read. The answer is stored after
        // this call returns, so it is forgotten on the next turn.
        fnd::DispatchQueue::main().async([running = task->lock()] { KVHTTPRequest::removeCacheWithDataTask(running); });
        auto self = weak.lock();
        if (!self || !hasNewMessages(*counts)) return;
        // Counts of a session that has ended since (or another account's) are nobody's news.
        if (AccountManager::sharedManager()->signInParameters() != asked) return;

        auto tabs = appTabBarController();
        if (auto router = ScreenRouter::shared()) router->badgeMessagesTab();
        fnd::NotificationCenter::defaultCenter()->post(NotificationRequestMessageData);
        if (self->isTakingPhoto_) return;

        // No poll while the banner is up: one banner at a time, and its leave resumes the timer.
        if (self->messageTimer_) self->messageTimer_->suspend();
        auto banner = std::make_shared<MessageBannerView>(counts);
        self->countBanner_ = banner;
        const bool tabBarOnScreen = tabs && tabs->tabBar()->frame().y() <=
                                                ui::Screen::main().bounds().height() - ui::TabBar::kHeight;
        banner->showWithHasTabbar(tabBarOnScreen);
        banner->setDismissBlock([weak] {
          if (auto manager = weak.lock(); manager && manager->messageTimer_) manager->messageTimer_->resume();
        });
      },
      [](const fnd::Error&) {});
}

void GlobalManager::clearNewMessageNotices() {
  if (auto banner = countBanner_.lock()) banner->dismiss();
  countBanner_.reset();
  if (auto router = ScreenRouter::shared()) router->unbadgeMessagesTab();
}

// --- In-app links ------------------------------------------------------------------------------

bool GlobalManager::handleSchemeWithUrl(const fnd::URL& url) {
  std::string text = url.absoluteString();
  const std::string scheme = kLinkScheme;
  for (size_t at = text.find(scheme); at != std::string::npos; at = text.find(scheme, at))
    text.erase(at, scheme.size());
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t slash = text.find('/', start);
    parts.push_back(text.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  if (parts.size() > 1) pushControllerWithParams(parts);
  return true;
}

void GlobalManager::pushControllerWithParams(const std::vector<std::string>& params) {
  if (params.size() < 2) return;
  // A link without an id names nothing, whatever its kind: an empty profile or topic would
  // only load the server's refusal. Blanks around an id are no part of it, so blanks alone are
  // no id either.
  const std::string& kind = params[0];
  const std::string id = trimming(params[1]);
  if (id.empty()) return;
  if (kind == "didudozed") {
    auto user = UserModel::fromJSON({{"didudozed", id}});
    if (user) pushProfileViewWithUserModel(*user);
  } else if (kind == "themeid") {
    pushTopicDetailViewWithTopicId(id);
  } else if (kind == "picid") {
    pushPictureDetailViewWithPictureId(id);
  } else if (kind == "brand") {
    pushGoodsDetailViewWithPictureId(id, nullptr);
  } else if (kind == "article") {
    if (auto router = ScreenRouter::shared()) pushOnCurrentNavigation(router->articleScreen(id));
  }
}

}  // namespace kv
