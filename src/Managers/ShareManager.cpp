/*
 * Drives the share sheets and what follows a choice on them. Each show method stores nothing until
 * the user picks an item; the sheet's callback then writes the subject into the manager's fields
 * (sheetType_ and one model pointer) and calls handleShareActionWithItemType. That method reads
 * the screen and clock on the main thread, makes the share image on a background queue and returns
 * to the main thread to run the item. The items read the stored subject again when they run, so a
 * later sheet's choice changes what they see; wechatCompletion_ holds one pending WeChat
 * completion, answered in onResp.
 */
#include "Managers/ShareManager.h"

#include "Managers/AccountManager.h"
#include "Managers/AppConstants.h"
#include "Managers/GlobalManager.h"
#include "Managers/ShareCard.h"
#include "base/ImageHelpers.h"
#include "base/MessageBannerView.h"
#include "base/ScreenRouter.h"
#include "network/KVHTTPRequest.h"
#include "network/KVResponse.h"
#include "platform/foundation/date.h"
#include "platform/foundation/dispatch_queue.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/singleton.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/alert_view.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"
#include "services/hud/progress_hud.h"
#include "services/photo_library/photo_library.h"
#include "services/social/social_service.h"
#include "services/web_image/image_cache.h"

namespace kv {
namespace {

// The WeChat thumbnail is scaled to a square of this side.
constexpr double kThumbnailSide = 100;
// JPEG qualities: the WeChat image share at 0.8, the QZone round trip at 0.5.
constexpr double kWechatImageQuality = 0.8;
constexpr double kQzoneImageQuality = 0.5;

std::shared_ptr<UserModel> signedInUser() { return AccountManager::sharedManager()->userModel(); }

ui::ViewControllerPtr currentScreen() { return GlobalManager::sharedManager()->currentViewController(); }

// What kind of screen `screen` is; Other without a router.
ScreenKind kindOf(const ui::ViewControllerPtr& screen) {
  auto router = ScreenRouter::shared();
  return router ? router->kindOf(screen) : ScreenKind::Other;
}

bool onProfileScreen() { return kindOf(currentScreen()) == ScreenKind::Profile; }

void showText(const std::string& text) {
  GlobalManager::sharedManager()->showHUDWithText(text, ShareManager::kNoticeDuration);
}

// The share image of `source`: a bundle image, or the cached photo, put on a share card when
// the source asks for one. None when the photo is not in the cache. Any thread.
gfx::ImagePtr makeShareImage(const ShareImageSource& source, svc::ImageCache& cache, const std::string& date,
                             double scale) {
  // A bundle image wins over a cache key.
  if (source.bundleImage) return gfx::Image::named(*source.bundleImage);
  // Only the disk cache is read: a photo not stored there yields no image, and the share goes on
  // without one.
  gfx::ImagePtr photo = source.cacheKey ? cache.imageFromDiskCacheForKey(*source.cacheKey) : nullptr;
  // Without card text the plain photo is shared; with it, even "", the photo is drawn on a card.
  if (!photo || !source.cardText) return photo;
  return drawShareCard(photo, *source.cardText, date, scale);
}

std::string queryValue(const fnd::Value& value) {
  // Values are turned into text and percent-encoded, so ids containing "&" or "=" stay inside
  // their parameter.
  return fnd::percentEncode(fnd::queryValueText(value), fnd::URLCharacterSet::queryValueAllowed());
}

}  // namespace

std::shared_ptr<ShareManager> ShareManager::sharedManager() { return fnd::Singleton<ShareManager>::get(); }

// --- Sheets --------------------------------------------------------------------------------

void ShareManager::showSheet(std::vector<std::string> extras, std::function<void(ShareManager&)> choose) {
  // Returns before showing anything when the login check fails.
  if (!AccountManager::checkForLoginWithSheet()) return;
  auto router = ScreenRouter::shared();
  if (!router) return;
  // The sheet holds the manager weakly, and the subject is written only in its callback, so a
  // dismissed sheet leaves the stored subject as it was.
  std::weak_ptr<ShareManager> weak = weak_from_this();
  router->showShareSheet(std::move(extras), [weak, choose = std::move(choose)](std::int64_t tag) {
    auto self = weak.lock();
    if (!self) return;
    // `choose` must run first: handleShareActionWithItemType reads the subject it stores.
    choose(*self);
    self->handleShareActionWithItemType(tag);
  });
}

void ShareManager::showShareSheetWithZadaredUvu() {
  showSheet({}, [](ShareManager& self) { self.sheetType_ = ShareSheetTypeApp; });
}

void ShareManager::showShareSheetWithUserModel(const std::shared_ptr<UserModel>& user) {
  if (!user) return;
  showSheet({}, [user](ShareManager& self) {
    self.shareUser_ = user;
    self.sheetType_ = ShareSheetTypeUser;
  });
}

void ShareManager::showShareSheetWithTopic(const std::shared_ptr<TopicModel>& topic) {
  if (!topic) return;
  showSheet({}, [topic](ShareManager& self) {
    self.shareTopic_ = topic;
    self.sheetType_ = ShareSheetTypeTopic;
  });
}

void ShareManager::showShareSheetWithArticle(const std::shared_ptr<ArticleModel>& article) {
  if (!article) return;
  showSheet({}, [article](ShareManager& self) {
    self.shareArticle_ = article;
    self.sheetType_ = ShareSheetTypeArticle;
  });
}

void ShareManager::showShareSheetWithGoodsModel(const std::shared_ptr<GoodsModel>& goods) {
  if (!goods) return;
  showSheet({}, [goods](ShareManager& self) {
    self.shareGoods_ = goods;
    self.sheetType_ = ShareSheetTypeGoods;
  });
}

void ShareManager::showShareSheetWithPicture(const std::shared_ptr<PictureModel>& picture) {
  if (!picture) return;
  const bool own = isSignedInUser(picture->owner, signedInUser());
  // Extra items for pictures; the third is delete for one's own picture and report for anyone
  // else's, decided when the sheet is shown.
  showSheet({"下载", "收藏", own ? "删除" : "举报"}, [picture](ShareManager& self) {
    self.sharePicture_ = picture;
    self.sheetType_ = ShareSheetTypePicture;
  });
}

// --- Items ---------------------------------------------------------------------------------

ShareSubject ShareManager::subject() const {
  // Models from earlier sheets of other kinds ride along, but shareContentOf and
  // shareImageSourceOf read only the one that sheetType_ names.
  return {static_cast<ShareSheetType>(sheetType_), sharePicture_, shareUser_, shareTopic_, shareGoods_, shareArticle_};
}

void ShareManager::handleShareActionWithItemType(std::int64_t itemType) {
  // Tags outside the range from ShareItemTypeWeibo to ShareItemTypeDelete are dropped before any
  // work.
  if (itemType < ShareItemTypeWeibo || itemType > ShareItemTypeDelete) return;
  // What the image needs of the screen and the clock is read here, on the main thread.
  const ShareImageSource source = shareImageSourceOf(subject(), signedInUser(), onProfileScreen(),
                                                     ui::Screen::main().bounds().width());
  const std::string date = shareCardDateText(fnd::Date::now());
  const double scale = ui::Screen::main().scale();
  auto cache = svc::ImageCache::sharedImageCache();
  // The strong reference keeps the manager alive across both queue hops, unlike the weak one the
  // sheet holds.
  auto self = shared_from_this();
  fnd::DispatchQueue::global().async([self, itemType, source, date, scale, cache] {
    // Loading from the disk cache and drawing the card happen off the main thread; the image may
    // be null.
    gfx::ImagePtr image = makeShareImage(source, *cache, date, scale);
    fnd::DispatchQueue::main().async([self, itemType, image] { self->runItem(itemType, image); });
  });
}

void ShareManager::runItem(std::int64_t itemType, const gfx::ImagePtr& image) {
  switch (itemType) {
    case ShareItemTypeWeibo: return shareToWeibo(image);
    case ShareItemTypeWechatTimeline: return shareToWechat(svc::WechatSceneTimeline, image);
    case ShareItemTypeWechatSession: return shareToWechat(svc::WechatSceneSession, image);
    case ShareItemTypeQzone: return shareToQzone(image);
    default: break;
  }
  // The picture's own actions, only ever offered on a picture's sheet.
  if (sheetType_ != ShareSheetTypePicture) return;
  switch (itemType) {
    case ShareItemTypeSave: return saveImage(image);
    case ShareItemTypeCollect: return handleCollectPicture();
    case ShareItemTypeReport: return reportPicture();
    case ShareItemTypeDelete: return confirmDelete();
    default: break;
  }
}

void ShareManager::shareToWeibo(const gfx::ImagePtr& image) {
  const ShareContent content = shareContentOf(subject(), signedInUser(), ShareConfiguration::current());
  auto social = svc::SocialService::shared();
  // User and app shares are not editable, so they post at once, text and link joined by a space.
  if (!content.weiboEditable) {
    // A profile or the app goes at once, with no reward.
    social->post({svc::kPlatformSina}, content.weiboText + " " + content.weiboLink, image, currentScreen(),
                 [](const svc::SocialResponse& response) {
                   if (response.succeeded()) showText(kWeiboShared);
                 });
    return;
  }
  auto router = ScreenRouter::shared();
  if (!router) return;
  std::weak_ptr<ShareManager> weak = weak_from_this();
  // The link is captured now, so the text the user edits never changes it; that text is cut by
  // weiboPostText before the link is added.
  router->showWeiboCard(content.weiboText, [weak, link = content.weiboLink, image](const std::string& text) {
    svc::SocialService::shared()->post({svc::kPlatformSina}, weiboPostText(text) + " " + link, image, currentScreen(),
                                       [weak](const svc::SocialResponse& response) {
                                         auto self = weak.lock();
                                         // Only editable shares earn the reward, and only while
                                         // the manager still exists.
                                         if (self && response.succeeded()) self->rewardShare(kRecommendPoints);
                                       });
  });
}

void ShareManager::shareToWechat(std::int32_t scene, const gfx::ImagePtr& image) {
  const ShareContent content = shareContentOf(subject(), signedInUser(), ShareConfiguration::current());
  Text link = content.link;
  // One's own picture shared from the profile screen goes as the share card alone.
  if (sheetType_ == ShareSheetTypePicture && onProfileScreen() && sharePicture_ &&
      isSignedInUser(sharePicture_->owner, signedInUser()))
    link.reset();
  // With the link cleared the message goes as an image instead of a web page.
  shareImageToWeixinWithScene(scene, content.title, content.description, image, content.imageUrl, link);
}

void ShareManager::shareToQzone(const gfx::ImagePtr& image) {
  const ShareContent content = shareContentOf(subject(), signedInUser(), ShareConfiguration::current());
  // The image goes as QZone takes it: through JPEG at quality 0.5.
  gfx::ImagePtr posted;
  if (image) {
    // If encoding or decoding fails, posted stays null and the post goes without an image.
    if (auto jpeg = image->jpegData(kQzoneImageQuality))
      if (auto decoded = gfx::Image::decode(*jpeg, image->scale())) posted = *decoded;
  }
  auto social = svc::SocialService::shared();
  // Link and title are set on the service before post, which sends the description as the text.
  social->setQzoneLink(content.link);
  social->setQzoneTitle(content.title.value_or(""));
  std::weak_ptr<ShareManager> weak = weak_from_this();
  social->post({svc::kPlatformQzone}, content.description.value_or(""), posted, currentScreen(),
               [weak](const svc::SocialResponse& response) {
                 auto self = weak.lock();
                 if (self && response.succeeded()) self->rewardShare(kSharePoints);
               });
}

void ShareManager::rewardShare(const char* bannerText) {
  // Called for each successful rewarded share; sendEventWithShareSuccess itself keeps only
  // pictures and topics.
  sendEventWithShareSuccess();
  // The banner shows only on picture shares.
  if (sheetType_ != ShareSheetTypePicture) return;
  MessageBannerView::bannerWithImage(gfx::Image::named("message_icon_score"), bannerText, kNoticeDuration)->show();
}

void ShareManager::saveImage(const gfx::ImagePtr& image) {
  auto window = GlobalManager::appWindow();
  if (!window) return;
  auto hud = svc::ProgressHUD::showHUDAddedTo(*window, true);
  hud->setLabelText(kSaving);
  hud->setRemoveFromSuperViewOnHide(true);
  // The album's answer decides what the overlay says: nothing is claimed that did not happen.
  std::weak_ptr<svc::ProgressHUD> weakHud = hud;
  svc::PhotoLibrary::shared()->writeImageToSavedPhotosAlbum(image, [weakHud](const fnd::Status& status) {
    const char* text = status.ok() ? kSaved : kSaveFailed;
    auto hud = weakHud.lock();
    // When the overlay is already gone, the result still shows as a plain notice.
    if (!hud || !hud->isShowing()) return showText(text);
    hud->setMode(svc::ProgressHUDMode::Text);
    hud->setLabelText(text);
    // The overlay turns to text and hides after the notice duration, removing itself from its
    // superview.
    hud->hide(true, kNoticeDuration);
  });
}

void ShareManager::handleCollectPicture() {
  if (!AccountManager::checkForLoginWithSheet()) return;
  if (!sharePicture_) return;
  // A picture already collected gets a notice and no request.
  if (sharePicture_->has_collected) return showText(kAlreadyCollected);
  fnd::Value parameters = AccountManager::sharedManager()->signInParameters();
  if (sharePicture_->picid) parameters["picid"] = *sharePicture_->picid;
  parameters["type"] = "1";
  // The request object is made once and reused for later collects.
  if (!request_) request_ = std::make_shared<KVHTTPRequest>(ModelClassTable{{"/collect/*", &KVResponse::classInfo()}});
  request_->postRequest(
      "collect/picture", parameters,
      [](const AnswerObject& answer) {
        auto response = answer.as<KVResponse>();
        // Success needs a KVResponse with a true status; any other answer reads as a failure.
        showText(response && response->status ? kCollected : kCollectFailed);
      },
      [](const fnd::Error&) { showText(kCollectFailed); });
}

void ShareManager::reportPicture() {
  if (!sharePicture_) return;
  const PictureModel& picture = *sharePicture_;
  // A picture without an owner model puts an empty owner id in the address.
  const Text owner = picture.owner ? picture.owner->didudozed : Text();
  std::string address = GlobalManager::sharedManager()->baseURLString() +
                        "/web/report?picid=" + queryValue(picture.picid.value_or("")) +
                        "&kavelinid=" + queryValue(owner.value_or(""));
  auto account = AccountManager::sharedManager();
  // Reporter fields are added only for a signed-in account whose user data is an object; each
  // matching key adds its own parameter, in the data's order.
  if (const auto& userData = account->userData(); account->isAlreadyLogged() && userData && userData->is_object()) {
    for (const auto& [key, value] : userData->items()) {
      if (key == "didudozed") address += "&reporter=" + queryValue(value);
      if (key == "sina_id" || key == "qq_id") address += "&" + key + "=" + queryValue(value);
    }
  }
  GlobalManager::sharedManager()->pushWebViewControllerWithUrlString(address, std::string("举报"), false);
}

void ShareManager::confirmDelete() {
  auto window = GlobalManager::appWindow();
  if (!window) return;
  auto sheet = std::make_shared<ui::ActionSheet>(std::string(kDeleteSheetTitle), std::string("取消"),
                                                 std::string(kDeleteButtonTitle));
  // The manager is the sheet's delegate, so the choice arrives in clickedButtonAtIndex.
  sheet->setDelegate(shared_from_this());
  sheet->showInView(window);
}

void ShareManager::clickedButtonAtIndex(ui::ActionSheet& actionSheet, int buttonIndex) {
  // Only the destructive button acts; cancel, or a picture that is no longer set, does nothing.
  if (buttonIndex != actionSheet.destructiveButtonIndex() || !sharePicture_) return;
  // A copy of the pointer, so a later sheet that replaces sharePicture_ does not change which
  // picture the answer refers to.
  auto picture = sharePicture_;
  fnd::Value parameters = AccountManager::sharedManager()->signInParameters();
  if (picture->picid) parameters["picid"] = *picture->picid;
  // The picture leaves the lists and its screen only once the server has taken it away.
  KVHTTPRequest::manager()->postRequest(
      "hide_picture", parameters,
      [picture](const AnswerObject& answer) {
        // A missing or false status counts as failure and leaves the picture where it is.
        if (!KVResponse::answerStatus(answer).value_or(false)) return showText(kDeleteFailed);
        fnd::NotificationCenter::defaultCenter()->post(NotificationDeletePicture, picture);
        auto screen = currentScreen();
        // Only a picture screen or its pager is popped; other screens learn of the deletion
        // through the notification.
        if (const ScreenKind kind = kindOf(screen); kind == ScreenKind::Picture || kind == ScreenKind::PicturePager) {
          if (auto navigation = screen->navigationController()) navigation->popViewController(true);
        }
      },
      [](const fnd::Error&) { showText(kDeleteFailed); });
}

void ShareManager::sendEventWithShareSuccess() {
  fnd::Value parameters = AccountManager::sharedManager()->signInParameters();
  std::shared_ptr<UserModel> owner;
  if (sheetType_ == ShareSheetTypePicture && sharePicture_) {
    // Event type "1" marks a picture share and "3" a topic share, each with its own id key.
    parameters["type"] = "1";
    if (sharePicture_->picid) parameters["picid"] = *sharePicture_->picid;
    owner = sharePicture_->owner;
  } else if (sheetType_ == ShareSheetTypeTopic && shareTopic_) {
    parameters["type"] = "3";
    if (shareTopic_->tid) parameters["theme_id"] = *shareTopic_->tid;
    owner = shareTopic_->owner;
  } else {
    return;
  }
  // The owner is named only when its id is known.
  if (owner && owner->didudozed) parameters["to_user"] = *owner->didudozed;
  // No callbacks: the event's result is not looked at.
  KVHTTPRequest::manager()->postRequest("add_user_event", parameters, nullptr, nullptr);
}

// --- WeChat --------------------------------------------------------------------------------

void ShareManager::shareImageToWeixinWithScene(std::int32_t scene, const Text& title, const Text& description,
                                               const gfx::ImagePtr& image, const Text& imageUrl,
                                               const Text& webpageUrl) {
  // The full form with no completion, so a completion stored by an earlier call is replaced by
  // null when the message is sent.
  shareImageToWeixinWithScene(scene, title, description, image, imageUrl, webpageUrl, nullptr);
}

void ShareManager::shareImageToWeixinWithScene(std::int32_t scene, const Text& title, const Text& description,
                                               const gfx::ImagePtr& image, const Text& imageUrl, const Text& webpageUrl,
                                               Completion compeletion) {
  auto wechat = svc::WechatClient::shared();
  // Without the WeChat app an alert shows and nothing is sent; the stored completion is left
  // unchanged.
  if (!wechat->isWXAppInstalled()) {
    std::make_shared<ui::AlertView>(kNoWechatTitle, kNoWechatMessage, std::string("确定"))->show();
    return;
  }
  wechatCompletion_ = std::move(compeletion);
  svc::WechatSendMessageRequest request;
  request.scene = scene;
  request.message.title = title.value_or("");
  request.message.description = description.value_or("");
  // The thumbnail is the image scaled to 100 by 100; no image, no thumbnail.
  request.message.thumbImage = image ? scaleToSize(image, {kThumbnailSide, kThumbnailSide}) : nullptr;
  // A link makes the share a web page; without one it is the image itself, as JPEG at 0.8, plus
  // the image address.
  if (hasText(webpageUrl)) {
    request.message.mediaObject = svc::WechatWebpageObject{*webpageUrl};
  } else {
    svc::WechatImageObject object;
    // A failed JPEG encoding leaves imageData empty, and only the address remains.
    if (image)
      if (auto jpeg = image->jpegData(kWechatImageQuality)) object.imageData = std::move(*jpeg);
    object.imageUrl = imageUrl.value_or("");
    request.message.mediaObject = std::move(object);
  }
  wechat->sendReq(request);
}

void ShareManager::onResp(const svc::WechatResponse& response) {
  if (response.kind != svc::WechatResponse::Kind::SendMessage) {
    // Any response other than a send-message one only hides the overlays on the app window.
    if (auto window = GlobalManager::appWindow()) svc::ProgressHUD::hideAllHUDsForView(*window, true);
    return;
  }
  const bool success = response.errCode == svc::kWechatSuccess;
  // Only errCode kWechatSuccess earns the reward; a cancel or error still reaches the completion,
  // with false.
  if (success) rewardShare(kRecommendPoints);
  // A copy: the completion may start another share, which replaces the stored one.
  if (Completion completion = wechatCompletion_) completion(success);
}

bool ShareManager::handleOpenURL(const fnd::URL& url) {
  const std::string text = url.absoluteString();
  // rfind at 0 tests a prefix: "wx" addresses go to the WeChat client, with this manager answering
  // in onResp.
  if (text.rfind("wx", 0) == 0) {
    svc::WechatClient::shared()->handleOpenURL(text, *this);
  } else if (text.rfind("kavelin", 0) == 0) {
    GlobalManager::sharedManager()->handleSchemeWithUrl(url);
  }
  // The result is the social service's answer, whichever branch ran before it.
  return svc::SocialService::shared()->handleOpenURL(text);
}

// --- The share card ------------------------------------------------------------------------

std::shared_ptr<ui::ImageView> ShareManager::createShareCardImage(const gfx::ImagePtr& image, const std::string& text) {
  // Today's date at the main screen's scale; drawShareCard may return null, leaving the view
  // without an image.
  auto card = std::make_shared<ui::ImageView>(
      drawShareCard(image, text, shareCardDateText(fnd::Date::now()), ui::Screen::main().scale()));
  // The view's background matches the card's, so it shows the card colour even without an image.
  card->setBackgroundColor(ShareCardLayout::kBackground);
  card->sizeToFit();
  return card;
}

}  // namespace kv
