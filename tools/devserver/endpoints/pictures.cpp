// A picture's page and what people do to pictures: like, comment, share, collect, and hide
// one's own.
#include <algorithm>

#include "tools/devserver/endpoints.h"

namespace devserver::pictures {
namespace {

using fnd::Value;

// Points earned per action.
constexpr int kLikePoints = 1;
constexpr int kCommentPoints = 2;
constexpr int kSharePoints = 2;

size_t clamped(const Call& call, const std::string& name, long fallback, long most) {
  auto n = call.number(name);
  return static_cast<size_t>(std::clamp(n.value_or(fallback), 0L, most));
}

// More pictures like this one: the rest of its topic and the pictures sharing its most given
// tag, each the newest first, and the most liked of all the others.
Value recommendations(const View& view, const Picture& shown, size_t perGroup) {
  const Store& store = view.store;
  Value groups = Value::array();
  auto group = [&](Value head, auto belongs, std::vector<const Picture*> order = {}) {
    if (order.empty())
      for (const Picture& p : store.pictures()) order.push_back(&p);
    Value pictures = Value::array();
    size_t found = 0;
    for (const Picture* p : order) {
      if (p->hidden || p->id == shown.id || !belongs(*p)) continue;
      if (found++ < perGroup) pictures.push_back(picture(view, *p, {.comments = 0}));
    }
    if (pictures.empty()) return;
    head["pictures"] = std::move(pictures);
    head["has_more"] = found > perGroup;
    groups.push_back(std::move(head));
  };
  if (const Topic* t = store.topic(shown.topic))
    group({{"type", 0}, {"keyword", t->id}, {"title", t->name}}, [&](const Picture& p) { return p.topic == t->id; });
  std::map<std::string, int> given;
  for (const TagMark& m : shown.tags) ++given[m.tag];
  auto most = std::max_element(given.begin(), given.end(), [](auto& a, auto& b) { return a.second < b.second; });
  if (most != given.end())
    if (const Tag* tag = store.tag(most->first))
      group({{"type", 5}, {"keyword", tag->id}, {"title", tag->name}, {"tag_type", "0"}}, [&](const Picture& p) {
        return std::any_of(p.tags.begin(), p.tags.end(), [&](const TagMark& m) { return m.tag == tag->id; });
      });
  std::vector<const Picture*> liked;
  for (const Picture& p : store.pictures()) liked.push_back(&p);
  std::stable_sort(liked.begin(), liked.end(),
                   [](const Picture* a, const Picture* b) { return a->likes.size() > b->likes.size(); });
  group(
      {{"type", 2}}, [](const Picture& p) { return !p.likes.empty(); }, std::move(liked));
  return groups;
}

Picture* shownPicture(Store& store, const Call& call) {
  Picture* p = store.picture(call.text("picid"));
  return p && !p->hidden ? p : nullptr;
}

}  // namespace

Answer commentList(Store& store, const Call& call) {
  Picture* p = shownPicture(store, call);
  if (!p) return refusal("照片不存在或已删除");
  if (call.page() == 1) {
    ++p->views;
    store.touch();
  }
  View view = call.view(store);
  PageRange range = plainPage(call, p->comments.size(), kCommentPageSize);
  Value comments = Value::array();
  for (size_t i = range.begin; i < range.end; ++i)
    comments.push_back(comment(view, *p, p->comments[p->comments.size() - 1 - i]));
  return answer({{"pic_data", picture(view, *p, {.likers = clamped(call, "like_count", 11, 50), .comments = 0})},
                 {"comment_list", std::move(comments)},
                 {"has_more", range.hasMore},
                 {"recommends", recommendations(view, *p, clamped(call, "pic_count", 5, 20))}});
}

// One page of the people who liked a picture, the latest like first.
Answer likeUserList(Store& store, const Call& call) {
  const Picture* p = shownPicture(store, call);
  if (!p) return refusal("照片不存在或已删除");
  const PageRange range = plainPage(call, p->likes.size());
  const View view = call.view(store);
  Value users = Value::array();
  for (size_t i = range.begin; i < range.end; ++i)
    if (const User* u = store.user(p->likes[p->likes.size() - 1 - i].user)) users.push_back(userBrief(view, *u));
  return answer({{"like_user_list", std::move(users)}, {"has_more", range.hasMore}});
}

// "type": "0" like, "1" a picture shared, "2" a comment or reply, "3" a topic shared.
Answer addUserEvent(Store& store, const Call& call) {
  User& me = *store.user(call.signer->id);
  std::string type = call.text("type");
  if (type == "3") {
    Topic* t = store.topic(call.text("theme_id"));
    if (!t) return refusal("话题不存在");
    store.addEvent({.kind = "topic-share", .actor = me.id, .target = t->owner, .topic = t->id, .at = call.now});
    me.points += kSharePoints;
    store.touch();
    return answer(nullptr, "分享成功");
  }
  Picture* p = shownPicture(store, call);
  if (!p) return refusal("照片不存在或已删除");
  if (type == "0") {
    if (std::any_of(p->likes.begin(), p->likes.end(), [&](const Mark& m) { return m.user == me.id; }))
      return refusal("你已经喜欢过了");
    p->likes.push_back({me.id, call.now});
    store.addEvent({.kind = "like", .actor = me.id, .target = p->owner, .picture = p->id, .at = call.now});
    me.points += kLikePoints;
    store.touch();
    return answer(nullptr, "点赞成功");
  }
  if (type == "1") {
    store.addEvent({.kind = "share", .actor = me.id, .target = p->owner, .picture = p->id, .at = call.now});
    me.points += kSharePoints;
    store.touch();
    return answer(nullptr, "分享成功");
  }
  if (type == "2") {
    std::string text = trimmed(call.text("content"));
    if (text.empty()) return refusal("评论内容不能为空");
    // Counted in characters: a byte count would cut Chinese comments at a third of the length.
    const auto characters = std::ranges::count_if(
        text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    if (characters > 2000) return refusal("评论太长了");
    // The addressee is kept as sent (the owner for a plain comment, oneself for a reply to one's
    // own comment); without one the comment goes to the picture's owner.
    const User* to = store.user(call.text("to_user"));
    std::string toId = to ? to->id : p->owner;
    Comment c{store.newId("comment"), me.id, to ? to->id : "", text, call.now};
    p->comments.push_back(c);
    store.addEvent({.kind = "comment", .actor = me.id, .target = toId, .picture = p->id, .text = text, .at = call.now});
    me.points += kCommentPoints;
    store.touch();
    return answer(nullptr, "评论成功");
  }
  return refusal("不支持的操作");
}

// The signer's favourites, most recently collected first, twenty a page (GET); "type" "1"
// keeps a picture among them (once; asking again answers as the first time did), "type" "0"
// takes one out (one that is not there answers the same) (POST).
Answer collectPicture(Store& store, const Call& call) {
  const std::string& me = call.signer->id;
  auto byMe = [&](const Mark& m) { return m.user == me; };
  if (!call.isPost) {
    std::vector<std::pair<const Picture*, Time>> kept;
    for (const Picture& p : store.pictures()) {
      if (p.hidden) continue;
      auto mark = std::find_if(p.collectors.begin(), p.collectors.end(), byMe);
      if (mark != p.collectors.end()) kept.emplace_back(&p, mark->at);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    const PageRange range = plainPage(call, kept.size());
    const View view = call.view(store);
    Value list = Value::array();
    for (size_t i = range.begin; i < range.end; ++i) list.push_back(picture(view, *kept[i].first));
    return answer({{"pictures", std::move(list)}, {"has_more", range.hasMore}});
  }
  const std::string type = call.text("type");
  if (type != "1" && type != "0") return refusal("不支持的操作");
  Picture* p = shownPicture(store, call);
  if (!p) return refusal("照片不存在或已删除");
  const bool kept = std::any_of(p->collectors.begin(), p->collectors.end(), byMe);
  if (type == "0") {
    if (kept) {
      std::erase_if(p->collectors, byMe);
      store.touch();
    }
    return answer(nullptr, "取消收藏成功");
  }
  if (!kept) {
    p->collectors.push_back({me, call.now});
    store.touch();
  }
  return answer(nullptr, "收藏成功");
}

// The signer takes their own picture away: it leaves every list and page. Another's picture
// is refused; one already taken away answers as the first time did.
Answer hidePicture(Store& store, const Call& call) {
  Picture* p = store.picture(call.text("picid"));
  if (!p) return refusal("照片不存在或已删除");
  if (p->owner != call.signer->id) return refusal("不能删除别人的照片");
  if (!p->hidden) {
    p->hidden = true;
    store.touch();
  }
  return answer(nullptr, "删除成功");
}

}  // namespace devserver::pictures
