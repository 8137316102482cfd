/*
 * Picks the concrete queue type by backend kind: ManualQueue under the manual backend,
 * ThreadedQueue otherwise.
 */
#include "platform/dispatch/DispatchQueue.h"

#include "platform/dispatch/DispatchContext.h"
#include "platform/dispatch/ManualQueue.h"
#include "platform/dispatch/ThreadedQueue.h"

namespace platform {

std::shared_ptr<DispatchQueue> DispatchQueue::main() {
    // Made once with the backend chosen at that moment; never destroyed (threads may outlive exit).
    static auto* queue = new std::shared_ptr<DispatchQueue>(
        dispatch::backendKind() == dispatch::BackendKind::manual
            ? std::shared_ptr<DispatchQueue>(std::make_shared<dispatch::ManualQueue>("main"))
            : dispatch::ThreadedQueue::makeMain());
    return *queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::makeSerial(std::string label) {
    // Checked on each call, unlike main(), so each serial queue follows the backend that is
    // current when it is made.
    if (dispatch::backendKind() == dispatch::BackendKind::manual) {
        return std::make_shared<dispatch::ManualQueue>(std::move(label));
    }
    return dispatch::ThreadedQueue::makeSerial(std::move(label));
}

// Compares cached thread ids, so it is true only on the thread recorded by setMainThread, or on
// the initial thread before any is recorded.
bool isMainThread() { return dispatch::currentThreadId() == dispatch::mainThreadId(); }

} // namespace platform
