// A goods item's page: the item and the pictures it is pinned in.
#include <algorithm>

#include "tools/devserver/endpoints.h"

namespace devserver::goodspage {

// The first goods item pinned in the picture "picid", and page "page" of the pictures (still
// shown, newest first) that pin it. A picture that is not there, or pins nothing, is refused.
Answer detail(Store& store, const Call& call) {
  const Picture* shown = store.picture(call.text("picid"));
  if (!shown || shown->hidden) return refusal("照片不存在或已删除");
  const Goods* item = nullptr;
  for (const Pin& pin : shown->pins)
    if ((item = store.goods(pin.goods))) break;
  if (!item) return refusal("这张照片没有标记商品");

  std::vector<const Picture*> pinning;
  for (const Picture& p : store.pictures())
    if (!p.hidden && std::any_of(p.pins.begin(), p.pins.end(), [&](const Pin& pin) { return pin.goods == item->id; }))
      pinning.push_back(&p);
  std::stable_sort(pinning.begin(), pinning.end(),
                   [](const Picture* a, const Picture* b) { return a->posted > b->posted; });
  const PageRange range = plainPage(call, pinning.size());
  const View view = call.view(store);
  fnd::Value pictures = fnd::Value::array();
  for (size_t i = range.begin; i < range.end; ++i) pictures.push_back(picture(view, *pinning[i]));
  return answer({{"goods", goods(view, *item)}, {"pictures", std::move(pictures)}, {"has_more", range.hasMore}});
}

}  // namespace devserver::goodspage
