#pragma once
// The phone login's coordinator: presents the phone-login page (KavelinLoginViewController) in
// a navigation controller over a screen and hands its result on. It lives as long as the page
// it presented. Main thread only.
#include <functional>
#include <memory>
#include <optional>

#include "platform/foundation/result.h"

namespace ui {
class ViewController;
}

namespace kv {

class KavelinLoginManager : public std::enable_shared_from_this<KavelinLoginManager> {
 public:
  using Completion = std::function<void(bool success, const std::optional<fnd::Error>& error)>;

  // Stores `completion` when one is given, then presents a new phone-login page, animated,
  // over `presenter`, relaying the page's result to the stored handler. Nothing is presented
  // without a presenter (or when it cannot present now).
  void loginKavelinAccountWithPhone(const std::shared_ptr<ui::ViewController>& presenter, Completion completion);

  const Completion& loginCompletionBlock() const { return loginCompletionBlock_; }

 private:
  Completion loginCompletionBlock_;
};

}  // namespace kv
