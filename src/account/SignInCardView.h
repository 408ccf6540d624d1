#pragma once
// The card that offers the ways of signing in when a member action needs a login: one button
// per social platform of the login and sharing service and a cancel button, over a dimmed
// window. A tap on a platform closes the card and starts that platform's login shortly after.
// Main thread only.
#include <memory>
#include <string>

#include "platform/ui/view.h"

namespace kv {

class SignInCardView : public ui::View {
 public:
  // The delay between the tap and the start of the login, in seconds.
  static constexpr double kLoginDelay = 0.3;

  // A card covering the main screen.
  static std::shared_ptr<SignInCardView> make();
  SignInCardView();  // use make()

  std::string className() const override { return "SignInCardView"; }

  // Adds the card on top of the key window. False (nothing shown) without a key window.
  bool show();
  // Takes the card off the screen.
  void hide();

  // Accessibility identifier of the button of `platform` ("sina", "wxsession", "qq"), and of
  // the cancel button.
  static std::string buttonIdentifier(const std::string& platform);
  static constexpr const char kCancelIdentifier[] = "signin.cancel";

 private:
  void build();
  void choose(const std::string& platform);
};

}  // namespace kv
