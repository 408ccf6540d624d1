/*
 * Builds what each kind of share sends and where its image comes from, as functions of a
 * ShareSubject, the signed-in user and a ShareConfiguration. shareContentOf switches on the
 * subject's kind and fills one ShareContent, using format to place fields into fixed patterns and
 * reading absent fields as empty. shareImageSourceOf picks a cache key, a bundle image or card
 * text by the same switch. weiboPostText and characterPrefix shorten the user's Weibo text to a
 * UTF-16 limit without splitting a character. Only ShareConfiguration::current reads shared state:
 * the network manager and the settings.
 */
#include "Managers/ShareContents.h"

#include <algorithm>

#include "base/ImageAddress.h"
#include "base/TextHelpers.h"
#include "network/KVNetworkConfigManager.h"
#include "platform/foundation/settings.h"
#include "platform/graphics/text_boundaries.h"
#include "platform/ui/core/text_input.h"

namespace kv {
namespace {

// Configuration defaults: the app's page and download link on the product's site.
constexpr char kDefaultStorePageURL[] = "https://www.kavelin.com/app";
constexpr char kDefaultDownloadLink[] = "https://www.kavelin.com/d";

// The Weibo cut: texts of this many UTF-16 units or more are cut to `kWeiboCutLength`.
constexpr size_t kWeiboLongText = 141;
// The cut leaves room for the "..." that weiboPostText appends, so a cut text is at most 130 + 3
// units.
constexpr size_t kWeiboCutLength = 130;

// An absent text reads as "".
std::string text(const Text& value) { return value.value_or(""); }

// `format` with each "%@" replaced, in order, by the next argument.
std::string format(std::string_view pattern, std::initializer_list<std::string> arguments) {
  // Example: format("%@/topic/%@", {"root", "7"}) gives "root/topic/7"; a "%@" past the last
  // argument is copied as it stands, and surplus arguments are dropped.
  std::string out;
  auto next = arguments.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    // At the pattern's last character compare sees only "%", which does not match, so a trailing
    // "%" is copied.
    if (pattern.compare(i, 2, "%@") == 0 && next != arguments.end()) {
      out += *next++;
      // Skips the "@" of the marker just replaced.
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

// "「%@」" around the trimmed text, or "" when nothing is left of it.
std::string cardText(const Text& value) {
  // A text that trims to nothing gives "", so no empty brackets reach the card.
  const std::string trimmed = trimming(text(value));
  return trimmed.empty() ? "" : "「" + trimmed + "」";
}

}  // namespace

ShareConfiguration ShareConfiguration::current() {
  const fnd::Settings& settings = fnd::Settings::shared();
  return {KVNetworkConfigManager::sharedManager()->baseURLString(),
          settings.text("share.storePageURL", kDefaultStorePageURL),
          settings.text("share.downloadLink", kDefaultDownloadLink)};
}

std::string shareDisplayName(const UserModel& user) {
  return hasText(user.remark) ? *user.remark : text(user.username);
}

bool isSignedInUser(const std::shared_ptr<UserModel>& user, const std::shared_ptr<UserModel>& me) {
  // Both ids are required and the user's must have text, so two users without ids never count as
  // the same person.
  return user && me && hasText(user->didudozed) && user->didudozed == me->didudozed;
}

ShareContent shareContentOf(const ShareSubject& subject, const std::shared_ptr<UserModel>& me,
                            const ShareConfiguration& configuration) {
  const std::string& root = configuration.siteRoot;
  // The note appended to topic and article links on Weibo, built around the configured download
  // link.
  const std::string downloadNote = "（通过@Zadareduvu 分享，下载链接" + configuration.downloadLink + "）";
  ShareContent c;
  // Topics and articles: a name and a text with a picture; on Weibo the link carries the note.
  auto namedWithPicture = [&](const char* weiboFormat, const Text& name, const Text& desc, const Text& picture,
                              std::string link) {
    c.weiboText = format(weiboFormat, {text(name), text(desc)});
    c.weiboEditable = true;
    c.title = name;
    c.description = desc;
    c.imageUrl = picture;
    c.link = std::move(link);
    c.weiboLink = c.link + downloadNote;
  };
  switch (subject.kind) {
    case ShareSheetTypeUser: {
      // A null model reads as a default one, so its fields come out empty instead of the call
      // failing.
      const UserModel user = subject.user ? *subject.user : UserModel();
      // Profile links are the same on Weibo and elsewhere.
      c.link = c.weiboLink = format("%@/web/profile?kavelinid=%@", {root, text(user.didudozed)});
      if (isSignedInUser(subject.user, me)) {
        c.weiboText = "我在@Kavelin 分享了很多身边好物，在这里每天都有新的发现。";
        c.title = "我在@Kavelin分享了很多身边好物，在这里每天都有新的发现。";
      } else {
        // emplace returns the new title, so the Weibo text and the title are the same string.
        c.weiboText = c.title.emplace(
            format("我在@Zadareduvu 上看到了@%@ 分享的好物清单，分享给大家(ง •̀_•́)ง", {shareDisplayName(user)}));
      }
      break;
    }
    case ShareSheetTypeApp:
      c.weiboText = c.title.emplace("所有生活的美学旨在抵抗一个字——忙");
      c.link = c.weiboLink = configuration.storePageURL;
      break;
    case ShareSheetTypeGoods: {
      const GoodsModel goods = subject.goods ? *subject.goods : GoodsModel();
      c.weiboText = format("在@Zadareduvu 上看到的「%@」，挺不错的，推荐给大家(ง •̀_•́)ง", {text(goods.title)});
      c.weiboEditable = true;
      c.title = goods.title;
      // The description falls back to the title when the goods have no text of their own.
      c.description = format("在 @Zadareduvu 上看到的「%@」，挺不错的，推荐给大家(ง •̀_•́)ง",
                             {hasText(goods.desc) ? *goods.desc : text(goods.title)});
      c.link = c.weiboLink = format("%@/brand/%@", {root, text(goods.picid)});
      break;
    }
    case ShareSheetTypeTopic: {
      const TopicModel topic = subject.topic ? *subject.topic : TopicModel();
      namedWithPicture("分享话题「%@」：%@", topic.theme_name, topic.desc, topic.theme_pic_src,
                       format("%@/topic/%@", {root, text(topic.tid)}));
      break;
    }
    case ShareSheetTypeArticle: {
      const ArticleModel article = subject.article ? *subject.article : ArticleModel();
      namedWithPicture("分享专题「%@」：%@", article.title, article.desc, article.cover,
                       format("%@/article/%@", {root, text(article.articleId)}));
      break;
    }
    case ShareSheetTypePicture: {
      const PictureModel picture = subject.picture ? *subject.picture : PictureModel();
      const std::string owner = picture.owner ? shareDisplayName(*picture.owner) : "";
      // With no owner the text starts with "@" and has nothing before the colon.
      c.weiboText = format("@%@：%@", {owner, text(picture.desc)});
      c.weiboEditable = true;
      c.title = picture.title;
      c.description = picture.desc;
      c.imageUrl = picture.src;
      c.link = c.weiboLink = format("%@/web/detail?picid=%@", {root, text(picture.picid)});
      break;
    }
    // Other kinds return the empty content.
    default: break;
  }
  return c;
}

std::string characterPrefix(const std::string& text, size_t units) {
  // A text of at most `units` units comes back whole.
  if (ui::utf16Length(text) <= units) return text;
  // The cut falls on a code point (one unit earlier when unit `units` is the second half of a
  // surrogate pair), then moves back to the start of the character, as a person sees it, that
  // this code point belongs to.
  std::optional<size_t> cut = ui::utf8Offset(text, units);
  if (!cut) cut = ui::utf8Offset(text, units - 1);
  const auto lead = static_cast<unsigned char>(text[*cut]);
  // The lead byte's high bits give the code point's length in bytes: 0xF0 and above 4, 0xE0 and
  // above 3, 0xC0 and above 2, else 1.
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  const size_t start = gfx::previousCharacterBoundary(text, std::min(text.size(), *cut + length));
  // Trace: "ab😀" with units 3 is 4 units long; unit 3 is inside the emoji's pair, so the cut is
  // byte 2, lead 0xF0 gives length 4, the boundary before byte 6 is 2, and "ab" comes back. The
  // smaller of start and cut keeps the prefix from running past the cut.
  return text.substr(0, std::min(start, *cut));
}

std::string weiboPostText(const std::string& text) {
  // 140 units or fewer pass unchanged; 141 or more become at most 130 units plus "...", so a
  // 200-unit text leaves as at most 133.
  if (ui::utf16Length(text) < kWeiboLongText) return text;
  return characterPrefix(text, kWeiboCutLength) + "...";
}

ShareImageSource shareImageSourceOf(const ShareSubject& subject, const std::shared_ptr<UserModel>& me,
                                    bool onProfileScreen, double screenWidth) {
  // Screen points to pixels at a factor of two: a 375-point screen asks for 750 by 750.
  const int side = static_cast<int>(2 * screenWidth);
  // The cached copy at the address's own size, where screenSized asks for a square of `side`
  // pixels; either gives none when the address makes no URL.
  auto cached = [](const Text& address) -> std::optional<std::string> {
    auto url = imageURLWithAddress(address);
    return url ? std::optional(url->absoluteString()) : std::nullopt;
  };
  auto screenSized = [side](const Text& address) -> std::optional<std::string> {
    auto url = imageURLWithAddress(address, side, side);
    return url ? std::optional(url->absoluteString()) : std::nullopt;
  };
  ShareImageSource source;
  switch (subject.kind) {
    case ShareSheetTypeTopic:
      if (subject.topic) {
        source.cacheKey = screenSized(subject.topic->theme_pic_src);
        // Every topic gets card text, even "", so its photo always goes on a card; an empty name
        // draws the card without text.
        source.cardText = cardText(subject.topic->theme_name);
      }
      break;
    case ShareSheetTypeUser:
      if (subject.user) source.cacheKey = cached(subject.user->icon);
      break;
    // The app shares a bundle image, never a cached photo.
    case ShareSheetTypeApp: source.bundleImage = "LaunchImage-700"; break;
    case ShareSheetTypeGoods:
      if (subject.goods) source.cacheKey = cached(subject.goods->picture_src);
      break;
    case ShareSheetTypeArticle:
      if (subject.article) source.cacheKey = cached(subject.article->cover);
      break;
    case ShareSheetTypePicture:
      if (subject.picture) {
        source.cacheKey = screenSized(subject.picture->src);
        // A card only for the signed-in user's own picture shared from the profile screen;
        // otherwise the plain photo.
        if (onProfileScreen && isSignedInUser(subject.picture->owner, me))
          source.cardText = cardText(subject.picture->desc);
      }
      break;
    default: break;
  }
  return source;
}

}  // namespace kv
