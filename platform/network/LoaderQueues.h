#pragma once
// The serial queues blocking loads run on: a few, taken in turn, so several loads proceed at
// once while a slow server holds only its own queue. Under the threaded dispatch backend each
// load runs on a thread of its own that the queue's worker joins, and the process's exit waits
// for the loads in flight first: the network and TLS libraries keep per-thread state that a
// thread releases as it ends, so no loader thread may still be ending while exit tears those
// libraries down. Under the manual backend loads run when the test pumps. Any thread.
#include "platform/dispatch/DispatchQueue.h"

#include <memory>

namespace platform {

class LoaderQueues {
public:
    static std::shared_ptr<DispatchQueue> next();
};

} // namespace platform
