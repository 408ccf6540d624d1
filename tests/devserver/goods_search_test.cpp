// The goods search of the publishing road in the sample community: dining places nearest first
// and paged, goods by a keyword in their title, the row fields the search rows show, and the
// refusals of a type or page that does not read.
#include <cmath>
#include <set>

#include "tests/devserver/devserver_fixture.h"

namespace {

using fnd::Value;
using kvtest::DevServerTest;

// The distance in metres between two coordinates, well enough to order places in one city.
double roughMetres(double lat1, double lon1, double lat2, double lon2) {
  constexpr double kRadians = 3.14159265358979323846 / 180;
  const double x = (lon2 - lon1) * kRadians * std::cos((lat1 + lat2) / 2 * kRadians);
  const double y = (lat2 - lat1) * kRadians;
  return 6'371'000 * std::sqrt(x * x + y * y);
}

TEST_F(DevServerTest, GoodsSearchListsDiningPlacesNearestFirstTwentyAPageWithTheirPhotos) {
  start();
  const double lat = 31.19, lon = 121.44;  // 林小满's street in Shanghai
  Value first = api("kavelin_search", {{"type", 1}, {"page", 1}, {"latitude", lat}, {"longitude", lon}});
  ASSERT_EQ(first["status"], true);
  const Value& rows = first["data"];
  ASSERT_EQ(rows.size(), 20u);
  double last = 0;
  std::set<std::string> ids;
  for (const auto& r : rows) {
    SCOPED_TRACE(r["id"].get<std::string>());
    EXPECT_EQ(r["type"], "1");
    EXPECT_TRUE(r["title"].is_string() && !r["title"].get<std::string>().empty());
    EXPECT_TRUE(r["desc"].is_string());
    EXPECT_EQ(r["effective"], true);
    const double metres = roughMetres(lat, lon, std::stod(r["latitude"].get<std::string>()),
                                      std::stod(r["longitude"].get<std::string>()));
    EXPECT_GE(metres, last);
    last = metres;
    ids.insert(r["id"].get<std::string>());

    // The row's picture is one of the drawn photos, served by the server itself.
    const std::string picture = r["origin_picture"];
    const std::string prefix = "http://127.0.0.1:" + std::to_string(server_->port()) + "/images/photo-";
    ASSERT_EQ(picture.rfind(prefix, 0), 0u) << picture;
    auto image = get(picture.substr(picture.find("/images/")));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->status, 200);
  }

  // The second page holds the rest, fewer than twenty, none seen before.
  const Value second = api("kavelin_search", {{"type", 1}, {"page", 2}, {"latitude", lat}, {"longitude", lon}})["data"];
  ASSERT_GT(second.size(), 0u);
  EXPECT_LT(second.size(), 20u);
  for (const auto& r : second) EXPECT_TRUE(ids.insert(r["id"].get<std::string>()).second) << r["id"];
  // Without a fix the app sends (0, 0): the same places, in another order.
  EXPECT_EQ(api("kavelin_search", {{"type", 1}, {"page", 1}, {"latitude", 0}, {"longitude", 0}})["data"].size(), 20u);
}

TEST_F(DevServerTest, GoodsSearchFindsTheGoodsOfTheKindWhoseTitleHoldsTheKeyword) {
  start();
  struct Case {
    long type;
    const char* keyword;
    std::set<std::string> kinds;  // of the rows found; empty: none found
  };
  const Case cases[] = {
      {2, "杯", {"2"}},          {3, "杯", {"2"}},  // 3 "other" searches the goods as 2 does
      {2, "盒", {"3"}},                             // and both find the goods of kind 3
      {1, "面馆", {"1"}},        {1, "杯", {}},     // no dining place is a cup
      {2, "谁也没买过这个", {}}, {7, "杯", {}},     // a kind nobody has
      {0, "杯", {"2"}},                             // a picture without a kind: every goods item
      {0, "面馆", {"1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.keyword);
    Value envelope = api(
        "kavelin_search",
        {{"type", c.type}, {"keyword", c.keyword}, {"page", 1}, {"latitude", 31.19}, {"longitude", 121.44}});
    ASSERT_EQ(envelope["status"], true);
    ASSERT_TRUE(envelope["data"].is_array());
    std::set<std::string> kinds;
    for (const auto& r : envelope["data"]) {
      EXPECT_NE(r["title"].get<std::string>().find(c.keyword), std::string::npos) << r["title"];
      kinds.insert(r["type"].get<std::string>());
    }
    EXPECT_EQ(kinds, c.kinds);
  }
}

TEST_F(DevServerTest, GoodsSearchRefusesATypeOrPageThatDoesNotRead) {
  start();
  const Value bad[] = {
      {{"page", 1}},  // no type
      {{"type", "餐饮"}, {"page", 1}},
      {{"type", "1.5"}, {"page", 1}},
      {{"type", 1}, {"page", 0}},
      {{"type", 1}, {"page", "two"}},
  };
  for (const Value& parameters : bad) {
    SCOPED_TRACE(parameters.dump());
    Value envelope = api("kavelin_search", parameters);
    EXPECT_EQ(envelope["status"], false);
    EXPECT_TRUE(envelope["message"].is_string() && !envelope["message"].get<std::string>().empty());
    EXPECT_FALSE(envelope.contains("data"));
  }
  EXPECT_EQ(api("kavelin_search", {{"type", 2}})["status"], true) << "no page is the first";
}

}  // namespace
