// The related content of a tag or a word: the topics, people and pictures that carry it.
#include <algorithm>
#include <map>

#include "tools/devserver/endpoints.h"

namespace devserver::related {
namespace {

using fnd::Value;

// Records of `counts` used at least kLeastUses times, the most used first (ties in store order).
template <class Record>
std::vector<const Record*> mostUsed(const std::vector<std::pair<const Record*, int>>& counts) {
  std::vector<std::pair<const Record*, int>> kept;
  for (const auto& entry : counts)
    if (entry.second >= kLeastUses) kept.push_back(entry);
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<const Record*> out;
  for (const auto& entry : kept) out.push_back(entry.first);
  return out;
}

// What a keyword relates to, each list in the order it is shown.
struct Related {
  std::vector<const Topic*> topics;
  std::vector<const User*> users;
  std::vector<const Picture*> pictures;
};

bool carriesTag(const Picture& p, const std::string& tagId) {
  return std::any_of(p.tags.begin(), p.tags.end(), [&](const TagMark& m) { return m.tag == tagId; });
}

// A tag: the pictures given it (newest first); the topics holding at least two of them and the
// people who gave it or posted a picture carrying it at least twice, or carry it among their
// personal tags, the most first.
Related byTag(const Store& store, const std::string& tagId) {
  Related out;
  std::map<std::string, int> perTopic, perUser;
  for (const Picture& p : store.pictures()) {
    if (p.hidden) continue;
    for (const TagMark& m : p.tags)
      if (m.tag == tagId) ++perUser[m.user];
    if (!carriesTag(p, tagId)) continue;
    out.pictures.push_back(&p);
    ++perUser[p.owner];
    if (!p.topic.empty()) ++perTopic[p.topic];
  }
  std::vector<std::pair<const Topic*, int>> topics;
  for (const Topic& t : store.topics())
    if (t.review == "passed" && perTopic.count(t.id)) topics.emplace_back(&t, perTopic[t.id]);
  std::vector<std::pair<const User*, int>> users;
  for (const User& u : store.users()) {
    if (std::find(u.tags.begin(), u.tags.end(), tagId) != u.tags.end()) perUser[u.id] += kLeastUses;
    if (perUser.count(u.id)) users.emplace_back(&u, perUser[u.id]);
  }
  out.topics = mostUsed(topics);
  out.users = mostUsed(users);
  return out;
}

// A word: the topics, people and pictures whose name, title or description holds it.
Related byWord(const Store& store, const std::string& word) {
  Related out;
  if (word.empty()) return out;
  auto holds = [&](const std::string& text) { return text.find(word) != std::string::npos; };
  for (const Topic& t : store.topics())
    if (t.review == "passed" && (holds(t.name) || holds(t.text.value_or("")))) out.topics.push_back(&t);
  for (const User& u : store.users())
    if (holds(u.name) || holds(u.bio)) out.users.push_back(&u);
  for (const Picture& p : store.pictures())
    if (!p.hidden && (holds(p.title) || holds(p.text.value_or("")))) out.pictures.push_back(&p);
  return out;
}

// Page `page` (from 1) of `records`, `perPage` a page.
template <class Record>
std::vector<const Record*> slice(const std::vector<const Record*>& records, size_t page, size_t perPage) {
  const size_t begin = std::min(records.size(), (page - 1) * perPage);
  const size_t end = std::min(records.size(), begin + perPage);
  return {records.begin() + static_cast<long>(begin), records.begin() + static_cast<long>(end)};
}

// Up to `count` pictures of `belongs`, newest first.
template <class Belongs>
Value picturesWhere(const View& view, size_t count, Belongs belongs) {
  Value out = Value::array();
  for (const Picture& p : view.store.pictures()) {
    if (out.size() >= count) break;
    if (!p.hidden && belongs(p)) out.push_back(picture(view, p, {.likers = 0, .comments = 0}));
  }
  return out;
}

}  // namespace

Answer relatedPictures(Store& store, const Call& call) {
  const std::string keyword = call.text("keyword");
  Related related = store.tag(keyword) ? byTag(store, keyword) : byWord(store, keyword);
  // Nobody is recommended to themselves.
  if (call.signer) std::erase_if(related.users, [&](const User* u) { return u->id == call.signer->id; });
  const View view = call.view(store);
  const size_t page = call.page();
  const size_t pictureCount = rowPictureCount(call);

  Value data = Value::object();
  Value pictures = Value::array();
  for (const Picture* p : slice(related.pictures, page, kPicturesPerPage))
    pictures.push_back(picture(view, *p, {.likers = 0, .comments = 0}));
  data["pictures"] = std::move(pictures);
  data["has_more"] = page * kPicturesPerPage < related.pictures.size();

  // The first page always names the topics and people (an empty list: there are none); a later
  // page only when it brings more of them.
  auto rows = [&](const char* key, const auto& records, auto render, auto belongs) {
    if (page != 1 && records.empty()) return;
    Value out = Value::array();
    for (const auto* record : records) {
      Value row = render(*record);
      row["pictures"] = picturesWhere(view, pictureCount, [&](const Picture& p) { return belongs(p, *record); });
      out.push_back(std::move(row));
    }
    data[key] = std::move(out);
  };
  rows(
      "themes", slice(related.topics, page, kTopicsPerPage), [&](const Topic& t) { return topicBrief(view, t); },
      [](const Picture& p, const Topic& t) { return p.topic == t.id; });
  rows(
      "users", slice(related.users, page, kUsersPerPage), [&](const User& u) { return userRow(view, u); },
      [](const Picture& p, const User& u) { return p.owner == u.id; });
  return answer(std::move(data));
}

}  // namespace devserver::related
