/*
 * Builds read-backs, closures that, once run with a settle callback, fetch the current picture or
 * user through KVHTTPRequest::readCurrent with the sign-in parameters. Each compares what it reads
 * with what was sent and settles with outcomeOf, given whether the read succeeded and whether the
 * write shows. The helpers put sent and held values in a comparable form: id lists become sets,
 * and picture addresses become bare file names.
 */
#include "Managers/ServerReadBack.h"

#include <algorithm>
#include <set>
#include <vector>

#include "Managers/AccountManager.h"
#include "base/TextHelpers.h"
#include "models/ListModels.h"

namespace kv {

namespace {

// Empty pieces are dropped and duplicates merged: "3,,5,3" gives {"3","5"}, and "" gives an empty
// set.
std::set<std::string> splitIds(const std::string& joined) {
  std::set<std::string> ids;
  size_t begin = 0;
  while (begin <= joined.size()) {
    const size_t end = std::min(joined.find(',', begin), joined.size());
    if (end > begin) ids.insert(joined.substr(begin, end - begin));
    begin = end + 1;
  }
  return ids;
}

std::set<std::string> tagIds(const ModelList<TagModel>& tags) {
  std::set<std::string> ids;
  for (const auto& tag : tags)
    if (tag && tag->tid) ids.insert(*tag->tid);
  return ids;
}

// A stored picture is named by its file, which is new for every upload; the address before it
// is the server's to choose.
std::string fileName(const std::string& address) {
  // The query or fragment is cut off before the last path segment is taken: "/p/a.jpg?x=1" gives
  // "a.jpg".
  const std::string path = address.substr(0, address.find_first_of("?#"));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One change of a "user_update": whether the profile read holds it, and whether the account
// held it already before the send.
struct ProfileChange {
  bool held = false;
  bool heldBefore = false;
};

ProfileChange compareChange(const std::string& key, const std::string& sent, const UserModel& now,
                            const UserModel* before) {
  if (key == "username") {
    // Names are kept without the blanks around them.
    const std::string name = trimming(sent);
    return {trimming(now.username.value_or("")) == name, before && trimming(before->username.value_or("")) == name};
  }
  // Descriptions are compared exactly, without trimming, and a missing one counts as "".
  if (key == "desc") return {now.desc.value_or("") == sent, before && before->desc.value_or("") == sent};
  if (key == "tags") {
    const auto ids = splitIds(sent);
    return {tagIds(now.tags) == ids, before && tagIds(before->tags) == ids};
  }
  // Any key that is not one of the three above is compared as a picture address: "icon" against
  // the icon, and every other key against the background.
  const Text& address = key == "icon" ? now.icon : now.background;
  const Text* was = before ? (key == "icon" ? &before->icon : &before->background) : nullptr;
  const std::string file = fileName(sent);
  // A sent address with no file name never counts as held, and neither does a profile that has no
  // address.
  return {!file.empty() && address && fileName(*address) == file, was && *was && fileName(**was) == file};
}

}  // namespace

void readCurrentPicturePage(const std::string& picid,
                            std::function<void(const std::shared_ptr<PictureDetailModel>&)> found) {
  fnd::Value query = AccountManager::sharedManager()->signInParameters();
  query["picid"] = picid;
  // Only page 1 is read, because it carries the picture itself.
  query["page"] = 1;
  KVHTTPRequest::readCurrent<PictureDetailModel>("comment_list", query, std::move(found));
}

void readCurrentPicture(const std::string& picid, std::function<void(const std::shared_ptr<PictureModel>&)> found) {
  readCurrentPicturePage(picid, [found = std::move(found)](const std::shared_ptr<PictureDetailModel>& page) {
    found(page ? page->pictureModel : nullptr);
  });
}

void readCurrentUser(const Text& didudozed, std::function<void(const std::shared_ptr<UserModel>&)> found) {
  fnd::Value query = AccountManager::sharedManager()->signInParameters();
  // Without get_didudozed, the server reads the signed-in user's own profile.
  if (didudozed) query["get_didudozed"] = *didudozed;
  KVHTTPRequest::readCurrent<UserModel>("user_data", query, std::move(found));
}

ReadBack readBackPictureTags(std::string picid, std::string ids, std::int64_t canTagCountBefore,
                             std::function<void(const PictureModel& picture)> stored) {
  return [picid = std::move(picid), sent = splitIds(ids), canTagCountBefore,
          stored = std::move(stored)](KVHTTPRequest::Settle settle) {
    readCurrentPicture(picid, [sent, canTagCountBefore, stored, settle](const std::shared_ptr<PictureModel>& picture) {
      // What the user may still give is theirs alone: fewer means their tags were taken, and
      // the picture then shows each of them.
      bool given = picture && !sent.empty() && picture->can_tag_count < canTagCountBefore;
      if (given) {
        const auto held = tagIds(picture->tags);
        // Both are sorted sets, so std::includes asks whether every sent id is held. Tags held
        // beyond those sent do not matter.
        given = std::includes(held.begin(), held.end(), sent.begin(), sent.end());
      }
      if (given && stored) stored(*picture);
      settle(KVHTTPRequest::outcomeOf(picture != nullptr, given));
    });
  };
}

ReadBack readBackProfileUpdate(fnd::Value parameters, std::shared_ptr<UserModel> before) {
  std::vector<std::pair<std::string, std::string>> changes;
  // Parameters that are not an object, or hold none of these keys as strings, leave no changes.
  // Then news stays false and the write settles as not carried out.
  if (parameters.is_object())
    for (const char* key : {"username", "desc", "tags", "icon", "background"})
      if (auto it = parameters.find(key); it != parameters.end() && it->is_string())
        changes.emplace_back(key, it->get<std::string>());
  return [changes = std::move(changes), before = std::move(before)](KVHTTPRequest::Settle settle) {
    readCurrentUser(std::nullopt, [changes, before, settle](const std::shared_ptr<UserModel>& now) {
      // The loop stops at the first change the profile does not hold. news becomes true as soon as
      // any change was not held before. A null `before` counts as holding nothing, so any change
      // then counts as news.
      bool all = now != nullptr, news = false;
      for (const auto& [key, sent] : changes) {
        if (!all) break;
        const ProfileChange change = compareChange(key, sent, *now, before.get());
        all = change.held;
        news = news || !change.heldBefore;
      }
      settle(KVHTTPRequest::outcomeOf(now != nullptr, all && news));
    });
  };
}

}  // namespace kv
