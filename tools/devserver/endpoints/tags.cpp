// The tag catalogue, and the tags people give pictures.
#include <algorithm>
#include <sstream>

#include "tools/devserver/endpoints.h"

namespace devserver::tags {

// Attitude tags for pictures and personal tags for profiles, in their groups, each with how
// often it has been given.
Answer catalogue(Store& store, const Call&) {
  auto groups = [&](const std::vector<TagGroup>& from, std::int64_t type) {
    fnd::Value out = fnd::Value::array();
    for (const TagGroup& g : from) {
      fnd::Value tags = fnd::Value::array();
      for (const Tag& t : g.tags) tags.push_back(tagCount(t, type, store.tagUses(t.id)));
      out.push_back({{"group_name", g.name}, {"tags", std::move(tags)}});
    }
    return out;
  };
  return answer(
      {{"picture_tags", groups(store.pictureTagGroups(), 0)}, {"user_tags", groups(store.userTagGroups(), 1)}});
}

}  // namespace devserver::tags

namespace devserver::tags {
namespace {

// Points earned for giving a picture tags.
constexpr int kTagPoints = 2;

}  // namespace

Answer tagPicture(Store& store, const Call& call) {
  Picture* p = store.picture(call.text("picid"));
  if (!p || p->hidden) return refusal("照片不存在或已删除");
  const std::string& me = call.signer->id;
  auto givenByMe = [&](const std::string& tag) {
    return std::any_of(p->tags.begin(), p->tags.end(), [&](const TagMark& m) { return m.user == me && m.tag == tag; });
  };
  // Each tag once, in the order sent; those the signer gave before add nothing.
  std::vector<std::string> fresh;
  std::stringstream list(call.text("tags"));
  bool any = false;
  for (std::string id; std::getline(list, id, ',');) {
    if (id.empty()) continue;
    if (!store.tag(id)) return refusal("标签不存在");
    any = true;
    if (!givenByMe(id) && std::find(fresh.begin(), fresh.end(), id) == fresh.end()) fresh.push_back(id);
  }
  if (!any) return refusal("请选择标签");
  const auto mine = std::count_if(p->tags.begin(), p->tags.end(), [&](const TagMark& m) { return m.user == me; });
  if (mine + static_cast<long>(fresh.size()) > kTagsPerPerson) {
    Answer full = answer(nullptr, "每人最多给一张照片打5个标签");
    full.envelope["code"] = kTooManyTags;
    return full;
  }
  // Only tags the signer gave before: nothing is given, so nothing is earned either; answering
  // as given would have the app announce points that never come.
  if (fresh.empty()) return refusal("这些标签你已经打过了");
  for (const std::string& id : fresh) p->tags.push_back({id, me, call.now});
  store.addEvent({.kind = "tag", .actor = me, .target = p->owner, .picture = p->id, .tags = fresh, .at = call.now});
  store.user(me)->points += kTagPoints;
  Answer given = answer(nullptr, "表态成功");
  given.envelope["code"] = kTagsGiven;
  return given;
}

}  // namespace devserver::tags
