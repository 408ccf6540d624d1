#pragma once
// The HTTP client: requests built against a base URL, data tasks on libcurl, answers read by a
// pluggable response serializer, completions on the main queue.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/result.h"
#include "platform/foundation/url.h"
#include "platform/foundation/value.h"
#include "platform/net/data_task.h"
#include "platform/net/multipart_form_data.h"
#include "platform/net/response_serializer.h"
#include "platform/net/url_request.h"

namespace net {

// A session of requests to one site. Keep it in a `std::shared_ptr` (it may be derived from):
// then every running task keeps it alive until its completion has run.
//
// Transfers run on a background worker; completions always run later, on the main thread, never
// inside the call that started the task. Download tasks (the body into a file) and multipart
// uploads share the request building, the transfer worker and the main-thread delivery with
// data tasks.
//
// All methods: main thread, where the app makes its requests.
class HTTPClient : public std::enable_shared_from_this<HTTPClient> {
 public:
  // The content type of a form-encoded body.
  static constexpr const char* kFormContentType = "application/x-www-form-urlencoded";

  // A client whose relative endpoints resolve against `baseURL`. A base whose path does not end
  // in "/" gets one ("http://h/api" becomes "http://h/api/"), so "timeline" resolves to
  // "http://h/api/timeline" and "/timeline" to "http://h/timeline". Without a base, endpoints
  // must be absolute URLs. The response serializer starts as a `JSONResponseSerializer`.
  explicit HTTPClient(std::optional<fnd::URL> baseURL = std::nullopt);
  virtual ~HTTPClient() = default;

  // The base URL with its closing slash; none for a client without a base.
  const std::optional<fnd::URL>& baseURL() const { return baseURL_; }

  // The serializer for the answers of tasks made from now on; null hands over no object
  // (the body bytes are still in the result).
  void setResponseSerializer(std::shared_ptr<const ResponseSerializer> serializer);
  // The serializer new tasks get.
  const std::shared_ptr<const ResponseSerializer>& responseSerializer() const { return serializer_; }

  // The absolute URL of `endpoint`: resolved against the base like a link (an absolute URL text
  // stays as it is). Fails (kURLErrorDomain / -1000) on a malformed reference, or a relative one
  // without a base.
  fnd::Result<fnd::URL> urlForEndpoint(std::string_view endpoint) const;

  // A request for `method` to `endpoint` carrying `parameters` (an object, or null for none),
  // written as "name=value" pairs sorted by name, percent-encoded as UTF-8: for GET, HEAD and
  // DELETE appended to the URL's query; otherwise as the body, with the Content-Type
  // "application/x-www-form-urlencoded". Timeout 60 s. Fails (kURLErrorDomain / -1000) on a bad
  // endpoint or parameters that are not an object.
  fnd::Result<URLRequest> requestWithMethod(std::string_view method, std::string_view endpoint,
                                            const fnd::Value& parameters) const;

  // A suspended task for `request`, whose answer the current response serializer will read;
  // `resume()` starts it. `completion` may be empty.
  std::shared_ptr<DataTask> dataTask(URLRequest request, DataTaskCompletion completion);
  // A suspended download task for `request`: the body goes into a partial file in the sandbox's
  // tmp folder, and the completion gets that file as `location` when the answer arrived whole
  // with a status of 200 to 299 (the file is removed after the completion returns unless it was
  // moved). On any failure, a refused status (kURLErrorDomain / -1011) or a cancel, the partial
  // file is removed and `location` is none. No response serializer reads the body.
  std::shared_ptr<DataTask> downloadTask(URLRequest request, DataTaskCompletion completion);

  // A POST of `form` to `endpoint`: its body, with the Content-Type naming its boundary.
  // Timeout 60 s. Fails (kURLErrorDomain / -1000) on a bad endpoint.
  fnd::Result<URLRequest> multipartRequest(std::string_view endpoint, const MultipartFormData& form) const;
  // Sends `form` as a multipart POST to `endpoint`; `uploadProgress` (may be empty) hears the
  // body's bytes as they go out, on the transfer worker's thread. The answer is read by the
  // current response serializer, as for a data task. Returns the running task; if the request
  // cannot be made, returns null and the completion gets the error (on the main queue, later).
  std::shared_ptr<DataTask> upload(std::string_view endpoint, const MultipartFormData& form,
                                   TransferProgressHandler uploadProgress, DataTaskCompletion completion);

  // Sends a GET of `endpoint` with `parameters` as the query and the given timeout; returns the
  // running task. If the request cannot be made, returns null and the completion gets the error
  // (on the main queue, later).
  std::shared_ptr<DataTask> GET(std::string_view endpoint, const fnd::Value& parameters, DataTaskCompletion completion,
                                double timeoutInterval = URLRequest::kDefaultTimeout);
  // Sends a POST of `parameters` as a form-encoded body (timeout 60 s); returns the running
  // task. If the request cannot be made, returns null and the completion gets the error (on
  // the main queue, later).
  std::shared_ptr<DataTask> POST(std::string_view endpoint, const fnd::Value& parameters,
                                 DataTaskCompletion completion);

 private:
  std::shared_ptr<DataTask> send(fnd::Result<URLRequest> request, DataTaskCompletion completion,
                                 TransferProgressHandler uploadProgress = {});

  std::optional<fnd::URL> baseURL_;
  std::shared_ptr<const ResponseSerializer> serializer_;
};

}  // namespace net
