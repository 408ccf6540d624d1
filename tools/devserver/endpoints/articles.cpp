// Feature articles.
#include "tools/devserver/endpoints.h"

namespace devserver::articles {

// One article by "article": its users, the pictures still shown and its goods, as the signer
// sees them. An article that is not there is refused.
Answer detail(Store& store, const Call& call) {
  const Article* a = store.article(call.text("article"));
  if (!a) return refusal("专题不存在");
  const View view = call.view(store);
  fnd::Value users = fnd::Value::array(), pictures = fnd::Value::array(), goodsList = fnd::Value::array();
  for (const std::string& id : a->users)
    if (const User* u = store.user(id)) users.push_back(userBrief(view, *u));
  for (const std::string& id : a->pictures)
    if (const Picture* p = store.picture(id); p && !p->hidden) pictures.push_back(picture(view, *p));
  for (const std::string& id : a->goods)
    if (const Goods* g = store.goods(id)) goodsList.push_back(goods(view, *g));
  return answer({{"article",
                  {{"id", a->id},
                   {"title", a->title},
                   {"desc", a->text},
                   {"type", a->kind},
                   {"cover", imageAddress(view, a->cover)},
                   {"create_time", a->timeForm == "iso" ? formatTimeISO(a->published) : formatTime(a->published)},
                   {"users", std::move(users)},
                   {"pictures", std::move(pictures)},
                   {"goods_list", std::move(goodsList)}}}});
}

}  // namespace devserver::articles
