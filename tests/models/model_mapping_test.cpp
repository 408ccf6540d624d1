/*
 * Table-driven tests of the server model mapping: how each field kind coerces JSON values, which
 * server key each renamed property reads and writes, how nested records and lists treat bad or
 * failing elements, the two shapes list wrappers accept, deep copy and equality, archives and the
 * class registry. Fixtures are read from tests/fixtures/models under the source directory. The
 * helpers turn a mapping failure into a non-fatal test failure but still hand back a usable model,
 * so later expectations keep running. Most checks go through toJSON, so they also fix the written
 * form.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "models/ServerModels.h"
#include "tests/support/test_env.h"

namespace {

using fnd::Value;
using kv::ModelError;

// A missing fixture is reported by name before parsing.
Value fixture(const std::string& name) {
  std::ifstream in(kvtest::sourceDir() / "tests/fixtures/models" / name);
  EXPECT_TRUE(in) << name;
  return Value::parse(in);
}

// Throws instead of returning null, so a misspelt class in a case table fails the test rather than
// dereferencing null.
const kv::ModelClass& classNamed(const std::string& name) {
  const kv::ModelClass* cls = kv::ModelRegistry::classNamed(name);
  if (!cls) throw std::runtime_error("no model class " + name);
  return *cls;
}

// On failure records the error message and returns a default-constructed M, so callers can
// dereference the result without checking.
template <class M>
std::shared_ptr<M> mapped(const Value& json) {
  auto result = M::fromJSON(json);
  EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message);
  return result.ok() ? result.value() : std::make_shared<M>();
}

// Success reads as 0, so case tables use 0 for "maps"; any error must carry the model domain.
template <class T>
long errorCode(const fnd::Result<T>& result) {
  if (result.ok()) return 0;
  EXPECT_EQ(result.error().domain, kv::kModelErrorDomain);
  return result.error().code;
}

constexpr long code(ModelError e) { return static_cast<long>(e); }

// ---- Values --------------------------------------------------------------------------------

// What a property of each kind takes: the value read back through the model's JSON, or the
// error the record fails with.
TEST(ModelValues, EachKindTakesItsValuesAndRefusesOthers) {
  // error defaults to 0, so a case that gives only `expected` must map.
  struct Case {
    const char* cls;
    const char* key;
    Value input;
    Value expected;  // the model's JSON under `key`, when the record maps
    long error = 0;
  };
  // Each case maps a one-key record: followers 120 into a text gives "120" and 3.0 gives "3";
  // point 2.9 truncates to 2, while 1e30 and 2^63 are outside 64-bit range and fail with
  // WrongType; a null number fails with NullNumber.
  const Case cases[] = {
      // Texts: none is a value; numbers become their decimal text.
      {"UserModel", "username", "小麦", "小麦"},
      {"UserModel", "username", "", ""},
      {"UserModel", "username", nullptr, nullptr},
      {"UserModel", "followers", 120, "120"},
      {"UserModel", "followers", -3, "-3"},
      {"UserModel", "followers", 18446744073709551615ull, "18446744073709551615"},
      {"UserModel", "distance", 1.5, "1.5"},
      {"UserModel", "distance", 3.0, "3"},
      {"UserModel", "username", true, nullptr, code(ModelError::WrongType)},
      {"UserModel", "username", Value::object(), nullptr, code(ModelError::WrongType)},
      // Integers: 64-bit; digit strings and booleans read as numbers, floats truncate.
      {"UserModel", "point", 7, 7},
      {"UserModel", "point", 9007199254740993ll, 9007199254740993ll},
      {"UserModel", "point", "5", 5},
      {"UserModel", "point", " -12 ", -12},
      {"UserModel", "point", "+3", 3},
      {"UserModel", "point", true, 1},
      {"UserModel", "point", 2.9, 2},
      {"UserModel", "point", "abc", nullptr, code(ModelError::WrongType)},
      {"UserModel", "point", "", nullptr, code(ModelError::WrongType)},
      {"UserModel", "point", "1.5", nullptr, code(ModelError::WrongType)},
      {"UserModel", "point", 1e30, nullptr, code(ModelError::WrongType)},
      {"UserModel", "point", 9223372036854775808ull, nullptr, code(ModelError::WrongType)},
      {"UserModel", "point", Value::array(), nullptr, code(ModelError::WrongType)},
      {"UserModel", "point", nullptr, nullptr, code(ModelError::NullNumber)},
      // Booleans: JSON booleans and numbers, and their texts.
      {"UserModel", "followed", true, true},
      {"UserModel", "followed", 1, true},
      {"UserModel", "followed", 0, false},
      {"UserModel", "followed", 0.5, true},
      {"UserModel", "followed", "true", true},
      {"UserModel", "followed", "0", false},
      {"UserModel", "followed", "yes", nullptr, code(ModelError::WrongType)},
      {"UserModel", "followed", nullptr, nullptr, code(ModelError::NullNumber)},
      // Doubles.
      {"GoodsModel", "position_x", 0.25, 0.25},
      {"GoodsModel", "position_x", "0.75", 0.75},
      {"GoodsModel", "position_x", 1, 1.0},
      {"GoodsModel", "position_x", "nan", nullptr, code(ModelError::WrongType)},
      {"GoodsModel", "position_x", nullptr, nullptr, code(ModelError::NullNumber)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cls) + "." + c.key + " <- " + c.input.dump());
    // Only the tested key is present; the other fields keep their defaults.
    auto result = classNamed(c.cls).fromJSON({{c.key, c.input}});
    EXPECT_EQ(errorCode(result), c.error);
    if (result.ok()) {
      Value written = result.value()->toJSON()[c.key];
      EXPECT_EQ(written, c.expected);
      // The type is compared too, so e.g. position_x fed 1 must be written as a double, not an
      // integer.
      EXPECT_EQ(written.type(), c.expected.type());
    } else {
      // The error message must name the JSON key of the failing field.
      EXPECT_NE(result.error().message.find(c.key), std::string::npos) << result.error().message;
    }
  }
}

// ---- Key tables ----------------------------------------------------------------------------

TEST(ModelKeys, RenamedPropertiesReadAndWriteTheServerKey) {
  // property is the member's name in code, key the JSON key it reads and writes.
  struct Case {
    const char* cls;
    const char* property;
    const char* key;
    Value input;
  };
  const Case cases[] = {
      {"PictureModel", "tagCount", "tag_count", 3},
      {"PictureModel", "commentCount", "comment", 4},
      {"PictureModel", "likeCount", "like", 5},
      {"PictureModel", "canPin", "can_pin", 2},
      {"TopicModel", "tid", "id", "31"},
      {"GoodsModel", "gid", "id", "501"},
      {"TagModel", "tid", "id", "3"},
      {"TagModel", "name", "tag_name", "想吃"},
      {"TagModel", "type", "tag_type", 1},
      {"ArticleModel", "articleId", "id", "12"},
      {"PinModel", "pinId", "id", "77"},
      {"RecommendModel", "topics", "themes", {{{"id", "31"}}}},
      {"TagDataModel", "pictureTagsGroup", "picture_tags", {{{"group_name", "心情"}}}},
      {"TagDataModel", "userTagsGroup", "user_tags", {{{"group_name", "身份"}}}},
      {"TagGroupModel", "groupName", "group_name", "心情"},
      {"LikeUsersDataModel", "data", "like_user_list", {{{"didudozed", "1"}}}},
      {"PictureDetailModel", "pictureModel", "pic_data", {{"picid", "9"}}},
      {"PictureDetailModel", "comments", "comment_list", {{{"content", "好"}}}},
      {"SearchResultTopicModel", "topics", "data", {{{"id", "31"}}}},
      {"SearchResultPictureModel", "pictures", "data", {{{"picid", "9"}}}},
      {"SearchResultUserModel", "users", "data", {{{"didudozed", "1"}}}},
      {"MessageNewCountModel", "commentCount", "comment", 1},
      {"MessageNewCountModel", "messageCount", "msg_count", 2},
      {"MessageNewCountModel", "likeCount", "like", 3},
      {"MessageNewCountModel", "pinCount", "pin", 4},
      {"MessageNewCountModel", "tagCount", "tag", 5},
      {"MessageNewCountModel", "followCount", "follow", 6},
      {"MessageNewCountModel", "otherCount", "other", 7},
      {"MessageNewCountModel", "officialCount", "official", 8},
      {"MessageNewCountModel", "gameCount", "game", 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cls) + "." + c.property);
    const kv::ModelClass& cls = classNamed(c.cls);
    // Looked up by member name; null means the property has no entry in the table.
    const kv::Field* field = cls.fieldForProperty(c.property);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->key, c.key);

    // Read under the server's key, written back under it and not under the property name.
    auto model = cls.fromJSON({{c.key, c.input}});
    ASSERT_TRUE(model.ok()) << model.error().message;
    Value json = model.value()->toJSON();
    // The member name must never appear as a written key.
    EXPECT_FALSE(json.contains(c.property));
    // Nested records are written back whole, with their own defaults filled in.
    Value expected = c.input;
    // Nested objects and list elements are mapped through the element class first, so the expected
    // value carries the defaults the model writes for them.
    if (expected.is_object()) expected = field->elementClass().fromJSON(expected).value()->toJSON();
    if (expected.is_array())
      for (auto& element : expected) element = field->elementClass().fromJSON(element).value()->toJSON();
    EXPECT_EQ(json[c.key], expected);
    // Guards the sample itself: if it equalled the default, a key never read would still pass.
    EXPECT_NE(json[c.key], cls.make()->toJSON()[c.key]) << "the sample must differ from the default";

    // The property name itself is not a key of the record.
    auto byName = cls.fromJSON({{c.property, c.input}});
    ASSERT_TRUE(byName.ok());
    EXPECT_TRUE(*byName.value() == *cls.make());
  }
}

// The members themselves, for the renames the features lean on most.
TEST(ModelKeys, RenamedMembersHoldTheServerValues) {
  // can_pin sent as the text "1" is read as the integer 1.
  auto picture = mapped<kv::PictureModel>({{"like", 5}, {"comment", 4}, {"tag_count", 3}, {"can_pin", "1"}});
  EXPECT_EQ(picture->likeCount, 5);
  EXPECT_EQ(picture->commentCount, 4);
  EXPECT_EQ(picture->tagCount, 3);
  EXPECT_EQ(picture->canPin, 1);

  // A numeric id becomes the text "3", and tag_type "2" becomes the integer 2.
  auto tag = mapped<kv::TagModel>({{"id", 3}, {"tag_name", "想吃"}, {"tag_type", "2"}, {"count", 9}});
  EXPECT_EQ(tag->tid, "3");
  EXPECT_EQ(tag->name, "想吃");
  EXPECT_EQ(tag->type, 2);
  EXPECT_EQ(tag->count, 9);

  auto counts = mapped<kv::MessageNewCountModel>({{"comment", 1},
                                                  {"msg_count", 2},
                                                  {"like", 3},
                                                  {"pin", 4},
                                                  {"tag", 5},
                                                  {"follow", 6},
                                                  {"other", 7},
                                                  {"official", 8},
                                                  {"game", 9}});
  // The counts are 1 to 9, so any key left unread keeps a 0 and the sum falls below 45.
  EXPECT_EQ(counts->commentCount + counts->messageCount + counts->likeCount + counts->pinCount + counts->tagCount +
                counts->followCount + counts->otherCount + counts->officialCount + counts->gameCount,
            45);
  EXPECT_EQ(counts->gameCount, 9);
  // An empty object leaves every count at 0.
  EXPECT_EQ(mapped<kv::MessageNewCountModel>(Value::object())->likeCount, 0);
}

// Every class: unknown keys are dropped, absent keys leave defaults, and the JSON written back
// holds exactly the table's keys; tables name each property and key once.
TEST(ModelKeys, UnknownKeysDroppedAndWrittenJSONHoldsTheTable) {
  for (const kv::ModelClass* cls : kv::ModelRegistry::allClasses()) {
    SCOPED_TRACE(cls->name());
    std::set<std::string> properties, keys;
    for (const auto& f : cls->fields()) {
      // insert reports false for a name already in the set.
      EXPECT_TRUE(properties.insert(f.property).second) << "property twice: " << f.property;
      EXPECT_TRUE(keys.insert(f.key).second) << "key twice: " << f.key;
    }
    // Unknown keys, one holding a nested object, must be dropped, leaving the default model.
    auto model = cls->fromJSON({{"no_such_key", 1}, {"another", {{"x", nullptr}}}});
    ASSERT_TRUE(model.ok());
    EXPECT_TRUE(*model.value() == *cls->make());
    Value json = model.value()->toJSON();
    std::set<std::string> written;
    for (const auto& [key, value] : json.items()) written.insert(key);
    // Even with none of its keys in the input, the model writes every key in its table.
    EXPECT_EQ(written, keys);
  }
}

TEST(ModelKeys, AbsentValuesStayNoneNotEmpty) {
  // Absent keys: an optional text stays none and is written as null, a nested record stays null, a
  // list empty and a count 0.
  auto topic = mapped<kv::TopicModel>({{"theme_name", "一日三餐"}});
  EXPECT_FALSE(topic->tid.has_value());
  EXPECT_FALSE(topic->owner);
  EXPECT_TRUE(topic->pictures.empty());
  EXPECT_EQ(topic->unread, 0);
  EXPECT_TRUE(topic->toJSON()["id"].is_null());

  auto goods = mapped<kv::GoodsModel>({{"title", "可颂"}});
  Value json = goods->toJSON();
  EXPECT_TRUE(json["buy_src"].is_null());
  // An absent double is written as 0.0 and an absent boolean as false, not as null.
  EXPECT_EQ(json["position_x"], 0.0);
  EXPECT_EQ(json["effective"], false);
}

TEST(ModelKeys, ARecordMustBeAnObject) {
  // Null, a number, a text and an array, even one of objects, each fail with NotAnObject.
  for (const Value& input : {Value(), Value(3), Value("x"), Value::array({Value::object()})}) {
    auto result = kv::PictureModel::fromJSON(input);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, code(ModelError::NotAnObject));
  }
}

// ---- Nested records --------------------------------------------------------------------------

TEST(ModelNesting, PictureWithOwnerTopicCommentsLikersTagsAndGoods) {
  auto picture = mapped<kv::PictureModel>(fixture("picture.json"));
  EXPECT_EQ(picture->picid, "88231");
  EXPECT_EQ(picture->view, "301");
  EXPECT_EQ(picture->canPin, 2);
  EXPECT_TRUE(picture->has_liked);
  // A key missing from the fixture leaves buy_src none rather than an empty text.
  EXPECT_FALSE(picture->buy_src.has_value());

  ASSERT_TRUE(picture->owner);
  EXPECT_EQ(picture->owner->username, "小麦");
  EXPECT_EQ(picture->owner->followers, "120");
  EXPECT_EQ(picture->owner->point, 260);
  EXPECT_EQ(picture->owner->like, 0);
  ASSERT_EQ(picture->owner->tags.size(), 1u);
  EXPECT_EQ(picture->owner->tags[0]->name, "咖啡控");

  ASSERT_TRUE(picture->theme);
  EXPECT_EQ(picture->theme->tid, "31");
  EXPECT_TRUE(picture->theme->official);
  EXPECT_FALSE(picture->theme->followed);

  ASSERT_EQ(picture->like_user_list.size(), 2u);
  // A liker whose fixture entry has no icon keeps icon as none.
  EXPECT_FALSE(picture->like_user_list[1]->icon.has_value());
  ASSERT_EQ(picture->comment_list.size(), 2u);
  // The first comment has no to_user, so that pointer stays null.
  EXPECT_FALSE(picture->comment_list[0]->to_user);
  EXPECT_EQ(picture->comment_list[1]->to_user->didudozed, "2001");
  EXPECT_EQ(picture->comment_list[1]->user->username, "小麦");
  ASSERT_EQ(picture->tags.size(), 2u);
  EXPECT_EQ(picture->tags[1]->type, 1);
  ASSERT_EQ(picture->goods_list.size(), 2u);
  EXPECT_EQ(picture->goods_list[0]->gid, "501");
  EXPECT_TRUE(picture->goods_list[0]->effective);
  EXPECT_DOUBLE_EQ(picture->goods_list[0]->position_y, 0.75);
  EXPECT_DOUBLE_EQ(picture->goods_list[1]->position_x, 1.0);

  // Written back: the server's keys, nested records as objects, lists as arrays of objects.
  Value json = picture->toJSON();
  // Written JSON uses the server keys; member names and a key outside the table must not appear.
  for (const char* key : {"comment", "like", "tag_count", "can_pin"}) EXPECT_TRUE(json.contains(key)) << key;
  for (const char* name : {"commentCount", "likeCount", "tagCount", "canPin", "server_only_field"})
    EXPECT_FALSE(json.contains(name)) << name;
  EXPECT_EQ(json["owner"]["username"], "小麦");
  EXPECT_EQ(json["theme"]["id"], "31");
  EXPECT_EQ(json["comment_list"][1]["to_user"]["didudozed"], "2001");
  EXPECT_EQ(json["goods_list"][0]["id"], "501");
}

TEST(ModelNesting, NullCountFailsTheRecordAndOnlyThatRecord) {
  // On its own, a picture with a null like count does not map, and says why.
  auto alone = kv::PictureModel::fromJSON({{"picid", "1"}, {"like", nullptr}});
  ASSERT_FALSE(alone.ok());
  EXPECT_EQ(alone.error().code, code(ModelError::NullNumber));
  EXPECT_NE(alone.error().message.find("PictureModel.likeCount (\"like\")"), std::string::npos)
      << alone.error().message;

  // A user is the exception for "like"; its other numbers follow the rule.
  EXPECT_EQ(mapped<kv::UserModel>({{"like", nullptr}, {"username", "a"}})->like, 0);
  EXPECT_EQ(errorCode(kv::UserModel::fromJSON({{"point", nullptr}})), code(ModelError::NullNumber));
  // A picture whose owner has a null "like" still maps, because the owner's exception applies
  // there too.
  EXPECT_EQ(errorCode(kv::PictureModel::fromJSON({{"owner", {{"like", nullptr}}}})), 0);

  // Inside a list the failed record is left out; inside a record it becomes none.
  auto timeline = mapped<kv::TimelineModel>(
      {{"pictures", {{{"picid", "1"}, {"like", nullptr}}, {{"picid", "2"}, {"like", 1}}}}, {"has_more", true}});
  ASSERT_EQ(timeline->pictures.size(), 1u);
  EXPECT_EQ(timeline->pictures[0]->picid, "2");
  EXPECT_TRUE(timeline->has_more);

  Value detailJSON = fixture("picture_detail.json");
  // The nested picture now fails, so pictureModel is none while the comments and has_more still
  // map.
  detailJSON["pic_data"]["comment"] = nullptr;
  auto detail = mapped<kv::PictureDetailModel>(detailJSON);
  EXPECT_FALSE(detail->pictureModel);
  EXPECT_EQ(detail->comments.size(), 2u);
  EXPECT_TRUE(detail->has_more);
}

TEST(ModelNesting, NestedValuesOfTheWrongShapeBecomeNone) {
  // owner is a text, theme an array, tags an object, comment_list null; of goods_list's null, 5
  // and object, only the object maps.
  auto picture = mapped<kv::PictureModel>({{"owner", "10086"},
                                           {"theme", Value::array()},
                                           {"tags", {{"id", "3"}}},
                                           {"goods_list", {nullptr, 5, {{"id", "9"}}}},
                                           {"comment_list", nullptr}});
  EXPECT_FALSE(picture->owner);
  EXPECT_FALSE(picture->theme);
  EXPECT_TRUE(picture->tags.empty());
  ASSERT_EQ(picture->goods_list.size(), 1u);
  EXPECT_EQ(picture->goods_list[0]->gid, "9");
  EXPECT_TRUE(picture->comment_list.empty());
}

TEST(ModelNesting, HostileDepthIsCutOffWithoutCrashing) {
  Value json = {{"picid", "leaf"}};
  // Each round wraps the previous picture in an owner's pictures list under a new picture, adding
  // two nested records per round, 4000 deep in all.
  for (int i = 0; i < 2000; ++i) {
    Value owner = {{"pictures", Value::array()}};
    owner["pictures"].push_back(std::move(json));
    json = {{"picid", std::to_string(i)}};
    json["owner"] = std::move(owner);
  }
  auto picture = mapped<kv::PictureModel>(json);
  int depth = 0;
  // Follows owner->pictures[0] down and counts the picture levels that survived the cut.
  for (auto p = picture; p && p->owner && !p->owner->pictures.empty(); p = p->owner->pictures[0]) ++depth;
  EXPECT_GT(depth, 10);
  // Each counted step is two nested records, so for a nesting limit L at most (L + 1) / 2 steps
  // may remain; more than 10 shows that the cut kept the shallow levels.
  EXPECT_LE(2 * depth, kv::kMaxModelNesting + 1);
}

// ---- Wrappers ----------------------------------------------------------------------------------

// The two shapes an answer's "data" takes: an array (the whole answer maps into the wrapper)
// or an object that carries the list and "has_more" itself.
TEST(ListWrappers, FedFromArrayOrObjectShapedData) {
  struct Case {
    const char* cls;
    // listKey is also where the written JSON carries the list.
    const char* listKey;  // where the object-shaped data carries the list
    Value element;
    bool hasMore;  // whether the wrapper carries "has_more"
  };
  const Case cases[] = {
      {"DiscoverDataModel", "data", {{"didudozed", "1"}}, true},
      {"MessageDataModel", "data", {{"content", "赞"}}, true},
      {"GoodsDataModel", "data", {{"id", "501"}}, true},
      {"LikeUsersDataModel", "like_user_list", {{"didudozed", "1"}}, true},
      {"SearchResultUserModel", "data", {{"didudozed", "1"}}, false},
      {"SearchResultTopicModel", "data", {{"id", "31"}}, false},
      {"SearchResultPictureModel", "data", {{"picid", "9"}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cls);
    const kv::ModelClass& cls = classNamed(c.cls);
    const kv::Field* list = nullptr;
    // The list field is found by its key, not by member name.
    for (const auto& f : cls.fields())
      if (f.key == c.listKey) list = &f;
    ASSERT_NE(list, nullptr);
    Value elements = {c.element, c.element};

    // First input: object-shaped data carrying the list and has_more.
    std::vector<Value> inputs = {{{c.listKey, elements}, {"has_more", true}}};
    // Only lists fed from "data" take an array-shaped answer: the whole envelope maps.
    if (std::string(c.listKey) == "data")
      inputs.push_back({{"status", true}, {"message", "ok"}, {"data", elements}, {"has_more", true}});
    for (const Value& input : inputs) {
      auto model = cls.fromJSON(input);
      ASSERT_TRUE(model.ok()) << model.error().message;
      Value json = model.value()->toJSON();
      EXPECT_EQ(json[c.listKey].size(), 2u) << input.dump();
      if (c.hasMore) {
        EXPECT_EQ(json["has_more"], true);
      }
    }
    if (c.hasMore) {
      auto without = cls.fromJSON({{c.listKey, elements}});
      // Without has_more the wrapper writes false.
      EXPECT_EQ(without.value()->toJSON()["has_more"], false);
    }
  }

  // The fixture is array-shaped data.
  auto discover = mapped<kv::DiscoverDataModel>(fixture("discover_array_data.json"));
  ASSERT_EQ(discover->data.size(), 2u);
  EXPECT_TRUE(discover->has_more);
  EXPECT_EQ(discover->data[0]->pictures.size(), 1u);
  EXPECT_EQ(discover->data[1]->distance, "350");

  // has_more sent as 1 reads as true.
  auto likers = mapped<kv::LikeUsersDataModel>({{"like_user_list", {{{"username", "甲"}}}}, {"has_more", 1}});
  ASSERT_EQ(likers->data.size(), 1u);
  EXPECT_TRUE(likers->has_more);
}

TEST(ListWrappers, FeedsAndGroups) {
  auto messages = mapped<kv::MessageDataModel>(fixture("message_list.json"));
  ASSERT_EQ(messages->data.size(), 2u);
  EXPECT_EQ(messages->data[0]->pic->likeCount, 16);
  EXPECT_EQ(messages->data[1]->pin->pinId, "77");
  EXPECT_EQ(messages->data[1]->theme->tid, "31");
  EXPECT_FALSE(messages->has_more);

  // featured and followed are given; recommend is absent and stays null.
  auto home = mapped<kv::HomeTopicModel>(
      {{"featured", {{"theme_list", {{{"id", "1"}}, {{"id", "2"}}}}, {"has_more", true}}},
       {"followed", {{"theme_list", Value::array()}}}});
  EXPECT_EQ(home->featured->theme_list.size(), 2u);
  EXPECT_TRUE(home->featured->has_more);
  EXPECT_TRUE(home->followed->theme_list.empty());
  EXPECT_FALSE(home->recommend);

  auto detail = mapped<kv::PictureDetailModel>(fixture("picture_detail.json"));
  ASSERT_TRUE(detail->pictureModel);
  EXPECT_EQ(detail->pictureModel->owner->didudozed, "10086");
  ASSERT_EQ(detail->recommends.size(), 1u);
  ASSERT_TRUE(detail->recommends[0]->topics);
  EXPECT_EQ(detail->recommends[0]->topics->size(), 1u);
  EXPECT_TRUE(detail->recommends[0]->has_more);
  Value noPicture = fixture("picture_detail.json");
  // Without pic_data the picture is none, but the comments still map.
  noPicture.erase("pic_data");
  auto withoutPicture = mapped<kv::PictureDetailModel>(noPicture);
  EXPECT_FALSE(withoutPicture->pictureModel);
  EXPECT_EQ(withoutPicture->comments.size(), 2u);
}

// ---- Other records -------------------------------------------------------------------------

TEST(RecordModels, KeysAndShapesTheFeaturesRelyOn) {
  // Related content: topics come only from "themes"; features build blocks from texts.
  // A list sent (even empty) is told apart from none, also through an archive.
  auto related = mapped<kv::RecommendModel>({{"themes", {{{"id", "1"}}}}, {"users", Value::array()}});
  ASSERT_TRUE(related->topics && related->users);
  EXPECT_EQ(related->topics->size(), 1u);
  EXPECT_TRUE(related->users->empty());
  // The JSON round trip keeps both lists, the empty one included.
  auto kept = kv::RecommendModel::fromJSON(related->toJSON());
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(*kept.value(), *related);
  // A list under "topics" is ignored; only "themes" fills topics.
  EXPECT_FALSE(mapped<kv::RecommendModel>({{"topics", {{{"id", "1"}}}}})->topics);
  // A text where a list belongs leaves users none.
  EXPECT_FALSE(mapped<kv::RecommendModel>({{"users", "none"}})->users);
  // type "5" becomes the integer 5, while keyword 3 and tag_type 1 are texts and become "3" and
  // "1".
  auto block = mapped<kv::RecommendModel>({{"type", "5"}, {"keyword", 3}, {"title", "想吃"}, {"tag_type", 1}});
  EXPECT_EQ(block->type, 5);
  EXPECT_EQ(block->keyword, "3");
  EXPECT_EQ(block->tag_type, "1");

  // Tag catalogue without personal groups.
  Value tags = fixture("tag_list.json");
  // Removing user_tags leaves that group empty while the picture groups still map.
  tags.erase("user_tags");
  auto catalogue = mapped<kv::TagDataModel>(tags);
  EXPECT_TRUE(catalogue->userTagsGroup.empty());
  ASSERT_EQ(catalogue->pictureTagsGroup.size(), 2u);
  EXPECT_EQ(catalogue->pictureTagsGroup[0]->groupName, "心情");
  EXPECT_EQ(catalogue->pictureTagsGroup[0]->tags[1]->name, "想要");

  // Bound accounts keep the server's order.
  auto bind = mapped<kv::AccountBindModel>(
      {{"accounts", {{{"account_type", 2}, {"has_binded", true}}, {{"account_type", 0}, {"is_main", 1}}}}});
  ASSERT_EQ(bind->accounts.size(), 2u);
  EXPECT_EQ(bind->accounts[0]->account_type, 2);
  EXPECT_TRUE(bind->accounts[1]->is_main);
  EXPECT_FALSE(bind->accounts[1]->has_binded);

  // Location: address parts are texts even when the server sends numbers.
  auto location = mapped<kv::LocationModel>(
      {{"cityCode", 289}, {"addressComponent", {{"province", "上海市"}, {"city", 310000}, {"street_number", 8}}}});
  EXPECT_EQ(location->cityCode, "289");
  ASSERT_TRUE(location->addressComponent);
  EXPECT_EQ(location->addressComponent->city, "310000");
  EXPECT_FALSE(location->addressComponent->district.has_value());

  auto feature = mapped<kv::FeatureDetailModel>(
      {{"article", {{"id", 12}, {"type", 1}, {"users", {{{"didudozed", "1"}}}}, {"goods_list", {{{"id", "5"}}}}}}});
  EXPECT_EQ(feature->article->articleId, "12");
  EXPECT_EQ(feature->article->goods_list[0]->gid, "5");
  EXPECT_EQ(mapped<kv::UploadTokenModel>({{"token", "abc:def"}})->token, "abc:def");
}

// ---- Values: copy, equality, archive ------------------------------------------------------

TEST(ModelValue, CopyIsDeepAndEqualityComparesEveryProperty) {
  auto picture = mapped<kv::PictureModel>(fixture("picture.json"));
  // The copy is deep: its nested records are new objects, though it compares equal.
  auto copy = picture->copy();
  EXPECT_TRUE(*copy == *picture);
  EXPECT_NE(copy->owner, picture->owner);
  EXPECT_NE(copy->goods_list[0], picture->goods_list[0]);

  // Changing the copy's owner leaves the original alone and breaks equality, so equality reaches
  // nested records.
  copy->owner->username = "别人";
  EXPECT_EQ(picture->owner->username, "小麦");
  EXPECT_FALSE(*copy == *picture);

  auto other = picture->copy();
  // A changed double inside a list element, or one list element fewer, also breaks equality.
  other->goods_list[1]->position_x = 0.5;
  EXPECT_FALSE(*other == *picture);
  other = picture->copy();
  other->comment_list.pop_back();
  EXPECT_FALSE(*other == *picture);
  other = picture->copy();
  other->buy_src = "";
  EXPECT_FALSE(*other == *picture) << "none and empty text differ";

  // Same JSON, other class: not equal.
  EXPECT_FALSE(*mapped<kv::TagModel>({{"id", "1"}}) == *mapped<kv::PinModel>({{"id", "1"}}));
}

TEST(ModelArchive, RestoresAnEqualModelOfItsClass) {
  struct Case {
    const char* cls;
    const char* fixture;
  };
  const Case cases[] = {{"PictureModel", "picture.json"},
                        {"DiscoverDataModel", "discover_array_data.json"},
                        {"TagDataModel", "tag_list.json"},
                        {"MessageDataModel", "message_list.json"},
                        {"PictureDetailModel", "picture_detail.json"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cls);
    auto model = classNamed(c.cls).fromJSON(fixture(c.fixture));
    ASSERT_TRUE(model.ok());
    // The archive value holds the class name under "class" and the model's JSON under "json".
    Value archive = kv::archiveValue(*model.value());
    EXPECT_EQ(archive["class"], c.cls);
    EXPECT_EQ(archive["json"], model.value()->toJSON());

    auto restored = kv::unarchiveModel(kv::archivedData(*model.value()));
    ASSERT_TRUE(restored.ok()) << restored.error().message;
    // The restored model is an instance of the archived class, found by its name.
    EXPECT_EQ(restored.value()->className(), c.cls);
    EXPECT_TRUE(*restored.value() == *model.value());
  }
  auto picture = kv::unarchiveModel(kv::archivedData(*mapped<kv::PictureModel>(fixture("picture.json"))));
  // The restored object is a PictureModel itself, so the cast succeeds and its members can be
  // read.
  auto typed = std::dynamic_pointer_cast<kv::PictureModel>(picture.value());
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->owner->username, "小麦");
  EXPECT_EQ(typed->comment_list.size(), 2u);
}

TEST(ModelArchive, UnreadableArchivesAreErrors) {
  // Builds archives by hand by encoding a Value as CBOR.
  auto bytes = [](const Value& v) { return fnd::Data(Value::to_cbor(v)); };
  struct Case {
    const char* name;
    fnd::Data data;
    long code;
  };
  // Cases per stage: bytes that do not decode, a decoded value that is not an archive object, no
  // JSON, an unknown class, and a known class whose record fails, where the mapping's own code
  // passes through.
  const Case cases[] = {
      {"empty", fnd::Data(), code(ModelError::BadArchive)},
      {"garbage", fnd::Data(std::vector<std::uint8_t>{0xff, 0x00, 0x13, 0x37}), code(ModelError::BadArchive)},
      {"a number", bytes(42), code(ModelError::BadArchive)},
      {"no JSON", bytes({{"class", "PictureModel"}}), code(ModelError::BadArchive)},
      {"unknown class", bytes({{"class", "NoSuchModel"}, {"json", Value::object()}}), code(ModelError::UnknownClass)},
      {"record that fails", bytes({{"class", "PictureModel"}, {"json", {{"like", nullptr}}}}),
       code(ModelError::NullNumber)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(errorCode(kv::unarchiveModel(c.data)), c.code);
  }
  // A truncated archive of a real model.
  fnd::Data whole = kv::archivedData(*mapped<kv::PictureModel>(fixture("picture.json")));
  // The first half of a real archive's bytes, cut in the middle.
  fnd::Data half(std::vector<std::uint8_t>(whole.begin(), whole.begin() + whole.size() / 2));
  EXPECT_EQ(errorCode(kv::unarchiveModel(half)), code(ModelError::BadArchive));
}

// ---- Registry ------------------------------------------------------------------------------

struct ProbeModel : kv::ModelBase<ProbeModel> {
  // Stored under the key "n", not under its member name.
  kv::Text note;
  static const kv::ModelClass& classInfo();
};
// Defines the class's table, but does not register it; the registry test adds it by hand.
KV_DEFINE_MODEL(ProbeModel, KV_FIELD_KEY(note, "n"))

TEST(ModelRegistry, NamesEveryServerModelClass) {
  // Every server model class by name; with the count check below, a server class missing from this
  // list fails.
  const char* names[] = {"UserModel",
                         "PictureModel",
                         "TopicModel",
                         "CommentModel",
                         "GoodsModel",
                         "TagModel",
                         "TimelineModel",
                         "HomeActivityModel",
                         "ActivityModel",
                         "HomeTopicModel",
                         "TopicDataModel",
                         "DiscoverDataModel",
                         "FeatureDataModel",
                         "LikeUsersDataModel",
                         "FavoriteModel",
                         "MessageDataModel",
                         "ProfilePinDataModel",
                         "GoodsDataModel",
                         "PictureDetailModel",
                         "SearchResultTopicModel",
                         "SearchResultPictureModel",
                         "SearchResultUserModel",
                         "ArticleModel",
                         "FeatureDetailModel",
                         "RecommendModel",
                         "MessageModel",
                         "PinModel",
                         "ProfilePinModel",
                         "TagDataModel",
                         "TagGroupModel",
                         "AccountBindModel",
                         "AccountModel",
                         "UploadTokenModel",
                         "MessageNewCountModel",
                         "LocationModel",
                         "AddressComponent",
                         "WatermarkLibraryDataModel",
                         "WatermarkLibraryModel"};
  for (const char* name : names) {
    const kv::ModelClass* cls = kv::ModelRegistry::classNamed(name);
    ASSERT_NE(cls, nullptr) << name;
    EXPECT_EQ(cls->name(), name);
    // make() builds an instance that reports the same class name.
    EXPECT_EQ(cls->make()->className(), name);
  }
  EXPECT_EQ(kv::serverModelClasses().size(), std::size(names));
  // The watermark templates are known by name too: the recent list is an archive of them.
  for (const char* name : {"WatermarkModel", "MarkCategory", "WatermarkInfoModel", "ContainerModel", "ImgModel",
                           "TextModel", "ShadowModel"})
    EXPECT_NE(kv::ModelRegistry::classNamed(name), nullptr) << name;

  EXPECT_EQ(kv::ModelRegistry::classNamed("NoSuchModel"), nullptr);
  // An unknown name is null in the registry and fails modelFromJSON with UnknownClass.
  EXPECT_EQ(errorCode(kv::modelFromJSON("NoSuchModel", Value::object())), code(ModelError::UnknownClass));
  auto byName = kv::modelFromJSON("TopicModel", {{"id", "31"}});
  ASSERT_TRUE(byName.ok());
  EXPECT_EQ(std::dynamic_pointer_cast<kv::TopicModel>(byName.value())->tid, "31");

  // A class defined elsewhere joins by registering, and then archives restore to it.
  EXPECT_EQ(kv::ModelRegistry::classNamed("ProbeModel"), nullptr);
  kv::ModelRegistry::add(ProbeModel::classInfo());
  auto probe = kv::unarchiveModel(kv::archivedData(*mapped<ProbeModel>({{"n", "hi"}})));
  ASSERT_TRUE(probe.ok());
  EXPECT_EQ(std::dynamic_pointer_cast<ProbeModel>(probe.value())->note, "hi");
}

}  // namespace
