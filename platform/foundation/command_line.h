#pragma once
// A program's command line, read against the options the program knows: switches ("--name")
// and options that take the argument after them as their value ("--name VALUE").
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

struct CommandLine {
  struct Option {
    std::string name;   // as given, "--home"
    std::string value;  // empty for a switch
  };

  // The options in the order given. A program checks their values itself.
  std::vector<Option> options;
  // --help or -h came before any argument was refused; what follows it is not read.
  bool helpAsked = false;
  // The first argument refused, named: "unknown option --x" (with or without a value after
  // it), "--x needs a value" (the last argument), or "unexpected argument x" (no option at all).
  // Empty when there is none.
  std::string problem;

  // Reads argv[1] to argv[argc - 1]. A value is the next argument whatever it looks like, so
  // "--clock-offset -5" and "--home --help" give values. Any thread.
  static CommandLine read(int argc, const char* const* argv, std::initializer_list<std::string_view> switches,
                          std::initializer_list<std::string_view> valued);
};

}  // namespace fnd
