#include "network/KVHTTPSessionManager.h"

#include "network/KVModelResponseSerializer.h"
#include "network/KVResponse.h"
#include "network/NetworkCacheManager.h"
#include "network/StoredAnswer.h"
#include "platform/foundation/date.h"
#include "platform/foundation/digest.h"
#include "platform/foundation/dispatch_queue.h"

namespace kv {

namespace {

AnswerObject answerOf(const net::ResponseObject& object) {
  if (auto model = object.object<Model>()) return AnswerObject(std::move(model));
  if (const fnd::Value* json = object.json()) return AnswerObject(*json);
  return AnswerObject();
}

fnd::Error serverError(std::string message) { return fnd::Error{kServerErrorDomain, -1, std::move(message)}; }

// The stored answer under `key` of a GET of `path`, if there is one that restores and was not
// forgotten; anything else is a miss.
std::optional<AnswerObject> storedAnswer(const net::LevelDB& db, const std::string& path, const std::string& key) {
  if (NetworkCacheManager::sharedManager()->isForgotten(path, key)) return std::nullopt;
  auto value = db.get(key);
  if (!value) return std::nullopt;
  return answerFromStoredValue(*value);
}

// The stored answer under `key` of a GET of `path` when it was stored no more than `window`
// seconds ago (and not in the future, as after the clock was set back), and not forgotten.
std::optional<AnswerObject> freshAnswer(const std::string& path, const std::string& key, double window) {
  auto db = KVHTTPSessionManager::levelDB();
  if (!db || NetworkCacheManager::sharedManager()->isForgotten(path, key)) return std::nullopt;
  auto value = db->get(key);
  if (!value) return std::nullopt;
  std::optional<double> stored = storedAnswerTime(*value);
  if (!stored) {
    auto time = db->get(earlierAnswerTimeKey(key));
    if (!time || !time->is_number()) return std::nullopt;
    stored = time->get<double>();
  }
  const double now = fnd::Date::now().timeIntervalSince1970();
  if (!(*stored <= now) || now - *stored > window) return std::nullopt;
  return answerFromStoredValue(*value);
}

// Runs `completion` later, on the main thread, with a request that could not be made.
void failLater(KVHTTPSessionManager::Completion completion, fnd::Error error) {
  if (!completion) return;
  fnd::DispatchQueue::main().async(
      [completion = std::move(completion), error = std::move(error)] { completion(AnswerObject(), error); });
}

}  // namespace

KVHTTPSessionManager::KVHTTPSessionManager(std::optional<fnd::URL> baseURL) : HTTPClient(std::move(baseURL)) {}

std::shared_ptr<net::LevelDB> KVHTTPSessionManager::levelDB() {
  return NetworkCacheManager::sharedManager()->levelDB();
}

std::string KVHTTPSessionManager::answerKey(const fnd::URL& url) { return fnd::md5Hex(url.absoluteString()); }

void KVHTTPSessionManager::setupResponseSerializer(const ModelClassTable& modelClasses) {
  setupResponseSerializer(modelClasses, KVResponse::classInfo());
}

void KVHTTPSessionManager::setupResponseSerializer(const ModelClassTable& modelClasses,
                                                   const ModelClass& responseClass) {
  std::string basePath = baseURL() ? baseURL()->path() : std::string();
  while (!basePath.empty() && basePath.back() == '/') basePath.pop_back();
  auto matcher = std::make_shared<const KVURLMatcher>(std::move(basePath), modelClasses);
  setResponseSerializer(KVModelResponseSerializer::serializerWithURLMatcher(matcher, responseClass));
}

std::shared_ptr<net::DataTask> KVHTTPSessionManager::GET(std::string_view endpoint, const fnd::Value& parameters,
                                                         Completion completion) {
  auto request = requestWithMethod("GET", endpoint, parameters);
  if (!request) {
    failLater(std::move(completion), request.error());
    return nullptr;
  }
  request->timeoutInterval = timeoutInterval_;
  if (usesAnswerCache_ && timeinFromCache_ >= 0) {
    if (auto cached = freshAnswer(request->url.path(), answerKey(request->url), timeinFromCache_)) {
      if (completion) completion(*cached, std::nullopt);
      return nullptr;
    }
  }
  return taskWithRequest(std::move(*request), std::move(completion));
}

std::shared_ptr<net::DataTask> KVHTTPSessionManager::taskWithRequest(net::URLRequest request, Completion completion) {
  std::string key = usesAnswerCache_ ? answerKey(request.url) : std::string();
  std::string path = request.url.path();
  // An answer that comes after the cache was emptied may be for a session that has ended, and
  // one that comes after its answers were forgotten may have read what the user has changed.
  const std::uint64_t sequence = key.empty() ? 0 : NetworkCacheManager::sharedManager()->sequence();
  auto wrapper = [completion = std::move(completion), key = std::move(key), path = std::move(path),
                  sequence](const net::DataTaskResult& result) {
    if (!completion) return;  // nobody to tell: nothing is stored either
    if (result.error) {
      auto db = key.empty() ? nullptr : levelDB();
      if (auto stored = db ? storedAnswer(*db, path, key) : std::nullopt) {
        completion(*stored, std::nullopt);
        return;
      }
      completion(answerOf(result.object), result.error);
      return;
    }
    auto envelope = std::dynamic_pointer_cast<KVResponse>(result.object.object<Model>());
    if (!envelope) {
      // No envelope serializer installed: there is no status to judge the answer by.
      completion(answerOf(result.object), serverError("The answer is not an envelope"));
      return;
    }
    if (envelope->status && !envelope->data.isNone()) {
      const AnswerObject data = envelope->data;
      completion(data, std::nullopt);
      auto cache = NetworkCacheManager::sharedManager();
      if (!key.empty() && cache->mayStore(path, key, sequence)) {
        storeAnswer(key, data);
        cache->noteStored(path, key);
      }
      return;
    }
    completion(AnswerObject(envelope), serverError(envelope->message.value_or(kRefusedWithoutMessage)));
  };
  auto task = dataTask(std::move(request), std::move(wrapper));
  task->resume();
  return task;
}

std::shared_ptr<net::DataTask> KVHTTPSessionManager::POST(std::string_view endpoint, const fnd::Value& parameters,
                                                          Completion completion) {
  auto request = requestWithMethod("POST", endpoint, parameters);
  if (!request) {
    failLater(std::move(completion), request.error());
    return nullptr;
  }
  auto task = dataTask(std::move(*request), [completion = std::move(completion)](const net::DataTaskResult& result) {
    if (completion) completion(answerOf(result.object), result.error);
  });
  task->resume();
  return task;
}

void KVHTTPSessionManager::removeCacheWithDataTask(const std::shared_ptr<net::DataTask>& task) {
  if (!task) return;
  auto db = levelDB();
  if (!db) return;
  // The URL the answer was stored under, not the task's current URL (a redirect moves that).
  db->remove(answerKey(task->originalRequest().url));
}

}  // namespace kv
