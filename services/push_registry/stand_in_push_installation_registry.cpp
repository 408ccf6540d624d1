/*
 * The installation keeps its record in memory, logs each call, and saves through write(), which
 * builds the JSON on the main thread, writes it on the global queue under the store's mutex, and
 * posts the outcome back to the main thread. saveEventually adds pending and in-flight flags and a
 * generation count on top of write, retrying on a timer until a write of the latest record
 * succeeds; setApplicationId resumes a save that was waiting for an id. The registry makes the
 * shared Store and the installation, and reads the file once, when it is constructed.
 */
#include "services/push_registry/stand_in_push_installation_registry.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <mutex>

#include "platform/foundation/date.h"
#include "platform/foundation/dispatch_queue.h"
#include "platform/foundation/files.h"
#include "platform/foundation/sandbox.h"

namespace svc {
namespace {

constexpr int kRecordVersion = 1;
constexpr const char kPushDomain[] = "svc.push";

// Each byte becomes two digits, high nibble first: 0xA7 gives "a7"; no bytes give "".
std::string hexOf(const fnd::Data& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    hex.push_back(digits[b >> 4]);
    hex.push_back(digits[b & 0xf]);
  }
  return hex;
}

}  // namespace

// Shared by the registry, the installation and each queued write, so a write in progress still has
// its path and mutex if the others go away.
struct StandInPushInstallation::Store {
  std::filesystem::path file;
  double retryInterval = 30;
  std::string applicationId;      // main thread
  std::uint64_t nextWrite = 0;    // main thread
  std::mutex mutex;               // held while writing
  std::uint64_t lastWritten = 0;  // the newest write on disk; under `mutex`
};

StandInPushInstallation::StandInPushInstallation(std::shared_ptr<Store> store,
                                                 std::shared_ptr<StandInCallRecord> record)
    : store_(std::move(store)), record_(std::move(record)) {}

void StandInPushInstallation::setDeviceTokenFromData(const fnd::Data& token) {
  record_->record("setDeviceTokenFromData", std::to_string(token.size()) + " bytes");
  // Empty data clears the token instead of storing empty text.
  deviceToken_ = token.empty() ? std::nullopt : std::optional<std::string>(hexOf(token));
}

void StandInPushInstallation::setBadge(long badge) {
  record_->record("setBadge", std::to_string(badge));
  badge_ = badge;
}

void StandInPushInstallation::setChannels(std::vector<std::string> channels) {
  std::string list;
  // Joined for the log only: {"a","b"} is logged as "a,b".
  for (const auto& c : channels) list += (list.empty() ? "" : ",") + c;
  record_->record("setChannels", list);
  channels_ = std::move(channels);
}

void StandInPushInstallation::addUniqueObject(const std::string& channel) {
  record_->record("addUniqueObject", channel);
  if (std::find(channels_.begin(), channels_.end(), channel) == channels_.end()) channels_.push_back(channel);
}

void StandInPushInstallation::removeObject(const std::string& channel) {
  record_->record("removeObject", channel);
  // std::erase takes out every equal entry, though addUniqueObject keeps at most one.
  std::erase(channels_, channel);
}

void StandInPushInstallation::saveInBackground(PushSaveCompletion completion) {
  record_->record("saveInBackground");
  // write always calls its callback, so the wrapper is what makes an empty completion allowed.
  write([completion = std::move(completion)](const fnd::Status& saved) {
    if (completion) completion(saved);
  });
}

void StandInPushInstallation::saveEventually() {
  record_->record("saveEventually");
  eventuallyPending_ = true;
  // The new generation lets a write already under way find out that it saved an older record.
  ++eventuallyGeneration_;
  attemptEventualSave();
}

void StandInPushInstallation::attemptEventualSave() {
  // One eventual write at a time; a call made meanwhile is picked up when that write ends, through
  // the generation check.
  if (!eventuallyPending_ || eventuallyInFlight_) return;
  // Drops a waiting retry so that a fresh attempt never leaves two timers.
  retry_.cancel();
  if (store_->applicationId.empty()) return;  // setApplicationId starts it
  eventuallyInFlight_ = true;
  const unsigned generation = eventuallyGeneration_;
  // Held weakly so that a queued write or retry does not keep the installation alive; once it is
  // gone, the callbacks do nothing.
  std::weak_ptr<StandInPushInstallation> weak = weak_from_this();
  write([weak, generation](const fnd::Status& saved) {
    auto self = weak.lock();
    if (!self) return;
    self->eventuallyInFlight_ = false;
    if (saved) {
      // A saveEventually asked for while this one was on its way wants the newer record.
      if (generation == self->eventuallyGeneration_) {
        self->eventuallyPending_ = false;
      } else {
        // With generation 1 under way and another saveEventually making it 2, a success for 1
        // finds 1 ≠ 2 and writes the current record again.
        self->attemptEventualSave();
      }
      return;
    }
    // On failure the save stays pending and tries again after retryInterval seconds; the handle is
    // kept so that a later attempt can cancel it.
    self->retry_ = fnd::RunLoop::main().postDelayed(self->store_->retryInterval, [weak] {
      if (auto again = weak.lock()) again->attemptEventualSave();
    });
  });
}

void StandInPushInstallation::applicationIdChanged() {
  if (eventuallyPending_ && !eventuallyInFlight_) attemptEventualSave();
}

void StandInPushInstallation::write(std::function<void(const fnd::Status&)> done) {
  std::weak_ptr<StandInPushInstallation> weak = weak_from_this();
  // Runs on the main thread: saveError_ is updated before `done`, so a completion can read it.
  auto finish = [weak, done = std::move(done)](fnd::Status saved) {
    auto self = weak.lock();
    if (!self) return;
    if (saved) {
      self->saveError_.reset();
    } else {
      self->saveError_ = saved.error();
    }
    done(saved);
  };
  if (store_->applicationId.empty()) {
    fnd::Status refused = fnd::Error{kPushDomain, EINVAL, "the push registry has no application id yet"};
    // Even a refusal answers through the main queue, so `done` never runs inside the caller.
    fnd::DispatchQueue::main().async([finish, refused] { finish(refused); });
    return;
  }

  // The snapshot is taken on the main thread, so the background task reads no member of the
  // installation.
  const fnd::Value record = {{"version", kRecordVersion},
                             {"applicationId", store_->applicationId},
                             {"deviceToken", deviceToken_ ? fnd::Value(*deviceToken_) : fnd::Value()},
                             {"badge", badge_},
                             {"channels", channels_},
                             {"updatedAt", fnd::Date::now().timeIntervalSince1970()}};
  // Numbers are handed out on the main thread in call order.
  const std::uint64_t order = ++store_->nextWrite;
  fnd::DispatchQueue::global().async([store = store_, text = record.dump(2), order, finish] {
    fnd::Status saved;
    {
      std::lock_guard lock(store->mutex);
      // Saves may run out of order on the pool: one older than the record on disk is covered by it.
      if (order > store->lastWritten) {
        saved = fnd::files::createDirectories(store->file.parent_path());
        if (saved) saved = fnd::files::writePrivately(store->file, text);
        // lastWritten moves only on success, so a newer write that failed does not stop an older
        // one from reaching the disk.
        if (saved) store->lastWritten = order;
      }
    }
    fnd::DispatchQueue::main().async([finish, saved] { finish(saved); });
  });
}

std::optional<fnd::Error> StandInPushInstallation::load() {
  const auto& file = store_->file;
  // A missing file is no error: the record keeps its defaults.
  if (!fnd::files::exists(file)) return std::nullopt;
  auto bytes = fnd::files::read(file);
  std::string problem;
  if (!bytes) {
    problem = bytes.error().message;
  } else {
    // With exceptions off, bad text parses to a discarded value, which is not an object and so
    // fails the check below.
    const fnd::Value record = fnd::Value::parse(*bytes, nullptr, /*allow_exceptions=*/false);
    // Gives end() for a record that is not an object, so find is called on objects only.
    auto field = [&](const char* key) { return record.is_object() ? record.find(key) : record.end(); };
    auto version = field("version"), token = field("deviceToken"), badge = field("badge"), channels = field("channels");
    // Every field is checked before any is assigned, so a file that is only partly valid changes
    // nothing; applicationId and updatedAt are not read.
    const bool wellFormed = record.is_object() && version != record.end() && *version == kRecordVersion &&
                            token != record.end() && (token->is_null() || token->is_string()) &&
                            badge != record.end() && badge->is_number_integer() && channels != record.end() &&
                            channels->is_array() &&
                            std::all_of(channels->begin(), channels->end(),
                                        [](const fnd::Value& c) { return c.is_string(); });
    if (wellFormed) {
      if (token->is_string()) deviceToken_ = token->get<std::string>();
      badge_ = badge->get<long>();
      channels_ = channels->get<std::vector<std::string>>();
      return std::nullopt;
    }
    problem = "not an installation record";
  }
  // Keep the unreadable file for a person to look at; start with a new record.
  auto aside = file;
  aside += ".corrupt";
  // If the move fails, the message carries that error and the file stays in place, so the next
  // load reports it again.
  fnd::Status moved = fnd::files::move(file, aside);
  return fnd::Error{kPushDomain, EINVAL,
                    "push installation record " + file.string() + ": " + problem +
                        (moved ? "; moved aside" : "; " + moved.error().message)};
}

StandInPushInstallationRegistry::StandInPushInstallationRegistry() : StandInPushInstallationRegistry(Options{}) {}

StandInPushInstallationRegistry::StandInPushInstallationRegistry(Options options)
    : store_(std::make_shared<StandInPushInstallation::Store>()) {
  store_->file = options.recordFile.empty() ? fnd::Sandbox::library() / "Application Support" / "PushInstallation.json"
                                            : std::move(options.recordFile);
  store_->retryInterval = options.retryInterval;
  installation_ = std::make_shared<StandInPushInstallation>(store_, record_);
  // Runs once, when the registry is made; a failure is kept for loadError instead of being thrown.
  loadError_ = installation_->load();
}

void StandInPushInstallationRegistry::setApplicationId(const std::string& applicationId, const std::string& clientKey) {
  record_->record("setApplicationId", applicationId);
  // Stored before applicationIdChanged, so the save it resumes sees the new id.
  store_->applicationId = applicationId;
  // Kept in the registry alone and not in the Store, so write never has it to put in the record.
  clientKey_ = clientKey;
  installation_->applicationIdChanged();
}

std::string StandInPushInstallationRegistry::applicationId() const { return store_->applicationId; }

const std::filesystem::path& StandInPushInstallationRegistry::recordFile() const { return store_->file; }

}  // namespace svc
