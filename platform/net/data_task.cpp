/*
 * Carries one request from resume to a single completion. The TransferEngine runs the transfer and
 * ends it through finish. finish settles the outcome under the mutex, lets the response serializer
 * read the answer on a serial background queue when there is one, and posts deliver to the main
 * queue. A cancel before the start finishes the task at once; a later one wakes the engine or
 * flags a reading in progress.
 */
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

// Starts at 1 and counts up atomically, so tasks made on different threads never share a number.
std::uint64_t nextIdentifier() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

// Where answers are read: off the main thread, so a big answer leaves the screen responsive, and
// one at a time, so answers reach their completions in the order they arrived. Never destroyed:
// a reading may be in flight at exit.
const fnd::DispatchQueue& readingQueue() {
  static const auto* queue = new fnd::DispatchQueue(fnd::DispatchQueue::serial("com.kavelin.net.answers"));
  return *queue;
}

// Runs `fn` now when on the main thread, else posts it there.
void onMain(std::function<void()> fn) {
  if (fnd::RunLoop::isMainThread()) fn();
  else fnd::DispatchQueue::main().async(std::move(fn));
}

}  // namespace

// identifier_ is declared first, so it is set before partialFile_ uses it: task 7 with folder /tmp
// writes /tmp/download-7.part.
DataTask::DataTask(MadeByClient, URLRequest request, std::shared_ptr<const ResponseSerializer> serializer,
                   DataTaskCompletion completion, std::shared_ptr<const void> keepAlive,
                   std::optional<std::filesystem::path> downloadFolder)
    : identifier_(nextIdentifier()),
      request_(std::move(request)),
      serializer_(std::move(serializer)),
      partialFile_(downloadFolder
                       ? std::optional(*downloadFolder / ("download-" + std::to_string(identifier_) + ".part"))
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

// Reports only while Running, so nothing is heard after a cancel or completion. The handler is
// copied under the lock and called outside it, so a handler that sets a new one does not deadlock
// on the mutex.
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

// The check and the move to Running share one lock, so of several concurrent calls only one starts
// the transfer.
void DataTask::resume() {
  {
    std::lock_guard lock(mutex_);
    if (state_ != State::Suspended) return;
    state_ = State::Running;
  }
  // Counted before the transfer starts, so its delivery (also on main) always comes after.
  onMain([self = shared_from_this()] {
    // The captured self keeps the task alive until this runs; indicator_ keeps the indicator so
    // deliver counts the end on the same one.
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
    // Only a task not yet cancelling or completed moves to Canceling; a second cancel changes
    // nothing.
    if (was == State::Suspended || was == State::Running) state_ = State::Canceling;
    if (reading_) cancelledWhileReading_ = true;
  }
  // finish sees Canceling and turns the empty outcome into the cancelled error. A running task is
  // only woken, and the next finish is turned into the cancelled error in the same way.
  if (was == State::Suspended) finish({});  // never started: nothing to stop
  else if (was == State::Running) TransferEngine::shared().wake();
}

void DataTask::finish(Outcome outcome) {
  bool read = false;
  {
    std::lock_guard lock(mutex_);
    // The first call wins; later ones are dropped.
    if (state_ == State::Completed) return;
    if (state_ == State::Canceling) {
      outcome = Outcome{};
      outcome.error = urlError(urlerror::kCancelled, "cancelled");
    } else if (outcome.response) {
      currentURL_ = outcome.response->url;
    }
    state_ = State::Completed;
    // The serializer reads only an answer that arrived without error when a serializer is set.
    // Download tasks have none, so they go straight to the main queue.
    read = !outcome.error && outcome.response && serializer_;
    reading_ = read;
  }
  if (!read) {
    fnd::DispatchQueue::main().async(
        [self = shared_from_this(), outcome = std::move(outcome)]() mutable { self->deliver(std::move(outcome), {}); });
    return;
  }
  // The serial queue keeps answers in arrival order. A cancel that came after finish skips the
  // serializer, since deliver reports the cancel anyway.
  readingQueue().async([self = shared_from_this(), outcome = std::move(outcome)]() mutable {
    std::optional<SerializedResponse> serialized;
    if (!self->cancelledWhileReading()) serialized = self->serializer_->serialize(*outcome.response, outcome.body);
    fnd::DispatchQueue::main().async(
        [self = std::move(self), outcome = std::move(outcome), serialized = std::move(serialized)]() mutable {
          self->deliver(std::move(outcome), std::move(serialized));
        });
  });
}

bool DataTask::cancelledWhileReading() const {
  std::lock_guard lock(mutex_);
  return cancelledWhileReading_;
}

void DataTask::deliver(Outcome outcome, std::optional<SerializedResponse> serialized) {
  bool cancelled = false;
  {
    std::lock_guard lock(mutex_);
    cancelled = reading_ && cancelledWhileReading_;
    reading_ = false;
  }
  DataTaskResult result;
  if (cancelled) {
    // Cancelled while its answer was being read: the caller no longer wants it.
    result.error = urlError(urlerror::kCancelled, "cancelled");
  } else {
    result.response = std::move(outcome.response);
    result.body = std::move(outcome.body);
    result.error = std::move(outcome.error);
    // The serializer's error replaces the transport one, which is empty here because only
    // error-free answers are read.
    if (serialized) {
      result.object = std::move(serialized->object);
      result.error = std::move(serialized->error);
    }
  }
  // For a download, a status acceptsStatusCode refuses, such as 404, becomes kBadServerResponse.
  // Then any error, or no response, removes the partial file and location stays empty.
  if (partialFile_) {
    // An error page is not the file that was asked for.
    if (!result.error && result.response && !JSONResponseSerializer::acceptsStatusCode(result.response->statusCode))
      result.error = urlError(urlerror::kBadServerResponse,
                              "Request failed: HTTP status " + std::to_string(result.response->statusCode));
    if (!result.error && result.response) result.location = *partialFile_;
    else (void)fnd::files::remove(*partialFile_);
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
  // Moved out and cleared, so the completion runs once and is released when deliver returns, even
  // if the task lives on.
  DataTaskCompletion completion = std::move(completion_);
  completion_ = nullptr;
  // Held in a local until deliver returns, so the client stays alive while its completion runs.
  std::shared_ptr<const void> keepAlive = std::move(keepAlive_);
  if (completion) completion(result);
  // Whatever the completion did not move away.
  if (result.location) (void)fnd::files::remove(*result.location);
}

}  // namespace net
