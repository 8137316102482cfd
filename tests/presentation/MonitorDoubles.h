#pragma once
// Doubles for the slide-change monitor and the presentation source tests: a source whose slide
// the test sets, a host with a recording logger and an atomic open-window flag, and a delegate
// that records its reports. Thread-safe where ticks reach them.
#include "framework/presentation/host/PresentationHostProtocol.h"
#include "framework/presentation/monitor/PresentationChangeEventHandlerProtocol.h"
#include "framework/presentation/source/PresentationSource.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velmora::testing {

class FakePresentationSource final : public PresentationSource {
public:
    explicit FakePresentationSource(std::string identifier) : metadata_(std::move(identifier)) {}

    void setSlide(std::shared_ptr<const SlideDetailsProtocol> slide) {
        std::lock_guard lock(mutex_);
        slide_ = std::move(slide);
    }
    // Runs on the monitor's queue before the slide is handed out.
    void setOnRead(std::function<void()> onRead) {
        std::lock_guard lock(mutex_);
        onRead_ = std::move(onRead);
    }
    bool wasAsked() const { return asked_.load(); }
    void clearAsked() { asked_.store(false); }

    const PresentationSourceMetadata& metadata() const override { return metadata_; }
    PresentationMetadataList openPresentations() const override { return {}; }
    std::shared_ptr<const SlideDetailsProtocol> currentSlide() const override {
        asked_.store(true);
        std::function<void()> onRead;
        {
            std::lock_guard lock(mutex_);
            onRead = onRead_;
        }
        if (onRead) onRead();
        std::lock_guard lock(mutex_);
        return slide_;
    }
    void activatePresentation(std::shared_ptr<const SlideDetailsProtocol>, PresentationAction) const override {}
    // Whether the tracked slide's application still plays its show while a poll window covers it.
    void setPresenting(bool presenting) { presenting_.store(presenting); }
    bool isPresenting(const SlideDetailsProtocol&) const override { return presenting_.load(); }
    std::shared_ptr<const DisplaySetProtocol> screens(SlideSourceId) const override {
        return std::make_shared<DisplaySet>(ClassifiedWindows{});
    }

private:
    const PresentationSourceMetadata metadata_;
    mutable std::mutex mutex_;
    std::shared_ptr<const SlideDetailsProtocol> slide_;
    std::function<void()> onRead_;
    mutable std::atomic<bool> asked_{false};
    std::atomic<bool> presenting_{true};
};

class RecordingLogger final : public LoggerProtocol {
public:
    void log(LogLevel, const platform::Object&, const std::string& message) const override {
        std::lock_guard lock(mutex_);
        messages_.push_back(message);
    }
    std::vector<std::string> messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        messages_.clear();
    }

private:
    mutable std::mutex mutex_;
    mutable std::vector<std::string> messages_;
};

class FakeHost final : public PresentationHostProtocol {
public:
    std::shared_ptr<const LoggerProtocol> logger() const override { return recordingLogger; }
    std::shared_ptr<PresentationChangeEventHandlerProtocol> presentationChangeEventHandler() const override {
        return monitor.lock();
    }
    bool isPollWindowSetOpen() const override { return windowSetOpen.load(); }

    std::shared_ptr<RecordingLogger> recordingLogger = std::make_shared<RecordingLogger>();
    std::weak_ptr<PresentationChangeEventHandlerProtocol> monitor;
    std::atomic<bool> windowSetOpen{false};
};

// Reports as text: "K4" slide 4 from the source whose identifier starts with K, "-K" no slide
// from that source, "--" neither.
class RecordingDelegate final : public PresentationChangeEventHandlerDelegate {
public:
    void handler(PresentationChangeEventHandlerProtocol&, std::shared_ptr<const SlideDetailsProtocol> slide,
                 std::shared_ptr<const PresentationSource> source) override {
        std::string report = slide ? std::string(1, letterOf(source)) + std::to_string(slide->number())
                                   : std::string("-") + letterOf(source);
        reports.push_back(report);
        if (onReport) onReport(report);
    }

    std::vector<std::string> reports;
    std::function<void(const std::string&)> onReport;

private:
    static char letterOf(const std::shared_ptr<const PresentationSource>& source) {
        if (!source) return '-';
        const auto& id = source->metadata().identifier;
        return id.find("Keynote") != std::string::npos ? 'K' : 'P';
    }
};

} // namespace velmora::testing
