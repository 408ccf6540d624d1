// Publishing: the object store's upload tokens, a new picture (a new topic with it, when asked)
// and the goods its owner pins on it.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "tools/devserver/endpoints.h"

namespace devserver::publishing {
namespace {

using fnd::Value;

// How long an upload token may be used.
constexpr double kUploadTokenLifetime = 3600;
// A person creates at most one topic in this many seconds.
constexpr double kTopicInterval = 600;
// Points a guess earns its guesser once the photo takes it, whatever the owner's verdict.
constexpr int kGuessPoints = 3;

// `name` as a finite decimal number, or none when absent or not one.
std::optional<double> decimal(const Call& call, const std::string& name) {
  const std::string value = call.text(name);
  double n = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (value.empty() || ec != std::errc() || end != value.data() + value.size() || !std::isfinite(n))
    return std::nullopt;
  return n;
}

}  // namespace

Answer uploadToken(Store& store, const Call& call) {
  const std::string bucket = call.text("bucket_name"), key = call.text("key");
  if (!isBucket(bucket)) return refusal("没有这个存储空间");
  if (!isPlainFileName(key)) return refusal("文件名不合法");
  return answer({{"token", store.issueUploadToken({bucket, key, call.now + kUploadTokenLifetime})}});
}

Answer uploadPicture(Store& store, const Call& call) {
  const std::string picid = call.text("picid");
  if (!isPlainFileName(picid) || picid.find('.') != std::string::npos) return refusal("照片编号不合法");
  const bool createsTopic = call.text("type") == "1";
  if (const Picture* existing = store.picture(picid)) {
    // The same record sent again (its answer was lost): answered as before.
    if (existing->owner != call.signer->id) return refusal("照片编号已被使用");
    Answer again = answer(picture(call.view(store), *existing));
    return createsTopic ? withCode(std::move(again), kTopicCreated) : again;
  }

  Picture p;
  p.id = picid;
  p.owner = call.signer->id;
  p.photo = storedFileName("kavelin", picid + ".jpg");
  p.title = call.text("title");
  if (std::string desc = call.text("desc"); !desc.empty()) p.text = desc;
  p.kind = call.number("category").value_or(-1);
  p.place = call.text("location");
  auto latitude = decimal(call, "latitude"), longitude = decimal(call, "longitude");
  if (latitude && longitude && std::abs(*latitude) <= 90 && std::abs(*longitude) <= 180)
    p.position = Position{*latitude, *longitude};
  // Until its owner pins the goods, others may guess them.
  p.guessing = "open";
  p.posted = call.now;

  User* owner = store.user(call.signer->id);
  if (createsTopic) {
    const std::string name = trimmed(p.title);
    if (name.empty()) return refusal("话题名称不能为空");
    if (owner->points < kTopicCost) return withCode(refusal("积分不足"), kTopicTooFewPoints);
    const auto& topics = store.topics();
    if (std::any_of(topics.begin(), topics.end(),
                    [&](const Topic& t) { return t.owner == owner->id && call.now - t.created < kTopicInterval; }))
      return withCode(refusal("创建话题过于频繁"), kTopicTooOften);
    if (std::any_of(topics.begin(), topics.end(), [&](const Topic& t) { return t.name == name; }))
      return refusal("话题已经存在");
    Topic created;
    created.id = store.newId("topic");
    created.name = name;
    created.cover = p.photo;
    created.text = p.text;
    created.owner = owner->id;
    created.created = call.now;
    Topic& topic = store.addTopic(std::move(created));
    owner->points -= kTopicCost;
    p.topic = topic.id;
    store.addEvent({.kind = "topic-create", .actor = owner->id, .topic = topic.id, .at = call.now});
  } else if (call.has("theme")) {
    const Topic* topic = store.topic(call.text("theme"));
    if (!topic || !topic->open) return refusal("话题不存在或已关闭");
    p.topic = topic->id;
  }
  const Picture& added = store.addPicture(std::move(p));
  store.addEvent({.kind = "post", .actor = added.owner, .picture = added.id, .topic = added.topic, .at = call.now});
  Answer done = answer(picture(call.view(store), added));
  return createsTopic ? withCode(std::move(done), kTopicCreated) : done;
}

namespace {

// The goods item "id" names, else a new one made of the request's fields.
const Goods& goodsOfCall(Store& store, const Call& call, const std::string& title) {
  if (const Goods* known = store.goods(call.text("id"))) return *known;
  Goods made;
  made.id = "g" + store.newId("goods");
  made.title = title;
  made.kind = call.has("category") ? call.text("category") : call.text("type");
  made.source = call.text("source");
  made.buy = call.text("buy_src");
  made.text = call.text("desc");
  auto latitude = decimal(call, "latitude"), longitude = decimal(call, "longitude");
  if (latitude && longitude) made.position = Position{*latitude, *longitude};
  made.added = call.now;
  return store.addGoods(std::move(made));
}

}  // namespace

Answer addGoods(Store& store, const Call& call) {
  Picture* p = store.picture(call.text("picid"));
  if (!p || p->hidden) return refusal("照片不存在或已删除");
  const bool guess = p->owner != call.signer->id;
  // Another user's photo takes a guess only while its owner leaves it open for one.
  if (guess && p->guessing != "open") return refusal("这张照片现在不能猜");
  const std::string title = trimmed(call.text("title"));
  if (title.empty()) return refusal("好物名称不能为空");
  auto x = decimal(call, "position_x"), y = decimal(call, "position_y");
  if (!x || !y || *x < 0 || *x > 1 || *y < 0 || *y > 1) return refusal("好物的位置不在照片上");

  const Goods& goods = goodsOfCall(store, call, title);
  if (guess) {
    // The guess waits for the owner's verdict; meanwhile the photo takes no other.
    p->guesses.push_back(Guess{store.newId("guess"), call.signer->id, goods.id, *x, *y, "waiting", call.now, 0});
    p->guessing = "review";
    store.user(call.signer->id)->points += kGuessPoints;
    store.touch();
    Pin at{goods.id, *x, *y};
    return answer(devserver::goods(call.view(store), goods, p, &at));
  }
  // The owner pins one goods item on a photo: sending it again moves it, never adds a second.
  p->pins = {Pin{goods.id, *x, *y}};
  p->guessing = "closed";
  store.touch();
  return answer(devserver::goods(call.view(store), goods, p, &p->pins.front()));
}

}  // namespace devserver::publishing
