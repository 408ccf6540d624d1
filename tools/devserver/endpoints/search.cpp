// Finding people, pictures, topics and goods: the keyword search, the user suggestions and the
// goods search of the publishing road.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <string_view>

#include "tools/devserver/endpoints.h"

namespace devserver::search {
namespace {

using fnd::Value;

// Closer than this a distance is told in metres; up to kSameCity it reads "同城"; farther
// away it is metres again, as the product's server does for people in other cities.
constexpr double kNearMetres = 1000;
constexpr double kSameCityMetres = 50'000;

// Whether "page", when given, is a whole number from 1; these lists refuse any other.
bool pageIsValid(const Call& call) {
  if (!call.has("page")) return true;
  auto n = call.number("page");
  return n && *n >= 1;
}

std::string lowered(std::string_view text) {
  // Only ASCII letters change; the bytes of other UTF-8 characters are all above 0x7f.
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Whether any of `texts` contains `keyword` (every text does when it is empty), Latin
// letters without regard to case.
bool mentions(const std::string& keyword, std::initializer_list<std::string_view> texts) {
  if (keyword.empty()) return true;
  const std::string wanted = lowered(keyword);
  return std::any_of(texts.begin(), texts.end(),
                     [&](std::string_view text) { return lowered(text).find(wanted) != std::string::npos; });
}

// The page of `records` that "page" asks for, as the "data" array.
template <class Record, class Render>
Value pageOf(const Call& call, const std::vector<const Record*>& records, Render render) {
  const PageRange range = plainPage(call, records.size());
  Value out = Value::array();
  for (size_t i = range.begin; i < range.end; ++i) out.push_back(render(*records[i]));
  return out;
}

std::optional<double> coordinate(const Call& call, const std::string& name, double limit) {
  const std::string text = call.text(name);
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (!std::isfinite(value) || std::abs(value) > limit) return std::nullopt;
  return value;
}

// The great-circle distance in metres.
double metresBetween(const Position& a, const Position& b) {
  constexpr double kEarthRadius = 6'371'000;
  constexpr double kRadians = 3.14159265358979323846 / 180;
  const double dLat = (b.latitude - a.latitude) * kRadians;
  const double dLon = (b.longitude - a.longitude) * kRadians;
  const double h = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(a.latitude * kRadians) *
                                                                 std::cos(b.latitude * kRadians) * std::sin(dLon / 2) *
                                                                 std::sin(dLon / 2);
  return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

// How far away a user reads: whole hundreds of metres close by, "同城" in the same city,
// whole kilometres (in metres) beyond it.
std::string distanceText(double metres) {
  if (metres > kNearMetres && metres <= kSameCityMetres) return "同城";
  const double step = metres <= kNearMetres ? 100 : 1000;
  const auto rounded = static_cast<long long>(std::max(1.0, std::ceil(metres / step)) * step);
  return std::to_string(rounded);
}

// Up to `count` of the user's pictures, newest first, never the same photo twice.
Value picturesOf(const View& view, const User& user, size_t count) {
  Value out = Value::array();
  std::set<std::string> photos;
  for (const Picture& p : view.store.pictures()) {
    if (out.size() >= count) break;
    if (p.hidden || p.owner != user.id || !photos.insert(p.photo).second) continue;
    out.push_back(picture(view, p, {.likers = 0, .comments = 0}));
  }
  return out;
}

// The goods a goods search of `kind` looks through: the dining places for 1, the other goods
// for 2 and 3.
// Kind 0 comes from a picture stored without a kind; its guessers search every goods item.
bool searchedKind(long kind, const Goods& goods) {
  if (kind == 0) return true;
  if (kind == 1) return goods.kind == "1";
  return (kind == 2 || kind == 3) && (goods.kind == "2" || goods.kind == "3");
}

}  // namespace

// The records of "type" ("pic", "user" or "theme") whose name, title or description contains
// "keyword" (every record without one), twenty a page, as the "data" array. Another type finds
// nothing.
Answer search(Store& store, const Call& call) {
  if (!pageIsValid(call)) return refusal("页码无效");
  const std::string type = call.text("type");
  const std::string keyword = call.text("keyword");
  const View view = call.view(store);

  if (type == "pic") {
    std::vector<const Picture*> found;
    for (const Picture& p : store.pictures())
      if (!p.hidden && mentions(keyword, {p.title, p.text.value_or("")})) found.push_back(&p);
    return answer(
        pageOf(call, found, [&](const Picture& p) { return picture(view, p, {.likers = 0, .comments = 0}); }));
  }
  if (type == "user") {
    std::vector<const User*> found;
    for (const User& u : store.users())
      if (mentions(keyword, {u.name, u.bio})) found.push_back(&u);
    return answer(pageOf(call, found, [&](const User& u) { return userRow(view, u); }));
  }
  if (type == "theme") {
    // Topics the editors have not passed are not shown anywhere yet.
    std::vector<const Topic*> found;
    for (const Topic& t : store.topics())
      if (t.review == "passed" && mentions(keyword, {t.name, t.text.value_or("")})) found.push_back(&t);
    return answer(pageOf(call, found, [&](const Topic& t) { return topicBrief(view, t); }));
  }
  return answer(Value::array());
}

// Users to follow, twenty a page with "has_more" beside the "data" array, never the asker:
// the most followed first, or with "new" "1" the newest members first, or with "longitude" and
// "latitude" the nearest first, each then carrying a "distance". Each user brings up to
// "pic_count" of their pictures.
Answer recommend(Store& store, const Call& call) {
  if (!pageIsValid(call)) return refusal("页码无效");
  const View view = call.view(store);
  std::optional<Position> here;
  auto latitude = coordinate(call, "latitude", 90), longitude = coordinate(call, "longitude", 180);
  if (latitude && longitude) here = Position{*latitude, *longitude};
  const size_t pictureCount = rowPictureCount(call);

  std::vector<const User*> users;
  for (const User& u : store.users())
    if (!call.signer || u.id != call.signer->id) users.push_back(&u);
  auto metres = [&](const User& u) {
    return u.position ? metresBetween(*here, *u.position) : std::numeric_limits<double>::infinity();
  };
  if (call.text("new") == "1") {
    std::stable_sort(users.begin(), users.end(), [](const User* a, const User* b) { return a->joined > b->joined; });
  } else if (here) {
    std::stable_sort(users.begin(), users.end(), [&](const User* a, const User* b) { return metres(*a) < metres(*b); });
  } else {
    std::stable_sort(users.begin(), users.end(), [&](const User* a, const User* b) {
      return store.followerCount(a->id) > store.followerCount(b->id);
    });
  }

  Value data = pageOf(call, users, [&](const User& u) {
    Value row = userRow(view, u);
    if (here && u.position) row["distance"] = distanceText(metres(u));
    row["pictures"] = picturesOf(view, u, pictureCount);
    return row;
  });
  Answer out = answer(std::move(data));
  out.envelope["has_more"] = plainPage(call, users.size()).hasMore;
  return out;
}

// The goods search of the publishing road: for "type" 1 the dining places, nearest to
// "latitude" and "longitude" first (newest first without them); for 2 and 3 the other goods,
// newest first; with "keyword" only those whose title holds it. Twenty a page as the "data"
// array, each row with its photo as "origin_picture".
Answer goods(Store& store, const Call& call) {
  if (!pageIsValid(call)) return refusal("页码无效");
  const auto kind = call.number("type");
  if (!kind) return refusal("类型无效");
  const std::string keyword = call.text("keyword");
  const View view = call.view(store);
  std::optional<Position> here;
  auto latitude = coordinate(call, "latitude", 90), longitude = coordinate(call, "longitude", 180);
  if (latitude && longitude) here = Position{*latitude, *longitude};

  std::vector<const Goods*> found;
  for (const Goods& g : store.goodsList())
    if (searchedKind(*kind, g) && g.title.find(keyword) != std::string::npos) found.push_back(&g);
  std::stable_sort(found.begin(), found.end(), [](const Goods* a, const Goods* b) { return a->added > b->added; });
  if (*kind == 1 && here) {
    auto metres = [&](const Goods* g) {
      return g->position ? metresBetween(*here, *g->position) : std::numeric_limits<double>::infinity();
    };
    std::stable_sort(found.begin(), found.end(), [&](const Goods* a, const Goods* b) { return metres(a) < metres(b); });
  }
  return answer(pageOf(call, found, [&](const Goods& g) {
    Value row = devserver::goods(view, g);
    row["origin_picture"] = imageAddress(view, g.photo);
    row["effective"] = !g.photo.empty();
    return row;
  }));
}

}  // namespace devserver::search
