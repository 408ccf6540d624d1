#include "platform/net/data_task.h"

#include <atomic>

#include "platform/foundation/dispatch_queue.h"
#include "platform/foundation/files.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/activity_indicator.h"
#include "platform/net/transfer_engine.h"
#include "platform/net/url_error.h"

namespace net {

namespace {

std::uint64_t nextIdentifier() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

// Runs `fn` now when on the main thread, else posts it there.
void onMain(std::function<void()> fn) {
  if (fnd::RunLoop::isMainThread())
    fn();
  else
    fnd::DispatchQueue::main().async(std::move(fn));
}

}  // namespace

DataTask::DataTask(MadeByClient, URLRequest request,
                   std::shared_ptr<const ResponseSerializer> serializer,
                   DataTaskCompletion completion, std::shared_ptr<const void> keepAlive,
                   std::optional<std::filesystem::path> downloadFolder)
    : identifier_(nextIdentifier()),
      request_(std::move(request)),
      serializer_(std::move(serializer)),
      partialFile_(downloadFolder ? std::optional(*downloadFolder / ("download-" + std::to_string(identifier_) + ".part"))
                                  : std::nullopt),
      currentURL_(request_.url),
      completion_(std::move(completion)),
      keepAlive_(std::move(keepAlive)) {}

DataTask::~DataTask() = default;

DataTask::State DataTask::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

fnd::URL DataTask::currentURL() const {
  std::lock_guard lock(mutex_);
  return currentURL_;
}

bool DataTask::cancelRequested() const { return state() == State::Canceling; }

void DataTask::setDownloadProgressHandler(TransferProgressHandler handler) {
  std::lock_guard lock(mutex_);
  progressHandler_ = std::move(handler);
}

void DataTask::setUploadProgressHandler(TransferProgressHandler handler) {
  std::lock_guard lock(mutex_);
  uploadProgressHandler_ = std::move(handler);
}

void DataTask::reportUploadProgress(std::int64_t sent, std::int64_t total) {
  TransferProgressHandler handler;
  {
    std::lock_guard lock(mutex_);
    if (state_ != State::Running) return;
    handler = uploadProgressHandler_;
  }
  if (handler) handler(sent, total);
}

void DataTask::reportProgress(std::int64_t received, std::int64_t expected) {
  TransferProgressHandler handler;
  {
    std::lock_guard lock(mutex_);
    if (state_ != State::Running) return;
    handler = progressHandler_;
  }
  if (handler) handler(received, expected);
}

void DataTask::resume() {
  {
    std::lock_guard lock(mutex_);
    if (state_ != State::Suspended) return;
    state_ = State::Running;
  }
  // Counted before the transfer starts, so its delivery (also on main) always comes after.
  onMain([self = shared_from_this()] {
    self->indicator_ = NetworkActivityIndicator::shared();
    self->indicator_->requestStarted();
  });
  TransferEngine::shared().start(shared_from_this());
}

void DataTask::cancel() {
  State was;
  {
    std::lock_guard lock(mutex_);
    was = state_;
    if (was == State::Suspended || was == State::Running) state_ = State::Canceling;
  }
  if (was == State::Suspended)
    finish({});  // never started: nothing to stop
  else if (was == State::Running)
    TransferEngine::shared().wake();
}

void DataTask::finish(Outcome outcome) {
  {
    std::lock_guard lock(mutex_);
    if (state_ == State::Completed) return;
    if (state_ == State::Canceling) {
      outcome = Outcome{};
      outcome.error = urlError(urlerror::kCancelled, "cancelled");
    } else if (outcome.response) {
      currentURL_ = outcome.response->url;
    }
    state_ = State::Completed;
  }
  fnd::DispatchQueue::main().async(
      [self = shared_from_this(), outcome = std::move(outcome)]() mutable {
        self->deliver(std::move(outcome));
      });
}

void DataTask::deliver(Outcome outcome) {
  DataTaskResult result;
  result.response = std::move(outcome.response);
  result.body = std::move(outcome.body);
  result.error = std::move(outcome.error);
  if (!result.error && result.response && serializer_) {
    SerializedResponse serialized = serializer_->serialize(*result.response, result.body);
    result.object = std::move(serialized.object);
    result.error = std::move(serialized.error);
  }
  if (partialFile_) {
    // An error page is not the file that was asked for.
    if (!result.error && result.response && !JSONResponseSerializer::acceptsStatusCode(result.response->statusCode))
      result.error = urlError(urlerror::kBadServerResponse,
                              "Request failed: HTTP status " + std::to_string(result.response->statusCode));
    if (!result.error && result.response)
      result.location = *partialFile_;
    else
      (void)fnd::files::remove(*partialFile_);
  }
  if (indicator_) {
    indicator_->requestFinished();
    indicator_.reset();
  }
  // Released before the call returns to the caller's world, whatever the callbacks capture.
  TransferProgressHandler progress, uploadProgress;
  {
    std::lock_guard lock(mutex_);
    progress = std::move(progressHandler_);
    progressHandler_ = nullptr;
    uploadProgress = std::move(uploadProgressHandler_);
    uploadProgressHandler_ = nullptr;
  }
  DataTaskCompletion completion = std::move(completion_);
  completion_ = nullptr;
  std::shared_ptr<const void> keepAlive = std::move(keepAlive_);
  if (completion) completion(result);
  // Whatever the completion did not move away.
  if (result.location) (void)fnd::files::remove(*result.location);
}

}  // namespace net
