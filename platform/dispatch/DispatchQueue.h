#pragma once
// Serial queues and the main queue. Work on one queue runs one item at a time in FIFO order;
// asyncAfter always runs on a later turn, FIFO among equal deadlines; a past deadline counts as
// now, and work for DispatchTime::distantFuture() (or any deadline past the clock's range) never
// runs: it is released at once, on the calling thread. sync from another thread
// waits for the target queue; sync onto the main queue from the main thread (or onto a queue
// from its own thread) runs inline. Any thread.
#include "platform/dispatch/DispatchTime.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

using DispatchWork = std::function<void()>;

class DispatchQueue {
public:
    virtual ~DispatchQueue() = default;
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    static std::shared_ptr<DispatchQueue> main();
    static std::shared_ptr<DispatchQueue> makeSerial(std::string label);

    virtual const std::string& label() const = 0;
    virtual void async(DispatchWork work) = 0;
    virtual void asyncAfter(DispatchTime deadline, DispatchWork work) = 0;
    virtual void sync(const DispatchWork& work) = 0;
    // True while the calling thread runs work of this queue.
    virtual bool isCurrent() const = 0;

protected:
    DispatchQueue() = default;
};

// True on the thread that runs the main queue.
bool isMainThread();

} // namespace platform
