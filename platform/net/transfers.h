#pragma once
// What every HTTP transfer of the process runs on.

namespace net {

// Loads what transfers run on (curl, which is otherwise loaded by the first transfer) on a
// thread of its own, for a program about to make requests: the loading then goes on beside the
// program's start instead of holding up, at the first request, whatever else on the main thread
// needs the dynamic loader meanwhile. Any thread.
void prepareTransfers();

}  // namespace net
