/*
 * Gives the envelope its model description and builds envelopes from parsed answers. Two
 * transformers tell the field machinery how to read, write, compare and copy the HTTP answer and
 * the payload. `registeredClass` lists the five fields and registers the class by name when the
 * program loads. `responseWithHTTPResponse` reads status, message and code through `statusOf`,
 * `messageOf` and `codeOf`, each of which turns a value of the wrong kind into NO, none or 0
 * instead of failing. It maps the payload only when a class is given.
 */
#include "network/KVResponse.h"

#include <charconv>
#include <cmath>
#include <string>

namespace kv {

// How the envelope's two non-record members map to and from JSON.
template <>
struct ValueTransformer<std::optional<net::HTTPResponse>> {
  using Type = std::optional<net::HTTPResponse>;
  static constexpr FieldKind kind = FieldKind::Other;

  static fnd::Status read(Type& out, const fnd::Value& v, const Field&, int) {
    // Clearing first means that a null value, or one rejected below, leaves no earlier answer
    // behind.
    out.reset();
    if (v.is_null()) return {};
    auto bad = [](const char* why) {
      return fnd::Error{kModelErrorDomain, static_cast<long>(ModelError::WrongType),
                        std::string("not an HTTP answer: ") + why};
    };
    if (!v.is_object()) return bad("expected an object");
    auto status = v.find("statusCode");
    auto url = v.find("url");
    auto headers = v.find("headers");
    // The status code must be a JSON integer, so 200.0 is rejected.
    if (status == v.end() || !status->is_number_integer()) return bad("no status code");
    if (url == v.end() || !url->is_string()) return bad("no URL");
    auto parsed = fnd::URL::parse(url->get_ref<const std::string&>());
    if (!parsed) return bad("malformed URL");
    net::HTTPResponse response;
    response.statusCode = status->get<long>();
    response.url = *parsed;
    // Headers are optional. When present, each one is a two-text list, the same form `write`
    // produces, such as [["Content-Type","application/json"]].
    if (headers != v.end()) {
      if (!headers->is_array()) return bad("headers are not a list");
      for (const auto& pair : *headers) {
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
          return bad("a header is not a name and a value");
        response.headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
      }
    }
    out = std::move(response);
    return {};
  }
  static fnd::Value write(const Type& v) {
    if (!v) return fnd::Value();
    fnd::Value headers = fnd::Value::array();
    for (const auto& [name, value] : v->headers) headers.push_back({name, value});
    // Headers are written as a list of pairs rather than an object, so repeated names and their
    // order survive a round trip.
    return {{"statusCode", v->statusCode}, {"url", v->url.absoluteString()}, {"headers", headers}};
  }
  static bool equal(const Type& a, const Type& b) {
    if (!a || !b) return !a && !b;
    return a->statusCode == b->statusCode && a->url == b->url && a->headers == b->headers;
  }
  static void copy(Type& out, const Type& v) { out = v; }
};

template <>
struct ValueTransformer<AnswerObject> {
  static constexpr FieldKind kind = FieldKind::Other;
  // JSON brings no class, so the payload stays raw JSON; null clears it.
  static fnd::Status read(AnswerObject& out, const fnd::Value& v, const Field&, int) {
    out = v.is_null() ? AnswerObject() : AnswerObject(v);
    return {};
  }
  static fnd::Value write(const AnswerObject& v) { return v.toJSON(); }
  static bool equal(const AnswerObject& a, const AnswerObject& b) { return a == b; }
  static void copy(AnswerObject& out, const AnswerObject& v) {
    // A model payload goes through `copyModel`; any other payload is assigned as it is.
    if (auto model = v.model()) out = AnswerObject(model->copyModel());
    else out = v;
  }
};

namespace {

std::int64_t codeOf(const fnd::Value& v) {
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    // Unsigned values above INT64_MAX give 0 instead of wrapping to a negative code.
    return u <= static_cast<std::uint64_t>(INT64_MAX) ? static_cast<std::int64_t>(u) : 0;
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    // The bounds are -2^63 and 2^63 as doubles. A finite float inside them converts by truncating
    // toward zero (3.9 gives 3); anything else gives 0.
    return std::isfinite(d) && d < 9223372036854775808.0 && d >= -9223372036854775808.0 ? static_cast<std::int64_t>(d)
                                                                                        : 0;
  }
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    std::int64_t code = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), code);
    // The whole text must parse, with at most a leading minus: "42" gives 42, while "42a", " 42"
    // and "+42" give 0.
    return ec == std::errc() && end == s.data() + s.size() ? code : 0;
  }
  return 0;
}

Text messageOf(const fnd::Value& v) {
  // Only strings and numbers can become text; booleans, objects, arrays and null give none.
  if (!v.is_string() && !v.is_number()) return std::nullopt;
  Text text;
  if (!detail::readText(text, v)) return std::nullopt;
  return text;
}

const ModelClass& registeredClass() {
  // The function-local static builds and registers the class once, on the first call, whether that
  // call comes from `kRegistered` or from `classInfo`.
  static const ModelClass& info = []() -> const ModelClass& {
    using Self = KVResponse;
    static const ModelClass cls = ModelClass::define<KVResponse>(
        "KVResponse", {KV_FIELD(HTTPResponse), KV_FIELD(data), KV_FIELD(status), KV_FIELD(code), KV_FIELD(message)});
    // Cached envelopes are restored by class name, so the class is known by name at once.
    ModelRegistry::add(cls);
    return cls;
  }();
  return info;
}

// Registered when the program loads, before any archive can be read.
[[maybe_unused]] const ModelClass& kRegistered = registeredClass();

}  // namespace

const ModelClass& KVResponse::classInfo() { return registeredClass(); }

bool KVResponse::statusOf(const fnd::Value& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number_float()) return v.get<double>() != 0;
  // Floats are tested first because reading 0.5 as an integer would truncate it to 0 and give NO.
  if (v.is_number()) return v.get<std::int64_t>() != 0;  // integers, signed or not
  return false;
}

std::optional<bool> KVResponse::answerStatus(const AnswerObject& answer) {
  const fnd::Value* json = answer.json();
  // An answer that is not an object, or has no "status", gives none, which stays distinct from a
  // status of NO.
  if (!json || !json->is_object()) return std::nullopt;
  auto status = json->find("status");
  if (status == json->end()) return std::nullopt;
  return statusOf(*status);
}

std::shared_ptr<KVResponse> KVResponse::responseWithHTTPResponse(std::optional<net::HTTPResponse> response,
                                                                 const fnd::Value* json, const ModelClass* resultClass,
                                                                 const ModelClass& envelopeClass) {
  // If `envelopeClass` makes something other than a KVResponse, the cast fails and a plain
  // KVResponse is built instead.
  auto envelope = std::dynamic_pointer_cast<KVResponse>(envelopeClass.make());
  if (!envelope) envelope = std::make_shared<KVResponse>();
  envelope->HTTPResponse = std::move(response);
  // The HTTP answer is set before this return, so even a body that is not an object keeps its
  // status code and URL.
  if (!json || !json->is_object()) return envelope;
  const fnd::Value& j = *json;

  if (auto it = j.find("status"); it != j.end()) envelope->status = statusOf(*it);
  if (auto it = j.find("message"); it != j.end()) envelope->message = messageOf(*it);
  if (auto it = j.find("code"); it != j.end()) envelope->code = codeOf(*it);

  auto it = j.find("data");
  // A null "data" is treated as absent and leaves `data` empty.
  if (it == j.end() || it->is_null()) return envelope;
  const fnd::Value& data = *it;
  // Without a class, or for a string, number or boolean payload, the value is kept unchanged as
  // raw JSON.
  if (!resultClass || !(data.is_object() || data.is_array())) {
    envelope->data = AnswerObject(data);
    return envelope;
  }
  // An array payload: the whole envelope maps, so a wrapper gets its list from "data" and
  // "has_more" from the top level.
  auto mapped = resultClass->fromJSON(data.is_object() ? data : j);
  // A failed mapping leaves `data` empty, while status, code and message stay as read above.
  if (mapped) envelope->data = AnswerObject(std::move(*mapped));
  return envelope;
}

}  // namespace kv
