// libFuzzer entry: arbitrary bytes as a link opened in the app (the phone's "open in app", a
// share callback, the program's --launch-url). The text is read as a URL, whose own text must
// read back as the same URL, and handed to the app, which opens the screen an in-app link names;
// the app is brought back to its launch state after each.
#include <string>

#include "platform/foundation/url.h"
#include "platform/ui/core/application.h"
#include "tests/fuzz/app_world.h"
#include "tests/fuzz/fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto app = kvfuzz::launchedApp();
  const std::string text(kvfuzz::text(data, size));
  auto url = fnd::URL::parse(text);
  if (url.ok()) {
    const std::string written = url->absoluteString();
    auto again = fnd::URL::parse(written);
    if (!again.ok() || again->absoluteString() != written)
      kvfuzz::fail("a URL's own text does not read back: " + written);
  }
  app->handleOpenURL(text);
  kvfuzz::settleAndReset();
  return 0;
}
