#pragma once
// The development server's community: users, pictures, topics, goods, the tag catalogue,
// feature articles and the log of what people did (which becomes messages and friends'
// activity). Endpoints read and change it; it knows nothing of HTTP or of the product's wire
// format (wire.h renders its records).
//
// Records are loaded from the sample folder (one JSON file per kind, in the store's own words;
// README.md documents them) or from a state document that `document()` wrote earlier. Times
// are seconds since 1970; in the sample files they may also be ages ("3d", "2h30m", "45m")
// before the moment of loading, so the sample community always looks recent.
//
// Not thread-safe: the server holds one lock around every use.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"

namespace devserver {

using Time = double;

struct Position {
  double latitude = 0;
  double longitude = 0;
};

// Who did something, and when.
struct Mark {
  std::string user;
  Time at = 0;
};

struct User {
  std::string id;
  std::string name;
  std::string gender;  // "m" or "f"
  std::string city;
  std::string bio;
  std::string avatar;  // image file name, or empty
  std::string cover;   // image file name, or empty
  std::string device;
  std::int64_t points = 0;
  // Social accounts by platform ("sina", "qq", "wechat": the WeChat union id); the one the
  // account was made with is `mainAccount` ("phone" for a phone account).
  std::map<std::string, std::string> accounts;
  std::string mainAccount;
  // Session tokens: the sign-in parameters carry one of them with the user's id.
  std::vector<std::string> tokens;
  Time joined = 0;
  std::vector<Mark> follows;      // whom this user follows (Mark::user), since when
  std::vector<std::string> tags;  // personal tags (catalogue ids)
  std::optional<Position> position;
  Time messagesReadAt = 0;  // messages after this time are new
};

struct Comment {
  std::string id;
  std::string user;
  std::string toUser;  // empty for a plain comment on the picture
  std::string text;
  Time at = 0;
};

struct TagMark {
  std::string tag;
  std::string user;
  Time at = 0;
};

// A goods item pinned on a photo by its owner, at fractions of the photo's side.
struct Pin {
  std::string goods;
  double x = 0.5;
  double y = 0.5;
};

// Another user's guess of the goods behind an open photo.
struct Guess {
  std::string id;
  std::string user;
  std::string goods;
  double x = 0.5;
  double y = 0.5;
  std::string verdict;  // "waiting", "right" or "wrong"
  Time at = 0;
  Time decided = 0;  // when the owner gave the verdict
};

struct Picture {
  std::string id;
  std::string owner;
  std::string photo;  // image file name
  std::string title;
  std::optional<std::string> text;  // the description; none when the owner wrote none
  std::string topic;                // topic id, or empty
  std::int64_t kind = -1;           // goods kind, negative when none was chosen
  std::string place;
  std::optional<Position> position;
  std::string buy;  // where to buy, a link, or empty
  std::int64_t views = 0;
  std::string guessing = "closed";  // "open", "review" (a guess waits for the owner) or "closed"
  std::string editorTitle;          // set on pictures the editors featured
  std::string editorText;
  bool hidden = false;  // removed by its owner
  Time posted = 0;
  std::vector<Mark> likes;
  std::vector<Comment> comments;
  std::vector<TagMark> tags;
  std::vector<Pin> pins;
  std::vector<Guess> guesses;
  std::vector<Mark> collectors;
};

struct Topic {
  std::string id;
  std::string name;
  std::string cover;                // image file name
  std::optional<std::string> text;  // the description; none when the topic has none
  std::string owner;                // user id, empty for the editors' topics
  bool official = false;
  bool open = true;               // pictures may be posted into it
  std::string group;              // "featured", "recommended" or empty
  std::string review = "passed";  // "passed", "waiting" or "refused"
  Time created = 0;
  std::vector<Mark> followers;
};

struct Goods {
  std::string id;
  std::string title;
  std::string kind;  // goods kind number as text
  std::string source;
  std::string buy;
  std::string text;
  std::string photo;  // image file name
  std::optional<Position> position;
  Time added = 0;
};

struct Tag {
  std::string id;
  std::string name;
};

struct TagGroup {
  std::string name;
  std::vector<Tag> tags;
};

struct Article {
  std::string id;
  std::string title;
  std::string text;
  std::int64_t kind = 0;  // 1 an interview, other values a ranking
  std::string cover;
  Time published = 0;
  std::vector<std::string> users;
  std::vector<std::string> pictures;
  std::vector<std::string> goods;
  // How the product wrote this article's time: "iso" with a "T" and a trailing "Z"
  // ("2026-12-10T08:30:00Z", still local time), otherwise as every other time.
  std::string timeForm = {};
};

// One thing a person (or the editors, with an empty actor) did. Events addressed to another
// user are that user's messages; the events of followed users are the friends' activity.
struct Event {
  std::string id = {};
  std::string kind = {};  // see kEventKinds in store.cpp
  std::string actor = {};
  std::string target = {};  // the user it concerns, or empty
  std::string picture = {};
  std::string topic = {};
  std::string goods = {};
  std::string guess = {};  // the guess a "guess" or "verdict" event is about
  std::string text = {};
  std::vector<std::string> tags = {};
  Time at = 0;
};

// A watermark pack of the library: its templates' archive, icon and preview photos (file names
// in the packs folder the server is given), what it costs in points and who has obtained it.
struct Pack {
  std::string id;
  std::string title;
  std::string author;
  std::string text;
  std::int64_t price = 0;
  std::string icon;
  std::vector<std::string> previews;
  std::string archive;
  bool onSale = true;  // false: still listed, but nobody may obtain it any more
  Time added = 0;
  std::vector<Mark> buyers;
};

// An invitation key a user asked for, to go in the invitation link they share; confirming the
// share credits its points once.
struct Invitation {
  std::string key;
  std::string user;
  std::string type;  // "0" WeChat chat, "1" WeChat moments, "2" Weibo
  Time at = 0;
  bool confirmed = false;
};

// One play of the quiz: the answers as the app sent them, kept under the hash its shared result
// names. A play of the game of someone's picture names the picture; the intro's names none.
struct GameAnswer {
  std::string hash = {};
  std::string user = {};
  std::string picture = {};
  std::string questions = {};
  std::string options = {};
  Time at = 0;
};

class Store {
 public:
  // The sample community of `folder` (users.json, pictures.json, topics.json, goods.json,
  // tags.json, articles.json, events.json and packs.json, and game_answers.json when there is
  // one), with ages counted back from `now`. Besides the events of events.json, the sample's
  // likes, comments, tags, follows, posts and topics become events of their own, as they would
  // have been logged when they happened. Fails with a
  // message naming the file and record when a file is missing or malformed or a record refers
  // to something that does not exist.
  static fnd::Result<Store> loadSample(const std::filesystem::path& folder, Time now);
  // A store written by `document()`; fails like loadSample.
  static fnd::Result<Store> fromDocument(const fnd::Value& document, Time now);
  // The whole store as one JSON document, every time absolute.
  fnd::Value document() const;

  // Look-ups by id; none when there is no such record.
  User* user(const std::string& id);
  const User* user(const std::string& id) const;
  Picture* picture(const std::string& id);
  const Picture* picture(const std::string& id) const;
  Topic* topic(const std::string& id);
  const Topic* topic(const std::string& id) const;
  const Goods* goods(const std::string& id) const;
  const Tag* tag(const std::string& id) const;
  const Article* article(const std::string& id) const;
  Pack* pack(const std::string& id);

  // The user whose id and session token these are, or none.
  const User* signer(const std::string& userId, const std::string& token) const;
  // The user who signed up with this social account (platform "sina", "qq" or "wechat").
  User* userWithAccount(const std::string& platform, const std::string& accountId);

  // The phone-login page's tokens. The page stands in for the product's check of a phone
  // number: it issues each phone account listed an unguessable token, which one login naming
  // that user may bring (`takePhoneLoginToken`) to make it a session. At most
  // kPhoneLoginTokensPerUser wait per user, the oldest going first; they last while the server
  // runs and are not part of the document.
  static constexpr size_t kPhoneLoginTokensPerUser = 8;
  std::string issuePhoneLoginToken(const std::string& userId);
  // Whether `token` was issued to `userId` by the page and not yet taken; taking it uses it up.
  bool takePhoneLoginToken(const std::string& userId, const std::string& token);

  // The object store's upload tokens. A token grants putting the one file `key` into `bucket`
  // until `expires`; it is signed with a key made when the store was loaded, so the tokens of an
  // earlier run of the server are refused. Not part of the document.
  struct UploadGrant {
    std::string bucket;
    std::string key;
    Time expires = 0;
  };
  std::string issueUploadToken(const UploadGrant& grant) const;
  // What `token` grants, when this store signed it; none for anything else. The caller checks
  // the expiry.
  std::optional<UploadGrant> uploadGrant(const std::string& token) const;

  std::vector<User>& users() { return users_; }
  const std::vector<User>& users() const { return users_; }
  // Pictures in the order they were posted, newest first.
  const std::vector<Picture>& pictures() const { return pictures_; }
  const std::vector<Topic>& topics() const { return topics_; }
  const std::vector<Goods>& goodsList() const { return goods_; }
  const std::vector<TagGroup>& pictureTagGroups() const { return pictureTags_; }
  const std::vector<TagGroup>& userTagGroups() const { return userTags_; }
  const std::vector<Article>& articles() const { return articles_; }
  // Watermark packs, in the order of the sample.
  const std::vector<Pack>& packs() const { return packs_; }
  // Every event, newest first.
  const std::vector<Event>& events() const { return events_; }
  // Invitations and quiz answers, oldest first.
  std::vector<Invitation>& invitations() { return invitations_; }
  const std::vector<Invitation>& invitations() const { return invitations_; }
  const std::vector<GameAnswer>& gameAnswers() const { return gameAnswers_; }

  // Changes. Each returns what it made.
  User& addUser(User user);
  // Puts a new picture first, as the newest.
  Picture& addPicture(Picture picture);
  Topic& addTopic(Topic topic);
  Goods& addGoods(Goods goods);
  Event& addEvent(Event event);
  // A new invitation of `user` for `type` with a fresh, unguessable key.
  Invitation& addInvitation(const std::string& user, const std::string& type, Time at);
  // Keeps `answer` under a fresh, unguessable hash (the one given is replaced).
  GameAnswer& addGameAnswer(GameAnswer answer);
  // Marks the store as changed (records changed through the look-ups above), so the server
  // writes its state.
  void touch() { ++revision_; }
  std::uint64_t revision() const { return revision_; }

  // A fresh id for a record of `kind` ("user", "comment", "event", ...): never used before in
  // this store, also across a restart from its document.
  std::string newId(const std::string& kind);

  // Counts worked out from the records.
  std::int64_t followerCount(const std::string& userId) const;
  std::int64_t postCount(const std::string& userId) const;
  std::int64_t likesReceived(const std::string& userId) const;
  std::int64_t tagUses(const std::string& tagId) const;
  bool follows(const std::string& userId, const std::string& otherId) const;

 private:
  std::vector<User> users_;
  std::vector<Picture> pictures_;
  std::vector<Topic> topics_;
  std::vector<Goods> goods_;
  std::vector<TagGroup> pictureTags_;
  std::vector<TagGroup> userTags_;
  std::vector<Article> articles_;
  std::vector<Pack> packs_;
  std::vector<Event> events_;
  std::vector<Invitation> invitations_;
  std::vector<GameAnswer> gameAnswers_;
  std::map<std::string, std::int64_t> lastIds_;
  std::uint64_t revision_ = 0;
  std::map<std::string, std::vector<std::string>> phoneLoginTokens_;  // by user id, oldest first
  std::string uploadTokenKey_ = newSigningKey();
  static std::string newSigningKey();
};

// The server's time zone, in which it writes and reads the times of its answers.
struct Zone {
  // Seconds east of UTC, with no daylight saving; none: the machine's local zone.
  std::optional<long> utcOffset;

  // "yyyy-MM-dd HH:mm:ss" in this zone, as the product writes times (the text names no zone).
  std::string format(Time time) const;
  // The reverse; none for text in another form.
  std::optional<Time> parse(const std::string& text) const;
  // The same time as format with "T" between date and time and "Z" after it, as some of the
  // product's records carry it (the "Z" names no zone: the time is still the server's).
  std::string formatISO(Time time) const;
};

}  // namespace devserver
