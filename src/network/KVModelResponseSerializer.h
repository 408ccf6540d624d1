#pragma once
// Reads an answer as JSON and builds its envelope, with the payload mapped into the model class
// of the answer's path.
#include <memory>

#include "models/Model.h"
#include "network/KVURLMatcher.h"
#include "platform/net/response_serializer.h"

namespace kv {

// The response serializer the session manager installs. The envelope is handed over as an app
// object stored under `kv::Model` (`result.object.object<Model>()`); cast it to KVResponse.
// Immutable once made; any thread.
class KVModelResponseSerializer : public net::JSONResponseSerializer {
 public:
  // A serializer with `matcher` (must not be null) building envelopes of `responseClass`
  // (KVResponse or a class whose objects are KVResponse envelopes).
  static std::shared_ptr<KVModelResponseSerializer> serializerWithURLMatcher(
      std::shared_ptr<const KVURLMatcher> matcher, const ModelClass& responseClass);

  KVModelResponseSerializer(std::shared_ptr<const KVURLMatcher> matcher, const ModelClass& responseClass)
      : matcher_(std::move(matcher)), responseClass_(&responseClass) {}

  // The JSON check and parse of `net::JSONResponseSerializer`, then:
  //   - a refused HTTP status (-1011): the envelope of whatever JSON was parsed, its payload
  //     mapped into `errorModelClass` (none here, so it stays raw), together with the error;
  //   - any other error (content type, malformed JSON): no object, the error;
  //   - otherwise the envelope, its payload mapped into the class the matcher gives for the
  //     answer's final URL (after redirects). An empty body or a top-level array gives an
  //     envelope with status NO and no data.
  net::SerializedResponse serialize(const net::HTTPResponse& response, const fnd::Data& body) const override;

  const std::shared_ptr<const KVURLMatcher>& URLMatcher() const { return matcher_; }
  const ModelClass& responseClass() const { return *responseClass_; }
  // The class of the payload of an answer refused for its status; never set in this app.
  const ModelClass* errorModelClass() const { return errorModelClass_; }

 private:
  std::shared_ptr<const KVURLMatcher> matcher_;
  const ModelClass* responseClass_;
  const ModelClass* errorModelClass_ = nullptr;
};

}  // namespace kv
