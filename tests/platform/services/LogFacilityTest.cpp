// The logging facility: level filter, lazy messages, writer order, whole records across threads.
#include "platform/services/ConsoleWriter.h"
#include "platform/services/LogFacility.h"
#include "platform/services/MemoryLogWriter.h"
#include "platform/services/SystemLogWriter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

using Level = LogFacility::Level;

// Appends a record one character at a time, with no lock of its own: only the facility's
// serialisation keeps two records apart.
class CharacterWriter final : public LogWriter {
public:
    void write(Level, const std::string& message) override {
        for (char c : message) text += c;
        text += '\n';
    }
    std::string text;
};

// Tags each record with its own name in a shared journal, to show the writers' order.
class JournalWriter final : public LogWriter {
public:
    JournalWriter(std::string name, std::vector<std::string>& journal) : name_(std::move(name)), journal_(journal) {}
    // The journal is held by reference and must outlive the writer; the order of entries records
    // the order in which the writers were called.
    void write(Level, const std::string& message) override { journal_.push_back(name_ + ": " + message); }

private:
    std::string name_;
    std::vector<std::string>& journal_;
};

// For example, thread 2 record 7 is "thread 2 record 7 " followed by 6000 'c' characters.
std::string recordFor(int thread, int index) {
    // Longer than a pipe's atomic write size, so only serialisation keeps it whole.
    return "thread " + std::to_string(thread) + " record " + std::to_string(index) + " " +
           std::string(6000, static_cast<char>('a' + thread % 26));
}

// A line from two interleaved records fails the parse or the comparison with the rebuilt record,
// and records out of order fail the per-thread index check.
void expectWholeRecords(const std::string& text, int threads, int perThread, const std::string& prefix = "") {
    std::vector<int> seen(threads, 0);
    std::istringstream lines(text);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        int thread = -1;
        int index = -1;
        // Skips the expected prefix by offset; the full-line comparison below then confirms the
        // prefix was really there. An ASSERT here returns from this helper only.
        ASSERT_EQ(std::sscanf(line.c_str() + prefix.size(), "thread %d record %d", &thread, &index), 2) << line.substr(0, 80);
        ASSERT_TRUE(thread >= 0 && thread < threads);
        EXPECT_EQ(line, prefix + recordFor(thread, index));
        EXPECT_EQ(index, seen[thread]++);  // each thread's records in its own order
    }
    EXPECT_EQ(count, threads * perThread);
}

TEST(LogFacilityTest, MessageIsBuiltOnlyForEnabledLevelsAndOnlyOnce) {
    auto memory = std::make_shared<MemoryLogWriter>();
    auto second = std::make_shared<MemoryLogWriter>();
    // Only warn and error are enabled, so the debug and info calls below must never run the
    // producer.
    LogFacility facility({Level::warn, Level::error}, {memory, second});
    int built = 0;
    auto producer = [&] {
        ++built;
        return std::string("built");
    };

    facility.log(Level::debug, producer);
    facility.log(Level::info, producer);
    EXPECT_EQ(built, 0);
    EXPECT_TRUE(memory->records().empty());

    facility.log(Level::error, producer);
    // Built once even though two writers receive the message.
    EXPECT_EQ(built, 1);
    EXPECT_EQ(memory->records(), (std::vector<MemoryLogWriter::Record>{{Level::error, "built"}}));
    EXPECT_EQ(second->messages(), std::vector<std::string>{"built"});
}

TEST(LogFacilityTest, WritersReceiveEachRecordInTheirOrder) {
    std::vector<std::string> journal;
    LogFacility facility({Level::info},
                         {std::make_shared<JournalWriter>("system", journal), std::make_shared<JournalWriter>("console", journal)});
    facility.log(Level::info, [] { return "one"; });
    facility.log(Level::info, [] { return "two"; });
    // Each record reaches every writer, in vector order, before the next record starts.
    EXPECT_EQ(journal, (std::vector<std::string>{"system: one", "console: one", "system: two", "console: two"}));
}

TEST(LogFacilityTest, AWriterMayLogThroughTheSameFacility) {
    auto memory = std::make_shared<MemoryLogWriter>();
    std::shared_ptr<LogFacility> facility;
    class Echo final : public LogWriter {
    public:
        explicit Echo(std::shared_ptr<LogFacility>& f) : facility_(f) {}
        void write(Level level, const std::string& message) override {
            // Logs again from inside write, so the facility must let this nested call from the
            // same thread complete rather than block on its own serialisation.
            if (level == Level::info) facility_->log(Level::debug, [&] { return "echo " + message; });
        }

    private:
        // Held by reference because the facility is assigned only after this writer is built.
        std::shared_ptr<LogFacility>& facility_;
    };
    facility = std::make_shared<LogFacility>(std::set<Level>{Level::debug, Level::info},
                                             std::vector<std::shared_ptr<LogWriter>>{std::make_shared<Echo>(facility), memory});
    facility->log(Level::info, [] { return "hello"; });
    // "echo hello" comes first because Echo precedes memory and its nested record is fully written
    // before the outer record reaches memory.
    EXPECT_EQ(memory->messages(), (std::vector<std::string>{"echo hello", "hello"}));
}

TEST(LogFacilityTest, RecordsFromManyThreadsNeverInterleave) {
    auto writer = std::make_shared<CharacterWriter>();
    LogFacility facility({Level::info}, {writer});
    constexpr int threads = 8;
    constexpr int perThread = 25;
    std::vector<std::thread> loggers;
    for (int t = 0; t < threads; ++t) {
        loggers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) facility.log(Level::info, [&] { return recordFor(t, i); });
        });
    }
    for (auto& logger : loggers) logger.join();
    expectWholeRecords(writer->text, threads, perThread);
}

TEST(LogFacilityTest, ConsoleLinesFromSeveralLoggersStayWhole) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    std::string captured;
    // Drains the pipe while the loggers run, so writers never stall on a full pipe; read returns 0
    // once the write end is closed.
    std::thread reader([&] {
        char buffer[8192];
        ssize_t n;
        while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) captured.append(buffer, static_cast<std::size_t>(n));
    });

    // Two loggers, as the main instance and a second logger in one process would have: only the
    // console writer itself keeps their lines apart.
    constexpr int threads = 6;
    constexpr int perThread = 20;
    {
        auto console = std::make_shared<ConsoleWriter>(pipeEnds[1]);
        LogFacility first({Level::info}, {console});
        // A second facility with its own ConsoleWriter on the same descriptor, so the facilities'
        // serialisation cannot keep the two apart.
        LogFacility second({Level::info}, {std::make_shared<ConsoleWriter>(pipeEnds[1])});
        std::vector<std::thread> loggers;
        for (int t = 0; t < threads; ++t) {
            loggers.emplace_back([&, t] {
                LogFacility& facility = t % 2 == 0 ? first : second;
                for (int i = 0; i < perThread; ++i) facility.log(Level::info, [&] { return recordFor(t, i); });
            });
        }
        // The scope ends the facilities and writers before the write end is closed below, which is
        // what lets the reader's loop finish.
        for (auto& logger : loggers) logger.join();
    }
    ::close(pipeEnds[1]);
    reader.join();
    ::close(pipeEnds[0]);
    // The console writer puts "[info] " before each record.
    expectWholeRecords(captured, threads, perThread, "[info] ");
}

TEST(LogFacilityTest, SystemLogRecordCarriesTheCategory) {
    SystemLogWriter writer("com.example.velmora", "testing");
    EXPECT_EQ(writer.subsystem(), "com.example.velmora");
    // The category goes in brackets before the message, and the tab in the message is kept as is.
    EXPECT_EQ(writer.recordText("AppLogger:\tlaunched"), "[testing] AppLogger:\tlaunched");
    writer.write(Level::debug, "AppLogger:\tsystem log writer test");  // reaches syslog without failing
}

} // namespace
} // namespace platform
