#pragma once
// A logger that keeps every record in memory: level, the sender's type name and the message.
// Thread-safe.
#include "framework/core/logging/LoggerProtocol.h"

#include <mutex>
#include <string>
#include <vector>

namespace velmora::testing {

class FakeLogger final : public LoggerProtocol {
public:
    struct Record {
        LogLevel level;
        std::string sender;
        std::string message;
    };

    void log(LogLevel level, const platform::Object& sender, const std::string& message) const override {
        std::lock_guard lock(mutex_);
        records_.push_back({level, platform::typeName(sender), message});
    }

    std::vector<Record> records() const {
        std::lock_guard lock(mutex_);
        return records_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::vector<Record> records_;
};

} // namespace velmora::testing
