#pragma once
// The serial queues blocking loads run on: a few, taken in turn, so several loads proceed at
// once while a slow server holds only its own queue. Under the threaded dispatch backend each is
// a worker thread; under the manual backend loads run when the test pumps. Any thread.
#include "platform/dispatch/DispatchQueue.h"

#include <memory>

namespace platform {

class LoaderQueues {
public:
    static std::shared_ptr<DispatchQueue> next();
};

} // namespace platform
