/*
 * Builds requests against the client's base URL and wraps them in DataTasks that share its
 * response serializer. requestWithMethod resolves the endpoint, encodes the parameters once, and
 * puts them in the query or a form body by method. send turns a failed build into an error posted
 * to the main queue; otherwise it makes the task, attaches upload progress and resumes it.
 */
#include "platform/net/http_client.h"

#include "platform/foundation/dispatch_queue.h"
#include "platform/foundation/sandbox.h"
#include "platform/net/url_error.h"

namespace net {

namespace {

// "http://h/api" -> "http://h/api/"; a base already ending in "/" (or with no path) is kept.
std::optional<fnd::URL> withClosingSlash(std::optional<fnd::URL> base) {
  if (!base || base->path().empty() || base->path().ends_with('/')) return base;
  const std::string& path = base->path();
  const std::string last = path.substr(path.rfind('/') + 1);
  // "./" keeps a last segment holding ":" from reading as a scheme.
  auto fixed = fnd::URL::resolve(*base, "./" + last + "/");
  if (fixed) return *fixed;
  return base;
}

// The match is exact and case-sensitive: "get" sends its parameters as a form body.
bool parametersInQuery(std::string_view method) { return method == "GET" || method == "HEAD" || method == "DELETE"; }

}  // namespace

HTTPClient::HTTPClient(std::optional<fnd::URL> baseURL)
    : baseURL_(withClosingSlash(std::move(baseURL))), serializer_(std::make_shared<JSONResponseSerializer>()) {}

void HTTPClient::setResponseSerializer(std::shared_ptr<const ResponseSerializer> serializer) {
  serializer_ = std::move(serializer);
}

fnd::Result<fnd::URL> HTTPClient::urlForEndpoint(std::string_view endpoint) const {
  auto url = baseURL_ ? fnd::URL::resolve(*baseURL_, endpoint) : fnd::URL::parse(endpoint);
  if (!url) return urlError(urlerror::kBadURL, "Bad URL \"" + std::string(endpoint) + "\": " + url.error().message);
  return url;
}

fnd::Result<URLRequest> HTTPClient::requestWithMethod(std::string_view method, std::string_view endpoint,
                                                      const fnd::Value& parameters) const {
  auto url = urlForEndpoint(endpoint);
  if (!url) return url.error();
  // Encoded before the method is looked at, so parameters that cannot be encoded fail for every
  // method.
  auto query = fnd::queryString(parameters);
  if (!query) return urlError(urlerror::kBadURL, "Bad request parameters: " + query.error().message);

  URLRequest request;
  request.method = std::string(method);
  request.url = *url;
  if (parametersInQuery(method)) {
    if (!query->empty()) {
      const auto& existing = url->query();
      // Appends to a query already in the endpoint: "t?x=1" with a=2 gives "?x=1&a=2", and
      // resolving that reference replaces only the query.
      std::string full = existing && !existing->empty() ? *existing + "&" + *query : *query;
      auto withQuery = fnd::URL::resolve(*url, "?" + full);
      if (!withQuery) return urlError(urlerror::kBadURL, "Bad URL query: " + withQuery.error().message);
      request.url = *withQuery;
    }
  } else {
    // The Content-Type and body are set even without parameters, leaving an empty form body.
    request.setHeader("Content-Type", kFormContentType);
    request.body = std::move(*query);
  }
  return request;
}

std::shared_ptr<DataTask> HTTPClient::dataTask(URLRequest request, DataTaskCompletion completion) {
  // weak_from_this().lock() is null when no shared_ptr owns the client. Then the task keeps
  // nothing alive; otherwise it holds the client until deliver releases it.
  return std::make_shared<DataTask>(DataTask::MadeByClient{}, std::move(request), serializer_, std::move(completion),
                                    weak_from_this().lock());
}

std::shared_ptr<DataTask> HTTPClient::downloadTask(URLRequest request, DataTaskCompletion completion) {
  // A null serializer makes finish skip the reading, so the completion gets the body as received.
  return std::make_shared<DataTask>(DataTask::MadeByClient{}, std::move(request), nullptr, std::move(completion),
                                    weak_from_this().lock(), fnd::Sandbox::tmp());
}

std::shared_ptr<DataTask> HTTPClient::send(fnd::Result<URLRequest> request, DataTaskCompletion completion,
                                           TransferProgressHandler uploadProgress) {
  // The error is posted, not called, so the completion never runs inside the GET, POST or upload
  // call; with no task made, null is returned.
  if (!request) {
    if (completion) {
      fnd::DispatchQueue::main().async([completion = std::move(completion), error = request.error()] {
        DataTaskResult result;
        result.error = error;
        completion(result);
      });
    }
    return nullptr;
  }
  auto task = dataTask(std::move(*request), std::move(completion));
  // Set before resume, so the handler hears the body from its first bytes.
  if (uploadProgress) task->setUploadProgressHandler(std::move(uploadProgress));
  task->resume();
  return task;
}

fnd::Result<URLRequest> HTTPClient::multipartRequest(std::string_view endpoint, const MultipartFormData& form) const {
  auto url = urlForEndpoint(endpoint);
  if (!url) return url.error();
  URLRequest request;
  request.method = "POST";
  request.url = *url;
  request.setHeader("Content-Type", form.contentType());
  request.body = form.body();
  return request;
}

std::shared_ptr<DataTask> HTTPClient::upload(std::string_view endpoint, const MultipartFormData& form,
                                             TransferProgressHandler uploadProgress, DataTaskCompletion completion) {
  return send(multipartRequest(endpoint, form), std::move(completion), std::move(uploadProgress));
}

std::shared_ptr<DataTask> HTTPClient::GET(std::string_view endpoint, const fnd::Value& parameters,
                                          DataTaskCompletion completion, double timeoutInterval) {
  auto request = requestWithMethod("GET", endpoint, parameters);
  // The timeout is set only on a built request; a failed one carries its error on to send.
  if (request) request->timeoutInterval = timeoutInterval;
  return send(std::move(request), std::move(completion));
}

std::shared_ptr<DataTask> HTTPClient::POST(std::string_view endpoint, const fnd::Value& parameters,
                                           DataTaskCompletion completion) {
  return send(requestWithMethod("POST", endpoint, parameters), std::move(completion));
}

}  // namespace net
