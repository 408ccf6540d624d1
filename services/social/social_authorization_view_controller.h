#pragma once
// The stand-in service's "platform page": the screen a social platform would show to let the
// user grant the app access. It names the platform, offers one button per test account
// ("authorise as ...") and a cancel button, and tells its owner which was chosen. Main thread.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/ui/controllers/view_controller.h"

namespace svc {

class SocialAuthorizationViewController : public ui::ViewController {
 public:
  // Which account button was tapped (its index), or none for cancel.
  using Choice = std::function<void(std::optional<size_t> account)>;

  // `platformName` as people know it ("新浪微博"), the account names the buttons offer, the
  // platform's colour, and what a tap does (it does not close the page: the owner does).
  SocialAuthorizationViewController(std::string platformName, std::vector<std::string> accountNames, gfx::Color color,
                                    Choice choice);

  std::string className() const override { return "SocialAuthorizationViewController"; }
  void viewDidLoad() override;

  // Accessibility identifiers of the buttons: "social.authorize.<index>" and "social.cancel".
  static std::string authorizeButtonIdentifier(size_t index);
  static constexpr const char kCancelButtonIdentifier[] = "social.cancel";

 private:
  std::string platformName_;
  std::vector<std::string> accountNames_;
  gfx::Color color_;
  Choice choice_;
};

}  // namespace svc
