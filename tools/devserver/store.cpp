/*
 * Loads the dev server's store from one JSON document or from a folder of sample JSON files,
 * checks it, and writes it back out as one document. A Reader pulls typed fields from each record
 * and keeps only the first error, prefixed with where it was found, so fromDocument reads every
 * list and then reports a single message. After reading, a sample gets events derived from its own
 * records. Ids are checked for uniqueness and references resolved, pictures and events are sorted
 * newest first, and id counters are seeded past the numeric ids in use. The rest offers linear
 * look-ups by id, token checks, HMAC-SHA256 upload tokens, additions that keep pictures and events
 * in newest-first order, counts, and time formatting for a zone.
 */
#include "tools/devserver/store.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

namespace devserver {
namespace {

namespace fs = std::filesystem;
using fnd::Value;

// What an event may be. Messages and friends' activity are made from these (wire.cpp).
const std::set<std::string> kEventKinds = {
    "like",          "share",         "comment",   "follow",   "featured",  "topic-share", "topic-passed",
    "topic-refused", "topic-waiting", "tag",       "guess",    "verdict",   "game",        "post",
    "topic-follow",  "topic-create",  "user-tags", "official", "topic-join"};

// Reads records field by field and keeps the first problem, with where it was found.
class Reader {
 public:
  // Times are whole seconds, as the wire writes them, so a time read back from an answer
  // names exactly the record it came from.
  explicit Reader(Time now) : now_(std::floor(now)) {}

  // No method clears the error, so one Reader serves a whole load and its first failure stays
  // until the end.
  bool failed() const { return error_.has_value(); }
  // Dereferences the optional, so call it only after failed() is true.
  const std::string& error() const { return *error_; }
  void fail(const std::string& message) {
    // Later failures are dropped, so the report names the earliest problem. For example, a
    // location of "users.json record 3 (7)" with the message "\"name\" is missing" gives
    // "users.json record 3 (7): "name" is missing".
    if (!error_) error_ = where_.empty() ? message : where_ + ": " + message;
  }
  // Sets the prefix for later failures; an empty location adds no prefix and no ": ".
  void at(std::string where) { where_ = std::move(where); }

  // A missing or null key gives "" and fails only when required. Whole numbers are turned into
  // decimal text, so an id of 7 and an id of "7" read the same. Any other type fails and also
  // gives "".
  std::string text(const Value& record, const char* key, bool required = false) {
    auto it = record.find(key);
    if (it == record.end() || it->is_null()) {
      if (required) fail(std::string("\"") + key + "\" is missing");
      return {};
    }
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
    fail(std::string("\"") + key + "\" is not text");
    return {};
  }
  // Keeps absent or null (nullopt) apart from present text, even when that text is empty; a
  // present value that is not text still fails through text().
  std::optional<std::string> optionalText(const Value& record, const char* key) {
    auto it = record.find(key);
    if (it == record.end() || it->is_null()) return std::nullopt;
    return text(record, key);
  }
  // Only JSON integers are accepted, so 2.5 fails as "not a whole number" and the default is
  // returned in its place.
  std::int64_t integer(const Value& record, const char* key, std::int64_t otherwise = 0) {
    auto it = record.find(key);
    if (it == record.end() || it->is_null()) return otherwise;
    if (it->is_number_integer()) return it->get<std::int64_t>();
    fail(std::string("\"") + key + "\" is not a whole number");
    return otherwise;
  }
  // Integers and floats are both accepted and returned as double.
  double number(const Value& record, const char* key, double otherwise) {
    auto it = record.find(key);
    if (it == record.end() || it->is_null()) return otherwise;
    if (it->is_number()) return it->get<double>();
    fail(std::string("\"") + key + "\" is not a number");
    return otherwise;
  }
  // Only JSON true and false are accepted; 0 or 1 fails.
  bool flag(const Value& record, const char* key, bool otherwise) {
    auto it = record.find(key);
    if (it == record.end() || it->is_null()) return otherwise;
    if (it->is_boolean()) return it->get<bool>();
    fail(std::string("\"") + key + "\" is not true or false");
    return otherwise;
  }
  // Seconds since 1970, or an age before now: "3d", "2h30m", "45m", "20s".
  Time time(const Value& record, const char* key, bool required = true) {
    // An absent time gives now_ whether or not it is required, and fails only when required.
    // Numbers are floored to whole seconds. Strings must be ages. With now 1000.7, now_ is 1000
    // and "2m" gives 880. A plain numeric string such as "100" has no unit, so it fails.
    auto it = record.find(key);
    if (it == record.end() || it->is_null()) {
      if (required) fail(std::string("\"") + key + "\" is missing");
      return now_;
    }
    if (it->is_number()) return std::floor(it->get<double>());
    if (it->is_string()) {
      if (auto age = parseAge(it->get<std::string>())) return now_ - std::floor(*age);
    }
    fail(std::string("\"") + key + "\" is neither a time nor an age such as \"3d4h\"");
    return now_;
  }
  // Stops at the first entry that is not text, after failing, and returns the strings read before
  // it.
  std::vector<std::string> texts(const Value& record, const char* key) {
    std::vector<std::string> out;
    for (const Value& entry : list(record, key)) {
      if (!entry.is_string()) {
        fail(std::string("\"") + key + "\" holds something that is not text");
        break;
      }
      out.push_back(entry.get<std::string>());
    }
    return out;
  }
  // The array under `key`; empty when absent.
  const Value& list(const Value& record, const char* key) {
    // A function-local static, so the reference returned for an absent list stays valid after the
    // call returns.
    static const Value empty = Value::array();
    auto it = record.find(key);
    if (it == record.end() || it->is_null()) return empty;
    if (!it->is_array()) {
      fail(std::string("\"") + key + "\" is not a list");
      return empty;
    }
    return *it;
  }
  std::optional<Position> position(const Value& record, const char* key) {
    auto it = record.find(key);
    if (it == record.end() || it->is_null()) return std::nullopt;
    if (!it->is_object()) {
      fail(std::string("\"") + key + "\" is not a position");
      return std::nullopt;
    }
    // A missing latitude or longitude defaults to 0. An out-of-range position is still returned
    // after failing; the failure alone stops the load.
    Position p{number(*it, "latitude", 0), number(*it, "longitude", 0)};
    if (p.latitude < -90 || p.latitude > 90 || p.longitude < -180 || p.longitude > 180)
      fail(std::string("\"") + key + "\" lies outside the globe");
    return p;
  }
  std::vector<Mark> marks(const Value& record, const char* key) {
    std::vector<Mark> out;
    for (const Value& entry : list(record, key)) {
      if (!entry.is_object()) {
        fail(std::string("\"") + key + "\" holds something that is not a record");
        break;
      }
      // Each mark needs a user, and its "at" is required, so a mark without a time fails.
      out.push_back({text(entry, "user", true), time(entry, "at")});
    }
    return out;
  }

 private:
  // Reads number-and-unit pairs with units d, h, m and s, in any order and with repeats allowed.
  // "2h30m" gives 7200 + 1800 = 9000 seconds. Digits with no unit ("100"), an unknown letter, an
  // empty string or a leading '+' give nullopt. from_chars accepts '-', so "-3d" is parsed and
  // then rejected by the amount < 0 test.
  static std::optional<double> parseAge(const std::string& text) {
    if (text.empty()) return std::nullopt;
    double total = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
      long amount = 0;
      auto [next, ec] = std::from_chars(p, end, amount);
      if (ec != std::errc() || next == end || amount < 0) return std::nullopt;
      switch (*next) {
        case 'd': total += amount * 86400.0; break;
        case 'h': total += amount * 3600.0; break;
        case 'm': total += amount * 60.0; break;
        case 's': total += amount; break;
        default: return std::nullopt;
      }
      p = next + 1;
    }
    return total;
  }

  // Floored at construction, so every default and age-based time is a whole second.
  Time now_;
  std::string where_;
  std::optional<std::string> error_;
};

// The index is shown 1-based: ("users.json", 0, "7") gives "users.json record 1 (7)". An empty id
// leaves out the parenthesis.
std::string describe(const char* file, size_t index, const std::string& id) {
  return std::string(file) + " record " + std::to_string(index + 1) + (id.empty() ? "" : " (" + id + ")");
}

// An absent position is written as JSON null, which Reader::position reads back as absent.
Value positionValue(const std::optional<Position>& p) {
  if (!p) return nullptr;
  return {{"latitude", p->latitude}, {"longitude", p->longitude}};
}

// Writes the same "user" and "at" fields that Reader::marks reads.
Value marksValue(const std::vector<Mark>& marks) {
  Value out = Value::array();
  for (const Mark& m : marks) out.push_back({{"user", m.user}, {"at", m.at}});
  return out;
}

// A group or tag that is not a record stops reading at that level, and the groups already read are
// kept. Missing group names and tag fields fail through the Reader, whose prefix the caller has
// set to the tag file.
std::vector<TagGroup> readTagGroups(Reader& r, const Value& groups, const char* which) {
  std::vector<TagGroup> out;
  if (!groups.is_array()) {
    r.fail(std::string("tags.json: \"") + which + "\" is not a list of groups");
    return out;
  }
  for (const Value& g : groups) {
    if (!g.is_object()) {
      r.fail(std::string("tags.json: a group of \"") + which + "\" is not a record");
      break;
    }
    TagGroup group{r.text(g, "group", true), {}};
    for (const Value& t : r.list(g, "tags")) {
      if (!t.is_object()) {
        r.fail("tags.json: a tag of " + group.name + " is not a record");
        break;
      }
      group.tags.push_back({r.text(t, "id", true), r.text(t, "name", true)});
    }
    out.push_back(std::move(group));
  }
  return out;
}

// The inverse of readTagGroups: a list of {group, tags:[{id, name}]}.
Value tagGroupsValue(const std::vector<TagGroup>& groups) {
  Value out = Value::array();
  for (const TagGroup& g : groups) {
    Value tags = Value::array();
    for (const Tag& t : g.tags) tags.push_back({{"id", t.id}, {"name", t.name}});
    out.push_back({{"group", g.name}, {"tags", tags}});
  }
  return out;
}

// Reads the whole file and parses it without exceptions, where a discarded value marks bad JSON.
// The error names only the file name and never the folder.
std::optional<Value> readJSONFile(const fs::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.filename().string() + " cannot be read";
    return std::nullopt;
  }
  std::stringstream buf;
  buf << in.rdbuf();
  Value value = Value::parse(buf.str(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) {
    error = file.filename().string() + " is not well-formed JSON";
    return std::nullopt;
  }
  return value;
}

// The events the sample's own records imply: what was logged when its likes, comments,
// follows and posts happened.
std::vector<Event> impliedEvents(const Store& store) {
  // Events built here have no id; fromDocument numbers them after sorting. Each follow, topic
  // follow, like and comment gives one event, dated at the time of its mark.
  std::vector<Event> out;
  for (const User& u : store.users()) {
    for (const Mark& f : u.follows) out.push_back({.kind = "follow", .actor = u.id, .target = f.user, .at = f.at});
    // A user's profile tags become one event dated at the user's join time.
    if (!u.tags.empty()) out.push_back({.kind = "user-tags", .actor = u.id, .tags = u.tags, .at = u.joined});
  }
  for (const Topic& t : store.topics()) {
    // A topic without an owner gives no creation event.
    if (!t.owner.empty()) out.push_back({.kind = "topic-create", .actor = t.owner, .topic = t.id, .at = t.created});
    for (const Mark& f : t.followers)
      out.push_back({.kind = "topic-follow", .actor = f.user, .topic = t.id, .at = f.at});
  }
  for (const Picture& p : store.pictures()) {
    // A post event carries only the first pin's goods, or none if the picture has no pins.
    out.push_back({.kind = "post",
                   .actor = p.owner,
                   .picture = p.id,
                   .topic = p.topic,
                   .goods = p.pins.empty() ? "" : p.pins.front().goods,
                   .at = p.posted});
    for (const Mark& l : p.likes)
      out.push_back({.kind = "like", .actor = l.user, .target = p.owner, .picture = p.id, .at = l.at});
    for (const Comment& c : p.comments)
      out.push_back({.kind = "comment",
                     .actor = c.user,
                     .target = c.toUser.empty() ? p.owner : c.toUser,
                     .picture = p.id,
                     .text = c.text,
                     .at = c.at});
    // One event per person who tagged, as the tags were given in one go.
    std::map<std::string, Event> tagging;
    for (const TagMark& t : p.tags) {
      // The map groups tag marks by person, and std::max keeps the latest of that person's tag
      // times. Events come out in the order of the users' ids.
      Event& e = tagging[t.user];
      e.kind = "tag", e.actor = t.user, e.target = p.owner, e.picture = p.id;
      e.tags.push_back(t.tag);
      e.at = std::max(e.at, t.at);
    }
    for (auto& [user, e] : tagging) out.push_back(std::move(e));
    for (const Guess& g : p.guesses) {
      out.push_back({.kind = "guess",
                     .actor = g.user,
                     .target = p.owner,
                     .picture = p.id,
                     .goods = g.goods,
                     .guess = g.id,
                     .at = g.at});
      // Only decided guesses give a verdict. It runs from the picture's owner to the person who
      // guessed and is dated at the decision time.
      if (g.verdict != "waiting")
        out.push_back({.kind = "verdict",
                       .actor = p.owner,
                       .target = g.user,
                       .picture = p.id,
                       .goods = g.goods,
                       .guess = g.id,
                       .at = g.decided});
    }
  }
  return out;
}

// Strict '>' makes events of the same second equivalent, so stable_sort keeps their listed order.
bool newestFirst(const Event& a, const Event& b) { return a.at > b.at; }

}  // namespace

// --- Loading and writing ---------------------------------------------------------------

fnd::Result<Store> Store::loadSample(const fs::path& folder, Time now) {
  // All eight files must exist and parse; the first that fails ends the load with code 10.
  // Invitations have no file, so a sample has none.
  Value document = Value::object();
  for (const char* name : {"users", "pictures", "topics", "goods", "tags", "articles", "events", "packs"}) {
    std::string error;
    auto value = readJSONFile(folder / (std::string(name) + ".json"), error);
    if (!value) return fnd::Error{"devserver", 10, "sample data: " + error};
    document[name] = std::move(*value);
  }
  // Plays of pictures' games; a sample may have none.
  if (fs::exists(folder / "game_answers.json")) {
    std::string error;
    auto value = readJSONFile(folder / "game_answers.json", error);
    if (!value) return fnd::Error{"devserver", 10, "sample data: " + error};
    document["game_answers"] = std::move(*value);
  }
  // Marks the document as a sample, so fromDocument adds the implied events and spreads event
  // times apart.
  document["implied_events"] = true;
  return fromDocument(document, now);
}

fnd::Result<Store> Store::fromDocument(const Value& document, Time now) {
  // A document that is not an object fails with code 11 before any reading.
  if (!document.is_object()) return fnd::Error{"devserver", 11, "the store is not a JSON object"};
  Reader r(now);
  Store store;
  auto records = [&](const char* name) -> const Value& {
    // Clears the location, so a failure on a whole list is not blamed on the last record of the
    // previous kind.
    r.at("");
    return r.list(document, name);
  };
  auto each = [&](const char* name, auto read) {
    const Value& list = records(name);
    // Stops before the next record once anything has failed. The record being read is still read
    // to its end, but only its first failure is kept.
    for (size_t i = 0; i < list.size() && !r.failed(); ++i) {
      const Value& v = list[i];
      // The id is read without being required, so a record with no id gets a location without the
      // parenthesis.
      r.at(describe((std::string(name) + ".json").c_str(), i, v.is_object() ? r.text(v, "id") : ""));
      if (!v.is_object()) {
        r.fail("not a record");
        break;
      }
      read(v);
    }
  };

  each("users", [&](const Value& v) {
    User u;
    u.id = r.text(v, "id", true);
    u.name = r.text(v, "name", true);
    u.gender = r.text(v, "gender");
    u.city = r.text(v, "city");
    u.bio = r.text(v, "bio");
    u.avatar = r.text(v, "avatar");
    u.cover = r.text(v, "cover");
    u.device = r.text(v, "device");
    u.points = r.integer(v, "points");
    // Only the three fixed platform keys are read from the accounts, and empty ids are skipped.
    // Any other keys, or accounts that are not an object, are ignored without failing.
    if (auto it = v.find("accounts"); it != v.end() && it->is_object())
      for (const char* platform : {"sina", "qq", "wechat"})
        if (auto id = r.text(*it, platform); !id.empty()) u.accounts[platform] = id;
    u.mainAccount = r.text(v, "main_account");
    u.tokens = r.texts(v, "tokens");
    u.joined = r.time(v, "joined");
    u.follows = r.marks(v, "follows");
    u.tags = r.texts(v, "tags");
    u.position = r.position(v, "position");
    u.messagesReadAt = r.time(v, "messages_read_at", false);
    // A missing key gives 0, meaning nothing has been read. An explicit null finds the key, so it
    // keeps now_ and marks everything before the load as read.
    if (v.find("messages_read_at") == v.end()) u.messagesReadAt = 0;
    store.users_.push_back(std::move(u));
  });
  each("pictures", [&](const Value& v) {
    Picture p;
    p.id = r.text(v, "id", true);
    p.owner = r.text(v, "owner", true);
    p.photo = r.text(v, "photo", true);
    p.title = r.text(v, "title");
    p.text = r.optionalText(v, "text");
    p.topic = r.text(v, "topic");
    // -1 stands for an absent kind, since 0 could be a real value.
    p.kind = r.integer(v, "kind", -1);
    p.place = r.text(v, "place");
    p.position = r.position(v, "position");
    p.buy = r.text(v, "buy");
    p.views = r.integer(v, "views");
    p.guessing = r.text(v, "guessing");
    // Defaults to "closed". The checks below accept only "open", "review" and "closed".
    if (p.guessing.empty()) p.guessing = "closed";
    p.editorTitle = r.text(v, "editor_title");
    p.editorText = r.text(v, "editor_text");
    p.hidden = r.flag(v, "hidden", false);
    p.posted = r.time(v, "posted");
    p.likes = r.marks(v, "likes");
    for (const Value& c : r.list(v, "comments"))
      p.comments.push_back(
          {r.text(c, "id", true), r.text(c, "user", true), r.text(c, "to"), r.text(c, "text", true), r.time(c, "at")});
    for (const Value& t : r.list(v, "tags"))
      p.tags.push_back({r.text(t, "tag", true), r.text(t, "user", true), r.time(t, "at")});
    // A pin without coordinates sits at the photo's centre (0.5, 0.5). The checks below require
    // both coordinates to lie within [0, 1].
    for (const Value& pin : r.list(v, "pins"))
      p.pins.push_back({r.text(pin, "goods", true), r.number(pin, "x", 0.5), r.number(pin, "y", 0.5)});
    for (const Value& g : r.list(v, "guesses")) {
      Guess guess{r.text(g, "id", true), r.text(g, "user", true), r.text(g, "goods", true), r.number(g, "x", 0.5),
                  r.number(g, "y", 0.5), r.text(g, "verdict"),    r.time(g, "at"),          0};
      // An empty or missing verdict means "waiting".
      if (guess.verdict.empty()) guess.verdict = "waiting";
      // The decision time is read, and required, only for decided guesses; a waiting guess keeps
      // 0.
      guess.decided = guess.verdict == "waiting" ? 0 : r.time(g, "decided");
      p.guesses.push_back(std::move(guess));
    }
    p.collectors = r.marks(v, "collectors");
    store.pictures_.push_back(std::move(p));
  });
  each("topics", [&](const Value& v) {
    Topic t;
    t.id = r.text(v, "id", true);
    t.name = r.text(v, "name", true);
    t.cover = r.text(v, "cover");
    t.text = r.optionalText(v, "text");
    t.owner = r.text(v, "owner");
    t.official = r.flag(v, "official", false);
    // A topic is open unless it says otherwise, and its review defaults to "passed".
    t.open = r.flag(v, "open", true);
    t.group = r.text(v, "group");
    t.review = r.text(v, "review");
    if (t.review.empty()) t.review = "passed";
    t.created = r.time(v, "created");
    t.followers = r.marks(v, "followers");
    store.topics_.push_back(std::move(t));
  });
  each("goods", [&](const Value& v) {
    store.goods_.push_back({r.text(v, "id", true), r.text(v, "title", true), r.text(v, "kind"), r.text(v, "source"),
                            r.text(v, "buy"), r.text(v, "text"), r.text(v, "photo"), r.position(v, "position"),
                            r.time(v, "added")});
  });
  each("articles", [&](const Value& v) {
    store.articles_.push_back({r.text(v, "id", true), r.text(v, "title", true), r.text(v, "text"), r.integer(v, "kind"),
                               r.text(v, "cover"), r.time(v, "published"), r.texts(v, "users"), r.texts(v, "pictures"),
                               r.texts(v, "goods"), r.text(v, "time_form")});
  });
  each("packs", [&](const Value& v) {
    store.packs_.push_back({r.text(v, "id", true), r.text(v, "title", true), r.text(v, "author"), r.text(v, "text"),
                            r.integer(v, "price"), r.text(v, "icon"), r.texts(v, "previews"), r.text(v, "archive"),
                            r.flag(v, "on_sale", true), r.time(v, "added"), r.marks(v, "buyers")});
  });
  each("events", [&](const Value& v) {
    // An event from the file may have no id; it gets one after sorting. Its kind is required and
    // is checked against kEventKinds below.
    store.events_.push_back({r.text(v, "id"), r.text(v, "kind", true), r.text(v, "actor"), r.text(v, "target"),
                             r.text(v, "picture"), r.text(v, "topic"), r.text(v, "goods"), r.text(v, "guess"),
                             r.text(v, "text"), r.texts(v, "tags"), r.time(v, "at")});
  });
  // Only a full document carries invitations, since loadSample never reads them from a file.
  each("invitations", [&](const Value& v) {
    store.invitations_.push_back({r.text(v, "key", true), r.text(v, "user", true), r.text(v, "type", true),
                                  r.time(v, "at"), r.flag(v, "confirmed", false)});
  });
  each("game_answers", [&](const Value& v) {
    store.gameAnswers_.push_back({r.text(v, "hash", true), r.text(v, "user", true), r.text(v, "picture"),
                                  r.text(v, "questions"), r.text(v, "options"), r.time(v, "at")});
  });
  // The tag catalogue is read only if every list read cleanly. The "tags" object itself is
  // required, while a missing "picture" or "user" group list reads as empty.
  if (!r.failed()) {
    r.at("tags.json");
    auto tags = document.find("tags");
    if (tags == document.end() || !tags->is_object()) {
      r.fail("the tag catalogue is missing");
    } else {
      store.pictureTags_ = readTagGroups(r, tags->value("picture", Value::array()), "picture");
      store.userTags_ = readTagGroups(r, tags->value("user", Value::array()), "user");
    }
  }
  // Restores saved id counters. Entries that are not integers are ignored without failing.
  if (auto ids = document.find("ids"); ids != document.end() && ids->is_object())
    for (auto& [kind, last] : ids->items())
      if (last.is_number_integer()) store.lastIds_[kind] = last.get<std::int64_t>();
  // Code 12 covers any field-level read failure.
  if (r.failed()) return fnd::Error{"devserver", 12, r.error()};

  // Implied events are added before the checks, so they are checked too.
  if (document.value("implied_events", false)) {
    auto implied = impliedEvents(store);
    store.events_.insert(store.events_.end(), implied.begin(), implied.end());
  }

  // Every reference must name a record, and every id be unique within its kind.
  std::string problem;
  // Every check still runs after a failure, but only the first message is kept.
  auto check = [&](bool ok, const std::string& message) {
    if (!ok && problem.empty()) problem = message;
  };
  // Only the kinds listed below are checked for duplicate ids; invitations and game answers are
  // not.
  auto unique = [&](const auto& records, const char* file) {
    std::set<std::string> seen;
    for (const auto& rec : records)
      check(seen.insert(rec.id).second, std::string(file) + ": id " + rec.id + " is used twice");
  };
  unique(store.users_, "users.json");
  unique(store.pictures_, "pictures.json");
  unique(store.topics_, "topics.json");
  unique(store.goods_, "goods.json");
  unique(store.articles_, "articles.json");
  unique(store.packs_, "packs.json");
  // Each look-up scans its whole list.
  auto isUser = [&](const std::string& id) { return store.user(id) != nullptr; };
  auto isTag = [&](const std::string& id) { return store.tag(id) != nullptr; };
  for (const User& u : store.users_) {
    for (const Mark& f : u.follows)
      check(isUser(f.user) && f.user != u.id, "users.json: " + u.id + " follows " + f.user + ", who is no other user");
    for (const auto& t : u.tags) check(isTag(t), "users.json: " + u.id + " has the unknown tag " + t);
  }
  for (const Picture& p : store.pictures_) {
    std::string at = "pictures.json: " + p.id;
    check(isUser(p.owner), at + " belongs to the unknown user " + p.owner);
    // An empty topic is allowed; otherwise the topic must exist, the pointer being tested as a
    // boolean.
    check(p.topic.empty() || store.topic(p.topic), at + " is in the unknown topic " + p.topic);
    check(p.guessing == "open" || p.guessing == "review" || p.guessing == "closed",
          at + ": \"guessing\" is " + p.guessing);
    for (const Mark& l : p.likes) check(isUser(l.user), at + " is liked by the unknown user " + l.user);
    for (const Mark& c : p.collectors) check(isUser(c.user), at + " is kept by the unknown user " + c.user);
    for (const Comment& c : p.comments)
      check(isUser(c.user) && (c.toUser.empty() || isUser(c.toUser)),
            at + ": comment " + c.id + " names an unknown user");
    for (const TagMark& t : p.tags)
      check(isTag(t.tag) && isUser(t.user), at + ": tag " + t.tag + " or its user is unknown");
    for (const Pin& pin : p.pins) {
      check(store.goods(pin.goods), at + " pins the unknown goods " + pin.goods);
      check(pin.x >= 0 && pin.x <= 1 && pin.y >= 0 && pin.y <= 1, at + ": a pin lies outside the photo");
    }
    for (const Guess& g : p.guesses)
      check(isUser(g.user) && store.goods(g.goods) &&
                (g.verdict == "waiting" || g.verdict == "right" || g.verdict == "wrong"),
            at + ": guess " + g.id + " is malformed");
  }
  for (const Topic& t : store.topics_) {
    check(t.owner.empty() || isUser(t.owner), "topics.json: " + t.id + " belongs to the unknown user " + t.owner);
    for (const Mark& f : t.followers)
      check(isUser(f.user), "topics.json: " + t.id + " is followed by the unknown user " + f.user);
  }
  for (const Article& a : store.articles_) {
    for (const auto& u : a.users) check(isUser(u), "articles.json: " + a.id + " names the unknown user " + u);
    for (const auto& p : a.pictures)
      check(store.picture(p), "articles.json: " + a.id + " names the unknown picture " + p);
    for (const auto& g : a.goods) check(store.goods(g), "articles.json: " + a.id + " names the unknown goods " + g);
  }
  for (const Event& e : store.events_) {
    check(kEventKinds.count(e.kind), "events.json: unknown kind \"" + e.kind + "\"");
    // Empty fields are skipped. The guess field is not checked against the picture's guesses.
    check((e.actor.empty() || isUser(e.actor)) && (e.target.empty() || isUser(e.target)) &&
              (e.picture.empty() || store.picture(e.picture)) && (e.topic.empty() || store.topic(e.topic)) &&
              (e.goods.empty() || store.goods(e.goods)),
          "events.json: a " + e.kind + " event names a record that does not exist");
  }
  for (const Pack& p : store.packs_) {
    // A price of 0 is allowed.
    check(p.price >= 0, "packs.json: " + p.id + " has a negative price");
    for (const Mark& b : p.buyers)
      check(isUser(b.user), "packs.json: " + p.id + " is obtained by the unknown user " + b.user);
  }
  for (const Invitation& i : store.invitations_)
    check(isUser(i.user), "invitations: " + i.key + " names an unknown user");
  for (const GameAnswer& a : store.gameAnswers_) {
    check(isUser(a.user), "game_answers: " + a.hash + " names an unknown user");
    check(a.picture.empty() || store.picture(a.picture), "game_answers: " + a.hash + " names an unknown picture");
  }
  // Code 13 covers broken references, duplicate ids and values out of range.
  if (!problem.empty()) return fnd::Error{"devserver", 13, problem};

  // Pictures are sorted newest first; stable, so pictures posted in the same second keep their
  // file order. addPicture relies on this order when it inserts at the front.
  std::stable_sort(store.pictures_.begin(), store.pictures_.end(),
                   [](const Picture& a, const Picture& b) { return a.posted > b.posted; });
  std::stable_sort(store.events_.begin(), store.events_.end(), newestFirst);
  // Applies only to samples. For example, times 100, 100, 100, 99 become 100, 99, 98, 97: each
  // event takes its own time or one second before the previous event, whichever is earlier.
  if (document.value("implied_events", false)) {
    // Sample ages are coarse ("2d"), so many events of the sample would share one second, and
    // a feed paged by time ("older than this row") would skip all but the first of them. The
    // sample's log keeps its events at least a second apart, the later-listed ones older.
    for (size_t i = 1; i < store.events_.size(); ++i)
      store.events_[i].at = std::min(store.events_[i].at, store.events_[i - 1].at - 1);
  }

  // Ids continue after the highest number in use, so new records never take an old id.
  auto seed = [&](const std::string& kind, const std::string& id) {
    // Only ids made wholly of digits count, so "u12" or "" leave the counter alone. A higher
    // counter restored from "ids" is kept. With user ids "5", "12" and "x9", the counter is 12 and
    // the next new user id is "13".
    std::int64_t n = 0;
    auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), n);
    if (ec == std::errc() && end == id.data() + id.size()) store.lastIds_[kind] = std::max(store.lastIds_[kind], n);
  };
  for (const User& u : store.users_) seed("user", u.id);
  for (const Picture& p : store.pictures_) {
    seed("picture", p.id);
    for (const Comment& c : p.comments) seed("comment", c.id);
    for (const Guess& g : p.guesses) seed("guess", g.id);
  }
  for (const Topic& t : store.topics_) seed("topic", t.id);
  for (const Goods& g : store.goods_) seed("goods", g.id);
  for (const Event& e : store.events_) seed("event", e.id);
  // Ids are given after seeding and sorting, in newest-first order. If the highest event id is 40,
  // three events without ids become 41, 42 and 43, from newest to oldest.
  for (Event& e : store.events_)
    if (e.id.empty()) e.id = store.newId("event");
  return store;
}

// Writes every list, including invitations and game answers, along with the id counters, so
// fromDocument can read the result back. "implied_events" is left out, so a reload does not add
// the implied events again; they are already in the events list.
Value Store::document() const {
  Value doc = Value::object();
  doc["format"] = 1;
  Value& users = doc["users"] = Value::array();
  for (const User& u : users_) {
    Value accounts = Value::object();
    for (const auto& [platform, id] : u.accounts) accounts[platform] = id;
    // messages_read_at is always written, so a reload keeps 0 as 0 and does not turn it into the
    // load time.
    users.push_back({{"id", u.id},
                     {"name", u.name},
                     {"gender", u.gender},
                     {"city", u.city},
                     {"bio", u.bio},
                     {"avatar", u.avatar},
                     {"cover", u.cover},
                     {"device", u.device},
                     {"points", u.points},
                     {"accounts", accounts},
                     {"main_account", u.mainAccount},
                     {"tokens", u.tokens},
                     {"joined", u.joined},
                     {"follows", marksValue(u.follows)},
                     {"tags", u.tags},
                     {"position", positionValue(u.position)},
                     {"messages_read_at", u.messagesReadAt}});
  }
  Value& pictures = doc["pictures"] = Value::array();
  for (const Picture& p : pictures_) {
    Value comments = Value::array(), tags = Value::array(), pins = Value::array(), guesses = Value::array();
    for (const Comment& c : p.comments)
      comments.push_back({{"id", c.id}, {"user", c.user}, {"to", c.toUser}, {"text", c.text}, {"at", c.at}});
    for (const TagMark& t : p.tags) tags.push_back({{"tag", t.tag}, {"user", t.user}, {"at", t.at}});
    for (const Pin& pin : p.pins) pins.push_back({{"goods", pin.goods}, {"x", pin.x}, {"y", pin.y}});
    for (const Guess& g : p.guesses)
      guesses.push_back({{"id", g.id},
                         {"user", g.user},
                         {"goods", g.goods},
                         {"x", g.x},
                         {"y", g.y},
                         {"verdict", g.verdict},
                         {"at", g.at},
                         {"decided", g.decided}});
    pictures.push_back({{"id", p.id},
                        {"owner", p.owner},
                        {"photo", p.photo},
                        {"title", p.title},
                        {"text", p.text ? Value(*p.text) : Value(nullptr)},
                        {"topic", p.topic},
                        {"kind", p.kind},
                        {"place", p.place},
                        {"position", positionValue(p.position)},
                        {"buy", p.buy},
                        {"views", p.views},
                        {"guessing", p.guessing},
                        {"editor_title", p.editorTitle},
                        {"editor_text", p.editorText},
                        {"hidden", p.hidden},
                        {"posted", p.posted},
                        {"likes", marksValue(p.likes)},
                        {"comments", comments},
                        {"tags", tags},
                        {"pins", pins},
                        {"guesses", guesses},
                        {"collectors", marksValue(p.collectors)}});
  }
  Value& topics = doc["topics"] = Value::array();
  for (const Topic& t : topics_)
    topics.push_back({{"id", t.id},
                      {"name", t.name},
                      {"cover", t.cover},
                      {"text", t.text ? Value(*t.text) : Value(nullptr)},
                      {"owner", t.owner},
                      {"official", t.official},
                      {"open", t.open},
                      {"group", t.group},
                      {"review", t.review},
                      {"created", t.created},
                      {"followers", marksValue(t.followers)}});
  Value& goods = doc["goods"] = Value::array();
  for (const Goods& g : goods_)
    goods.push_back({{"id", g.id},
                     {"title", g.title},
                     {"kind", g.kind},
                     {"source", g.source},
                     {"buy", g.buy},
                     {"text", g.text},
                     {"photo", g.photo},
                     {"position", positionValue(g.position)},
                     {"added", g.added}});
  // The same shape that the tags section of fromDocument reads: {picture: groups, user: groups}.
  doc["tags"] = {{"picture", tagGroupsValue(pictureTags_)}, {"user", tagGroupsValue(userTags_)}};
  Value& articles = doc["articles"] = Value::array();
  for (const Article& a : articles_)
    articles.push_back({{"id", a.id},
                        {"title", a.title},
                        {"text", a.text},
                        {"kind", a.kind},
                        {"cover", a.cover},
                        {"published", a.published},
                        {"users", a.users},
                        {"pictures", a.pictures},
                        {"goods", a.goods},
                        {"time_form", a.timeForm}});
  Value& packs = doc["packs"] = Value::array();
  for (const Pack& p : packs_)
    packs.push_back({{"id", p.id},
                     {"title", p.title},
                     {"author", p.author},
                     {"text", p.text},
                     {"price", p.price},
                     {"icon", p.icon},
                     {"previews", p.previews},
                     {"archive", p.archive},
                     {"on_sale", p.onSale},
                     {"added", p.added},
                     {"buyers", marksValue(p.buyers)}});
  Value& events = doc["events"] = Value::array();
  for (const Event& e : events_)
    events.push_back({{"id", e.id},
                      {"kind", e.kind},
                      {"actor", e.actor},
                      {"target", e.target},
                      {"picture", e.picture},
                      {"topic", e.topic},
                      {"goods", e.goods},
                      {"guess", e.guess},
                      {"text", e.text},
                      {"tags", e.tags},
                      {"at", e.at}});
  Value& invitations = doc["invitations"] = Value::array();
  for (const Invitation& i : invitations_)
    invitations.push_back(
        {{"key", i.key}, {"user", i.user}, {"type", i.type}, {"at", i.at}, {"confirmed", i.confirmed}});
  Value& answers = doc["game_answers"] = Value::array();
  for (const GameAnswer& a : gameAnswers_)
    answers.push_back({{"hash", a.hash},
                       {"user", a.user},
                       {"picture", a.picture},
                       {"questions", a.questions},
                       {"options", a.options},
                       {"at", a.at}});
  // Saves the counters so that ids never given to any surviving record are still not reused after
  // a reload.
  doc["ids"] = lastIds_;
  return doc;
}

// --- Look-ups --------------------------------------------------------------------------

namespace {
template <class Records>
auto* findById(Records& records, const std::string& id) {
  auto it = std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.id == id; });
  return it == records.end() ? nullptr : &*it;
}

// Compares every byte whatever the first difference, so the time taken tells nothing about a
// near miss.
bool sameToken(const std::string& a, const std::string& b) {
  // Strings of different lengths return at once. For equal lengths, every byte difference is OR-ed
  // in, and the result is zero only if all bytes match.
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}
}  // namespace

User* Store::user(const std::string& id) { return findById(users_, id); }
const User* Store::user(const std::string& id) const { return findById(users_, id); }
Picture* Store::picture(const std::string& id) { return findById(pictures_, id); }
const Picture* Store::picture(const std::string& id) const { return findById(pictures_, id); }
Topic* Store::topic(const std::string& id) { return findById(topics_, id); }
const Topic* Store::topic(const std::string& id) const { return findById(topics_, id); }
const Goods* Store::goods(const std::string& id) const { return findById(goods_, id); }
const Article* Store::article(const std::string& id) const { return findById(articles_, id); }
Pack* Store::pack(const std::string& id) { return findById(packs_, id); }

const Tag* Store::tag(const std::string& id) const {
  // Picture tags are searched before user tags, so an id found in both catalogues gives the
  // picture tag.
  for (const auto* groups : {&pictureTags_, &userTags_})
    for (const TagGroup& g : *groups)
      for (const Tag& t : g.tags)
        if (t.id == id) return &t;
  return nullptr;
}

const User* Store::signer(const std::string& userId, const std::string& token) const {
  if (userId.empty() || token.empty()) return nullptr;
  const User* u = user(userId);
  if (!u) return nullptr;
  bool known = false;
  // Uses |= rather than returning early, so every stored token is compared even after a match.
  for (const std::string& t : u->tokens) known |= sameToken(t, token);
  return known ? u : nullptr;
}

// Returns the first user with that account; an empty account id never matches.
User* Store::userWithAccount(const std::string& platform, const std::string& accountId) {
  if (accountId.empty()) return nullptr;
  for (User& u : users_) {
    auto it = u.accounts.find(platform);
    if (it != u.accounts.end() && it->second == accountId) return &u;
  }
  return nullptr;
}

namespace {

// `words` x 32 random bits as lower-case hex, for keys nobody can guess.
std::string randomHex(int words) {
  // One random_device per thread. Each 32-bit word gives 8 hex digits, lowest nibble first, so
  // randomHex(8) is 64 characters.
  static thread_local std::random_device device;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < words; ++i) {
    const unsigned word = device();
    for (int j = 0; j < 8; ++j) out.push_back(kDigits[(word >> (4 * j)) & 0xf]);
  }
  return out;
}

}  // namespace

// 8 words, so the key is 64 lower-case hex digits.
std::string Store::newSigningKey() { return randomHex(8); }

namespace {

// Two lower-case digits per byte, high nibble first; the byte 0x3a becomes "3a".
std::string hexOf(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 0xf]);
  }
  return out;
}

// Accepts only the lower-case digits that hexOf writes. An odd length or any upper-case digit
// gives nullopt.
std::optional<std::string> bytesOfHex(std::string_view hex) {
  if (hex.size() % 2) return std::nullopt;
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = digit(hex[i]), low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high * 16 + low));
  }
  return out;
}

std::string hmacHex(const std::string& key, const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // The digest of SHA-256 is 32 bytes, so the result is 64 hex digits.
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
       text.size(), digest, &size);
  return hexOf(std::string_view(reinterpret_cast<const char*>(digest), size));
}

}  // namespace

// A token is the policy's JSON in hex, ":", and the policy's signature.
std::string Store::issueUploadToken(const UploadGrant& grant) const {
  // The grant's expiry is signed under the name "deadline". The hex encoding leaves no ':' in the
  // first part, so the token splits cleanly at its first colon.
  const std::string policy = Value{{"bucket", grant.bucket}, {"key", grant.key}, {"deadline", grant.expires}}.dump();
  return hexOf(policy) + ":" + hmacHex(uploadTokenKey_, policy);
}

std::optional<Store::UploadGrant> Store::uploadGrant(const std::string& token) const {
  // The signature is checked in constant time before the policy is parsed, so unsigned JSON is
  // never read. A signature in upper-case hex does not match. No deadline test is made here.
  const size_t colon = token.find(':');
  if (colon == std::string::npos) return std::nullopt;
  auto policy = bytesOfHex(std::string_view(token).substr(0, colon));
  if (!policy) return std::nullopt;
  const std::string expected = hmacHex(uploadTokenKey_, *policy);
  const std::string_view given = std::string_view(token).substr(colon + 1);
  if (given.size() != expected.size() || CRYPTO_memcmp(given.data(), expected.data(), expected.size()) != 0)
    return std::nullopt;
  Value json = Value::parse(*policy, nullptr, false);
  // All three fields must be present with the right types, or there is no grant.
  if (!json.is_object() || !json["bucket"].is_string() || !json["key"].is_string() || !json["deadline"].is_number())
    return std::nullopt;
  return UploadGrant{json["bucket"].get<std::string>(), json["key"].get<std::string>(), json["deadline"].get<double>()};
}

std::string Store::issuePhoneLoginToken(const std::string& userId) {
  // A token is "phone-" followed by 64 hex digits. Each user keeps at most
  // kPhoneLoginTokensPerUser tokens, and issuing one more drops the oldest.
  const std::string token = "phone-" + randomHex(8);
  auto& waiting = phoneLoginTokens_[userId];
  waiting.push_back(token);
  if (waiting.size() > kPhoneLoginTokensPerUser) waiting.erase(waiting.begin());
  return token;
}

// Tokens are single-use, since a match is erased. An empty token or a user with nothing issued
// gives false. The user's list stays in the map even when it becomes empty.
bool Store::takePhoneLoginToken(const std::string& userId, const std::string& token) {
  auto waiting = phoneLoginTokens_.find(userId);
  if (token.empty() || waiting == phoneLoginTokens_.end()) return false;
  auto& tokens = waiting->second;
  auto it = std::find_if(tokens.begin(), tokens.end(), [&](const std::string& t) { return sameToken(t, token); });
  if (it == tokens.end()) return false;
  tokens.erase(it);
  return true;
}

// --- Changes ---------------------------------------------------------------------------

Invitation& Store::addInvitation(const std::string& user, const std::string& type, Time at) {
  touch();
  // The key is 8 random hex digits and starts unconfirmed. The returned reference stays valid only
  // until the next invitation is added.
  invitations_.push_back({randomHex(4), user, type, at, false});
  return invitations_.back();
}

GameAnswer& Store::addGameAnswer(GameAnswer answer) {
  touch();
  // Any hash the caller supplied is replaced with 8 fresh random hex digits.
  answer.hash = randomHex(4);
  gameAnswers_.push_back(std::move(answer));
  return gameAnswers_.back();
}

User& Store::addUser(User user) {
  touch();
  // Stored as given: no id is assigned, and none is checked for uniqueness.
  users_.push_back(std::move(user));
  return users_.back();
}

Picture& Store::addPicture(Picture picture) {
  touch();
  // Inserted at the front, which keeps the newest-first order set by fromDocument when the picture
  // is the newest. Every later picture is shifted along.
  pictures_.insert(pictures_.begin(), std::move(picture));
  return pictures_.front();
}

Topic& Store::addTopic(Topic topic) {
  touch();
  topics_.push_back(std::move(topic));
  return topics_.back();
}

Goods& Store::addGoods(Goods goods) {
  touch();
  goods_.push_back(std::move(goods));
  return goods_.back();
}

Event& Store::addEvent(Event event) {
  touch();
  // An event without an id gets the next event number.
  if (event.id.empty()) event.id = newId("event");
  // Newest first; an event is almost always the newest, so look from the front.
  auto at = std::find_if(events_.begin(), events_.end(), [&](const Event& e) { return e.at <= event.at; });
  return *events_.insert(at, std::move(event));
}

std::string Store::newId(const std::string& kind) {
  // Each kind has its own counter, which starts at 0 on first use. A user counter still at 0 jumps
  // to 30000, so the first new user id is "30001". A seeded counter of 12 gives "13" instead.
  std::int64_t& last = lastIds_[kind];
  if (last == 0 && kind == "user") last = 30000;
  return std::to_string(++last);
}

// --- Counts ----------------------------------------------------------------------------

std::int64_t Store::followerCount(const std::string& userId) const {
  std::int64_t n = 0;
  // Asks every user whether they follow userId, so each count scans all users and their follows.
  for (const User& u : users_) n += follows(u.id, userId);
  return n;
}

std::int64_t Store::postCount(const std::string& userId) const {
  // Hidden pictures are not counted.
  return std::count_if(pictures_.begin(), pictures_.end(),
                       [&](const Picture& p) { return !p.hidden && p.owner == userId; });
}

std::int64_t Store::likesReceived(const std::string& userId) const {
  std::int64_t n = 0;
  for (const Picture& p : pictures_)
    if (!p.hidden && p.owner == userId) n += static_cast<std::int64_t>(p.likes.size());
  return n;
}

std::int64_t Store::tagUses(const std::string& tagId) const {
  std::int64_t n = 0;
  for (const Picture& p : pictures_)
    for (const TagMark& t : p.tags) n += t.tag == tagId;
  for (const User& u : users_) n += std::count(u.tags.begin(), u.tags.end(), tagId);
  return n;
}

bool Store::follows(const std::string& userId, const std::string& otherId) const {
  const User* u = user(userId);
  // An unknown user follows nobody.
  return u && std::any_of(u->follows.begin(), u->follows.end(), [&](const Mark& m) { return m.user == otherId; });
}

// --- Times -----------------------------------------------------------------------------

std::string Zone::format(Time time) const {
  // The cast drops fractional seconds. With an offset, the time is shifted and then broken down as
  // UTC; an offset of 28800 turns time 0 into "1970-01-01 08:00:00". Without an offset, the
  // server's local zone is used.
  std::time_t t = static_cast<std::time_t>(time);
  std::tm fields{};
  if (utcOffset) {
    t += static_cast<std::time_t>(*utcOffset);
    gmtime_r(&t, &fields);
  } else {
    localtime_r(&t, &fields);
  }
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &fields);
  return buf;
}

std::string Zone::formatISO(Time time) const {
  std::string text = format(time);
  // "1970-01-01 08:00:00" becomes "1970-01-01T08:00:00Z". The 'T' replaces the space at index 10.
  if (text.size() > 10) text[10] = 'T';
  return text + "Z";
}

std::optional<Time> Zone::parse(const std::string& text) const {
  std::tm fields{};
  // The whole string must match the format, and trailing text gives nullopt.
  const char* end = strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &fields);
  if (!end || *end != '\0') return std::nullopt;
  std::time_t t = -1;
  if (utcOffset) {
    // The inverse of format with an offset: the fields are read as UTC and the offset is then
    // subtracted.
    t = timegm(&fields);
    if (t != -1) t -= static_cast<std::time_t>(*utcOffset);
  } else {
    // -1 lets mktime decide whether daylight saving applies to that local time.
    fields.tm_isdst = -1;
    t = std::mktime(&fields);
  }
  // -1 is treated as failure, so the second just before 1970 cannot be parsed.
  if (t == -1) return std::nullopt;
  return static_cast<Time>(t);
}

}  // namespace devserver
