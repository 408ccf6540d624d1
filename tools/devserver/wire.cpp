/*
 * Renders the store's records as the product's wire objects: each function takes a View (the
 * store, the signed-in viewer if any, the server's origin and zone) and builds an fnd::Value under
 * the product's field names. Image file names become addresses, under the origin's /images/ path
 * or, for "storage:bucket/key" names, under a per-bucket host on localhost. Larger renderers are
 * built from smaller ones: picture uses userBrief, topicBrief, comment, tagCount and goods, and
 * userProfile extends userBrief. Viewer-dependent fields are false, at their full allowance or
 * left out when nobody is signed in.
 */
#include "tools/devserver/wire.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace devserver {
namespace {

using fnd::Value;

// Coordinates travel as decimal text.
std::string coordinate(double value) {
  char buf[32];
  // Six decimals, so 31.2 travels as "31.200000".
  std::snprintf(buf, sizeof buf, "%.6f", value);
  return buf;
}

// False when nobody is signed in, since viewer is then null.
bool isViewer(const View& view, const std::string& userId) { return view.viewer && view.viewer->id == userId; }

// How a record names a file kept in a bucket of the object store.
constexpr std::string_view kStoredPrefix = "storage:";

}  // namespace

// Strips spaces, tabs, CRs and LFs from both ends; empty or all-blank text gives "". Example: "
// ab \n" has begin 2 and last non-blank 3, so substr(2, 2) is "ab".
std::string trimmed(const std::string& text) {
  const char* blanks = " \t\r\n";
  size_t begin = text.find_first_not_of(blanks);
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
}

// Exact match against the kBuckets names; no case folding.
bool isBucket(const std::string& name) {
  return std::any_of(std::begin(kBuckets), std::end(kBuckets), [&](const char* b) { return name == b; });
}

// Accepts 1 to 128 ASCII letters, digits, '.', '_' and '-', not starting with a dot, so a key can
// hold no slash and cannot be "." or "..".
bool isPlainFileName(const std::string& key) {
  if (key.empty() || key.size() > 128 || key.front() == '.') return false;
  return std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
  });
}

// Builds the form imageAddress recognises: bucket "b" and key "x.jpg" give "storage:b/x.jpg".
std::string storedFileName(const std::string& bucket, const std::string& key) {
  return std::string(kStoredPrefix) + bucket + "/" + key;
}

std::string bucketOrigin(const std::string& origin, const std::string& bucket) {
  const size_t scheme = origin.find("://");
  const size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
  const size_t port = origin.find(':', hostStart);
  return origin.substr(0, hostStart) + bucket + ".localhost" + (port == std::string::npos ? "" : origin.substr(port));
}

std::string imageAddress(const View& view, const std::string& file) {
  if (file.empty()) return "";
  // A new user's avatar may still be the address their social platform gave.
  if (file.starts_with("http://") || file.starts_with("https://")) return file;
  if (file.starts_with(kStoredPrefix)) {
    const std::string stored = file.substr(kStoredPrefix.size());
    const size_t slash = stored.find('/');
    if (slash != std::string::npos) return bucketOrigin(view.origin, stored.substr(0, slash)) + stored.substr(slash);
  }
  return view.origin + "/images/" + file;
}

// Only links starting with "/" are site-relative and get the origin; any other link passes
// unchanged.
std::string siteAddress(const View& view, const std::string& link) {
  return link.starts_with("/") ? view.origin + link : link;
}

Value userBrief(const View& view, const User& user) {
  return {{"didudozed", user.id},
          {"username", user.name},
          {"icon", imageAddress(view, user.avatar)},
          {"gender", user.gender},
          {"followed", view.viewer && view.store.follows(view.viewer->id, user.id)}};
}

Value userRow(const View& view, const User& user) {
  Value out = userBrief(view, user);
  out["desc"] = user.bio;
  return out;
}

Value userProfile(const View& view, const User& user) {
  Value out = userBrief(view, user);
  out["location"] = user.city;
  out["desc"] = user.bio;
  out["background"] = imageAddress(view, user.cover);
  // Counts arrive as decimal text, likes and points as numbers.
  out["following"] = std::to_string(user.follows.size());
  out["followers"] = std::to_string(view.store.followerCount(user.id));
  out["post"] = std::to_string(view.store.postCount(user.id));
  out["like"] = view.store.likesReceived(user.id);
  out["point"] = user.points;
  out["create_theme_cost"] = std::to_string(kTopicCost);
  // True only when each of the two follows the other.
  out["bothway"] = view.viewer && view.store.follows(view.viewer->id, user.id) &&
                   view.store.follows(user.id, view.viewer->id);
  Value tags = Value::array();
  // Personal tags missing from the catalogue are dropped; tag_type 1 marks user tags, with the
  // count of all uses of that tag.
  for (const std::string& id : user.tags)
    if (const Tag* t = view.store.tag(id)) tags.push_back(tagCount(*t, 1, view.store.tagUses(id)));
  out["tags"] = std::move(tags);
  if (user.position) {
    out["latitude"] = coordinate(user.position->latitude);
    out["longitude"] = coordinate(user.position->longitude);
  }
  // Social account ids and device appear only on the viewer's own profile; a platform with no
  // account gives "".
  if (isViewer(view, user.id)) {
    for (const auto& [platform, key] : {std::pair{"sina", "sina_id"}, {"qq", "qq_id"}, {"wechat", "wechat_unionid"}}) {
      auto it = user.accounts.find(platform);
      out[key] = it == user.accounts.end() ? "" : it->second;
    }
    out["device"] = user.device;
  }
  return out;
}

Value topicBrief(const View& view, const Topic& topic) {
  // The cover address is sent under both "cover" and "theme_pic_src".
  Value out = {{"id", topic.id},
               {"theme_name", topic.name},
               {"cover", imageAddress(view, topic.cover)},
               // The topic's picture, which its page shows and its shares carry.
               {"theme_pic_src", imageAddress(view, topic.cover)},
               {"create_time", view.zone.format(topic.created)},
               {"official", topic.official},
               {"can_join", topic.open},
               {"followed", view.viewer && std::any_of(topic.followers.begin(), topic.followers.end(),
                                                       [&](const Mark& m) { return m.user == view.viewer->id; })}};
  if (topic.text) out["desc"] = *topic.text;
  if (const User* owner = view.store.user(topic.owner)) out["owner"] = userBrief(view, *owner);
  return out;
}

Value comment(const View& view, const Picture& picture, const Comment& c) {
  Value out = {{"content", c.text}, {"picid", picture.id}, {"create_time", view.zone.format(c.at)}};
  if (const User* u = view.store.user(c.user)) out["user"] = userBrief(view, *u);
  // "to_user" appears only when toUser names an existing user.
  if (const User* to = view.store.user(c.toUser)) out["to_user"] = userBrief(view, *to);
  return out;
}

// on and pin may be null; picid, origin_picture and the position fields are added only when they
// are given.
Value goods(const View& view, const Goods& g, const Picture* on, const Pin* pin) {
  Value out = {{"id", g.id},
               {"title", g.title},
               {"type", g.kind},
               {"source", g.source},
               {"buy_src", siteAddress(view, g.buy)},
               {"desc", g.text},
               {"picture_src", imageAddress(view, g.photo)},
               {"effective", true}};
  if (g.position) {
    out["latitude"] = coordinate(g.position->latitude);
    out["longitude"] = coordinate(g.position->longitude);
  }
  if (on) {
    out["picid"] = on->id;
    out["origin_picture"] = imageAddress(view, on->photo);
  }
  if (pin) {
    out["position_x"] = pin->x;
    out["position_y"] = pin->y;
  }
  return out;
}

Value tagCount(const Tag& tag, std::int64_t type, std::int64_t count) {
  return {{"id", tag.id}, {"tag_name", tag.name}, {"tag_type", type}, {"count", count}};
}

Value picture(const View& view, const Picture& p, PictureShape shape) {
  const Store& store = view.store;
  Value out = {{"picid", p.id},
               {"src", imageAddress(view, p.photo)},
               {"title", p.title},
               {"category", p.kind},
               {"create_time", view.zone.format(p.posted)},
               {"view", std::to_string(p.views)},
               {"like", static_cast<std::int64_t>(p.likes.size())},
               {"comment", static_cast<std::int64_t>(p.comments.size())},
               {"can_pin", p.guessing == "open"     ? 2
                           : p.guessing == "review" ? 1
                                                    : 0},
               {"buy_src", p.buy},
               {"location", p.place}};
  if (p.text) out["desc"] = *p.text;
  if (p.position) {
    out["latitude"] = coordinate(p.position->latitude);
    out["longitude"] = coordinate(p.position->longitude);
  }
  if (!p.editorTitle.empty()) out["editor_title"] = p.editorTitle;
  if (!p.editorText.empty()) out["editor_desc"] = p.editorText;

  // An empty viewerId makes by() return false and stops signed-out viewers matching marks.
  const std::string viewerId = view.viewer ? view.viewer->id : "";
  auto by = [&](const auto& marks) {
    return !viewerId.empty() &&
           std::any_of(marks.begin(), marks.end(), [&](const auto& m) { return m.user == viewerId; });
  };
  out["has_liked"] = by(p.likes);
  out["has_collected"] = by(p.collectors);
  auto givenByViewer = std::count_if(p.tags.begin(), p.tags.end(),
                                     [&](const TagMark& t) { return t.user == viewerId; });
  // Tags the viewer may still give on this picture, never below zero; a signed-out viewer sees the
  // full kTagsPerPerson.
  out["can_tag_count"] = std::max<std::int64_t>(0, kTagsPerPerson - (viewerId.empty() ? 0 : givenByViewer));

  if (const User* owner = store.user(p.owner)) out["owner"] = userBrief(view, *owner);
  if (const Topic* t = store.topic(p.topic)) out["theme"] = topicBrief(view, *t);

  // Likers newest first.
  Value likers = Value::array();
  // Walks likes from the back and stops once shape.likers users are rendered; likes by unknown
  // users are skipped and do not count.
  for (auto it = p.likes.rbegin(); it != p.likes.rend() && likers.size() < shape.likers; ++it)
    if (const User* u = store.user(it->user)) likers.push_back(userBrief(view, *u));
  out["like_user_list"] = std::move(likers);

  Value preview = Value::array();
  // Keeps only the last shape.comments comments in stored order: with 5 comments and a limit of 3,
  // first is 2 and indexes 2, 3 and 4 are sent.
  size_t first = p.comments.size() > shape.comments ? p.comments.size() - shape.comments : 0;
  for (size_t i = first; i < p.comments.size(); ++i) preview.push_back(comment(view, p, p.comments[i]));
  out["comment_list"] = std::move(preview);

  // Each tag once, with how many people gave it, most given first.
  std::vector<std::pair<std::string, std::int64_t>> counts;
  // Linear search keeps tags in the order first given; a second mark of a tag adds to its count
  // instead of a new entry.
  for (const TagMark& t : p.tags) {
    auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == t.tag; });
    if (it == counts.end()) counts.push_back({t.tag, 1});
    else ++it->second;
  }
  // Stable, so tags with equal counts stay in the order they were first given: marks A, B, B give
  // B (2) then A (1).
  std::stable_sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  Value tags = Value::array();
  for (const auto& [id, n] : counts)
    if (const Tag* t = store.tag(id)) tags.push_back(tagCount(*t, 0, n));
  // Counts every tag mark, including ones whose tag is not in the catalogue and so is left out of
  // "tags".
  out["tag_count"] = static_cast<std::int64_t>(p.tags.size());
  out["tags"] = std::move(tags);

  Value pinned = Value::array();
  // Pins whose goods record does not exist are dropped.
  for (const Pin& pin : p.pins)
    if (const Goods* g = store.goods(pin.goods)) pinned.push_back(goods(view, *g, &p, &pin));
  out["goods_list"] = std::move(pinned);
  return out;
}

Value success(Value data, const std::string& message) {
  Value out = {{"status", true}, {"code", 0}, {"message", message}};
  // A null data leaves the "data" field out entirely.
  if (!data.is_null()) out["data"] = std::move(data);
  return out;
}

}  // namespace devserver
