#pragma once
// The connection layer under the request object: envelope answers, and for GET an answer cache
// that can answer without the network and stands in when the network fails.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "models/Model.h"
#include "network/AnswerObject.h"
#include "network/KVURLMatcher.h"
#include "platform/foundation/result.h"
#include "platform/net/http_client.h"
#include "platform/net/level_db.h"

namespace kv {

// The domain of an answer the server refused in its envelope (code -1).
inline constexpr const char kServerErrorDomain[] = "ServerErrorDomain";
// The text of a refusal whose envelope gave no message.
inline constexpr const char kRefusedWithoutMessage[] = "status = false";

// An HTTP client whose answers are envelopes (once `setupResponseSerializer` is called) and
// whose GETs go through the answer cache of `NetworkCacheManager`:
//   - with a cache window (`timeinFromCache` >= 0), a GET whose stored answer is no older than
//     the window is answered at once, inside the call, without a request;
//   - a GET whose envelope says status true with data delivers the data, then stores it with
//     the time under the MD5 of the request's full URL (parameters included), unless answers
//     it could have read were forgotten while it was out (the cache emptied, its URL's or its
//     path's answers forgotten: `NetworkCacheManager`);
//   - a GET that fails (no connection, timeout, refused status, not JSON, cancelled) delivers
//     the stored answer for its URL as a success, whatever its age, when there is one.
// A forgotten answer answers no GET, neither within the window nor for one that failed.
// Keep it in a `std::shared_ptr`: each running request keeps its session manager alive until
// its completion has run. Main thread only; completions run on the main thread.
class KVHTTPSessionManager : public net::HTTPClient {
 public:
  // What a request hands back: the object (the envelope's data, a stored answer, an envelope or
  // the parsed JSON) and the error, if any.
  using Completion = std::function<void(const AnswerObject& object, const std::optional<fnd::Error>& error)>;

  // A session manager for `baseURL` (kept with a closing slash: "timeline" resolves to
  // "<base>/timeline", "/x" to "<root>/x", an absolute URL text stays as it is), with a GET
  // timeout of 30 s, no cache window (-1) and the plain JSON serializer.
  explicit KVHTTPSessionManager(std::optional<fnd::URL> baseURL);

  // Seconds each GET may go without progress before it fails with a timeout. POSTs keep 60 s.
  double timeoutInterval() const { return timeoutInterval_; }
  void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }
  // How old a stored GET answer may be (seconds, inclusive) and still answer without a request;
  // negative (or NaN): never answer from the cache first.
  double timeinFromCache() const { return timeinFromCache_; }
  void setTimeinFromCache(double seconds) { timeinFromCache_ = seconds; }

  // Whether GETs use the answer cache at all (YES by default). With NO a GET is never answered
  // from it, its answer is never stored, and a failure is a failure: for answers that must not
  // outlive their request (a write token).
  bool usesAnswerCache() const { return usesAnswerCache_; }
  void setUsesAnswerCache(bool uses) { usesAnswerCache_ = uses; }

  // The answer cache's database (`NetworkCacheManager`'s); null when it could not be opened.
  static std::shared_ptr<net::LevelDB> levelDB();

  // Installs, for every later answer, the envelope serializer with a matcher built from
  // `modelClasses` whose base path is this session's base URL path ("/api"); the envelopes
  // are of `responseClass` (KVResponse by default). Calling it again switches tables.
  void setupResponseSerializer(const ModelClassTable& modelClasses);
  void setupResponseSerializer(const ModelClassTable& modelClasses, const ModelClass& responseClass);

  // A GET of `endpoint` with `parameters` (an object, or null) as the query, through the answer
  // cache as told above. Returns the running task, or null when the cache answered (the
  // completion has then run) or the request could not be made (the completion gets the error
  // later, on the main thread). Completions:
  //   (data, none)               status true with data, or a stored answer;
  //   (envelope, ServerError -1) status false, or no data: the message, or "status = false";
  //   (object, error)            the HTTP client's error when nothing was ever stored for the
  //                              URL (object: the envelope of a refused status, or nothing).
  // Without a completion nothing is stored.
  std::shared_ptr<net::DataTask> GET(std::string_view endpoint, const fnd::Value& parameters, Completion completion);
  // Makes a data task for the prepared GET `request` with the GET completion above, starts it
  // and returns it.
  std::shared_ptr<net::DataTask> taskWithRequest(net::URLRequest request, Completion completion);
  // A POST of `parameters` as a form-encoded body (timeout 60 s). The completion gets exactly
  // what the client reports: the envelope (or the parsed JSON without an envelope serializer)
  // and the HTTP client's error. No cache, no status test. Returns the running task, or null
  // when the request could not be made (the completion gets the error later).
  std::shared_ptr<net::DataTask> POST(std::string_view endpoint, const fnd::Value& parameters, Completion completion);

  // Forgets the stored answer of `task`'s GET with its time, so the next GET of that URL goes
  // to the network. The key is that of the URL the task was made for, which is the one its
  // answer was stored under even when the server redirected it. No task: nothing happens.
  static void removeCacheWithDataTask(const std::shared_ptr<net::DataTask>& task);

  // The answer key of a GET URL: the MD5 of its full text, 32 lower-case hexadecimal digits.
  // What is stored under it: network/StoredAnswer.h.
  static std::string answerKey(const fnd::URL& url);

 private:
  double timeoutInterval_ = 30;
  double timeinFromCache_ = -1;
  bool usesAnswerCache_ = true;
};

}  // namespace kv
