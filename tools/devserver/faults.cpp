/*
 * Keeps a list of endpoint and fault entries, guarded by one mutex, that requests use up one at a
 * time. add appends an entry, and take looks first at entries for the exact endpoint and then at
 * "*" entries, returning a copy of the first match and counting one use against a positive count.
 * fromJSON checks each record of a JSON list and turns it into a Fault, failing on the first bad
 * record and naming its one-based position; load reads a file and hands the parsed value to
 * fromJSON. Copying locks only the source, because each object keeps its own default-made mutex.
 */
#include "tools/devserver/faults.h"

#include <fstream>
#include <sstream>

namespace devserver {

// The mutex is not copied: the new plan gets a fresh one, and only the source's lock is held while
// its entries are read.
FaultPlan::FaultPlan(const FaultPlan& other) {
  std::lock_guard lock(other.mutex_);
  entries_ = other.entries_;
}

FaultPlan& FaultPlan::operator=(const FaultPlan& other) {
  if (this == &other) return *this;
  // The entries are copied under the source's lock, which is released before this plan's lock is
  // taken, so two plans assigned to each other at once never hold both mutexes together.
  std::vector<Entry> copy;
  {
    std::lock_guard lock(other.mutex_);
    copy = other.entries_;
  }
  std::lock_guard lock(mutex_);
  entries_ = std::move(copy);
  return *this;
}

void FaultPlan::add(const std::string& endpoint, Fault fault) {
  std::lock_guard lock(mutex_);
  entries_.push_back({endpoint, std::move(fault)});
}

void FaultPlan::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

std::optional<Fault> FaultPlan::take(const std::string& endpoint) {
  std::lock_guard lock(mutex_);
  // Two passes: "own" takes only entries for exactly `endpoint` and "any" only "*" entries, so an
  // endpoint's own entry wins even if it was added after a "*" one; within a pass, the earliest
  // added match wins.
  for (const char* pass : {"own", "any"}) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      bool own = std::string_view(pass) == "own";
      if (own ? it->endpoint != endpoint : it->endpoint != "*") continue;
      Fault fault = it->fault;
      // The returned copy is taken before the count drops: times 2 leaves 1 after the first take
      // and erases the entry after the second, while a negative count is never decremented, so
      // that entry stays.
      if (it->fault.times > 0 && --it->fault.times == 0) entries_.erase(it);
      return fault;
    }
  }
  return std::nullopt;
}

// Only exact matches count; a "*" entry never makes an endpoint pending, and an "always" entry
// keeps it pending for good.
bool FaultPlan::pending(const std::string& endpoint) const {
  std::lock_guard lock(mutex_);
  for (const Entry& entry : entries_)
    if (entry.endpoint == endpoint) return true;
  return false;
}

fnd::Result<FaultPlan> FaultPlan::fromJSON(const fnd::Value& list) {
  auto bad = [](size_t i, const std::string& why) {
    return fnd::Error{"devserver", 20, "fault " + std::to_string(i + 1) + ": " + why};
  };
  if (!list.is_array()) return fnd::Error{"devserver", 20, "the fault plan is not a list"};
  FaultPlan plan;
  for (size_t i = 0; i < list.size(); ++i) {
    const fnd::Value& entry = list[i];
    if (!entry.is_object()) return bad(i, "not a record");
    auto endpoint = entry.find("endpoint");
    if (endpoint == entry.end() || !endpoint->is_string() || endpoint->get<std::string>().empty())
      return bad(i, "\"endpoint\" is missing");
    Fault fault;
    // A missing "fault" reads as "", which matches no name and is refused below.
    static const std::pair<const char*, Fault::Kind> kinds[] = {
        {"refuse", Fault::Kind::Refuse},  {"error", Fault::Kind::Error}, {"cut", Fault::Kind::CutShort},
        {"delay", Fault::Kind::Delay},    {"drop", Fault::Kind::Drop},   {"answer", Fault::Kind::Answer},
        {"lost", Fault::Kind::AnswerLost}};
    std::string kind = entry.value("fault", "");
    bool known = false;
    for (const auto& [name, k] : kinds)
      if (kind == name) fault.kind = k, known = true;
    if (!known) return bad(i, "\"fault\" must be refuse, error, cut, delay, drop, lost or answer");
    if (auto times = entry.find("times"); times != entry.end()) {
      // "always" and any negative integer both become -1 (-5 gives -1); 0, text other than
      // "always" and fractions such as 1.5 are refused.
      if (times->is_string() && times->get<std::string>() == "always") fault.times = -1;
      else if (times->is_number_integer() && times->get<long>() != 0)
        fault.times = static_cast<int>(std::max<long>(times->get<long>(), -1));
      else return bad(i, "\"times\" must be a non-zero whole number or \"always\"");
    }
    if (auto message = entry.find("message"); message != entry.end()) {
      if (!message->is_string()) return bad(i, "\"message\" is not text");
      fault.message = message->get<std::string>();
    }
    // "seconds" is read only for a delay and ignored for every other kind; both ends of the range,
    // 0 and 60, are accepted.
    if (fault.kind == Fault::Kind::Delay) {
      auto seconds = entry.find("seconds");
      if (seconds == entry.end() || !seconds->is_number() || seconds->get<double>() < 0 || seconds->get<double>() > 60)
        return bad(i, "a delay needs \"seconds\" from 0 to 60");
      fault.seconds = seconds->get<double>();
    }
    // The envelope is kept exactly as given, even null or a non-object, because malformed answers
    // are the point of this kind.
    if (fault.kind == Fault::Kind::Answer) {
      auto envelope = entry.find("envelope");
      if (envelope == entry.end()) return bad(i, "an answer needs its \"envelope\"");
      fault.envelope = *envelope;
    }
    plan.add(endpoint->get<std::string>(), fault);
  }
  return plan;
}

fnd::Result<FaultPlan> FaultPlan::load(const std::filesystem::path& file) {
  // Error code 21 marks an unreadable or malformed file, and 20 a well-formed list whose content
  // is wrong.
  std::ifstream in(file, std::ios::binary);
  if (!in) return fnd::Error{"devserver", 21, "cannot read the fault plan " + file.string()};
  std::stringstream buf;
  buf << in.rdbuf();
  fnd::Value list = fnd::Value::parse(buf.str(), nullptr, /*allow_exceptions=*/false);
  if (list.is_discarded()) return fnd::Error{"devserver", 21, file.string() + " is not well-formed JSON"};
  return fromJSON(list);
}

}  // namespace devserver
