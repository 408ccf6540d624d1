#pragma once
// The API's endpoints: one table from endpoint name to handler. Each handler turns a request's
// parameters into a query or change of the store and its result into the product's envelope.
// Handlers live in the source file of their area (endpoints/*.cpp); adding an endpoint is one
// function there and one line in the table (endpoints.cpp).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/devserver/sample_data.h"
#include "tools/devserver/store.h"
#include "tools/devserver/wire.h"

namespace devserver {

// One request as a handler sees it. The server has already checked its signature.
struct Call {
  const Parameters& parameters;
  bool isPost = false;
  // The user whose valid sign-in parameters ("didudozed" and "token") came with the request,
  // or none: reads are then answered as seen by nobody.
  const User* signer = nullptr;
  std::string origin;
  Time now = 0;
  // The server's time zone: the answers' times are written in it, "time" parameters read in it.
  Zone zone = {};

  // The first value of `name`, or "" when absent.
  std::string text(const std::string& name) const;
  bool has(const std::string& name) const { return parameters.count(name) > 0; }
  // "page" as a number from 1; 1 when absent or not a positive number.
  size_t page() const;
  // `name` as a whole number, or none when absent or not a number.
  std::optional<long> number(const std::string& name) const;

  View view(const Store& store) const { return {store, signer, origin, zone}; }
};

struct Endpoint {
  std::string name;
  enum class Method { Get, Post, Both } method = Method::Get;
  // Writes need a signed-in user; the server refuses them without one, before the handler.
  bool needsSigner = false;
  std::function<Answer(Store&, const Call&)> handler;
};

// Every endpoint the server answers from its store. Endpoints not in the table are answered
// from the fixed answer files (sample_data.h) when there is one.
const std::vector<Endpoint>& endpoints();
const Endpoint* findEndpoint(const std::string& name);
// The few signed endpoints of the site outside "/api/", by their path ("/game/answer"); none
// for another path.
const Endpoint* findSiteEndpoint(const std::string& path);

// A status-false envelope (HTTP 200), as the product's server refuses what it will not do.
Answer refusal(const std::string& message);
// A success envelope (HTTP 200) carrying `data`, or none.
Answer answer(fnd::Value data = nullptr, const std::string& message = "");
// `answer` with the envelope's "code" set, as endpoints that answer in codes do.
Answer withCode(Answer answer, int code);

// One page of `items` (newest first) chosen by the time-ordered feeds' convention: with
// "time" and "pull_type" "1" the records older than that time, with "pull_type" "0" the
// records newer than it; otherwise by "page". `timeOf` gives a record's time.
struct PageRange {
  size_t begin = 0;
  size_t end = 0;
  bool hasMore = false;
};
PageRange timePage(const Call& call, size_t count, const std::function<Time(size_t)>& timeOf);
// Page "page" of `count` records in order, `pageSize` a page.
PageRange plainPage(const Call& call, size_t count, size_t pageSize = kPageSize);

// The areas' handlers.
namespace feeds {
Answer timeline(Store&, const Call&);
}
namespace pictures {
// Comments per page of a picture's page.
constexpr size_t kCommentPageSize = 10;
// "comment_list": the picture "picid" as the signer sees it ("like_count" likers), page "page"
// of its comments (kCommentPageSize, newest first) with "has_more", and up to three groups of
// pictures like it ("pic_count" each): its topic's (type 0), its most given tag's (type 5) and
// the most liked of the rest (type 2).
Answer commentList(Store&, const Call&);
Answer addUserEvent(Store&, const Call&);
Answer collectPicture(Store&, const Call&);
Answer hidePicture(Store&, const Call&);
// "like_user_list": page "page" of the picture "picid"'s likers, the latest first.
Answer likeUserList(Store&, const Call&);
}  // namespace pictures
namespace users {
Answer userData(Store&, const Call&);
// "user_timeline" and "user_pin_list": a profile's pictures and collected goods, as "user_data"
// picks the user.
Answer pictures(Store&, const Call&);
Answer pins(Store&, const Call&);
Answer relationship(Store&, const Call&);
// "user_update": the signer's "username" (code 5 when another user has it, 6 when empty),
// "desc", "tags" (ids of personal tags joined by ","), "icon" and "background" (addresses of
// files in the avatar and cover buckets of this server's store); code 3 and the profile.
Answer updateProfile(Store&, const Call&);
// "user_fdlist": the follows ("type" 0) or fans (1) of "to_user" (or the signer), latest
// follow first, twenty a page with "has_more".
Answer followList(Store&, const Call&);
// "rank_list": the day's chart ("type" 0: the kDailyChartSize users with the most points) or
// the signer's friends' (1: the signer and whom they follow), most points first, twenty a page
// with "has_more".
Answer rankList(Store&, const Call&);
constexpr size_t kDailyChartSize = 25;
Answer accountStatus(Store&, const Call&);
Answer accountAction(Store&, const Call&);
// The phone-login page of the site ("/auth/phone"), standing in for the product's check of a
// phone number: one link per phone account of the store to "/auth/phone/done?response=" and the
// percent-encoded login answer {"gender", "didudozed", "icon", "username", "access_token"}, whose
// token the store issues for that user as the page is made; and one link whose answer is not
// JSON.
std::string phoneLoginPage(Store& store, const std::string& origin);
}  // namespace users
namespace topics {
Answer topicAction(Store&, const Call&);
// The home screen's topic groups, "type" 0 all three, 1 featured, 2 the signer's followed
// topics (latest follow first), 3 recommended; each group is page "page" of its topics
// (kTopicGroupPageSize a page) with "has_more", every topic with the signer's "unread" count.
Answer topicList(Store&, const Call&);
// A topic's page: "theme" (its id) with page "page" of its pictures and "has_more"; "order_type"
// "0" (or none) newest first, paged as the time-ordered feeds are, "1" those of the last 24 hours,
// the most liked first. Ids 1, 2 and 3 are the server's collections (every picture, the editors'
// picks, those posted into topics), which nobody can post into. A topic that is not there (or
// not passed yet), or another order, is refused.
Answer topicDetail(Store&, const Call&);
// Topics per page of a home topic group.
constexpr size_t kTopicGroupPageSize = 6;
// The discover screen's latest topics ("type" "1", or none; another type refused): the passed
// topics, newest first, kPageSize a page, as {"theme_list", "has_more"}; each topic with up to
// "pic_count" of its pictures, newest first.
Answer latestTopics(Store&, const Call&);
}  // namespace topics
namespace messages {
Answer newCounts(Store&, const Call&);
// "user_event_list": the signer's messages, newest first, paged as the time-ordered feeds are,
// as the "data" array with "has_more".
Answer eventList(Store&, const Call&);
// "check_pin": the signer's verdict ("type" 1 right, 0 wrong) on the waiting guess "pin_id" at
// one of their photos; any other guess is refused.
Answer checkPin(Store&, const Call&);
}  // namespace messages
namespace tags {
Answer catalogue(Store&, const Call&);
// The codes of an accepted "tag/picture": the tags were given, or giving them would pass the
// signer's kTagsPerPerson on that picture (nothing given).
constexpr int kTagsGiven = 24;
constexpr int kTooManyTags = 22;
// "tag/picture": the signer gives the picture "picid" the tags "tags" (ids joined by ","),
// earning points once a send; a tag the signer gave it before counts once, and a send of only
// such tags is refused. Unknown tags, none, or a picture that is not there are refused.
Answer tagPicture(Store&, const Call&);
}  // namespace tags
namespace search {
Answer search(Store&, const Call&);
Answer recommend(Store&, const Call&);
Answer goods(Store&, const Call&);
}  // namespace search
namespace activity {
Answer friendEvents(Store&, const Call&);
}
namespace goodspage {
// "goods_detail": the first goods item pinned in the picture "picid" ("goods") and page "page"
// of the pictures that pin it ("pictures", newest first, with "has_more").
Answer detail(Store&, const Call&);
}  // namespace goodspage
namespace articles {
Answer detail(Store&, const Call&);
// The feature articles newest first, kArticlePageSize a page, as {"articles", "has_more"}; each
// with its cover, date and up to "pic_count" of its pictures (no users or goods: the article's
// page loads those through "detail").
Answer list(Store&, const Call&);
// Articles per page of "article_list" (few articles: the sample still pages).
constexpr size_t kArticlePageSize = 4;
}  // namespace articles
// Up to how many pictures a list row brings for "pic_count": that number, 0 to kMostRowPictures
// (0 when absent or not a number).
constexpr long kMostRowPictures = 20;
size_t rowPictureCount(const Call& call);
namespace related {
// "related_pics": what relates to "keyword", a tag id or a word, page "page" at a time. A tag's
// pictures are those given it, its topics those holding at least kLeastUses of them, its people
// those who gave it or posted a picture carrying it at least kLeastUses times or carry it among
// their personal tags (the most first); a word's are the pictures, topics and people whose
// title, name or description holds it. Each page carries kPicturesPerPage pictures (newest
// first) with "has_more", and as "themes" and "users" the page's share of the topics
// (kTopicsPerPage) and people (kUsersPerPage, never the signer), each with up to "pic_count" of
// their pictures; the first page always has both lists, a later one only those it brings more
// of. An unknown keyword answers empty lists.
Answer relatedPictures(Store&, const Call&);
constexpr int kLeastUses = 2;
constexpr size_t kPicturesPerPage = 8;
constexpr size_t kTopicsPerPage = 2;
constexpr size_t kUsersPerPage = 3;
}  // namespace related
namespace invites {
// A fresh key for the signer's invitation link of "type" ("0" WeChat chat, "1" WeChat moments,
// "2" Weibo): data {"i_key"}.
Answer invitationKey(Store&, const Call&);
// The signer's invitation of "type" went out: its points (10, 30 or 20), once for each key the
// signer was given for that type; without such a key, refused.
Answer confirmAction(Store&, const Call&);
}  // namespace invites
namespace watermarks {
// The codes of a successful "mark_event": the pack is the signer's (data: its archive's
// address), or the signer has too few points for it.
constexpr int kObtained = 1;
constexpr int kTooFewPoints = 2;
// "watermark_list": "type" "0" (or none) every pack, "1" those the signer has obtained; twenty a
// page, newest first, as the "data" array with "count" beside it (how many packs the signer has
// obtained). Each pack says whether the signer has it ("buy") and, when so, where its archive is.
Answer library(Store&, const Call&);
// "mark_event" "type" "0": the signer obtains pack "mark" for its price in points. Obtained
// before: the address again, nothing charged. Too few points: code kTooFewPoints. A pack that is
// no longer on sale, an unknown pack or another type: refused.
Answer obtain(Store&, const Call&);
}  // namespace watermarks
namespace publishing {
// The codes of "upload_pic" for a photo that creates a topic: created, too few points (the
// topic costs kTopicCost), a topic created too short a time before.
constexpr int kTopicCreated = 8;
constexpr int kTopicTooFewPoints = 2;
constexpr int kTopicTooOften = 16;
// "upload_token" (signed in): a token for putting the file "key" (a plain file name) into the bucket
// "bucket_name" (isBucket), for an hour; anything else is refused.
Answer uploadToken(Store&, const Call&);
// "upload_pic": the signer's new picture "picid", its photo the file "<picid>.jpg" of the
// pictures bucket, with "title", "desc", "location", "category", "latitude" and "longitude",
// posted into the topic "theme"; with "type" "1" the photo creates a topic named by its title
// (code kTopicCreated), which costs points. The same picture sent again is answered the same.
Answer uploadPicture(Store&, const Call&);
// "add_goods": the goods item the owner of "picid" pins on it at "position_x", "position_y"
// (fractions of the photo's side): the store's goods "id", or a new one made of "title",
// "category", "source", "buy_src", "desc", "latitude" and "longitude". It replaces the owner's
// pin of that picture and closes it to guesses. On another user's picture open for guesses it
// records the signer's guess, waiting for the owner, puts the picture under review and earns
// the guesser points; a picture not open for guesses is refused.
Answer addGoods(Store&, const Call&);
}  // namespace publishing
namespace game {
// The code of an answer that kept the quiz's answers.
constexpr int kGameAnswerKept = 1003;
// POST "/game/answer": the intro quiz's "questions" and "options" (kept as sent) of the user
// "didudozed" (no session: the quiz is answered before any), answered with kGameAnswerKept and
// data {"post_hash"}; a user that does not exist is refused. With "picid" it is a play of that
// picture's game: it reaches the picture's owner as a message, so it needs the player's own
// session, and a picture that is not there is refused.
Answer submitAnswers(Store&, const Call&);
// GET "game_result": the latest play of the game of "picid" by "player" (by anyone without
// one), for the picture's owner or the player: the picture as "pic", the player as "user",
// "questions" and "options" (JSON arrays when they were sent as such, else the text sent) and
// "play_time". No such play, or a picture that is not there, is refused.
Answer result(Store&, const Call&);
}  // namespace game

}  // namespace devserver
