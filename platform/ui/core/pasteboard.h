#pragma once
// The phone's general pasteboard: the text last copied ("copy link" and the like), kept for the
// rest of the environment. Main thread only.
#include <memory>
#include <optional>
#include <string>

namespace ui {

class Pasteboard {
 public:
  // The general pasteboard of the current environment, made empty on first use.
  static std::shared_ptr<Pasteboard> general();

  // The text copied last; none before anything was copied.
  const std::optional<std::string>& string() const { return string_; }
  void setString(std::string text) { string_ = std::move(text); }

 private:
  std::optional<std::string> string_;
};

}  // namespace ui
