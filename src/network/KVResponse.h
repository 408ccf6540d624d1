#pragma once
// The server's answer envelope: status, code, message and the payload under "data".
#include <cstdint>
#include <memory>
#include <optional>

#include "models/Model.h"
#include "network/AnswerObject.h"
#include "platform/foundation/value.h"
#include "platform/net/url_request.h"

namespace kv {

// Every answer of the product's server is an envelope {"status", "code", "message", "data"}.
// A server model itself (archivable, mapped with an empty key table: each property from the
// JSON key of its own name). When mapped from JSON, `data` keeps the value as raw JSON; only
// `responseWithHTTPResponse` maps the payload into a model class. Written back to JSON, a
// model payload becomes its JSON with the server's keys (so an archived envelope restores a
// model payload as that raw JSON).
struct KVResponse : ModelBase<KVResponse> {
  // The HTTP answer the envelope was made from (status code, headers, final URL).
  std::optional<net::HTTPResponse> HTTPResponse;
  // The payload: a model, the unmapped JSON value, or nothing.
  AnswerObject data;
  bool status = false;
  std::int64_t code = 0;
  Text message;

  static const ModelClass& classInfo();

  // How the app reads a "status" the server sent, in an envelope or in a raw answer: JSON true
  // or a non-zero number is YES; false, 0, null, a text (even "true" or "1") and anything else
  // NO.
  static bool statusOf(const fnd::Value& status);
  // The "status" of a raw answer (a POST's body, handed over as it came), read by `statusOf`;
  // none when the answer is not a JSON object with a "status".
  static std::optional<bool> answerStatus(const AnswerObject& answer);

  // The envelope of one answer. `json` is the parsed body (null: none); `resultClass` the
  // payload's model class (null: none); `envelopeClass` the class to build, which must make
  // KVResponse objects (one that does not gives a plain KVResponse).
  //   status:  `statusOf` "status"; NO when absent.
  //   message: "message" as text (a string as it is, a number in decimal); none when absent,
  //            null or of another type.
  //   code:    "code" as an integer (a number, or a text of digits); 0 otherwise.
  //   data:    without a class the JSON value unchanged; with one, an object maps into the
  //            class, an array makes the whole envelope map into it (list wrappers read their
  //            list from "data" and "has_more" from the top level), a string or number stays
  //            as it is. JSON null, a failed mapping or no "data" give nothing.
  // A body that is not a JSON object makes an envelope with status NO and nothing else.
  // Any thread.
  static std::shared_ptr<KVResponse> responseWithHTTPResponse(std::optional<net::HTTPResponse> response,
                                                              const fnd::Value* json, const ModelClass* resultClass,
                                                              const ModelClass& envelopeClass = classInfo());
};

}  // namespace kv
