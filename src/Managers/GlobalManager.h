#pragma once
// The app-wide manager every screen reaches through `sharedManager()`: the three sharing
// preferences, the screen now in front, the operations that open the picture, pager, profile,
// topic, recommendation, goods, web and photo-viewer screens on the current navigation stack,
// like / follow / unfollow with their confirmation sheets, a short text overlay, the
// taking-photo flag, the new-message poll, and the "kavelin://" in-app links.
//
// Main thread only: every operation is called there and every server answer arrives there.
// (The poll's timer fires on a global queue and hands each poll back to the main thread.)
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "models/CoreModels.h"
#include "models/RecordModels.h"
#include "network/KVHTTPRequest.h"
#include "platform/foundation/dispatch_timer.h"
#include "platform/foundation/url.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/controls/action_sheet.h"
#include "platform/ui/controls/button.h"

namespace ui {
class Window;
}

namespace kv {

class MessageBannerView;

class GlobalManager : public ui::ActionSheetDelegate, public std::enable_shared_from_this<GlobalManager> {
 public:
  // The outcome of a like, follow or unfollow: YES when the server accepted it.
  using Completion = std::function<void(bool success)>;

  // Titles of the unfollow confirmation sheets; the sheet's title says which unfollow it asks.
  static constexpr const char kUnfollowUserSheetTitle[] = "确定取消关注该用户？";
  static constexpr const char kUnfollowTopicSheetTitle[] = "确定取消关注该话题？";
  static constexpr const char kSheetCancelTitle[] = "取消";
  static constexpr const char kSheetUnfollowTitle[] = "取消关注";

  // The one manager of the current environment, made on first use.
  static std::shared_ptr<GlobalManager> sharedManager();

  // Loads the preferences: each one stored keeps its value; each one missing becomes YES and
  // is written, so the store holds all three after the first launch.
  GlobalManager();
  GlobalManager(const GlobalManager&) = delete;
  GlobalManager& operator=(const GlobalManager&) = delete;

  // --- Preferences (user defaults; each setter stores and synchronises) ---

  bool shareLocationEnabled() const { return shareLocationEnabled_; }
  void setShareLocationEnabled(bool enabled);
  bool saveWaterToAlbumEnabled() const { return saveWaterToAlbumEnabled_; }
  void setSaveWaterToAlbumEnabled(bool enabled);
  bool shareMediaToWechatEnabled() const { return shareMediaToWechatEnabled_; }
  void setShareMediaToWechatEnabled(bool enabled);

  // The site root of the selected server, read from the server configuration on every call.
  std::string baseURLString() const;

  // --- The screen in front ---

  // The visible screen of the selected tab when the window's root is the tab bar (the root
  // itself while no tab is selected); otherwise the window's root. None without a window.
  ui::ViewControllerPtr currentViewController() const;

  // YES while the camera is on screen (it silences the new-message banner).
  bool isTakingPhoto() const { return isTakingPhoto_; }
  void setIsTakingPhoto(bool taking) { isTakingPhoto_ = taking; }

  // A text-only overlay on the window, hidden (and removed) `afterDelay` seconds later.
  void showHUDWithText(const std::string& text, double afterDelay);

  // --- Navigation: each pushes its screen, animated and without the tab bar, onto the
  // navigation controller of the current screen; nothing when that screen has none, or when
  // the argument named fails its check ---

  // Nothing for a none or empty id.
  void pushPictureDetailViewWithPictureId(const Text& pictureId);
  // Nothing for a null model.
  void pushPictureDetailViewWithPictureModel(const std::shared_ptr<PictureModel>& pictureModel);
  // The pager over `dataSource` from `index` (outside any topic); nothing for an index outside
  // the list (an empty list among them).
  void pushPictureDetailViewWithDataSource(const ModelList<PictureModel>& dataSource, std::int64_t index);
  void pushPictureDetailViewWithDataSource(const ModelList<PictureModel>& dataSource, std::int64_t index,
                                           const Text& topicId);
  // Nothing for a null model.
  void pushRecommendViewWithRecommendModel(const std::shared_ptr<RecommendModel>& recommendModel);
  // Nothing for a none or empty picture id; the goods model may be null.
  void pushGoodsDetailViewWithPictureId(const Text& pictureId, const std::shared_ptr<GoodsModel>& goodsModel);
  // Nothing for a null model.
  void pushProfileViewWithUserModel(const std::shared_ptr<UserModel>& userModel);
  // Nothing for a null model.
  void pushTopicDetailViewWithTopicModel(const std::shared_ptr<TopicModel>& topicModel);
  // Nothing for a none id; an empty id still opens a topic screen.
  void pushTopicDetailViewWithTopicId(const Text& topicId);
  // The web screen with `title` showing `urlString`; nothing for a none or empty address.
  void pushWebViewControllerWithUrlString(const Text& urlString, const Text& title, bool showToolbar);
  // Presents (does not push) the full-screen photo viewer over the one image, without the
  // image count, in a navigation controller of its own, with the default status bar. Nothing
  // for a none or empty address, or one that is not a URL.
  void pushPhotoBrowserWithUrlString(const Text& urlString);

  // --- Like and follow (a null user, topic or picture sends nothing and answers NO) ---

  // POSTs "add_user_event" (type "0", "picid", "to_user" = the owner's id) with the sign-in
  // parameters; no login test (callers test first). Completion: the answer's "status", NO on
  // a failure. When the answer is lost, the picture's page ("comment_list") is read back first:
  // YES when it shows the picture liked. Changes no model.
  void likeForPicture(const std::shared_ptr<PictureModel>& picture, Completion completion);

  // What the screens that like share. A like shows before its answer (countLike: liked, one
  // more, `liker` first among the likers; none leaves the likers alone); a refused or failed one
  // is taken back (uncountLike: not liked, one fewer but never below 0, `liker` out of the
  // likers) and the user told (showLikeFailed: kLikeFailedText in an overlay for 2 s).
  static constexpr char kLikeFailedText[] = "点赞失败，请稍后再试";
  static constexpr double kLikeFailedDuration = 2.0;
  static void countLike(PictureModel& picture, const std::shared_ptr<UserModel>& liker);
  static void uncountLike(PictureModel& picture, const std::shared_ptr<UserModel>& liker);
  void showLikeFailed();

  // Behind the login gate (signed out: the login card, nothing sent, no completion). The
  // button shows the new state and is disabled until the answer; a refusal or failure puts its
  // `selected` back as it was. A lost answer is settled by reading the follow state back (the
  // user's "user_data", the topic's "theme_detail"): a change the server holds is accepted. A
  // follow runs at once; an unfollow first asks with a sheet in the window and runs when its
  // destructive button is tapped. An accepted user (un)follow sets the user's `followed`,
  // forgets every stored answer that shows whom the user follows (the next load of a profile,
  // a list of users or of picture cards reads the server), then reads the signed-in user's
  // profile past the cache and posts NotificationUpdateUserModel with the object
  // fnd::Value{"following": the count the server holds} (nothing when it cannot be read, or
  // once a later follow has asked again: the reads may come back in another order): the server
  // accepts a follow it already holds, or an unfollow of someone not followed, without a change,
  // and the count then stays.
  void followUser(const std::shared_ptr<UserModel>& user, const std::shared_ptr<ui::Button>& followButton,
                  Completion completion);
  void unfollowUser(const std::shared_ptr<UserModel>& user, const std::shared_ptr<ui::Button>& followButton,
                    Completion completion);
  // The same for topics ("theme_action"); an accepted one sets the topic's `followed`, forgets
  // the stored answers that show which topics the user follows, and posts nothing.
  void followTopic(const std::shared_ptr<TopicModel>& topic, const std::shared_ptr<ui::Button>& followButton,
                   Completion completion);
  void unfollowTopic(const std::shared_ptr<TopicModel>& topic, const std::shared_ptr<ui::Button>& followButton,
                     Completion completion);

  // The workers: POST "rs_action" (type "0" unfollow / "1" follow, "to_user") or
  // "theme_action" (type, "theme" = the topic's `tid`) over the sign-in parameters.
  void handleFollowUser(const std::shared_ptr<UserModel>& user, const std::shared_ptr<ui::Button>& followButton,
                        bool isUnfollow, Completion completion);
  void handleFollowTopic(const std::shared_ptr<TopicModel>& topic, const std::shared_ptr<ui::Button>& followButton,
                         bool isUnfollow, Completion completion);

  // The pending unfollow (the last one asked for, until the next replaces it).
  const std::shared_ptr<UserModel>& unfollowingUser() const { return unfollowingUser_; }
  const std::shared_ptr<TopicModel>& unfollowingTopic() const { return unfollowingTopic_; }
  const std::shared_ptr<ui::Button>& unfollowButton() const { return unfollowButton_; }

  // The confirmation sheets: the destructive button runs the pending unfollow of the sheet's
  // kind; any other button does nothing.
  void clickedButtonAtIndex(ui::ActionSheet& actionSheet, int buttonIndex) override;

  // --- New-message poll ---

  // The seconds between polls and the lateness a poll may have.
  static constexpr double kMessagePollInterval = 60;
  static constexpr double kMessagePollLeeway = 10;

  // Starts the poll: a timer on the global queue that fires at once and then every 60 s (10 s
  // leeway), each fire running `requestNewMessage` on the main thread. The poll is never
  // stopped while the manager lives; a second call does nothing.
  void startQuerynNewMessage();
  // One poll: signed out, or signed in without sign-in parameters, nothing. Otherwise GETs "user_msg_notify" with the sign-in
  // parameters; when the counts add up to more than 0 it badges the messages tab, posts
  // "NotificationRequestMessageData" and, unless the camera is open, holds the timer while a
  // count banner is on screen (it resumes when the banner has gone). A failure does nothing,
  // and so does an answer that arrives after the session it asked for has ended or changed.
  void requestNewMessage();
  // Takes back what the poll showed of a session that is ending: the count banner on screen
  // leaves at once (its leave resumes the timer) and the messages tab loses its badge.
  void clearNewMessageNotices();
  // The poll's timer (null before the poll starts) and its request object (null before the
  // first signed-in poll).
  const std::shared_ptr<fnd::DispatchTimer>& messageTimer() const { return messageTimer_; }
  const std::shared_ptr<KVHTTPRequest>& reuqest() const { return reuqest_; }

  // --- In-app links ---

  // "kavelin://<kind>/<id>[/...]": every "kavelin://" is taken out of the URL's text, the rest
  // split at "/", and with two parts or more they go to pushControllerWithParams. Always YES.
  bool handleSchemeWithUrl(const fnd::URL& url);
  // Opens what a link names by its kind (part 0) and id (part 1); further parts are ignored.
  // "didudozed" a profile, "themeid" a topic, "picid" a picture, "brand" the goods page of a
  // picture (no goods model), "article" a feature article. The id is taken without blanks
  // around it. Nothing for another kind, fewer than two parts, or an id of any kind that is
  // empty or blanks alone.
  void pushControllerWithParams(const std::vector<std::string>& params);

  // --- What the push handling shares ---

  // The window of the application delegate (the key window when the app has no such delegate,
  // as under test); null before launch.
  static std::shared_ptr<ui::Window> appWindow();
  // The root tab bar of the application delegate; null when the app has none.
  static std::shared_ptr<ui::TabBarController> appTabBarController();
  // Pushes `controller` with the tab bar hidden, animated, onto the current screen's
  // navigation controller; false when there is none.
  bool pushOnCurrentNavigation(const ui::ViewControllerPtr& controller);

 private:
  void setPreference(const char* key, bool& field, bool value);
  std::shared_ptr<ui::ActionSheet> showUnfollowSheet(const char* title);
  // Posts a follow or unfollow to `endpoint`: the button shows the new state and waits for the
  // answer, which enables it again and, when the change is refused or fails, puts its state
  // back. On acceptance `accepted` runs, then the completion (YES), then `announce`. A lost
  // answer waits for `readBack`, which finds whether the server holds the change.
  void sendFollowAction(const char* endpoint, fnd::Value parameters, const std::shared_ptr<ui::Button>& button,
                        bool isUnfollow, std::function<void()> accepted, std::function<void()> announce,
                        std::function<void(KVHTTPRequest::Settle)> readBack, Completion completion);

  bool shareLocationEnabled_ = true;
  bool saveWaterToAlbumEnabled_ = true;
  bool shareMediaToWechatEnabled_ = true;
  bool isTakingPhoto_ = false;

  std::shared_ptr<fnd::DispatchTimer> messageTimer_;
  std::shared_ptr<KVHTTPRequest> reuqest_;
  std::weak_ptr<MessageBannerView> countBanner_;

  // Reads of the signed-in user's follow count asked so far (handleFollowUser).
  std::uint64_t ownCountReads_ = 0;
  std::shared_ptr<UserModel> unfollowingUser_;
  std::shared_ptr<TopicModel> unfollowingTopic_;
  std::shared_ptr<ui::Button> unfollowButton_;
  Completion unfollowCompeletedBolck_;
};

}  // namespace kv
