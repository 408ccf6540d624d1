#pragma once
// A parallel loop over a range cut into chunks, on the global queue's workers
// (DispatchQueue::concurrentPerform): for work on large buffers, split by rows.
#include <cstddef>
#include <functional>

namespace fnd {

// Calls `body(begin, end)` for consecutive chunks that together cover [0, count) exactly once,
// and returns when every chunk has run. The chunks depend on `count` and `grain` alone (each
// `grain` long, the last maybe shorter; a grain of 0 counts as 1), never on how many threads
// take part, so a body that writes only its own chunk gives the same result on one core or on
// all. One chunk runs on the calling thread without waking a worker; more run side by side
// there and on idle workers, as concurrentPerform does (so global-queue work may call it).
// `body` must be safe to run on several threads at once; an exception it throws is rethrown
// here after the other chunks ran. Any thread.
void parallelFor(size_t count, size_t grain, const std::function<void(size_t begin, size_t end)>& body);

// A grain for `count` items that gives each worker (and the caller) about `chunksPerThread`
// chunks, but never fewer than `minimum` items a chunk: splitting costs a few microseconds per
// chunk, so small work stays in one piece. For callers whose result does not depend on the
// cut (each item written alone), as the cut then follows the machine's core count.
size_t grainForWorkers(size_t count, size_t minimum, size_t chunksPerThread = 4);

}  // namespace fnd
