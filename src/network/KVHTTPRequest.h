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

  // --- Writes whose answer was lost ---

  // Whether `error` leaves a write's outcome unknown: the request went out and its answer never
  // came whole (the connection closed, nothing or half an answer arrived, the wait timed out),
  // so the server may have carried it out. A refusal, an HTTP error status or an answer that is
  // not JSON came from the server; a request that could not be made or could not connect never
  // reached it, and a cancelled one was given up by the app: none of these is a lost answer.
  static bool isAnswerLost(const fnd::Error& error);

  // What a read-back learned of a write whose answer was lost.
  enum class WriteOutcome {
    CarriedOut,     // the server holds it
    NotCarriedOut,  // the server was read and does not hold it
    Unread,         // the read failed: the outcome is still unknown
  };
  // The outcome of a read-back that `read` the server and found the write `held` there.
  static WriteOutcome outcomeOf(bool read, bool held) {
    return !read ? WriteOutcome::Unread : held ? WriteOutcome::CarriedOut : WriteOutcome::NotCarriedOut;
  }
  // Told once, after a read-back. `found`, for a write carried out, is what the read learned that
  // the write's answer would have carried (an obtained pack's address); null otherwise.
  class Settle {
   public:
    using Told = std::function<void(WriteOutcome outcome, const fnd::Value& found)>;
    Settle() = default;
    explicit Settle(Told told) : told_(std::move(told)) {}
    void operator()(WriteOutcome outcome, const fnd::Value& found = nullptr) const {
      if (told_) told_(outcome, found);
    }

   private:
    Told told_;
  };
  // How a write settles an answer that was lost: `readBack` reads what the server holds and
  // tells its argument once; the write then counts as carried out (`carriedOut` runs with what
  // the read found, as there is no answer to give `success`) or as failed (`failure` gets the
  // lost answer's error). `readBack` may be called again, also for a later send of the same
  // write (see settleLostAnswer), so it judges by what the server held before this send.
  struct LostAnswer {
    std::function<void(Settle settle)> readBack;
    std::function<void(const fnd::Value& found)> carriedOut;
  };

  // Seconds a write that timed out is given to finish on the server before a read-back that
  // did not find it is made once more: a server still working on it when the phone gave up
  // may store it after the first read-back.
  static constexpr double kTimedOutWriteGrace = 30;
  // Seconds before a read-back that could not read is made once more: the network the answer
  // was lost to may be back by then.
  static constexpr double kUnreadWriteDelay = 10;
  // How many writes whose outcome is still unknown are kept (see settleLostAnswer).
  static constexpr size_t kUnsettledWriteLimit = 32;

  // The failure road of postRequest(..., LostAnswer): an error that is no lost answer, or a
  // write without a read-back, goes to `failure` as it is. A lost answer is read back: a write
  // the server holds runs `carriedOut`, one it does not hold goes to `failure`. A reading that
  // cannot decide is made once more and that second reading decides: after a timeout one that
  // found nothing (after kTimedOutWriteGrace), and after any loss one that could not read (after
  // kUnreadWriteDelay, or the grace for a timeout). A write still unread then goes to `failure`
  // but its outcome stays unknown: under `write` (writeKey; empty: not kept) it is kept with its
  // read-back, and a later postRequest of the same write reads that back before sending (see
  // there). Main thread.
  static void settleLostAnswer(const fnd::Error& error, const LostAnswer& lost, const Failure& failure,
                               const std::string& write = {});

  // What names a write among those kept unsettled: the endpoint and the parameters less those
  // that change between two sends of the same write (the session's token; the signature is added
  // later).
  static std::string writeKey(std::string_view endpoint, const fnd::Value& parameters);
  // Whether a write of that key is kept with its outcome unknown.
  static bool isUnsettled(const std::string& write);
  // Forgets every write kept unsettled: at logout, as another account must never inherit one.
  static void forgetUnsettledWrites();

  // postRequest for a write a user may send again: a lost answer is settled by `lost` before
  // anything is reported, so a write the server carried out is never shown as failed (nor sent
  // again by a retry). Unsettled writes (held in memory only) last until a send of the same write
  // settles them, until logout, or until kUnsettledWriteLimit newer ones push the oldest out. A
  // send of a write kept unsettled first runs the kept read-back once: carried out, it finishes
  // through `lost.carriedOut` without sending; not carried out, it is sent; still unread, it goes
  // to `failure` with the earlier loss's error, unsent and still kept. It then returns null.
  // Refusals and every other error reach `success` and `failure` as above. Keep the object in a
  // std::shared_ptr.
  std::shared_ptr<net::DataTask> postRequest(std::string_view endpoint, const fnd::Value& parameters, Success success,
                                             Failure failure, LostAnswer lost);
  template <class M>
  std::shared_ptr<net::DataTask> postRequest(std::string_view endpoint, const fnd::Value& parameters,
                                             ModelSuccess<M> success, Failure failure, LostAnswer lost) {
    return postRequest(endpoint, parameters, requireModel<M>(endpoint, std::move(success), failure), failure,
                       std::move(lost));
  }

  // A GET of what the server holds now, for a read-back: never answered from the answer cache
  // nor stored in it. `found` gets the answer as a model of class M, or null when the read
  // failed or brought anything else.
  template <class M>
  static void readCurrent(std::string_view endpoint, const fnd::Value& parameters,
                          std::function<void(const std::shared_ptr<M>& model)> found) {
    auto request = std::make_shared<KVHTTPRequest>(ModelClassTable{{std::string(endpoint), &M::classInfo()}});
    request->setUsesAnswerCache(false);
    request->getRequest<M>(
        endpoint, parameters, [found](const std::shared_ptr<M>& model) { found(model); },
        [found](const fnd::Error&) { found(nullptr); });
  }

  // --- After the user's own change ---
  // What the server held before a change the user made is stale once the server has taken it:
  // these forget such answers, so that the next GET goes to the server, and keep GETs already on
  // their way (which may have read the server before the change) from storing theirs
  // (NetworkCacheManager).

  // Forgets the stored answer of the GET that `getRequest(endpoint, parameters, ...)` sends
  // (the same signed URL). Unlike `removeCacheWithDataTask` it needs no task, so it also reaches
  // an answer that came from the cache. Nothing happens when the request cannot be made.
  void removeCacheWithRequest(std::string_view endpoint, const fnd::Value& parameters);
  // Forgets the stored answers of every GET of `endpoint`, whatever its parameters: for a change
  // that shows in answers nobody can list one by one (whether the user follows someone shows
  // in every profile, list of users and picture card that has them).
  void removeCacheWithEndpoint(std::string_view endpoint);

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
