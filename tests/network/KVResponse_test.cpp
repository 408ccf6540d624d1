/*
 * Tests pin down how a KVResponse envelope is built from a JSON body. Top-level status, code and
 * message are read with loose typing, and "data" is mapped into a given model class, kept as raw
 * JSON, or dropped. The archive and toJSON/fromJSON cases check that an envelope round-trips equal
 * to itself. SerializerTest then runs raw answer bytes through a KVModelResponseSerializer whose
 * matcher maps only the "user" path to UserModel, and checks which status codes and bodies yield
 * an envelope, an error, or both.
 */
#include "network/KVResponse.h"

#include <gtest/gtest.h>

#include "models/ServerModels.h"
#include "network/KVModelResponseSerializer.h"
#include "platform/net/url_error.h"

namespace {

using fnd::Value;
using kv::KVResponse;

// Passes no HTTP response, so only body parsing is exercised; with cls left null, the cases below
// show data staying raw.
std::shared_ptr<KVResponse> envelopeOf(const Value& json, const kv::ModelClass* cls = nullptr) {
  return KVResponse::responseWithHTTPResponse(std::nullopt, &json, cls);
}

TEST(KVResponse, StatusCodeAndMessageAsTheServerWritesThem) {
  struct Case {
    const char* name;
    Value json;
    bool status;
    std::int64_t code;
    kv::Text message;
  };
  // Rows show the loose typing: "22" becomes code 22 but "2x" gives 0, status 1 counts as true and
  // 0 as false, a missing status is false, message 404 becomes the text "404", a null message is
  // absent, and an empty string stays present.
  const Case cases[] = {
      {"plain", {{"status", true}, {"code", 7}, {"message", "好"}}, true, 7, "好"},
      {"nothing but status", {{"status", true}}, true, 0, std::nullopt},
      {"no status is NO", {{"message", "x"}}, false, 0, "x"},
      {"number status", {{"status", 1}}, true, 0, std::nullopt},
      {"zero status", {{"status", 0}}, false, 0, std::nullopt},
      {"code as a text of digits", {{"code", "22"}}, false, 22, std::nullopt},
      {"code that is no number", {{"code", "2x"}}, false, 0, std::nullopt},
      {"numeric message", {{"status", false}, {"message", 404}}, false, 0, "404"},
      {"null message", {{"message", nullptr}}, false, 0, std::nullopt},
      {"empty message is a message", {{"message", ""}}, false, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = envelopeOf(c.json);
    EXPECT_EQ(e->status, c.status);
    EXPECT_EQ(e->code, c.code);
    EXPECT_EQ(e->message, c.message);
    // No row carries "data", so data must be none in each.
    EXPECT_TRUE(e->data.isNone());
  }
  // A body that is not an object is no envelope: status NO, nothing else.
  for (const Value& body : {Value::array({1, 2}), Value()}) {
    // A null Value is passed as a null pointer, covering an absent body as well as an array; even
    // with a class given, data stays none.
    auto e = KVResponse::responseWithHTTPResponse(std::nullopt, body.is_null() ? nullptr : &body,
                                                  &kv::TimelineModel::classInfo());
    EXPECT_FALSE(e->status);
    EXPECT_TRUE(e->data.isNone());
  }
}

TEST(KVResponse, DataMapsIntoTheClassOrStaysRaw) {
  const auto* user = &kv::UserModel::classInfo();
  const auto* discover = &kv::DiscoverDataModel::classInfo();
  const Value record = {{"didudozed", "20001"}, {"username", "林小满"}};

  // The record's fields fit UserModel, so data becomes one; is<> must still reject the unrelated
  // PictureModel.
  auto mapped = envelopeOf({{"status", true}, {"data", record}}, user);
  ASSERT_TRUE(mapped->data.is<kv::UserModel>());
  EXPECT_EQ(mapped->data.as<kv::UserModel>()->username, "林小满");
  EXPECT_FALSE(mapped->data.is<kv::PictureModel>());

  // An array payload maps the whole envelope: the list from "data", the flag from the top.
  auto wrapper = envelopeOf({{"status", true}, {"has_more", true}, {"data", {record, record}}}, discover);
  // DiscoverDataModel takes the whole envelope: has_more from the top level and the two records
  // from "data".
  auto page = wrapper->data.as<kv::DiscoverDataModel>();
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->has_more);
  ASSERT_EQ(page->data.size(), 2u);
  EXPECT_EQ(page->data[1]->didudozed, "20001");

  struct Raw {
    const char* name;
    Value data;
    const kv::ModelClass* cls;
  };
  // With no class, or a scalar payload, data stays JSON equal to the input rather than a
  // UserModel.
  for (const Raw& c : {Raw{"no class", record, nullptr}, Raw{"a string", "OK", user}, Raw{"a number", 3, user}}) {
    SCOPED_TRACE(c.name);
    auto e = envelopeOf({{"status", true}, {"data", c.data}}, c.cls);
    ASSERT_TRUE(e->data.isJSON());
    EXPECT_EQ(*e->data.json(), c.data);
    EXPECT_FALSE(e->data.is<kv::UserModel>());
  }
  // Null data and a record that does not map are no data at all.
  EXPECT_TRUE(envelopeOf({{"status", true}, {"data", nullptr}}, user)->data.isNone());
  // {"point": "many"} is expected not to map into UserModel, and a failed mapping leaves data
  // none, not raw.
  EXPECT_TRUE(envelopeOf({{"status", true}, {"data", {{"point", "many"}}}}, user)->data.isNone());
}

TEST(KVResponse, ArchivesAndWritesBackLikeEveryModel) {
  net::HTTPResponse http;
  http.statusCode = 200;
  http.url = *fnd::URL::parse("http://127.0.0.1:8080/api/timeline?page=1");
  http.headers = {{"Content-Type", "application/json"}, {"X-Trace", "a1"}};
  const Value json = {
      {"status", true}, {"code", "3"}, {"message", "ok"}, {"data", {{"list", {1, "二"}}, {"n", nullptr}}}};
  // No class is given, so data stays raw JSON, and the code arrives as the text "3".
  auto envelope = KVResponse::responseWithHTTPResponse(http, &json, nullptr);

  // The archive round trip must keep the concrete KVResponse type and its HTTP response, including
  // the URL's query.
  auto restored = kv::unarchiveModel(kv::archivedData(*envelope));
  ASSERT_TRUE(restored.ok()) << restored.error().message;
  EXPECT_EQ(**restored, *envelope);
  auto again = std::dynamic_pointer_cast<KVResponse>(*restored);
  ASSERT_TRUE(again && again->HTTPResponse);
  EXPECT_EQ(again->HTTPResponse->url.absoluteString(), http.url.absoluteString());
  EXPECT_EQ(again->code, 3);
  EXPECT_EQ(*again->data.json(), json["data"]);

  // Mapped from JSON with its own names, the envelope keeps its payload raw.
  Value written = envelope->toJSON();
  EXPECT_EQ(written["status"], true);
  EXPECT_EQ(written["data"], json["data"]);
  // Reading back what toJSON wrote must give an equal envelope.
  auto mapped = KVResponse::fromJSON(written);
  ASSERT_TRUE(mapped.ok()) << mapped.error().message;
  EXPECT_EQ(**mapped, *envelope);
  // An HTTPResponse field holding a plain string must make fromJSON fail rather than be skipped.
  EXPECT_FALSE(KVResponse::fromJSON({{"HTTPResponse", "not an answer"}}).ok());
}

// The serializer reads real answer bytes as the HTTP client hands them over.
class SerializerTest : public ::testing::Test {
 protected:
  net::SerializedResponse serialize(long status, const std::string& path, const std::string& body,
                                    const std::string& type = "application/json") {
    net::HTTPResponse response;
    response.statusCode = status;
    response.url = *fnd::URL::parse("http://127.0.0.1:9/api" + path);
    response.headers = {{"Content-Type", type}};
    return serializer->serialize(response, fnd::Data(std::vector<std::uint8_t>(body.begin(), body.end())));
  }
  // Yields null when the serialized object is no model or not a KVResponse.
  static std::shared_ptr<KVResponse> envelope(const net::SerializedResponse& r) {
    return std::dynamic_pointer_cast<KVResponse>(r.object.object<kv::Model>());
  }

  // Only "user" under "/api" is mapped, so other paths keep data raw; KVResponse is the envelope
  // class.
  std::shared_ptr<kv::KVModelResponseSerializer> serializer = kv::KVModelResponseSerializer::serializerWithURLMatcher(
      std::make_shared<kv::KVURLMatcher>("/api", kv::ModelClassTable{{"user", &kv::UserModel::classInfo()}}),
      KVResponse::classInfo());
};

TEST_F(SerializerTest, EnvelopesForEveryAnswerThatIsJSON) {
  auto ok = serialize(200, "/user", R"({"status": true, "data": {"username": "Mika"}})");
  ASSERT_FALSE(ok.error);
  ASSERT_TRUE(envelope(ok));
  EXPECT_EQ(envelope(ok)->HTTPResponse->statusCode, 200);
  EXPECT_EQ(envelope(ok)->data.as<kv::UserModel>()->username, "Mika");

  // An unmatched path still yields an envelope, just with raw data.
  auto unmatched = serialize(200, "/other", R"({"status": true, "data": {"username": "Mika"}})");
  ASSERT_TRUE(envelope(unmatched));
  EXPECT_TRUE(envelope(unmatched)->data.isJSON());

  // A refused status keeps its envelope (payload unmapped) beside the error.
  auto refused = serialize(500, "/user", R"({"status": false, "message": "down", "data": {"username": "x"}})");
  // Status 500 gives kBadServerResponse, yet the envelope is still returned, with data left
  // unmapped though the path matches.
  ASSERT_TRUE(refused.error);
  EXPECT_EQ(refused.error->code, net::urlerror::kBadServerResponse);
  ASSERT_TRUE(envelope(refused));
  EXPECT_EQ(envelope(refused)->message, "down");
  EXPECT_TRUE(envelope(refused)->data.isJSON());

  // No body, or a top-level array: an envelope that says NO.
  for (const char* body : {"", "[1, 2]"}) {
    // An empty body and a top-level array both parse without error into an envelope with status
    // false.
    SCOPED_TRACE(body);
    auto r = serialize(200, "/user", body);
    EXPECT_FALSE(r.error);
    ASSERT_TRUE(envelope(r));
    EXPECT_FALSE(envelope(r)->status);
  }
  // Not JSON at all: the error, no object.
  for (auto r : {serialize(200, "/user", "{broken"), serialize(200, "/user", "<html/>", "text/html")}) {
    // Malformed JSON and an HTML body both give an error and no object.
    EXPECT_TRUE(r.error);
    EXPECT_TRUE(r.object.isNone());
  }
}

}  // namespace
