// What each kind of share sends: links, Weibo texts, WeChat and QZone titles and descriptions,
// image addresses, where the share image comes from, and the Weibo cut.
#include "Managers/ShareContents.h"

#include <gtest/gtest.h>

#include "platform/ui/core/text_input.h"
#include "tests/support/test_env.h"

namespace {

using kv::ShareContent;
using kv::ShareSubject;
using kv::Text;

// Drives the share contents functions with hand-built models: shareContentOf for texts, titles and
// links, shareImageSourceOf for where the share image comes from, and weiboPostText for the length
// cut. The helpers below build user, picture, topic, goods and article models with fixed ids and
// image addresses, so each expected string can be written out in full. kMe is passed as the
// signed-in user, and a subject whose user or owner has its id counts as one's own. kConfiguration
// gives the site origin, the app link and the download link, in that order.
const kv::ShareConfiguration kConfiguration{"https://www.kavelin.com", "https://apps.example/kavelin",
                                            "https://kvl.example/d"};
// Appended after the link in topic and article Weibo texts; its address is the configuration's
// third value.
constexpr char kDownloadNote[] = "（通过@Zadareduvu 分享，下载链接https://kvl.example/d）";

// Remark and icon stay empty unless given, so cases can test the fall back from remark to user
// name and a user with no avatar.
std::shared_ptr<kv::UserModel> user(const char* id, Text name, Text remark = std::nullopt, Text icon = std::nullopt) {
  auto u = std::make_shared<kv::UserModel>();
  u->didudozed = id;
  u->username = std::move(name);
  u->remark = std::move(remark);
  u->icon = std::move(icon);
  return u;
}

// Every picture gets id 10401 and the same photo address; only its owner and description vary
// between cases.
std::shared_ptr<kv::PictureModel> picture(std::shared_ptr<kv::UserModel> owner, Text desc) {
  auto p = std::make_shared<kv::PictureModel>();
  p->picid = "10401";
  p->title = "搪瓷杯";
  p->desc = std::move(desc);
  p->src = "http://img.example/photo-01.jpg";
  p->owner = std::move(owner);
  return p;
}

// Id 309 and this cover address reappear in the topic links and image addresses expected below.
std::shared_ptr<kv::TopicModel> topic(Text name, Text desc) {
  auto t = std::make_shared<kv::TopicModel>();
  t->tid = "309";
  t->theme_name = std::move(name);
  t->desc = std::move(desc);
  t->theme_pic_src = "http://img.example/cover-09.jpg";
  return t;
}

// Goods links are built from picid, 10422 here, under /brand/.
std::shared_ptr<kv::GoodsModel> goods(Text desc) {
  auto g = std::make_shared<kv::GoodsModel>();
  g->picid = "10422";
  g->title = "降噪耳机";
  g->desc = std::move(desc);
  g->picture_src = "http://img.example/goods-3.jpg";
  return g;
}

std::shared_ptr<kv::ArticleModel> article() {
  auto a = std::make_shared<kv::ArticleModel>();
  a->articleId = "7";
  a->title = "厨房好物";
  a->desc = "十件让做饭变轻松的小东西";
  a->cover = "http://img.example/article-7.jpg";
  return a;
}

// Id 10086: a user subject with this id gets the first-person text of the own-user case.
const auto kMe = user("10086", "林小满");

TEST(ShareContentsTest, EveryKindSendsItsTextsTitlesAndLinks) {
  struct Case {
    const char* name;
    ShareSubject subject;
    std::string weibo;  // text, a space, link: what a Weibo post carries
    bool editable;
    Text title, description, imageUrl;
    std::string link;
  };
  // User links end in the user's id; the two other-user cases differ only in remark.
  const std::string userLink = "https://www.kavelin.com/web/profile?kavelinid=";
  // A remark wins over the user name and an empty remark falls back to it; goods without a
  // description put the title in its place; a missing topic description or picture owner leaves
  // the text around it empty, as in "@：".
  const Case cases[] = {
      {"own user",
       {kv::ShareSheetTypeUser, nullptr, user("10086", "林小满", "小满")},
       "我在@Kavelin 分享了很多身边好物，在这里每天都有新的发现。 " + userLink + "10086",
       false,
       "我在@Kavelin分享了很多身边好物，在这里每天都有新的发现。",
       std::nullopt,
       std::nullopt,
       userLink + "10086"},
      {"other user, by remark",
       {kv::ShareSheetTypeUser, nullptr, user("20001", "Mika", "咪卡")},
       "我在@Zadareduvu 上看到了@咪卡 分享的好物清单，分享给大家(ง •̀_•́)ง " + userLink + "20001",
       false,
       "我在@Zadareduvu 上看到了@咪卡 分享的好物清单，分享给大家(ง •̀_•́)ง",
       std::nullopt,
       std::nullopt,
       userLink + "20001"},
      {"other user, empty remark",
       {kv::ShareSheetTypeUser, nullptr, user("20001", "Mika", "")},
       "我在@Zadareduvu 上看到了@Mika 分享的好物清单，分享给大家(ง •̀_•́)ง " + userLink + "20001",
       false,
       "我在@Zadareduvu 上看到了@Mika 分享的好物清单，分享给大家(ง •̀_•́)ง",
       std::nullopt,
       std::nullopt,
       userLink + "20001"},
      {"application",
       {kv::ShareSheetTypeApp},
       "所有生活的美学旨在抵抗一个字——忙 https://apps.example/kavelin",
       false,
       "所有生活的美学旨在抵抗一个字——忙",
       std::nullopt,
       std::nullopt,
       "https://apps.example/kavelin"},
      {"goods",
       {.kind = kv::ShareSheetTypeGoods, .goods = goods("头戴式，地铁里也安静")},
       "在@Zadareduvu 上看到的「降噪耳机」，挺不错的，推荐给大家(ง •̀_•́)ง https://www.kavelin.com/brand/10422",
       true,
       "降噪耳机",
       "在 @Zadareduvu 上看到的「头戴式，地铁里也安静」，挺不错的，推荐给大家(ง •̀_•́)ง",
       std::nullopt,
       "https://www.kavelin.com/brand/10422"},
      {"goods without description",
       {.kind = kv::ShareSheetTypeGoods, .goods = goods("")},
       "在@Zadareduvu 上看到的「降噪耳机」，挺不错的，推荐给大家(ง •̀_•́)ง https://www.kavelin.com/brand/10422",
       true,
       "降噪耳机",
       "在 @Zadareduvu 上看到的「降噪耳机」，挺不错的，推荐给大家(ง •̀_•́)ง",
       std::nullopt,
       "https://www.kavelin.com/brand/10422"},
      {"topic",
       {.kind = kv::ShareSheetTypeTopic, .topic = topic("我的杯子", "晒出你的杯子吧。")},
       std::string("分享话题「我的杯子」：晒出你的杯子吧。 https://www.kavelin.com/topic/309") + kDownloadNote,
       true,
       "我的杯子",
       "晒出你的杯子吧。",
       "http://img.example/cover-09.jpg",
       "https://www.kavelin.com/topic/309"},
      {"topic without description",
       {.kind = kv::ShareSheetTypeTopic, .topic = topic("我的杯子", std::nullopt)},
       std::string("分享话题「我的杯子」： https://www.kavelin.com/topic/309") + kDownloadNote,
       true,
       "我的杯子",
       std::nullopt,
       "http://img.example/cover-09.jpg",
       "https://www.kavelin.com/topic/309"},
      {"feature article",
       {.kind = kv::ShareSheetTypeArticle, .article = article()},
       std::string("分享专题「厨房好物」：十件让做饭变轻松的小东西 https://www.kavelin.com/article/7") + kDownloadNote,
       true,
       "厨房好物",
       "十件让做饭变轻松的小东西",
       "http://img.example/article-7.jpg",
       "https://www.kavelin.com/article/7"},
      {"picture, owner by user name",
       {kv::ShareSheetTypePicture, picture(user("20001", "Mika", ""), "喝茶刚好。")},
       "@Mika：喝茶刚好。 https://www.kavelin.com/web/detail?picid=10401",
       true,
       "搪瓷杯",
       "喝茶刚好。",
       "http://img.example/photo-01.jpg",
       "https://www.kavelin.com/web/detail?picid=10401"},
      {"picture without owner or description",
       {kv::ShareSheetTypePicture, picture(nullptr, std::nullopt)},
       "@： https://www.kavelin.com/web/detail?picid=10401",
       true,
       "搪瓷杯",
       std::nullopt,
       "http://img.example/photo-01.jpg",
       "https://www.kavelin.com/web/detail?picid=10401"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ShareContent content = kv::shareContentOf(c.subject, kMe, kConfiguration);
    // Weibo's text and link are checked joined by one space, as a post carries them; the WeChat
    // and QZone fields follow.
    EXPECT_EQ(content.weiboText + " " + content.weiboLink, c.weibo);
    EXPECT_EQ(content.weiboEditable, c.editable);
    EXPECT_EQ(content.title, c.title);
    EXPECT_EQ(content.description, c.description);
    EXPECT_EQ(content.imageUrl, c.imageUrl);
    EXPECT_EQ(content.link, c.link);
  }
}

TEST(ShareContentsTest, TheShareImageIsACachedPhotoABundleImageOrACard) {
  struct Case {
    const char* name;
    ShareSubject subject;
    bool onProfile;
    double screenWidth;
    std::optional<std::string> cacheKey, bundleImage, cardText;
  };
  // Surrounding spaces and the newline are trimmed and the rest wrapped in 「」 for the card text.
  const auto own = picture(user("10086", "林小满"), "  楼下杂货铺淘来的老搪瓷杯。\n");
  const auto others = picture(user("20001", "Mika"), "喝茶刚好。");
  // Sized for the screen at 2x: 375 points ask for 750 pixels, 320 for 640 and 414 for 828.
  const std::string sized = "http://img.example/photo-01.jpg?imageView/1/w/750/h/750";
  // Card text is set only for one's own picture on the profile screen and for topics. An empty
  // string still asks for a card with no text, while nullopt asks for none. Avatars, goods and
  // article covers go unsized; the app names a bundle image; a direct share has no image.
  const Case cases[] = {
      {"own picture on the profile screen",
       {kv::ShareSheetTypePicture, own},
       true,
       375,
       sized,
       {},
       "「楼下杂货铺淘来的老搪瓷杯。」"},
      {"own picture elsewhere", {kv::ShareSheetTypePicture, own}, false, 375, sized, {}, {}},
      {"another's picture on the profile screen", {kv::ShareSheetTypePicture, others}, true, 375, sized, {}, {}},
      {"own picture without description", {kv::ShareSheetTypePicture, picture(kMe, " \n")}, true, 375, sized, {}, ""},
      {"picture on a 320-point screen",
       {kv::ShareSheetTypePicture, others},
       false,
       320,
       "http://img.example/photo-01.jpg?imageView/1/w/640/h/640",
       {},
       {}},
      {"topic",
       {.kind = kv::ShareSheetTypeTopic, .topic = topic(" 我的杯子 ", "")},
       false,
       414,
       "http://img.example/cover-09.jpg?imageView/1/w/828/h/828",
       {},
       "「我的杯子」"},
      {"topic without name",
       {.kind = kv::ShareSheetTypeTopic, .topic = topic(std::nullopt, "")},
       false,
       375,
       "http://img.example/cover-09.jpg?imageView/1/w/750/h/750",
       {},
       ""},
      {"user",
       {kv::ShareSheetTypeUser, nullptr, user("20001", "Mika", "", "http://img.example/avatar-20001.png")},
       true,
       375,
       "http://img.example/avatar-20001.png",
       {},
       {}},
      {"user without avatar", {kv::ShareSheetTypeUser, nullptr, user("20001", "Mika")}, false, 375, {}, {}, {}},
      {"application", {kv::ShareSheetTypeApp}, false, 375, {}, "LaunchImage-700", {}},
      {"goods",
       {.kind = kv::ShareSheetTypeGoods, .goods = goods("")},
       false,
       375,
       "http://img.example/goods-3.jpg",
       {},
       {}},
      {"feature article",
       {.kind = kv::ShareSheetTypeArticle, .article = article()},
       false,
       375,
       "http://img.example/article-7.jpg",
       {},
       {}},
      {"a direct share", {kv::ShareSheetTypeOther}, false, 375, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const kv::ShareImageSource source = kv::shareImageSourceOf(c.subject, kMe, c.onProfile, c.screenWidth);
    EXPECT_EQ(source.cacheKey, c.cacheKey);
    EXPECT_EQ(source.bundleImage, c.bundleImage);
    EXPECT_EQ(source.cardText, c.cardText);
  }
}

// Lengths count UTF-16 code units: a Chinese character is one, the emoji two, the thumb four.
TEST(ShareContentsTest, LongWeiboTextsAreCutAt130UnitsBetweenCharacters) {
  const std::string a139(139, 'a');
  const std::string emoji = "\xF0\x9F\x98\x80";                  // 😀, one surrogate pair
  const std::string thumb = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";  // 👍🏽, two pairs, one character
  struct Case {
    const char* name;
    std::string text;
    std::string posted;
  };
  // Texts up to 140 units go whole; longer ones keep 130 units and add "...". A character that
  // would cross unit 130 is dropped whole: 129 a plus the two-unit emoji would reach 131, so it
  // goes; 128 plus the emoji end at exactly 130 and stay; 127 plus the four-unit thumb reach 131,
  // and both pairs go.
  const Case cases[] = {
      {"140 units stay whole", std::string(140, 'a'), std::string(140, 'a')},
      {"141 units are cut to 130", std::string(141, 'a'), std::string(130, 'a') + "..."},
      {"141 Chinese characters",
       [] {
         std::string s;
         for (int i = 0; i < 141; ++i) s += "好";
         return s;
       }(),
       [] {
         std::string s;
         for (int i = 0; i < 130; ++i) s += "好";
         return s + "...";
       }()},
      {"a surrogate pair across the cut", std::string(129, 'a') + emoji + std::string(20, 'b'),
       std::string(129, 'a') + "..."},
      {"a pair ending at the cut", std::string(128, 'a') + emoji + std::string(20, 'b'),
       std::string(128, 'a') + emoji + "..."},
      {"a two-pair character across the cut", std::string(127, 'a') + thumb + std::string(20, 'b'),
       std::string(127, 'a') + "..."},
      {"a short text with emoji", a139.substr(0, 100) + emoji, a139.substr(0, 100) + emoji},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string posted = kv::weiboPostText(c.text);
    EXPECT_EQ(posted, c.posted);
    // A cut text may hold at most 130 units plus three dots; whole texts are covered by the
    // equality above.
    if (posted != c.text) {  // 130 units and the dots at most
      EXPECT_LE(ui::utf16Length(posted), 133u);
    }
  }
}

}  // namespace
