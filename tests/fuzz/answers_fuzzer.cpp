// libFuzzer entry: arbitrary bytes as the body of a server answer to one of the app's endpoints,
// through the envelope serializer with the endpoint-to-model table that endpoint's screen or
// manager installs. The first byte picks the endpoint, the second the HTTP status, the third the
// content type; the rest is the body. An answer must give an envelope or a clear error; an
// envelope's model must be of the endpoint's class; and its data must come back equal from the
// answer cache, which the session manager stores it in and serves it from.
#include <array>
#include <string>

#include "network/AnswerObject.h"
#include "network/KVHTTPSessionManager.h"
#include "network/KVModelResponseSerializer.h"
#include "network/KVResponse.h"
#include "network/KVURLMatcher.h"
#include "platform/foundation/url.h"
#include "tests/fuzz/fuzz_world.h"

namespace {

// Every endpoint the app maps to a model, with its class, as the app's tables name them. A
// request's path: wildcard segments filled in as the app fills them.
struct Endpoint {
  const char* table;
  const char* path;
  const char* className;
};
constexpr Endpoint kEndpoints[] = {
    {"goods_detail", "goods_detail", "GoodsDataModel"},
    {"user_data", "user_data", "UserModel"},
    {"user_timeline", "user_timeline", "TimelineModel"},
    {"user_pin_list", "user_pin_list", "ProfilePinDataModel"},
    {"user_fdlist", "user_fdlist", "DiscoverDataModel"},
    {"rank_list", "rank_list", "DiscoverDataModel"},
    {"/collect/*", "collect/picture", "FavoriteModel"},
    {"/collect/*", "collect/picture", "KVResponse"},
    {"user_update", "user_update", "UserModel"},
    {"search", "search", "SearchResultPictureModel"},
    {"search", "search", "SearchResultTopicModel"},
    {"search", "search", "SearchResultUserModel"},
    {"recommend", "recommend", "SearchResultUserModel"},
    {"recommend", "recommend", "DiscoverDataModel"},
    {"theme_list", "theme_list", "TopicDataModel"},
    {"article_list", "article_list", "FeatureDataModel"},
    {"article_detail", "article_detail", "FeatureDetailModel"},
    {"topic_list", "topic_list", "HomeTopicModel"},
    {"timeline", "timeline", "TimelineModel"},
    {"related_pics", "related_pics", "RecommendModel"},
    {"theme_detail", "theme_detail", "TimelineModel"},
    {"friend_event_list", "friend_event_list", "HomeActivityModel"},
    {"account_status", "account_status", "AccountBindModel"},
    {"kavelin_search", "kavelin_search", "GoodsDataModel"},
    {"mark_event", "mark_event", "KVResponse"},
    {"watermark_list", "watermark_list", "WatermarkLibraryDataModel"},
    {"user_msg_notify", "user_msg_notify", "MessageNewCountModel"},
    {"baidu_map_search", "baidu_map_search", "LocationModel"},
    {"upload_token", "upload_token", "UploadTokenModel"},
    {"upload_pic", "upload_pic", "PictureModel"},
    {"user_event_list", "user_event_list", "MessageDataModel"},
    {"comment_list", "comment_list", "PictureDetailModel"},
    {"like_user_list", "like_user_list", "LikeUsersDataModel"},
    {"tag_list", "tag_list", "TagDataModel"},
};
constexpr std::size_t kEndpointCount = sizeof kEndpoints / sizeof kEndpoints[0];

constexpr std::array<long, 8> kStatuses = {200, 200, 201, 204, 302, 404, 500, 503};
constexpr std::array<const char*, 6> kContentTypes = {
    "application/json", "application/json; charset=utf-8", "text/json", "text/javascript", "text/html", nullptr};

struct Serializer {
  const kv::ModelClass* cls;
  std::shared_ptr<kv::KVModelResponseSerializer> serializer;
};

// One serializer per endpoint, as the session manager installs it (base path "/api").
const std::array<Serializer, kEndpointCount>& serializers() {
  static const auto all = [] {
    std::array<Serializer, kEndpointCount> made{};
    kv::KVResponse::classInfo();  // registers the envelope's class by name
    for (std::size_t i = 0; i < kEndpointCount; ++i) {
      const kv::ModelClass* cls = kv::ModelRegistry::classNamed(kEndpoints[i].className);
      kvfuzz::check(cls != nullptr, std::string("no model class ") + kEndpoints[i].className);
      auto matcher = std::make_shared<const kv::KVURLMatcher>("/api", kv::ModelClassTable{{kEndpoints[i].table, cls}});
      kvfuzz::check(matcher->modelClassForPath(std::string("/api/") + kEndpoints[i].path) == cls,
                    std::string("the table does not match its own path ") + kEndpoints[i].path);
      made[i] = {cls, kv::KVModelResponseSerializer::serializerWithURLMatcher(matcher, kv::KVResponse::classInfo())};
    }
    return made;
  }();
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kvfuzz::world();
  if (size < 3) return 0;
  const Endpoint& endpoint = kEndpoints[data[0] % kEndpointCount];
  const Serializer& s = serializers()[data[0] % kEndpointCount];

  net::HTTPResponse response;
  response.statusCode = kStatuses[data[1] % kStatuses.size()];
  response.url = fnd::URL::parse(std::string("http://127.0.0.1:1/api/") + endpoint.path).value();
  if (const char* type = kContentTypes[data[2] % kContentTypes.size()])
    response.headers.push_back({"Content-Type", type});
  const fnd::Data body(std::vector<std::uint8_t>(data + 3, data + size));

  const net::SerializedResponse result = s.serializer->serialize(response, body);
  auto envelope = std::dynamic_pointer_cast<kv::KVResponse>(result.object.object<kv::Model>());
  if (!result.error) kvfuzz::check(envelope != nullptr, "an accepted answer without an envelope");
  if (!envelope) {
    kvfuzz::check(result.object.isNone(), "no envelope, yet an object");
    return 0;
  }
  if (auto model = envelope->data.model()) {
    // Only an accepted answer is mapped; a refused one keeps its payload raw.
    kvfuzz::check(!result.error, "the payload of a refused answer was mapped");
    if (&model->modelClass() != s.cls)
      kvfuzz::fail("the payload mapped into " + model->className() + ", not " + s.cls->name());
  }

  // What the session manager stores for a good answer, and what it serves later.
  if (auto db = kv::KVHTTPSessionManager::levelDB(); db && !envelope->data.isNone()) {
    kvfuzz::check(db->put("answer", envelope->data.archive()).ok(), "the answer cache refused a write");
    auto stored = db->get("answer");
    kvfuzz::check(stored.has_value(), "a stored answer did not read back");
    auto restored = kv::AnswerObject::unarchive(*stored);
    if (!restored || !(*restored == envelope->data))
      kvfuzz::fail("the answer cache gave back another answer than it was given: " + kvfuzz::describe(*stored));
  }
  return 0;
}
