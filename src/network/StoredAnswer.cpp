#include "network/StoredAnswer.h"

#include "network/KVHTTPSessionManager.h"
#include "platform/foundation/date.h"

namespace kv {

namespace {

constexpr const char* kTime = "time";
constexpr const char* kAnswer = "answer";

// An entry of this version, as opposed to an earlier version's archive (which never holds
// these two keys alone). One whose time is not a number is neither.
bool isTimedEntry(const fnd::Value& value) {
  if (!value.is_object() || value.size() != 2 || !value.contains(kAnswer)) return false;
  auto time = value.find(kTime);
  return time != value.end() && time->is_number();
}

}  // namespace

fnd::Value storedAnswerValue(const AnswerObject& answer, double time) {
  return {{kTime, time}, {kAnswer, answer.archive()}};
}

std::optional<double> storedAnswerTime(const fnd::Value& value) {
  if (!isTimedEntry(value)) return std::nullopt;
  return value[kTime].get<double>();
}

std::optional<AnswerObject> answerFromStoredValue(const fnd::Value& value) {
  if (isTimedEntry(value)) return AnswerObject::unarchive(value[kAnswer]);
  return AnswerObject::unarchive(value);
}

std::string earlierAnswerTimeKey(const std::string& key) { return kTime + key; }

void storeAnswer(const std::string& key, const AnswerObject& answer) {
  auto db = KVHTTPSessionManager::levelDB();
  if (!db) return;
  net::LevelDB::WriteBatch batch;
  batch.put(key, storedAnswerValue(answer, fnd::Date::now().timeIntervalSince1970()));
  batch.remove(earlierAnswerTimeKey(key));
  db->write(batch);
}

}  // namespace kv
