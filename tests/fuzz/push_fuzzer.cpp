// libFuzzer entry: arbitrary bytes as a remote notification's payload, read as the phone hands
// it over and delivered to the app in the background, where the push manager opens the screen
// it names. A payload must be refused with a clear error or handled without harm; the app is
// brought back to its launch state after each.
#include <string>

#include "platform/ui/core/application.h"
#include "tests/fuzz/app_world.h"
#include "tests/fuzz/fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto app = kvfuzz::launchedApp();
  auto payload = ui::parseRemoteNotificationPayload(kvfuzz::text(data, size));
  if (!payload.ok()) {
    kvfuzz::check(!payload.error().message.empty(), "a payload refused without a reason");
    return 0;
  }
  kvfuzz::check(payload->is_object(), "a payload that is not an object was accepted");
  kvfuzz::check(app->deliverRemoteNotification(*payload), "a registered app did not take a push");
  kvfuzz::settleAndReset();
  return 0;
}
