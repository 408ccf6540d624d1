#pragma once
// The small JSON files in which stand-ins keep what they were given across runs (grants, posts,
// share requests): an object with a "version" beside the stand-in's own fields, in an
// owner-only file of an owner-only folder. A file that does not read is moved aside to
// "<file>.corrupt", for a person to look at, and the stand-in starts empty.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"

namespace svc {

class StandInStateFile {
 public:
  // `what` names the state in errors ("WeChat client state"); they are of `domain` and `code`.
  StandInStateFile(std::filesystem::path file, int version, std::string what, std::string domain, long code);

  const std::filesystem::path& path() const { return file_; }

  // Hands the state object to `read`, which takes its fields and throws fnd::Value::exception
  // at one that is missing or of the wrong type. Nothing happens without a file. When the file
  // cannot be read, is not an object of this version, or `read` throws, `reset` empties what
  // `read` may have taken, the file is moved aside, and the error says so.
  std::optional<fnd::Error> load(const std::function<void(const fnd::Value&)>& read,
                                 const std::function<void()>& reset) const;
  // Writes `state` with the version, owner-only (2-space JSON; invalid UTF-8 replaced).
  fnd::Status save(fnd::Value state) const;

 private:
  std::filesystem::path file_;
  int version_;
  std::string what_;
  std::string domain_;
  long code_;
};

}  // namespace svc
