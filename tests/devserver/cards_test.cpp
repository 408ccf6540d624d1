// What the picture cards of the signed-in sample user's timeline have to show: descriptions from
// one word to several lines, none and blank, pictures in a topic and outside, previews of
// comments with replies that hold fewer than the picture has, goods pinned at the photo's edges
// and inside, pictures liked and not.
#include <algorithm>

#include "tests/devserver/devserver_fixture.h"

namespace {

using fnd::Value;
using kvtest::DevServerTest;

TEST_F(DevServerTest, TheTimelineOfTheAppsUserHoldsEveryKindOfPictureCard) {
  start();
  Value pictures = Value::array();
  for (int page = 1; page <= 2; ++page) {
    const Value answer = api("timeline", signedInAs("10086", {{"page", std::to_string(page)}}));
    for (const auto& p : answer["data"]["pictures"]) pictures.push_back(p);
  }
  ASSERT_GE(pictures.size(), 20u);

  auto any = [&](auto test) { return std::any_of(pictures.begin(), pictures.end(), test); };
  auto desc = [](const Value& p) { return p.value("desc", std::string()); };
  EXPECT_TRUE(any([&](const Value& p) {
    return p.contains("desc") && desc(p).find_first_of(" \n，。") == std::string::npos && !desc(p).empty();
  })) << "a one-word description";
  EXPECT_TRUE(any([&](const Value& p) {
    const std::string text = desc(p);
    return std::count(text.begin(), text.end(), '\n') >= 2;
  })) << "several lines";
  EXPECT_TRUE(any([&](const Value& p) { return desc(p).size() > 300; })) << "a description longer than a card shows";
  EXPECT_TRUE(any([](const Value& p) { return !p.contains("desc"); })) << "a title only";
  EXPECT_TRUE(any([](const Value& p) { return p.contains("desc") && p["desc"] == ""; })) << "an empty description";
  EXPECT_TRUE(any([](const Value& p) { return p.contains("theme"); }));
  EXPECT_TRUE(any([](const Value& p) { return !p.contains("theme"); }));
  EXPECT_TRUE(any([](const Value& p) {
    const Value& preview = p["comment_list"];
    return preview.size() < p["comment"].get<size_t>() &&
           std::any_of(preview.begin(), preview.end(), [](const Value& c) { return c.contains("to_user"); });
  })) << "a preview with a reply, shorter than the comments";
  EXPECT_TRUE(any([](const Value& p) {
    return !p["comment_list"].empty() && p["comment_list"].size() == p["comment"].get<size_t>();
  }));
  auto pinnedAt = [&](const char* axis, double value) {
    return any([&](const Value& p) {
      return std::any_of(p["goods_list"].begin(), p["goods_list"].end(),
                         [&](const Value& g) { return g[axis] == value; });
    });
  };
  EXPECT_TRUE(pinnedAt("position_x", 0.0) && pinnedAt("position_x", 1.0) && pinnedAt("position_y", 0.0));
  EXPECT_TRUE(pinnedAt("position_x", 0.54)) << "inside";
  EXPECT_TRUE(any([](const Value& p) { return p["goods_list"].empty(); }));
  EXPECT_TRUE(any([](const Value& p) { return p["has_liked"] == true; }));
  EXPECT_TRUE(any([](const Value& p) { return p["has_liked"] == false; }));
}

}  // namespace
