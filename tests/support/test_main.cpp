#include <gtest/gtest.h>

#include "platform/foundation/run_loop.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  // The last test's background work (an image still decoding, a cache write) must end before
  // the process takes its globals down under it.
  fnd::RunLoop::main().resetToVirtualClock();
  return result;
}
