#pragma once
// Regular expressions over UTF-8 text, on ICU's engine (ICU's pattern syntax; letters, case
// and classes by Unicode's rules). Matches are reported as UTF-8 byte ranges of the text
// searched, so they can be used as attributed-string ranges directly.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/result.h"

namespace fnd {

class RegularExpression {
 public:
  // Options, or-ed together.
  using Options = unsigned;
  static constexpr Options kNone = 0;
  // Letters match in any case (Unicode case folding: "straße" matches "STRASSE" only where ICU
  // folds it, "É" matches "é").
  static constexpr Options kCaseInsensitive = 1u << 0;

  // A byte range [location, location + length) of the text searched.
  struct Match {
    size_t location = 0;
    size_t length = 0;
    friend bool operator==(const Match&, const Match&) = default;
  };

  // `text` as a pattern that matches exactly `text`: every character that means something in
  // a pattern is escaped (any ASCII character that is not a letter or digit gets a backslash).
  // Any thread.
  static std::string escapedPattern(std::string_view text);

  // Compiles `pattern` (UTF-8). An error in the domain "RegularExpression" naming the ICU
  // failure for a pattern that does not compile or is not UTF-8. Any thread.
  static Result<RegularExpression> make(std::string_view pattern, Options options = kNone);

  // Every match in `text`, left to right, not overlapping; an empty match is reported and the
  // search goes on one character later. Bytes that are not UTF-8 never match a letter. Safe to
  // call from several threads at once on the same expression.
  std::vector<Match> matches(std::string_view text) const;
  // The leftmost match in `text`, or none; the search stops there. Same rules as matches().
  std::optional<Match> firstMatch(std::string_view text) const;

  const std::string& pattern() const { return pattern_; }
  Options options() const { return options_; }

 private:
  struct Compiled;
  RegularExpression(std::string pattern, Options options, std::shared_ptr<const Compiled> compiled);
  // Calls `found` with each match left to right until it returns false.
  void search(std::string_view text, const std::function<bool(const Match&)>& found) const;

  std::string pattern_;
  Options options_ = kNone;
  std::shared_ptr<const Compiled> compiled_;
};

}  // namespace fnd
