/*
 * Turns each HTTP answer into an envelope. The base JSON serializer parses the body first, and its
 * outcome picks the payload class: a refused status gets the error class, and a clean parse gets
 * the matcher's class for the final URL. Any other parse error ends with no object. The envelope
 * is returned with the parse error unchanged, so a refused status hands back both the envelope and
 * the error.
 */
#include "network/KVModelResponseSerializer.h"

#include "network/KVResponse.h"
#include "platform/net/url_error.h"

namespace kv {

std::shared_ptr<KVModelResponseSerializer> KVModelResponseSerializer::serializerWithURLMatcher(
    std::shared_ptr<const KVURLMatcher> matcher, const ModelClass& responseClass) {
  return std::make_shared<KVModelResponseSerializer>(std::move(matcher), responseClass);
}

net::SerializedResponse KVModelResponseSerializer::serialize(const net::HTTPResponse& response,
                                                             const fnd::Data& body) const {
  net::SerializedResponse parsed = JSONResponseSerializer::serialize(response, body);
  const ModelClass* resultClass = nullptr;
  if (parsed.error) {
    const bool refusedStatus = parsed.error->domain == net::kURLErrorDomain &&
                               parsed.error->code == net::urlerror::kBadServerResponse;
    // Content-type and malformed-JSON errors leave nothing to wrap, so only the error goes back.
    if (!refusedStatus) return {net::ResponseObject(), parsed.error};
    resultClass = errorModelClass_;
  } else if (matcher_) {
    resultClass = matcher_->modelClassForURL(response.url);
  }
  ModelPtr envelope = KVResponse::responseWithHTTPResponse(response, parsed.object.json(), resultClass,
                                                           *responseClass_);
  return {net::ResponseObject::fromObject(std::move(envelope)), parsed.error};
}

}  // namespace kv
