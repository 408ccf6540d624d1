/*
 * Walks argv once, sorting each argument into a switch, a valued option that takes the next
 * argument, help, or the first problem. It stops at help or at that problem.
 */
#include "platform/foundation/command_line.h"

#include <algorithm>

namespace fnd {

CommandLine CommandLine::read(int argc, const char* const* argv, std::initializer_list<std::string_view> switches,
                              std::initializer_list<std::string_view> valued) {
  const auto among = [](std::initializer_list<std::string_view> names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  CommandLine line;
  // Starts at 1 to skip the program name.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      line.helpAsked = true;
      break;
    }
    if (among(switches, arg)) {
      line.options.push_back({arg, {}});
    } else if (!among(valued, arg)) {
      // An empty argument (an unset shell variable, quoted) is still shown as one.
      const bool option = arg.size() > 1 && arg[0] == '-';
      // A lone "-" is too short to count as an option, so it is reported as an unexpected
      // argument.
      line.problem = option ? "unknown option " + arg : "unexpected argument " + (arg.empty() ? "\"\"" : arg);
      break;
    } else if (i + 1 >= argc) {
      line.problem = arg + " needs a value";
      break;
    } else {
      // Advancing i here means the consumed value is skipped on the next turn of the loop.
      line.options.push_back({arg, argv[++i]});
    }
  }
  return line;
}

}  // namespace fnd
