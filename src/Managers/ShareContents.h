#pragma once
// What a share sends, by the kind of sheet: the Weibo text and link, the title, description,
// image address and link of WeChat and QZone, and where the share image comes from (a cached
// photo, a bundle image, or a share card drawn over a cached photo). Pure functions of the
// shared model, the signed-in user and the configuration: any thread.
#include <memory>
#include <optional>
#include <string>

#include "Managers/ShareTypes.h"
#include "models/CoreModels.h"
#include "models/RecordModels.h"

namespace kv {

// The addresses shares link to.
struct ShareConfiguration {
  // The site root of the selected server, no trailing "/".
  std::string siteRoot;
  // The app's page in the app store, and the short link to download the app.
  std::string storePageURL;
  std::string downloadLink;

  // The site root of GlobalManager and the settings "share.storePageURL" and
  // "share.downloadLink" (with built-in defaults). Main thread.
  static ShareConfiguration current();
};

// The thing a sheet shares: its kind and the model of that kind (the others are ignored).
struct ShareSubject {
  ShareSheetType kind = ShareSheetTypeOther;
  std::shared_ptr<PictureModel> picture = {};
  std::shared_ptr<UserModel> user = {};
  std::shared_ptr<TopicModel> topic = {};
  std::shared_ptr<GoodsModel> goods = {};
  std::shared_ptr<ArticleModel> article = {};
};

struct ShareContent {
  // The Weibo text, and whether the user edits it on the Weibo card before it goes.
  std::string weiboText;
  bool weiboEditable = false;
  // The link posted after the Weibo text (topics and articles add the download note).
  std::string weiboLink;
  // WeChat's title, description and image address; QZone's title and posted text (the
  // description). None where the kind has none.
  Text title;
  Text description;
  Text imageUrl;
  // The link of WeChat and QZone.
  std::string link;
};

// A user's name in share texts: the remark when there is one, else the user name ("" for none).
std::string shareDisplayName(const UserModel& user);
// Whether `user` is the signed-in user `me`: both have the same id (a missing id is nobody's).
bool isSignedInUser(const std::shared_ptr<UserModel>& user, const std::shared_ptr<UserModel>& me);

// The texts and links of `subject` as `me` shares it. An absent field reads as "" in texts.
// ShareSheetTypeOther has none (all empty).
ShareContent shareContentOf(const ShareSubject& subject, const std::shared_ptr<UserModel>& me,
                            const ShareConfiguration& configuration);

// The text that goes to Weibo for the text the user sent from the Weibo card (already
// trimmed): one of 141 UTF-16 units or more is cut to at most 130 units, never inside a
// character (a surrogate pair or a cluster such as an emoji with a skin tone), followed by
// "..."; a shorter one stays whole.
std::string weiboPostText(const std::string& text);

// The longest start of `text` of at most `units` UTF-16 units that ends between two
// characters as a person sees them (never inside a surrogate pair or a cluster such as an emoji
// with a skin tone); `text` itself when it is no longer.
std::string characterPrefix(const std::string& text, size_t units);

// Where the share image of a subject comes from.
struct ShareImageSource {
  // The image cache key (a URL's absolute text) of the photo, when the image is a cached photo.
  std::optional<std::string> cacheKey;
  // A bundle image instead.
  std::optional<std::string> bundleImage;
  // When set, the photo goes on a share card with this text.
  std::optional<std::string> cardText;
};

// `subject`'s share image as `me` shares it from the screen in front: pictures and topics ask
// for the cached copy sized to the screen (`screenWidth` points: twice that many pixels a
// side); one's own picture on the profile screen, and every topic, become a share card.
ShareImageSource shareImageSourceOf(const ShareSubject& subject, const std::shared_ptr<UserModel>& me,
                                    bool onProfileScreen, double screenWidth);

}  // namespace kv
