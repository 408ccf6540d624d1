// Feature articles.
#include <algorithm>

#include "tools/devserver/endpoints.h"

namespace devserver::articles {

namespace {

// An article's own fields as both the list and the page send them.
fnd::Value articleRecord(const View& view, const Article& a) {
  return {{"id", a.id},
          {"title", a.title},
          {"desc", a.text},
          {"type", a.kind},
          {"cover", imageAddress(view, a.cover)},
          {"create_time", a.timeForm == "iso" ? view.zone.formatISO(a.published) : view.zone.format(a.published)}};
}

// Up to `count` of the article's pictures still shown, in the article's order.
fnd::Value picturesOf(const View& view, const Article& a, size_t count) {
  fnd::Value out = fnd::Value::array();
  for (const std::string& id : a.pictures) {
    if (out.size() >= count) break;
    if (const Picture* p = view.store.picture(id); p && !p->hidden) out.push_back(picture(view, *p));
  }
  return out;
}

}  // namespace

// One article by "article": its users, the pictures still shown and its goods, as the signer
// sees them. An article that is not there is refused.
Answer detail(Store& store, const Call& call) {
  const Article* a = store.article(call.text("article"));
  if (!a) return refusal("专题不存在");
  const View view = call.view(store);
  fnd::Value users = fnd::Value::array(), goodsList = fnd::Value::array();
  for (const std::string& id : a->users)
    if (const User* u = store.user(id)) users.push_back(userBrief(view, *u));
  for (const std::string& id : a->goods)
    if (const Goods* g = store.goods(id)) goodsList.push_back(goods(view, *g));
  fnd::Value record = articleRecord(view, *a);
  record["users"] = std::move(users);
  record["pictures"] = picturesOf(view, *a, a->pictures.size());
  record["goods_list"] = std::move(goodsList);
  return answer({{"article", std::move(record)}});
}

Answer list(Store& store, const Call& call) {
  std::vector<const Article*> articles;
  for (const Article& a : store.articles()) articles.push_back(&a);
  std::stable_sort(articles.begin(), articles.end(),
                   [](const Article* a, const Article* b) { return a->published > b->published; });
  const View view = call.view(store);
  const size_t begin = std::min(articles.size(), (call.page() - 1) * kArticlePageSize);
  const size_t end = std::min(articles.size(), begin + kArticlePageSize);
  fnd::Value list = fnd::Value::array();
  for (size_t i = begin; i < end; ++i) {
    fnd::Value row = articleRecord(view, *articles[i]);
    row["pictures"] = picturesOf(view, *articles[i], rowPictureCount(call));
    list.push_back(std::move(row));
  }
  return answer({{"articles", std::move(list)}, {"has_more", end < articles.size()}});
}

}  // namespace devserver::articles
