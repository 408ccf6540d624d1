#include "network/KVHTTPRequest.h"

#include "network/KVNetworkConfigManager.h"
#include "platform/foundation/dispatch_queue.h"
#include "platform/net/url_error.h"

namespace kv {

namespace {

std::optional<fnd::URL> orNone(const fnd::Result<fnd::URL>& url) {
  if (!url) return std::nullopt;
  return *url;
}

// Hands the completion's outcome to one of the two callbacks.
KVHTTPSessionManager::Completion split(KVHTTPRequest::Success success, KVHTTPRequest::Failure failure) {
  return [success = std::move(success), failure = std::move(failure)](const AnswerObject& object,
                                                                      const std::optional<fnd::Error>& error) {
    if (error) {
      if (failure) failure(*error);
    } else if (success) {
      success(object);
    }
  };
}

}  // namespace

fnd::Result<fnd::URL> KVHTTPRequest::classBaseURL() {
  std::string root = KVNetworkConfigManager::sharedManager()->baseURLString();
  root += root.ends_with('/') ? "api" : "/api";
  return fnd::URL::parse(root);
}

std::shared_ptr<KVHTTPRequest> KVHTTPRequest::manager() { return std::make_shared<KVHTTPRequest>(); }

KVHTTPRequest::KVHTTPRequest() : KVHTTPSessionManager(orNone(classBaseURL())) {}

KVHTTPRequest::KVHTTPRequest(const ModelClassTable& modelClasses) : KVHTTPRequest() {
  setupResponseSerializer(modelClasses);
}

std::shared_ptr<net::DataTask> KVHTTPRequest::getRequest(std::string_view endpoint, const fnd::Value& parameters,
                                                         Success success, Failure failure) {
  fnd::Value signedParameters = KVNetworkConfigManager::sharedManager()->encryptParameters(parameters);
  return GET(endpoint, signedParameters, split(std::move(success), std::move(failure)));
}

std::shared_ptr<net::DataTask> KVHTTPRequest::postRequest(std::string_view endpoint, const fnd::Value& parameters,
                                                          Success success, Failure failure) {
  fnd::Value signedParameters = KVNetworkConfigManager::sharedManager()->encryptParameters(parameters);
  return POST(endpoint, signedParameters, split(std::move(success), std::move(failure)));
}

bool KVHTTPRequest::isAnswerLost(const fnd::Error& error) {
  if (error.domain != net::kURLErrorDomain) return false;
  return error.code == net::urlerror::kNetworkConnectionLost || error.code == net::urlerror::kTimedOut;
}

void KVHTTPRequest::settleLostAnswer(const fnd::Error& error, const LostAnswer& lost, const Failure& failure) {
  if (!isAnswerLost(error) || !lost.readBack) {
    if (failure) failure(error);
    return;
  }
  Settle finish = [failure, carriedOut = lost.carriedOut, error](bool done) {
    if (done) {
      if (carriedOut) carriedOut();
    } else if (failure) {
      failure(error);
    }
  };
  if (error.code != net::urlerror::kTimedOut) return lost.readBack(finish);
  lost.readBack([finish, readBack = lost.readBack](bool done) {
    if (done) return finish(true);
    fnd::DispatchQueue::main().after(kTimedOutWriteGrace, [finish, readBack] { readBack(finish); });
  });
}

std::shared_ptr<net::DataTask> KVHTTPRequest::postRequest(std::string_view endpoint, const fnd::Value& parameters,
                                                          Success success, Failure failure, LostAnswer lost) {
  Failure settling = [failure, lost = std::move(lost)](const fnd::Error& error) {
    settleLostAnswer(error, lost, failure);
  };
  return postRequest(endpoint, parameters, std::move(success), std::move(settling));
}

void KVHTTPRequest::removeCacheWithRequest(std::string_view endpoint, const fnd::Value& parameters) {
  fnd::Value signedParameters = KVNetworkConfigManager::sharedManager()->encryptParameters(parameters);
  auto request = requestWithMethod("GET", endpoint, signedParameters);
  if (!request) return;
  if (auto db = levelDB()) db->remove(answerKey(request->url));
}

fnd::Error KVHTTPRequest::modelMismatchError(std::string_view endpoint, const AnswerObject& object,
                                             const std::string& expected) {
  std::string found = object.isJSON() ? "raw JSON" : object.isModel() ? "a " + object.model()->className() : "nothing";
  return fnd::Error{kModelErrorDomain, static_cast<long>(ModelError::WrongType),
                    "The answer of \"" + std::string(endpoint) + "\" is " + found + ", not a " + expected};
}

}  // namespace kv
