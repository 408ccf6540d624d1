#pragma once
// Response serializers: what an answer's body becomes before the completion sees it.
#include <any>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"
#include "platform/net/url_request.h"

namespace net {

// What a serializer made of an answer: nothing, a JSON value, or an object of the app.
//
// The platform knows no app types, so an app object is kept as the `std::shared_ptr<T>` it was
// given, type-erased, and handed back only to a caller asking for that same `T`. Store app
// objects under the base class callers test for (for example the app's model base) and cast down
// from there. Keeping JSON apart lets a caller that expected a model see that it got raw JSON
// instead and treat the mismatch as it must. A plain value; any thread.
class ResponseObject {
 public:
  // Nothing.
  ResponseObject() = default;
  // A JSON value (JSON null included: that is a value, not nothing).
  explicit ResponseObject(fnd::Value json) : v_(std::in_place_index<1>, std::move(json)) {}
  // An app object, kept as `std::shared_ptr<T>`; a null pointer gives nothing.
  template <class T>
  static ResponseObject fromObject(std::shared_ptr<T> object) {
    ResponseObject r;
    if (object) r.v_.template emplace<2>(std::move(object));
    return r;
  }

  // Which of the three it holds.
  bool isNone() const { return v_.index() == 0; }
  bool isJSON() const { return v_.index() == 1; }
  bool isObject() const { return v_.index() == 2; }

  // The JSON value, or nullptr when this holds nothing or an app object.
  const fnd::Value* json() const { return std::get_if<1>(&v_); }
  // The app object if it was stored as `std::shared_ptr<T>` (exactly that T), else null.
  template <class T>
  std::shared_ptr<T> object() const {
    const std::any* any = std::get_if<2>(&v_);
    if (!any) return nullptr;
    const auto* p = std::any_cast<std::shared_ptr<T>>(any);
    return p ? *p : nullptr;
  }

 private:
  std::variant<std::monostate, fnd::Value, std::any> v_;
};

// A serializer's verdict on one answer. Both may be set: an answer refused for its status can
// still carry the object its body held.
struct SerializedResponse {
  ResponseObject object;
  std::optional<fnd::Error> error;
};

// Turns an answer that arrived into the completion's object and error. The HTTP client calls it
// on a background thread, once for every answer that arrived (not for transport failures, which
// carry no answer), and then runs the completion on the main thread with what it made. So a
// serializer must be safe to call from any thread, side by side with the app: it touches no
// views, no main-thread state, and nothing it shares without a lock.
class ResponseSerializer {
 public:
  virtual ~ResponseSerializer() = default;
  // The object and error for one answer; failures are reported in the result, never thrown.
  virtual SerializedResponse serialize(const HTTPResponse& response, const fnd::Data& body) const = 0;
};

// Checks an answer and reads its body as JSON. Accepts HTTP status 200 to 299 and the content
// types "application/json", "text/json" and "text/javascript" (case and parameters such as
// charset ignored). The top level must be an object or an array (no bare fragments).
//
// Outcomes, in this order of precedence:
//   - status refused: error kURLErrorDomain / -1011; the body is still read when its content
//     type is acceptable, and the JSON found (if any) is returned with the error;
//   - a non-empty body with a missing or unacceptable content type: kURLErrorDomain / -1016,
//     no object;
//   - an empty body (or blanks only): no object, no error;
//   - malformed JSON, or a top level that is not an object or array: kJSONErrorDomain / 3840,
//     no object;
//   - otherwise the parsed JSON value.
// Derive from it to build richer objects on top of the JSON. Any thread (stateless).
class JSONResponseSerializer : public ResponseSerializer {
 public:
  SerializedResponse serialize(const HTTPResponse& response, const fnd::Data& body) const override;

  // Whether the status and content type are acceptable; the error says why not. Does not parse.
  std::optional<fnd::Error> validate(const HTTPResponse& response, const fnd::Data& body) const;

  // The accepted media types, lower-case.
  static const std::set<std::string>& acceptableContentTypes();
  // Whether `statusCode` is accepted (200 to 299).
  static bool acceptsStatusCode(long statusCode) { return statusCode >= 200 && statusCode <= 299; }
};

}  // namespace net
