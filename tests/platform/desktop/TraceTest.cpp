// The trace: line format, and whole lines from concurrent emitters.
#include "platform/desktop/Trace.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

// Elapsed time is measured from the clock's reading when setClock is called, 100 here. It is
// printed with three decimals and padded to seven characters: 101.5034 becomes "  1.503", while
// 1334.25 gives 1234.250, which is wider and gets no padding. A newline and a carriage return each
// become one space.
TEST(TraceTest, LinesCarrySecondsSinceStartCategoryAndFlattenedText) {
    Trace trace;
    double now = 100.0;
    trace.setClock([&] { return now; });
    now = 101.5034;
    EXPECT_EQ(trace.format("keynote", "slide 2 of 5"), "  1.503 keynote: slide 2 of 5");
    EXPECT_EQ(trace.format("alert", "two\nlines\r"), "  1.503 alert: two lines ");
    now = 1334.25;
    EXPECT_EQ(trace.format("x", "y"), "1234.250 x: y");
}

// Each emitted line goes to the sink, and while capturing is on the same text is kept; quotes
// inside the text pass through unchanged.
TEST(TraceTest, CapturesWhatTheSinkReceives) {
    Trace trace;
    std::vector<std::string> received;
    trace.setSink([&](const std::string& line) { received.push_back(line); });
    trace.setClock([] { return 0.0; });
    trace.setCapturing(true);
    trace.emit("menu", "chose \"Quit\"");
    EXPECT_EQ(received, (std::vector<std::string>{"  0.000 menu: chose \"Quit\""}));
    EXPECT_EQ(trace.capturedLines(), received);
    trace.clearCaptured();
    EXPECT_TRUE(trace.capturedLines().empty());
}

// Lines written to standard output by many threads at once come out whole.
TEST(TraceTest, ConcurrentEmittersWriteWholeLinesToStandardOutput) {
    // mkstemp fills in the six X characters and opens a new file. stdout is flushed before the
    // redirect so earlier buffered output stays out of the file, and the original stdout is saved
    // with dup for restoring.
    char path[] = "/tmp/velmora-trace-XXXXXX";
    const int file = ::mkstemp(path);
    ASSERT_GE(file, 0);
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    ASSERT_GE(::dup2(file, STDOUT_FILENO), 0);

    // No sink is set, so the lines are expected in the file that stdout now points to.
    Trace trace;
    const std::string payload(300, 'x');
    std::vector<std::thread> threads;
    // Eight threads write 200 lines each, with indexes 0 to 199, so the regex below allows one to
    // three trailing digits.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) trace.emit("thread" + std::to_string(t), payload + std::to_string(i));
        });
    for (auto& thread : threads) thread.join();

    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::close(file);

    std::ifstream in(path);
    // Each line must match whole. A line broken or interleaved with another fails the match, or
    // changes the count of 1600.
    const std::regex whole(R"( *\d+\.\d{3} thread[0-7]: x{300}\d{1,3})");
    std::string line;
    std::size_t lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        ASSERT_TRUE(std::regex_match(line, whole)) << line.substr(0, 80);
    }
    EXPECT_EQ(lines, 8u * 200u);
    ::unlink(path);
}

}  // namespace
}  // namespace platform
