#pragma once
// The request object every feature talks to the product's server through: signed GET and
// POST with success and failure callbacks.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "network/KVHTTPSessionManager.h"
#include "platform/foundation/result.h"

namespace kv {

// A session manager on the site root followed by "/api", taken when the object is made (so a
// server switch affects only objects made after it). Every request's parameters are signed
// (`KVNetworkConfigManager::encryptParameters`); callers never add "appid", "version" or
// "sign". Keep it in a `std::shared_ptr` (`manager()` or `std::make_shared`): a running request
// keeps its object alive until its answer has been delivered. Main thread only; callbacks run
// on the main thread.
class KVHTTPRequest : public KVHTTPSessionManager {
 public:
  using Success = std::function<void(const AnswerObject& object)>;
  using Failure = std::function<void(const fnd::Error& error)>;
  template <class M>
  using ModelSuccess = std::function<void(const std::shared_ptr<M>& model)>;

  // The base URL new request objects take: the site root plus "/api" (or "api" when the root
  // ends with "/"). Fails when the configured site root does not make a URL.
  static fnd::Result<fnd::URL> classBaseURL();

  // A new request object made with the default constructor.
  static std::shared_ptr<KVHTTPRequest> manager();

  // No table: answers reach the callbacks as the parsed JSON (the envelope as a dictionary).
  // Serves POST; a GET needs a table (here or through `setupResponseSerializer`).
  KVHTTPRequest();
  // With `modelClasses` installed: GET data is mapped into the table's class, POST answers
  // arrive as KVResponse envelopes.
  explicit KVHTTPRequest(const ModelClassTable& modelClasses);

  // Signs `parameters` and GETs `endpoint` through the answer cache. Returns the running task,
  // or null when the cache answered (`success` has then already run). `success` gets the
  // envelope's data (a model of the path's class; raw JSON when the path has no class or the
  // data is not a record) or the stored answer; `failure` gets the HTTP client's error (only
  // when nothing was ever stored for the URL) or a kServerErrorDomain / -1 error with the
  // server's message or "status = false". Absent callbacks are skipped; the answer is still
  // stored.
  std::shared_ptr<net::DataTask> getRequest(std::string_view endpoint, const fnd::Value& parameters, Success success,
                                            Failure failure);
  // Signs `parameters` and POSTs them to `endpoint`. `success` gets the whole KVResponse
  // envelope, whose status may be NO (or, without a table, the parsed JSON dictionary);
  // `failure` gets only the HTTP client's errors (no connection, timeout, refused status, an
  // answer that is not JSON). Returns the running task (null when the request could not be
  // made; `failure` then runs later).
  std::shared_ptr<net::DataTask> postRequest(std::string_view endpoint, const fnd::Value& parameters, Success success,
                                             Failure failure);

  // Forgets the stored answer of the GET that `getRequest(endpoint, parameters, ...)` sends
  // (the same signed URL), so the next such GET goes to the server. Unlike
  // `removeCacheWithDataTask` it needs no task, so it also reaches an answer that came from the
  // cache. Nothing happens when nothing is stored or the request cannot be made.
  void removeCacheWithRequest(std::string_view endpoint, const fnd::Value& parameters);

  // The same, for a caller that requires a model of class M (the envelope KVResponse for a
  // POST): an answer holding raw JSON, nothing or another class reaches `failure` as a
  // kModelErrorDomain / WrongType error naming the endpoint and the class, never `success`.
  template <class M>
  std::shared_ptr<net::DataTask> getRequest(std::string_view endpoint, const fnd::Value& parameters,
                                            ModelSuccess<M> success, Failure failure) {
    return getRequest(endpoint, parameters, requireModel<M>(endpoint, std::move(success), failure), failure);
  }
  template <class M>
  std::shared_ptr<net::DataTask> postRequest(std::string_view endpoint, const fnd::Value& parameters,
                                             ModelSuccess<M> success, Failure failure) {
    return postRequest(endpoint, parameters, requireModel<M>(endpoint, std::move(success), failure), failure);
  }

  // The error of an answer to `endpoint` that is not a model of class `expected`.
  static fnd::Error modelMismatchError(std::string_view endpoint, const AnswerObject& object,
                                       const std::string& expected);

 private:
  template <class M>
  static Success requireModel(std::string_view endpoint, ModelSuccess<M> success, Failure failure) {
    return [endpoint = std::string(endpoint), success = std::move(success),
            failure = std::move(failure)](const AnswerObject& object) {
      if (auto model = object.as<M>()) {
        if (success) success(model);
      } else if (failure) {
        failure(modelMismatchError(endpoint, object, M::classInfo().name()));
      }
    };
  }
};

}  // namespace kv
