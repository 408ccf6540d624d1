// The tag catalogue.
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
  return answer({{"picture_tags", groups(store.pictureTagGroups(), 0)},
                 {"user_tags", groups(store.userTagGroups(), 1)}});
}

}  // namespace devserver::tags
