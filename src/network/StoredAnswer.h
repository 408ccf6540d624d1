#pragma once
// How the answer cache keeps an answer: one entry under the answer key holding
// {"time": seconds since 1970, "answer": the answer's archive}, read with a single get. Earlier
// versions stored the archive alone under the key and its time under "time" followed by the
// key; such an entry still reads, and the next answer stored for the key replaces both.
#include <optional>
#include <string>

#include "network/AnswerObject.h"
#include "platform/foundation/value.h"

namespace kv {

// The value stored for `answer` at `time`.
fnd::Value storedAnswerValue(const AnswerObject& answer, double time);
// The time a value stored by this version holds; none for an earlier version's entry (whose
// time is under earlierAnswerTimeKey) or a value that is neither.
std::optional<double> storedAnswerTime(const fnd::Value& value);
// The answer a stored value holds, in either form; none when it holds none that restores.
std::optional<AnswerObject> answerFromStoredValue(const fnd::Value& value);
// Where an entry of an earlier version keeps its time.
std::string earlierAnswerTimeKey(const std::string& key);
// Stores `answer` under `key` in the answer cache with the time now (as a GET does with the
// data it received), dropping an earlier version's time of the key. A failed write only costs
// a later refetch.
void storeAnswer(const std::string& key, const AnswerObject& answer);

}  // namespace kv
