/*
 * Session data tasks load through UrlLoader on a LoaderQueues loader and deliver their single
 * result on the session's delegate queue. A task goes from suspended to running on resume and to
 * canceling on cancel, and becomes completed only when its delivery runs on the delegate queue.
 * The mutex guards state, completion and loader handle, and an atomic flag carries cancellation to
 * the running load's poll. complete delivers at most once, whoever calls it first.
 */
#include "platform/network/UrlSession.h"

#include "platform/network/LoaderQueues.h"
#include "platform/network/UrlErrorCode.h"
#include "platform/network/UrlLoader.h"

#include <mutex>

namespace platform {

namespace {

// Shared by the tasks of every session in the process, starting at 1.
std::atomic<std::uint64_t> nextTaskIdentifier{1};

class DataTask final : public UrlSessionDataTask {
public:
    DataTask(UrlRequest request, UrlSession::Completion completion, std::shared_ptr<DispatchQueue> delegateQueue)
        : request_(std::move(request)), completion_(std::move(completion)), delegateQueue_(std::move(delegateQueue)),
          identifier_(nextTaskIdentifier.fetch_add(1)) {}

    void resume() override {
        {
            std::lock_guard lock(mutex_);
            if (state_ != State::suspended) return;
            state_ = State::running;
        }
        auto self = std::static_pointer_cast<DataTask>(shared_from_this());
        // The queued work holds self, so the task lives until it runs; a cancel that lands before
        // the loader starts is answered there without loading.
        auto freeLoader = LoaderQueues::async([self] {
            if (self->cancelled_.load()) {
                self->complete(UrlLoadResult::failure(UrlErrorCode::cancelled, self->request_.url, "cancelled"));
                return;
            }
            self->complete(UrlLoader::load(self->request_, [self] { return self->cancelled_.load(); }));
        });
        // The same window as in UrlLoader::start: the handle is stored only after async returns,
        // so a cancel in between found none, and resume frees the loader itself.
        bool cancelledMeanwhile = false;
        {
            std::lock_guard lock(mutex_);
            cancelledMeanwhile = state_ == State::canceling;
            if (!cancelledMeanwhile) freeLoader_ = freeLoader;
        }
        if (cancelledMeanwhile) freeLoader();
    }

    void cancel() override {
        bool completeNow = false;
        {
            std::lock_guard lock(mutex_);
            if (state_ == State::completed || state_ == State::canceling) return;
            completeNow = state_ == State::suspended;  // nothing runs that would complete it
            state_ = State::canceling;
        }
        // Set after the state change and before the loader is freed, so both the load's poll and
        // complete see it.
        cancelled_.store(true);
        if (completeNow) {
            complete(UrlLoadResult::failure(UrlErrorCode::cancelled, request_.url, "cancelled"));
            return;
        }
        LoaderQueues::Cancel freeLoader;
        {
            std::lock_guard lock(mutex_);
            // Moved out, so the handle is called at most once, and always outside the lock.
            freeLoader = std::move(freeLoader_);
        }
        if (freeLoader) freeLoader();
    }

    State state() const override {
        std::lock_guard lock(mutex_);
        return state_;
    }
    const UrlRequest& originalRequest() const override { return request_; }
    std::uint64_t taskIdentifier() const override { return identifier_; }

private:
    // Called once by whoever ends the task; later calls are ignored.
    void complete(UrlLoadResult result) {
        UrlSession::Completion completion;
        {
            std::lock_guard lock(mutex_);
            if (delivered_) return;
            delivered_ = true;
            completion = std::move(completion_);
        }
        // A load that finished after cancel() still reports the cancellation.
        if (cancelled_.load() && !(result.error && result.error->code() == UrlErrorCode::cancelled))
            result = UrlLoadResult::failure(UrlErrorCode::cancelled, request_.url, "cancelled");
        // The delivery holds the task until it runs; state() reads running or canceling until
        // then.
        auto self = shared_from_this();
        delegateQueue_->async([self, this, completion = std::move(completion), result = std::move(result)]() mutable {
            {
                std::lock_guard lock(mutex_);
                state_ = State::completed;
            }
            if (!completion) return;
            // An error wins: any response or partial body carried with it is dropped and the
            // completion gets only the error.
            if (result.error)
                completion(std::nullopt, std::nullopt, std::move(result.error));
            else
                completion(std::move(result.data), std::move(result.response), std::nullopt);
        });
    }

    const UrlRequest request_;
    UrlSession::Completion completion_;
    const std::shared_ptr<DispatchQueue> delegateQueue_;
    const std::uint64_t identifier_;
    mutable std::mutex mutex_;
    State state_ = State::suspended;
    bool delivered_ = false;
    std::atomic<bool> cancelled_{false};
    LoaderQueues::Cancel freeLoader_;  // while the load runs: frees its loader when the task is cancelled
};

class Session final : public UrlSession {
public:
    explicit Session(std::shared_ptr<DispatchQueue> delegateQueue) : delegateQueue_(std::move(delegateQueue)) {}

    std::shared_ptr<UrlSessionDataTask> dataTask(UrlRequest request, Completion completion) override {
        return std::make_shared<DataTask>(std::move(request), std::move(completion), delegateQueue_);
    }
    std::shared_ptr<DispatchQueue> delegateQueue() const override { return delegateQueue_; }

private:
    const std::shared_ptr<DispatchQueue> delegateQueue_;
};

} // namespace

std::shared_ptr<UrlSession> UrlSession::shared() {
    // Made on first use and never destroyed, so it outlives static destruction.
    static auto* instance = new std::shared_ptr<UrlSession>(make());
    return *instance;
}

std::shared_ptr<UrlSession> UrlSession::make(std::shared_ptr<DispatchQueue> delegateQueue) {
    // With no queue given, a serial delegate queue is made for this session.
    if (!delegateQueue) delegateQueue = DispatchQueue::makeSerial("velmora.url-session");
    return std::make_shared<Session>(std::move(delegateQueue));
}

} // namespace platform
