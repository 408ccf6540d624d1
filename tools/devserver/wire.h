#pragma once
// The store's records in the product's wire format, as a given signed-in user (or nobody)
// sees them: "followed", "has_liked" and the like depend on who asks, and only the user's own
// record carries its social account ids.
#include <string>
#include <vector>

#include "tools/devserver/store.h"

namespace devserver {

// What every rendering needs besides the record.
struct View {
  const Store& store;
  const User* viewer;  // the signed-in user, or none
  std::string origin;  // "http://127.0.0.1:<port>", for image addresses
  Zone zone = {};      // the zone the answer's times are written in
};

// How many tags one person may give one picture.
constexpr int kTagsPerPerson = 5;
// How many points a new topic costs.
constexpr int kTopicCost = 50;
// Records per page of a paged list.
constexpr size_t kPageSize = 20;

// The address of an image file of the server, or "" for no file. A file kept in a bucket of the
// object store is named "storage:<bucket>/<key>" (storedFileName).
std::string imageAddress(const View& view, const std::string& file);

// `text` without blanks and line breaks at either end.
std::string trimmed(const std::string& text);

// The buckets of the object store the server stands in for: pictures, avatars, covers.
inline constexpr const char* kBuckets[] = {"kavelin", "kavelin-ic", "kavelin-bg"};
bool isBucket(const std::string& name);
// Whether `key` may name a file of a bucket: 1 to 128 ASCII letters, digits, ".", "_" and "-",
// not beginning with ".". Nothing else (no folders, no escapes) is a key.
bool isPlainFileName(const std::string& key);
// The name a record gives the file `key` of `bucket`.
std::string storedFileName(const std::string& bucket, const std::string& key);
// Where `bucket` is served: the server's origin with the host "<bucket>.localhost", which
// resolves to the loopback ("http://kavelin.localhost:8080" for "http://127.0.0.1:8080").
std::string bucketOrigin(const std::string& origin, const std::string& bucket);

// A link of a record: one that starts with "/" is a page of the server's own site ("/shop/item?
// id=g101"), written with its origin; any other as it stands.
std::string siteAddress(const View& view, const std::string& link);

// A user as a row, an owner or a commenter: id, name, avatar, gender, whether the viewer
// follows them.
fnd::Value userBrief(const View& view, const User& user);
// A user as a list row shows them: the brief record and what they wrote about themselves.
fnd::Value userRow(const View& view, const User& user);
// A user's profile with counts and personal tags; the viewer's own profile also carries the
// social account ids, points and device.
fnd::Value userProfile(const View& view, const User& user);

struct PictureShape {
  size_t likers = 0;    // how many likers to list, newest first
  size_t comments = 3;  // how many of the latest comments to preview, oldest of them first
};
fnd::Value picture(const View& view, const Picture& picture, PictureShape shape = {});
fnd::Value topicBrief(const View& view, const Topic& topic);
fnd::Value comment(const View& view, const Picture& picture, const Comment& comment);
// A goods item; with a pin, also where it sits on that picture.
fnd::Value goods(const View& view, const Goods& goods, const Picture* on = nullptr, const Pin* pin = nullptr);
fnd::Value tagCount(const Tag& tag, std::int64_t type, std::int64_t count);

// A success envelope carrying `data`, or none.
fnd::Value success(fnd::Value data = nullptr, const std::string& message = "");

}  // namespace devserver
