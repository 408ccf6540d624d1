#pragma once
// The script runner of the headless program: reads a script of one command per line (the
// language is described in README.md here) and carries it out with a Driver. Main thread only.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/automation/driver.h"
#include "platform/foundation/result.h"

namespace automation {

// Errors of a script carry this domain and the number of the line at fault (from 1) as code;
// their message starts with "line N: ".
inline constexpr char kScriptErrorDomain[] = "automation.script";

class ScriptRunner {
 public:
  // A runner acting through `driver` (which must outlive it), writing snapshots and dumps
  // under `outputFolder` (created when the first file is written).
  ScriptRunner(Driver& driver, std::filesystem::path outputFolder);

  // Reads the whole script first: an unknown command, a missing or extra argument, a number
  // that does not read, a bad quoted text or a file path that leaves the output folder
  // (absolute, or with a ".." part) fails before anything runs. Then runs the lines in order
  // and stops at the first that fails. Either failure names its line and what went wrong.
  // Main thread, outside run loop tasks.
  fnd::Status run(std::string_view script);
  // run() over the content of the file at `script`; the files error when it cannot be read.
  // Main thread, outside run loop tasks.
  fnd::Status runFile(const std::filesystem::path& script);

  const std::filesystem::path& outputFolder() const { return outputFolder_; }

  // Where the runner reports what a script learns without failing (what an open-url opened),
  // one line at a time (no line break), each starting with "line N: ". Standard
  // error by default; an empty function silences it. Main thread.
  using LogSink = std::function<void(const std::string& line)>;
  void setLog(LogSink sink) { log_ = std::move(sink); }

 private:
  friend struct ScriptCommands;
  // The place of `relative` inside the output folder, with its folders created; an error when
  // the path (after following links already on disk) would end up outside the folder.
  fnd::Result<std::filesystem::path> outputPath(const std::filesystem::path& relative) const;

  void log(const std::string& line) const;

  Driver& driver_;
  std::filesystem::path outputFolder_;
  LogSink log_;
};

}  // namespace automation
