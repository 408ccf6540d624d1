#pragma once
// The one object through which the app shares anything to the social platforms: it opens the
// share sheet for a picture, topic, feature article, goods item, user or the app itself (behind
// the login gate), and runs the item chosen: a Weibo post (directly, or through the Weibo card),
// a WeChat share to a chat or to moments, a QZone post, and for pictures saving the share image
// to the album, collecting, reporting and deleting one's own. Successful shares of pictures and
// topics report a reward event to the server; pictures also show the points banner.
//
// It receives the WeChat client's answers and is the first stop of every URL opened in the
// app. Other screens share to WeChat directly with shareImageToWeixinWithScene after setting
// `sheetType` to ShareSheetTypeOther (no reward event).
//
// Main thread only, except the share image, which is prepared on the global queue before an
// item runs.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Managers/ShareContents.h"
#include "Managers/ShareTypes.h"
#include "models/CoreModels.h"
#include "models/RecordModels.h"
#include "platform/foundation/url.h"
#include "platform/graphics/image.h"
#include "platform/ui/controls/action_sheet.h"
#include "platform/ui/controls/image_view.h"
#include "services/wechat/wechat_client.h"

namespace kv {

class KVHTTPRequest;

class ShareManager : public svc::WechatApiDelegate,
                     public ui::ActionSheetDelegate,
                     public std::enable_shared_from_this<ShareManager> {
 public:
  // The answer of a WeChat share: YES when WeChat sent it.
  using Completion = std::function<void(bool success)>;

  // The texts the manager shows.
  static constexpr const char kWeiboShared[] = "分享成功";
  static constexpr const char kRecommendPoints[] = "推荐好物成功, 获得2积分";
  static constexpr const char kSharePoints[] = "分享成功, 获得2积分";
  static constexpr const char kNoWechatTitle[] = "提示";
  static constexpr const char kNoWechatMessage[] = "没有安装手机微信客户端";
  static constexpr const char kSaving[] = "保存中...";
  static constexpr const char kSaved[] = "好物已保存到相册";
  static constexpr const char kSaveFailed[] = "保存失败，请稍后再试";
  static constexpr const char kAlreadyCollected[] = "已收藏";
  static constexpr const char kCollected[] = "收藏成功";
  static constexpr const char kCollectFailed[] = "收藏失败，请稍后再试";
  static constexpr const char kDeleteFailed[] = "删除失败，请稍后再试";
  static constexpr const char kDeleteSheetTitle[] = "确定要删除此照片?";
  static constexpr const char kDeleteButtonTitle[] = "删除照片";
  // How long text overlays and points banners stay.
  static constexpr double kNoticeDuration = 2.0;

  // The one manager of the current environment, made on first use.
  static std::shared_ptr<ShareManager> sharedManager();
  ShareManager() = default;
  ShareManager(const ShareManager&) = delete;
  ShareManager& operator=(const ShareManager&) = delete;

  // --- Sheets: each asks for login first (signed out: the login card, no sheet), then shows the
  // share sheet; the item chosen stores the model and the kind and runs. Nothing for a null
  // model. ---

  void showShareSheetWithZadaredUvu();
  void showShareSheetWithUserModel(const std::shared_ptr<UserModel>& user);
  void showShareSheetWithTopic(const std::shared_ptr<TopicModel>& topic);
  void showShareSheetWithArticle(const std::shared_ptr<ArticleModel>& article);
  void showShareSheetWithGoodsModel(const std::shared_ptr<GoodsModel>& goods);
  // With the extra items "下载", "收藏" and "删除" for the signed-in user's own picture, else
  // "举报".
  void showShareSheetWithPicture(const std::shared_ptr<PictureModel>& picture);

  // --- Items ---

  // Prepares the share image of the current kind on the global queue, then runs the item
  // (ShareItemType) on the main queue: Weibo, WeChat moments / chat, QZone, and for a picture
  // save, collect, report or delete. Any other value does nothing; the picture's own items do
  // nothing for another kind.
  void handleShareActionWithItemType(std::int64_t itemType);
  // Collects `sharePicture` (behind the login gate): "已收藏" when it already is; otherwise
  // POSTs "collect/picture" and shows "收藏成功" for an answer with status true, else
  // "收藏失败，请稍后再试". The model is left as it is.
  void handleCollectPicture();

  // One share request to WeChat (scene 0 chat, 1 moments): without WeChat on the phone an alert
  // and nothing else. Otherwise `compeletion` replaces the stored one (none clears it, so an
  // answer only ever reaches its own request's completion) and the message goes: the title, the
  // description, the image redrawn at 100 x 100 as thumbnail, and a web page of `webpageUrl`, or
  // without one the image as JPEG at quality 0.8 with `imageUrl`.
  void shareImageToWeixinWithScene(std::int32_t scene, const Text& title, const Text& description,
                                   const gfx::ImagePtr& image, const Text& imageUrl, const Text& webpageUrl,
                                   Completion compeletion);
  void shareImageToWeixinWithScene(std::int32_t scene, const Text& title, const Text& description,
                                   const gfx::ImagePtr& image, const Text& imageUrl, const Text& webpageUrl);

  // POSTs the reward event of the current picture ("type" "1", "picid") or topic ("type" "3",
  // "theme_id") share, with "to_user" when it has an owner; any other kind sends nothing. The
  // answer is not read.
  void sendEventWithShareSuccess();

  // The share card of `image` and `text` with today's date, as a view of the card's size
  // showing it (see share/ShareCard.h).
  std::shared_ptr<ui::ImageView> createShareCardImage(const gfx::ImagePtr& image, const std::string& text);

  // --- Callbacks ---

  // WeChat's answer to a share: success (error code 0) sends the reward event and, for a
  // picture, shows the points banner; then the stored completion hears the outcome. Any other
  // answer hides the text overlays of the window.
  void onResp(const svc::WechatResponse& response) override;
  // The delete confirmation: its destructive button asks the server to hide the picture; only
  // when it says yes "NotificationDeletePicture" is posted with the picture and a picture screen
  // in front is popped, else "删除失败，请稍后再试" and nothing changes.
  void clickedButtonAtIndex(ui::ActionSheet& actionSheet, int buttonIndex) override;
  // A URL opened in the app: beginning with "wx" it goes to the WeChat client (answers reach
  // onResp), beginning with "kavelin" to the in-app links; then every URL is offered to the
  // login and sharing service, whose answer is returned.
  bool handleOpenURL(const fnd::URL& url);

  // --- State ---

  // The kind of the sheet whose item runs (or ShareSheetTypeOther, set by a direct WeChat
  // share); 0 before any. Read when a platform answers.
  std::int64_t sheetType() const { return sheetType_; }
  void setSheetType(std::int64_t type) { sheetType_ = type; }
  const Completion& ShareToWechatCompeletion() const { return wechatCompletion_; }
  // The models of the last sheet of each kind whose item was chosen; never cleared.
  const std::shared_ptr<PictureModel>& sharePicture() const { return sharePicture_; }
  const std::shared_ptr<UserModel>& shareUser() const { return shareUser_; }
  const std::shared_ptr<TopicModel>& shareTopic() const { return shareTopic_; }
  const std::shared_ptr<GoodsModel>& shareGoods() const { return shareGoods_; }
  const std::shared_ptr<ArticleModel>& shareArticle() const { return shareArticle_; }
  // The request object of the collect action, made on its first use.
  const std::shared_ptr<KVHTTPRequest>& request() const { return request_; }

 private:
  // Shows a sheet with `extras`; the chosen item first runs `choose` (which stores the model and
  // the kind), then handleShareActionWithItemType.
  void showSheet(std::vector<std::string> extras, std::function<void(ShareManager&)> choose);
  ShareSubject subject() const;
  void runItem(std::int64_t itemType, const gfx::ImagePtr& image);
  void shareToWeibo(const gfx::ImagePtr& image);
  void shareToWechat(std::int32_t scene, const gfx::ImagePtr& image);
  void shareToQzone(const gfx::ImagePtr& image);
  void saveImage(const gfx::ImagePtr& image);
  void reportPicture();
  void confirmDelete();
  // The reward event, and for a picture the points banner with `bannerText`.
  void rewardShare(const char* bannerText);

  std::int64_t sheetType_ = 0;
  Completion wechatCompletion_;
  std::shared_ptr<PictureModel> sharePicture_;
  std::shared_ptr<UserModel> shareUser_;
  std::shared_ptr<TopicModel> shareTopic_;
  std::shared_ptr<GoodsModel> shareGoods_;
  std::shared_ptr<ArticleModel> shareArticle_;
  std::shared_ptr<KVHTTPRequest> request_;
};

}  // namespace kv
