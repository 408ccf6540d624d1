/*
 * Presents the phone-login page in a navigation controller and relays its result to this
 * coordinator's stored completion.
 */
#include "account/KavelinLoginManager.h"

#include "account/KavelinLoginViewController.h"
#include "platform/ui/controllers/navigation_controller.h"

namespace kv {

void KavelinLoginManager::loginKavelinAccountWithPhone(const std::shared_ptr<ui::ViewController>& presenter,
                                                       Completion completion) {
  // Without a new completion, the earlier one stays. The relay reads the stored handler only when
  // the page reports, so the handler of a later call hears the result of a page presented earlier.
  if (completion) loginCompletionBlock_ = std::move(completion);
  if (!presenter) return;
  auto page = std::make_shared<KavelinLoginViewController>();
  // The relay keeps this coordinator alive while the page holds it.
  page->loginCompletion([self = shared_from_this()](bool success, const std::optional<fnd::Error>& error) {
    if (self->loginCompletionBlock_) self->loginCompletionBlock_(success, error);
  });
  presenter->presentViewController(ui::NavigationController::withRootViewController(page), true);
}

}  // namespace kv
