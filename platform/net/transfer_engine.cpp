#include "platform/net/transfer_engine.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <strings.h>

#include "platform/foundation/dispatch_queue.h"
#include "platform/net/curl_library.h"
#include "platform/net/data_task.h"
#include "platform/net/reach.h"
#include "platform/net/url_error.h"

namespace net {

namespace {

double realNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

constexpr long kMaxRedirects = 16;

// curl, once the driving job has loaded it (everything that calls it runs after).
const curl::Library& api() { return **curl::library(); }

fnd::Error transportError(CURLcode code, const char* detail) {
  std::string text = api().easy_strerror(code);
  if (detail && *detail) text += std::string(": ") + detail;
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return urlError(urlerror::kTimedOut, "The request timed out");
    case CURLE_COULDNT_CONNECT:
      return urlError(urlerror::kCannotConnectToHost, "Could not connect to the server (" + text + ")");
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return urlError(urlerror::kCannotFindHost, "The server could not be found (" + text + ")");
    case CURLE_UNSUPPORTED_PROTOCOL: return urlError(urlerror::kUnsupportedURL, "Unsupported URL (" + text + ")");
    case CURLE_URL_MALFORMAT: return urlError(urlerror::kBadURL, "Bad URL (" + text + ")");
    case CURLE_TOO_MANY_REDIRECTS: return urlError(urlerror::kHTTPTooManyRedirects, "Too many redirects");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
      return urlError(urlerror::kNetworkConnectionLost, "The network connection was lost (" + text + ")");
    case CURLE_PEER_FAILED_VERIFICATION:
      return urlError(urlerror::kServerCertificateUntrusted, "The server certificate is not trusted (" + text + ")");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
      return urlError(urlerror::kSecureConnectionFailed, "A secure connection could not be made (" + text + ")");
    default: return urlError(urlerror::kUnknown, text);
  }
}

}  // namespace

// One transfer on the multi handle. Owned by the driver; its address is the easy handle's
// private pointer.
struct TransferEngine::Transfer {
  std::shared_ptr<DataTask> task;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  HeaderFields responseHeaders;
  fnd::Data body;
  double timeout = URLRequest::kDefaultTimeout;
  double lastActivity = 0;
  curl_off_t seenDown = 0, seenUp = 0;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  // A download task's partial file, open while the body arrives; the first write error.
  std::FILE* file = nullptr;
  std::optional<fnd::Error> fileError;
  // The status of the answer whose headers arrive, and a redirect to a host the process may not
  // reach (net/reach.h), which ends the transfer before curl follows it.
  long status = 0;
  std::optional<fnd::Error> refusedRedirect;
  // The answer redirects off the web, where the request stops (URLRequest::stopsAtRedirectOffTheWeb):
  // the transfer ends with its headers, the redirect being the answer.
  bool redirectOffTheWeb = false;
  // The request's maximum body, the body bytes counted so far, and the failure of a body that
  // passed it (announced or arrived).
  std::optional<std::uint64_t> maxBody;
  std::uint64_t received = 0;
  std::optional<fnd::Error> tooLong;

  ~Transfer() {
    closeFile();
    if (easy) api().easy_cleanup(easy);
    if (headers) api().slist_free_all(headers);
  }

  // Closes the partial file (before the task is finished, so the completion sees every byte).
  void closeFile() {
    if (!file) return;
    if (std::fclose(file) != 0 && !fileError) fileError = writeError(errno);
    file = nullptr;
  }

  fnd::Error writeError(int err) const {
    return urlError(urlerror::kCannotWriteToFile,
                    "Could not write the downloaded file " + task->partialFile()->string() + ": " + std::strerror(err));
  }

  // Whether `more` body bytes stay within the request's maximum; else the failure is noted and
  // the transfer is to stop.
  bool mayReceive(std::uint64_t more) {
    if (!maxBody || more <= *maxBody - std::min(*maxBody, received)) return true;
    tooLong = urlError(urlerror::kDataLengthExceedsMaximum,
                       "The answer's body is larger than the " + std::to_string(*maxBody) + " bytes allowed");
    return false;
  }

  static size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    t->lastActivity = realNow();
    // A short count makes curl stop the transfer with a write error.
    if (!t->mayReceive(n)) return 0;
    t->received += n;
    if (t->file) {
      // A short write makes curl stop the transfer with a write error.
      if (std::fwrite(data, 1, n, t->file) != n) {
        if (!t->fileError) t->fileError = t->writeError(errno);
        return 0;
      }
      return n;
    }
    t->body.insert(t->body.end(), data, data + n);
    return n;
  }

  static size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    t->lastActivity = realNow();
    if (line.starts_with("HTTP/")) {
      t->responseHeaders.clear();  // a new answer (after a redirect or an interim one)
      const size_t space = line.find(' ');
      t->status = space == std::string_view::npos ? 0 : std::atol(std::string(line.substr(space + 1, 3)).c_str());
    } else if (line.empty()) {
      if (t->redirectOffTheWeb || !t->announcedBodyFits()) return 0;
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      if (t->status / 100 == 3 && !t->mayFollow(line.substr(0, colon), value)) return 0;
      t->responseHeaders.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    }
    return n;
  }

  // At the end of an answer's headers: whether the body its Content-Length announces fits the
  // maximum. Interim answers, redirects curl follows and HEAD answers bring no body of theirs.
  bool announcedBodyFits() {
    if (!maxBody || status < 200 || task->originalRequest().method == "HEAD") return true;
    if (status / 100 == 3 && std::ranges::any_of(responseHeaders, [](const auto& h) {
          return strcasecmp(h.first.c_str(), "location") == 0;
        }))
      return true;
    for (const auto& [name, value] : responseHeaders) {
      if (strcasecmp(name.c_str(), "content-length") != 0) continue;
      char* end = nullptr;
      errno = 0;
      const unsigned long long length = std::strtoull(value.c_str(), &end, 10);
      if (end == value.c_str() || errno == ERANGE) continue;
      if (!mayReceive(length)) {
        tooLong->message = "The answer's body of " + std::to_string(length) + " bytes is larger than the " +
                           std::to_string(*maxBody) + " bytes allowed";
        return false;
      }
    }
    return true;
  }

  // Whether curl may follow the redirect header `name: value`: not to a host the process may
  // not reach, which curl would look up first.
  bool mayFollow(std::string_view name, std::string_view value) {
    if (name.size() != 8 || strncasecmp(name.data(), "location", 8) != 0) return true;
    char* effective = nullptr;
    api().easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
    auto base = fnd::URL::parse(effective ? effective : "");
    auto target = base ? fnd::URL::resolve(*base, value) : base;
    if (!target) return true;  // curl refuses it itself
    // curl follows no redirect off the web: nothing is asked of such an address here.
    if (target->scheme() != "http" && target->scheme() != "https" && task->originalRequest().stopsAtRedirectOffTheWeb) {
      redirectOffTheWeb = true;
      return true;
    }
    refusedRedirect = refusedHost(*target);
    return !refusedRedirect;
  }

  static int onProgress(void* user, curl_off_t total, curl_off_t down, curl_off_t upTotal, curl_off_t up) {
    auto* t = static_cast<Transfer*>(user);
    if (down != t->seenDown || up != t->seenUp) {
      const bool more = down > t->seenDown;
      const bool sent = up > t->seenUp;
      t->seenDown = down;
      t->seenUp = up;
      t->lastActivity = realNow();
      if (sent) t->task->reportUploadProgress(up, upTotal > 0 ? upTotal : -1);
      if (more) t->task->reportProgress(down, total > 0 ? total : -1);
    }
    return 0;
  }
};

struct TransferEngine::Driver {
  CURLM* multi = nullptr;
  std::vector<std::unique_ptr<Transfer>> active;
};

TransferEngine& TransferEngine::shared() {
  // Never destroyed: a driving job may still run while the process exits.
  static TransferEngine* engine = new TransferEngine;
  return *engine;
}

TransferEngine::TransferEngine() : driver_(std::make_unique<Driver>()) {}

void TransferEngine::start(std::shared_ptr<DataTask> task) {
  std::lock_guard lock(mutex_);
  incoming_.push_back(std::move(task));
  if (driving_) {
    // Until curl has loaded, the driving job is yet to look at what came in.
    if (driver_->multi) api().multi_wakeup(driver_->multi);
    return;
  }
  driving_ = true;
  fnd::DispatchQueue::global().async([this] { drive(); });
}

void TransferEngine::wake() {
  std::lock_guard lock(mutex_);
  if (driver_->multi) api().multi_wakeup(driver_->multi);
}

void TransferEngine::drive() {
  Driver& d = *driver_;
  // curl loads with the first transfer, here on the driving job rather than on the thread that
  // asked for it.
  if (!d.multi) {
    const auto& loaded = curl::library();
    CURLM* multi = loaded.ok() ? (*loaded)->multi_init() : nullptr;
    const fnd::Error problem = loaded.ok() ? urlError(urlerror::kUnknown, "could not start the transfers")
                                           : urlError(urlerror::kUnknown, loaded.error().message);
    std::unique_lock lock(mutex_);
    d.multi = multi;
    while (!d.multi) {
      // Every transfer asked for fails, as the next ones will.
      std::vector<std::shared_ptr<DataTask>> incoming;
      incoming.swap(incoming_);
      if (incoming.empty()) {
        driving_ = false;
        return;
      }
      lock.unlock();
      for (auto& task : incoming) task->finish({std::nullopt, {}, problem});
      lock.lock();
    }
  }

  const auto remove = [&](Transfer* t, DataTask::Outcome outcome) {
    api().multi_remove_handle(d.multi, t->easy);
    auto it = std::ranges::find_if(d.active, [t](const auto& p) { return p.get() == t; });
    std::unique_ptr<Transfer> owned = std::move(*it);
    d.active.erase(it);
    owned->closeFile();
    if (owned->fileError && !outcome.error) {
      outcome = {};
      outcome.error = owned->fileError;
    }
    owned->task->finish(std::move(outcome));
  };

  const auto add = [&](std::shared_ptr<DataTask> task) {
    if (task->cancelRequested()) {
      task->finish({});
      return;
    }
    auto t = std::make_unique<Transfer>();
    t->task = task;
    const URLRequest& r = task->originalRequest();
    t->timeout = (r.timeoutInterval > 0) ? r.timeoutInterval : URLRequest::kDefaultTimeout;
    t->lastActivity = realNow();
    t->maxBody = r.maxBodySize;
    t->easy = api().easy_init();
    if (!t->easy) {
      task->finish({std::nullopt, {}, urlError(urlerror::kUnknown, "could not make a transfer")});
      return;
    }
    if (auto refused = refusedHost(r.url)) {
      task->finish({std::nullopt, {}, std::move(*refused)});
      return;
    }
    if (const auto& partial = task->partialFile()) {
      t->file = std::fopen(partial->c_str(), "wb");
      if (!t->file) {
        task->finish({std::nullopt,
                      {},
                      urlError(urlerror::kCannotCreateFile, "Could not create the download file " + partial->string() +
                                                                ": " + std::strerror(errno))});
        return;
      }
    }
    CURL* e = t->easy;
    const std::string url = r.url.absoluteString();
    api().easy_setopt(e, CURLOPT_URL, url.c_str());
    api().easy_setopt(e, CURLOPT_PRIVATE, t.get());
    api().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    api().easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    // Only the web: a redirect may not lead to a file or another protocol.
    api().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    api().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    api().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    api().easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    api().easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");  // every encoding curl can decode
    api().easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    api().easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    api().easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    api().easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    api().easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    api().easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    api().easy_setopt(e, CURLOPT_XFERINFODATA, t.get());

    for (const auto& [name, value] : r.headers)
      t->headers = api().slist_append(t->headers, (name + ": " + value).c_str());
    // No "Expect: 100-continue" round trip before a body.
    t->headers = api().slist_append(t->headers, "Expect:");
    api().easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

    if (r.method == "GET") {
      api().easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (r.method == "HEAD") {
      api().easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
      // A write goes on a connection of its own. Over a kept-alive one that the server closes,
      // curl sends the request again on a new connection, though the server may have carried
      // out the first copy (a comment stored twice, points spent twice); on a fresh connection
      // a failure is reported instead, which the caller handles as the failed write it may be.
      api().easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
      if (r.method == "POST") {
        api().easy_setopt(e, CURLOPT_POST, 1L);
      } else {
        api().easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
      }
      if (r.method == "POST" || !r.body.empty()) {
        // The request lives in the task, which this transfer holds: the bytes stay put.
        api().easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        api().easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
      }
    }

    if (api().multi_add_handle(d.multi, e) != CURLM_OK) {
      task->finish({std::nullopt, {}, urlError(urlerror::kUnknown, "could not start a transfer")});
      return;
    }
    d.active.push_back(std::move(t));
  };

  const auto completed = [&](Transfer* t, CURLcode code) {
    DataTask::Outcome outcome;
    if (code == CURLE_WRITE_ERROR && t->redirectOffTheWeb) code = CURLE_OK;  // stopped at its answer
    if (code == CURLE_WRITE_ERROR && t->fileError) {
      outcome.error = t->fileError;
    } else if (code == CURLE_WRITE_ERROR && t->refusedRedirect) {
      outcome.error = t->refusedRedirect;
    } else if (code == CURLE_WRITE_ERROR && t->tooLong) {
      outcome.error = t->tooLong;
    } else if (code != CURLE_OK) {
      outcome.error = transportError(code, t->errorBuffer);
    } else {
      HTTPResponse response;
      long status = 0;
      api().easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
      response.statusCode = status;
      char* effective = nullptr;
      api().easy_getinfo(t->easy, CURLINFO_EFFECTIVE_URL, &effective);
      auto url = effective ? fnd::URL::parse(effective) : fnd::Result<fnd::URL>(fnd::Error{});
      response.url = url ? *url : t->task->originalRequest().url;
      response.headers = std::move(t->responseHeaders);
      outcome.response = std::move(response);
      outcome.body = std::move(t->body);
    }
    remove(t, std::move(outcome));
  };

  for (;;) {
    std::vector<std::shared_ptr<DataTask>> incoming;
    {
      std::lock_guard lock(mutex_);
      incoming.swap(incoming_);
      if (incoming.empty() && d.active.empty()) {
        driving_ = false;
        return;
      }
    }
    for (auto& task : incoming) add(std::move(task));

    int running = 0;
    api().multi_perform(d.multi, &running);
    int left = 0;
    while (CURLMsg* msg = api().multi_info_read(d.multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      CURL* easy = msg->easy_handle;
      const CURLcode code = msg->data.result;
      Transfer* t = nullptr;
      api().easy_getinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
      if (t) completed(t, code);
    }

    // Cancels and timeouts; the earliest deadline left bounds the wait.
    const double now = realNow();
    double wait = 1.0;
    std::vector<std::pair<Transfer*, fnd::Error>> ended;
    for (const auto& t : d.active) {
      if (t->task->cancelRequested()) {
        ended.emplace_back(t.get(), fnd::Error{});
        continue;
      }
      const double left = t->lastActivity + t->timeout - now;
      if (left <= 0) ended.emplace_back(t.get(), urlError(urlerror::kTimedOut, "The request timed out"));
      else wait = std::min(wait, left);
    }
    for (auto& [t, error] : ended) remove(t, {std::nullopt, {}, std::move(error)});
    if (!ended.empty() || d.active.empty()) continue;

    const int waitMs = std::max(1, static_cast<int>(std::ceil(wait * 1000)));
    api().multi_poll(d.multi, nullptr, 0, waitMs, nullptr);
  }
}

}  // namespace net
