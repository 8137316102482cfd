/*
 * Test doubles for the slide-change monitor and the factory that builds it. The monitor appends
 * the name of each lifecycle call to `calls` in order: `begin` sets `active`, `stop` and `quit`
 * clear it, and `pause` and `resume` leave it unchanged. The factory owns one monitor and returns
 * that same instance from every call. Each call overwrites the monitor's `sources` with the
 * sources passed in, so a test can inspect the monitor it was given and the sources it was last
 * built with.
 */
#pragma once
// A slide-change monitor that only records what it is asked, and its factory. Main thread.
#include "framework/presentation/monitor/PresentationChangeEventHandlerFactoryProtocol.h"
#include "framework/presentation/monitor/PresentationChangeEventHandlerProtocol.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora::testing {

class FakePresentationChangeEventHandler final : public PresentationChangeEventHandlerProtocol {
public:
    // The delegate is held weakly, so this returns null once its owner has released it.
    std::shared_ptr<PresentationChangeEventHandlerDelegate> delegate() const override { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PresentationChangeEventHandlerDelegate> delegate) override {
        delegate_ = std::move(delegate);
    }
    bool isActive() const override { return active; }
    void begin() override {
        calls.push_back("begin");
        active = true;
    }
    void stop() override {
        calls.push_back("stop");
        active = false;
    }
    void quit() override {
        calls.push_back("quit");
        active = false;
    }
    // Pausing is only recorded; `isActive` keeps whatever `begin`, `stop` or `quit` last set.
    void pause() override { calls.push_back("pause"); }
    void resume() override { calls.push_back("resume"); }
    // No source is ever found, whatever the name.
    std::shared_ptr<const PresentationSource> presentationSource(const std::string&) const override { return nullptr; }

    bool active = false;
    std::vector<std::string> calls;
    PresentationSources sources;

private:
    std::weak_ptr<PresentationChangeEventHandlerDelegate> delegate_;
};

// Hands out one monitor and remembers the sources it was built with.
class FakePresentationChangeEventHandlerFactory final : public PresentationChangeEventHandlerFactoryProtocol {
public:
    std::shared_ptr<PresentationChangeEventHandlerProtocol> presentationChangeEventHandler(
        PresentationSources withSources) const override {
        // The method is const but still writes through the pointer. A second call replaces the
        // sources of the first, because both calls share one monitor.
        monitor->sources = std::move(withSources);
        return monitor;
    }

    const std::shared_ptr<FakePresentationChangeEventHandler> monitor =
        std::make_shared<FakePresentationChangeEventHandler>();
};

} // namespace velmora::testing
