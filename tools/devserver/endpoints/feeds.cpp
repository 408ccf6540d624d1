// Feeds of pictures.
#include "tools/devserver/endpoints.h"

namespace devserver::feeds {

// The following timeline: pictures of the people the signed-in user follows and their own,
// newest first; for nobody, the whole community's.
Answer timeline(Store& store, const Call& call) {
  std::vector<const Picture*> shown;
  for (const Picture& p : store.pictures()) {
    if (p.hidden) continue;
    if (call.signer && p.owner != call.signer->id && !store.follows(call.signer->id, p.owner)) continue;
    shown.push_back(&p);
  }
  PageRange range = timePage(call, shown.size(), [&](size_t i) { return shown[i]->posted; });
  View view = call.view(store);
  fnd::Value pictures = fnd::Value::array();
  for (size_t i = range.begin; i < range.end; ++i) pictures.push_back(picture(view, *shown[i]));
  return answer({{"pictures", std::move(pictures)}, {"has_more", range.hasMore}});
}

}  // namespace devserver::feeds
