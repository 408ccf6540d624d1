/*
 * Signs parameters and sends GET or POST through the session manager, turning its single
 * completion into a success or a failure callback. For writes whose answer was lost, the caller's
 * read-back decides the outcome before anything is reported, and a reading that cannot decide is
 * repeated once on the main queue after a delay. A write that stays unread is kept in a
 * process-wide in-memory queue under its endpoint and stable parameters, and a later send of that
 * write runs the kept read-back first. Cached GET answers can also be forgotten by signed URL or
 * by path.
 */
#include "network/KVHTTPRequest.h"

#include <deque>
#include <optional>

#include "network/KVNetworkConfigManager.h"
#include "network/NetworkCacheManager.h"
#include "platform/foundation/dispatch_queue.h"
#include "platform/foundation/singleton.h"
#include "platform/net/url_error.h"

namespace kv {

namespace {

// A site root that does not parse leaves the session manager without a base URL instead of failing
// construction.
std::optional<fnd::URL> orNone(const fnd::Result<fnd::URL>& url) {
  if (!url) return std::nullopt;
  return *url;
}

// Hands the completion's outcome to one of the two callbacks.
KVHTTPSessionManager::Completion split(KVHTTPRequest::Success success, KVHTTPRequest::Failure failure) {
  // The error decides: when the session manager passes both an object and an error (a refused
  // envelope with its message), only `failure` runs.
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

// The base URL is read once, here, so later changes to the configured root do not reach this
// object.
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

// Only these two codes count; every other URL error, and any other domain, is reported as it is.
bool KVHTTPRequest::isAnswerLost(const fnd::Error& error) {
  if (error.domain != net::kURLErrorDomain) return false;
  return error.code == net::urlerror::kNetworkConnectionLost || error.code == net::urlerror::kTimedOut;
}

namespace {

// The writes whose answer was lost and whose read-back could not read: their outcome is
// unknown, so a send of the same write must learn it first. In memory only, oldest first.
class UnsettledWrites {
 public:
  struct Entry {
    std::string write;
    std::function<void(KVHTTPRequest::Settle)> readBack;
    fnd::Error error;
  };
  static std::shared_ptr<UnsettledWrites> shared() { return fnd::Singleton<UnsettledWrites>::get(); }

  // Forgetting the key first means each write is kept at most once and moves to the newest end.
  // Past the limit the oldest entries are dropped, so their outcome is simply no longer checked.
  void keep(Entry entry) {
    forget(entry.write);
    entries_.push_back(std::move(entry));
    while (entries_.size() > KVHTTPRequest::kUnsettledWriteLimit) entries_.pop_front();
  }
  std::optional<Entry> find(const std::string& write) const {
    for (const auto& entry : entries_)
      if (entry.write == write) return entry;
    return std::nullopt;
  }
  void forget(const std::string& write) {
    std::erase_if(entries_, [&](const Entry& entry) { return entry.write == write; });
  }
  void forgetAll() { entries_.clear(); }

 private:
  std::deque<Entry> entries_;
};

}  // namespace

void KVHTTPRequest::settleLostAnswer(const fnd::Error& error, const LostAnswer& lost, const Failure& failure,
                                     const std::string& write) {
  if (!isAnswerLost(error) || !lost.readBack) {
    if (failure) failure(error);
    return;
  }
  // Unread keeps the write under its key, then falls through so `failure` still gets the lost
  // answer's error; an empty key keeps nothing.
  auto decide = [failure, lost, error, write](WriteOutcome outcome, const fnd::Value& found) {
    switch (outcome) {
      case WriteOutcome::CarriedOut:
        if (lost.carriedOut) lost.carriedOut(found);
        return;
      case WriteOutcome::Unread:
        if (!write.empty()) UnsettledWrites::shared()->keep({write, lost.readBack, error});
        [[fallthrough]];
      case WriteOutcome::NotCarriedOut:
        if (failure) failure(error);
        return;
    }
  };
  // Only the first reading may repeat. Unread always repeats; NotCarriedOut repeats only after a
  // timeout. For example, a timeout whose first read finds nothing waits kTimedOutWriteGrace,
  // reads again, and that second NotCarriedOut goes to `failure`.
  const bool timedOut = error.code == net::urlerror::kTimedOut;
  lost.readBack(Settle([decide, timedOut, readBack = lost.readBack](WriteOutcome outcome, const fnd::Value& found) {
    const bool again = outcome == WriteOutcome::Unread || (timedOut && outcome == WriteOutcome::NotCarriedOut);
    if (!again) return decide(outcome, found);
    // The second reading is given `decide` directly, so it is never repeated a third time.
    fnd::DispatchQueue::main().after(timedOut ? kTimedOutWriteGrace : kUnreadWriteDelay,
                                     [decide, readBack] { readBack(Settle(decide)); });
  }));
}

std::string KVHTTPRequest::writeKey(std::string_view endpoint, const fnd::Value& parameters) {
  // Non-object parameters count as an empty object, so they all share one key per endpoint.
  fnd::Value kept = parameters.is_object() ? parameters : fnd::Value::object();
  // These keys differ between two sends of the same write; leaving them in would give each send
  // its own key and the kept entry would never match.
  for (const char* volatileKey : {"token", "appid", "version", "sign"}) kept.erase(volatileKey);
  // The value's keys are sorted, so equal parameters dump alike.
  return std::string(endpoint) + "\n" + kept.dump(-1, ' ', false, fnd::Value::error_handler_t::replace);
}

bool KVHTTPRequest::isUnsettled(const std::string& write) { return UnsettledWrites::shared()->find(write).has_value(); }

void KVHTTPRequest::forgetUnsettledWrites() { UnsettledWrites::shared()->forgetAll(); }

std::shared_ptr<net::DataTask> KVHTTPRequest::postRequest(std::string_view endpoint, const fnd::Value& parameters,
                                                          Success success, Failure failure, LostAnswer lost) {
  std::string write = writeKey(endpoint, parameters);
  // Capturing `self` keeps the object alive until a delayed send runs. The wrapped failure routes
  // every error through settleLostAnswer with this write's key.
  auto send = [self = std::static_pointer_cast<KVHTTPRequest>(shared_from_this()), endpoint = std::string(endpoint),
               parameters, success, failure, lost, write]() {
    Failure settling = [failure, lost, write](const fnd::Error& error) {
      settleLostAnswer(error, lost, failure, write);
    };
    return self->postRequest(endpoint, parameters, success, std::move(settling));
  };
  // Checked whether or not this send could read itself back: the earlier one can.
  auto earlier = UnsettledWrites::shared()->find(write);
  // A write with nothing kept is sent at once and its task returned.
  if (!earlier) return send();
  // Sent before and never settled: whether that send landed decides whether this one goes.
  earlier->readBack(Settle([send, failure, carriedOut = std::move(lost.carriedOut), write, error = earlier->error](
                               WriteOutcome outcome, const fnd::Value& found) {
    // Still unread: nothing is sent and the entry stays kept, so the next send tries the read-back
    // again.
    if (outcome == WriteOutcome::Unread) {
      if (failure) failure(error);
      return;
    }
    // Forgotten before sending, so a loss of this new send can keep the write afresh.
    UnsettledWrites::shared()->forget(write);
    if (outcome == WriteOutcome::NotCarriedOut) {
      send();
    } else if (carriedOut) {
      carriedOut(found);
    }
  }));
  // Null even when the read-back later sends the write: that task is never returned to the caller.
  return nullptr;
}

void KVHTTPRequest::removeCacheWithRequest(std::string_view endpoint, const fnd::Value& parameters) {
  fnd::Value signedParameters = KVNetworkConfigManager::sharedManager()->encryptParameters(parameters);
  // Signed like getRequest, so the URL and its answerKey match the stored answer of that GET.
  auto request = requestWithMethod("GET", endpoint, signedParameters);
  if (!request) return;
  NetworkCacheManager::sharedManager()->forgetAnswer(answerKey(request->url));
}

void KVHTTPRequest::removeCacheWithEndpoint(std::string_view endpoint) {
  // Only the path is used, so parameters are left empty and unsigned.
  auto request = requestWithMethod("GET", endpoint, fnd::Value::object());
  if (!request) return;
  NetworkCacheManager::sharedManager()->forgetAnswersOfPath(request->url.path());
}

fnd::Error KVHTTPRequest::modelMismatchError(std::string_view endpoint, const AnswerObject& object,
                                             const std::string& expected) {
  // The class name is read only when a model is held, so a null model is never dereferenced.
  std::string found = object.isJSON() ? "raw JSON" : object.isModel() ? "a " + object.model()->className() : "nothing";
  return fnd::Error{kModelErrorDomain, static_cast<long>(ModelError::WrongType),
                    "The answer of \"" + std::string(endpoint) + "\" is " + found + ", not a " + expected};
}

}  // namespace kv
