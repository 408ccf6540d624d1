/*
 * Cuts [0, count) into fixed-size chunks and hands them to the global queue's concurrentPerform; a
 * lone chunk runs inline.
 */
#include "platform/foundation/parallel_for.h"

#include <algorithm>

#include "platform/foundation/dispatch_queue.h"

namespace fnd {

void parallelFor(size_t count, size_t grain, const std::function<void(size_t begin, size_t end)>& body) {
  if (count == 0) return;
  grain = std::max<size_t>(grain, 1);
  // Ceiling division that cannot overflow: count 10 and grain 4 give 9/4+1 = 3 chunks, [0,4) [4,8)
  // [8,10).
  const size_t chunks = (count - 1) / grain + 1;
  if (chunks == 1) {
    body(0, count);
    return;
  }
  DispatchQueue::concurrentPerform(chunks, [&](size_t chunk) {
    const size_t begin = chunk * grain;
    body(begin, std::min(count, begin + grain));
  });
}

size_t grainForWorkers(size_t count, size_t minimum, size_t chunksPerThread) {
  // Plus one counts the calling thread: 3 workers, 4 chunks each and count 1000 give 16 chunks and
  // a grain of 63, unless minimum is larger.
  const size_t threads = size_t(DispatchQueue::globalWorkerCount()) + 1;
  const size_t chunks = threads * std::max<size_t>(chunksPerThread, 1);
  return std::max({(count + chunks - 1) / chunks, minimum, size_t(1)});
}

}  // namespace fnd
