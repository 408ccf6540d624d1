#pragma once
// Faults on demand: per endpoint, the next N requests (or every one) are answered with a
// refusal, an HTTP 500, a body cut short, a delay, a dropped connection, a lost answer or an
// answer of the plan's own (an empty token, a malformed envelope), so tests and headless scripts
// can show how the app takes them. A fault other than a delay or a lost answer answers in place
// of the endpoint: the store does not change.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"

namespace devserver {

struct Fault {
  enum class Kind {
    Refuse,      // status false with `message`, HTTP 200
    Error,       // HTTP 500 with a status-false envelope
    CutShort,    // headers promise a body that stops half-way, then the connection closes
    Delay,       // the normal answer after `seconds`
    Drop,        // the connection closes before any answer
    Answer,      // `envelope` as the answer, whatever it holds (HTTP 200)
    AnswerLost,  // carried out, then the connection closes before the answer
  };
  Kind kind = Kind::Error;
  // How many requests it applies to; negative: every request from now on.
  int times = 1;
  std::string message = "服务器繁忙，请稍后再试";
  double seconds = 0;
  fnd::Value envelope = nullptr;
};

// Thread-safe: tests change it while the server answers.
class FaultPlan {
 public:
  FaultPlan() = default;
  FaultPlan(const FaultPlan& other);
  FaultPlan& operator=(const FaultPlan& other);

  // Adds a fault for `endpoint` ("timeline", or "*" for every endpoint). Faults of one
  // endpoint apply in the order added, those of "*" after the endpoint's own.
  void add(const std::string& endpoint, Fault fault);
  void clear();
  // The fault for this request of `endpoint`, counted as used; none when the request is to be
  // answered normally.
  std::optional<Fault> take(const std::string& endpoint);
  // Whether a fault added for exactly `endpoint` is still to be used: a test knows by it that a
  // request has reached the server.
  bool pending(const std::string& endpoint) const;

  // A plan from its JSON form, a list of
  //   {"endpoint": "timeline", "fault": "refuse" | "error" | "cut" | "delay" | "drop" | "lost" | "answer",
  //    "times": 2 (optional, default 1; "always" or a negative number: every request),
  //    "message": "..." (refuse), "seconds": 1.5 (delay, at most 60),
  //    "envelope": any JSON (answer: sent as the body, as it is)}
  static fnd::Result<FaultPlan> fromJSON(const fnd::Value& list);
  static fnd::Result<FaultPlan> load(const std::filesystem::path& file);

 private:
  struct Entry {
    std::string endpoint;
    Fault fault;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace devserver
