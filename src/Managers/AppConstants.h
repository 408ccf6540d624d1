#pragma once
// The app's shared constants: the outside services' keys, the user-defaults keys and the
// notification names. Each key's and name's text is its own name.
#include <string>

namespace kv {

// --- Service keys (from settings; built-in defaults hold the same values) ---

// The keys of one environment (production or test).
struct ServiceKeys {
  std::string appKey;  // analytics, sharing and feedback services
  std::string qqAppId;
  std::string qqAppKey;
  std::string wechatAppId;
  std::string wechatAppSecret;
  std::string pushApplicationId;  // hosted push-installation registry
  std::string pushClientKey;
};

// The production set (`test` false) or the test set, read from the settings file under
// "services.production" / "services.test".
ServiceKeys serviceKeys(bool test);

// The crash reporter's API key (settings "services.crashReporterKey").
std::string crashReporterApiKey();

// The root of the product's public web site, the social platforms' redirect address
// (settings "services.redirectURL"; https://www.kavelin.com when absent).
std::string socialRedirectURL();

// --- User-defaults keys ---

// BOOL: the first-launch intro was finished or skipped.
inline constexpr char UDKeyNameShowAppIntroGame[] = "UDKeyNameShowAppIntroGame";
// BOOL: the user's push switch.
inline constexpr char UDKeyNamePushNotification[] = "UDKeyNamePushNotification";
// BOOL: attach the location to published photos.
inline constexpr char UDKeyNameShareLocation[] = "UDKeyNameShareLocation";
// BOOL: save the watermarked photo to the album.
inline constexpr char UDKeyNameSaveWaterToAlbum[] = "UDKeyNameSaveWaterToAlbum";
// BOOL: offer WeChat sharing after publishing.
inline constexpr char UDKeyNameShareMediaToWechat[] = "UDKeyNameShareMediaToWechat";
// BOOL: the camera was opened to create a new topic.
inline constexpr char UDKeyNameCreateTopic[] = "UDKeyNameCreateTopic";
// Object {"id", "name"}: the topic into which the next photo goes.
inline constexpr char UDKeyNameTopicData[] = "UDKeyNameTopicData";
// BOOL: the photo being published belongs to a topic page.
inline constexpr char UDKeyNameUploadInTopic[] = "UDKeyNameUploadInTopic";
// Text: the publish form's description, kept across a goods change until the pin step goes back.
inline constexpr char UDKeyNameSendText[] = "UDKeyNameSendText";

// --- Notification names (default centre) ---

// After a login's user record was committed (not after the quiet re-login at launch); no object.
inline constexpr char notificationLoginSuccess[] = "notificationLoginSuccess";
// After a logout; no object.
inline constexpr char notificationLogoutSuccess[] = "notificationLogoutSuccess";
// An account became known to the run: a committed login (the quiet re-login's too) of an account
// that was not the one signed in a moment before. Not for a session restored at launch, which
// the launch itself takes up. No object.
inline constexpr char notificationAccountSignedIn[] = "notificationAccountSignedIn";
// The watermark text bar edited its text; object: the text.
inline constexpr char notificationWatermarkTextChange[] = "notification.watermarkTextChange";
// A photo outside a topic was published; object: the image.
inline constexpr char notificationPhotoUpload[] = "notification.photoUpload";
// A photo in a topic was published; object: the image.
inline constexpr char notificationPhotoUploadInTopic[] = "notification.photoUploadInTopic";
// The guess-the-goods flow pinned a picture; object: the picture model.
inline constexpr char notificationPicturePinFinished[] = "notificationPicturePinFinished";
// Fields of the signed-in user changed; object: a dictionary of the changed fields.
inline constexpr char NotificationUpdateUserModel[] = "NotificationUpdateUserModel";
// A picture was deleted; object: the picture model.
inline constexpr char NotificationDeletePicture[] = "NotificationDeletePicture";
// The home screen should show its following page; no object.
inline constexpr char NotificationHomeFollowSelected[] = "NotificationHomeFollowSelected";
// The selected tab was tapped twice; no object.
inline constexpr char NotificationTabBarItemDoubleTap[] = "NotificationTabBarItemDoubleTap";
// The message list should reload; no object.
inline constexpr char NotificationRequestMessageData[] = "NotificationRequestMessageData";
// The device registered for pushes while notifications are allowed; no object.
inline constexpr char NotificationRegisterForRemotePush[] = "NotificationRegisterForRemotePush";
// The publish form picked another goods item; object: the GoodsModel.
inline constexpr char NotifitionSendUpdateGoods[] = "NotifitionSendUpdateGoods";

}  // namespace kv
