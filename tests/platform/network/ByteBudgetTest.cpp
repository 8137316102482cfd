// Loads that share a byte budget (a page's frames) stop at it together, whoever serves them: a
// loopback server through libcurl, as the bytes arrive, or the file system.
#include "platform/network/ByteBudget.h"
#include "platform/network/UrlErrorCode.h"
#include "platform/network/UrlLoader.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

constexpr std::size_t bodyBytes = 600 * 1024;
constexpr std::size_t budgetBytes = 1024 * 1024;  // holds one body, not two

// Loads on a thread of its own: the loader blocks.
UrlLoadResult loadElsewhere(const UrlRequest& request) {
    UrlLoadResult result;
    std::thread([&] { result = UrlLoader::load(request); }).join();
    return result;
}

TEST(ByteBudget, TakesUpToItsLimitAndIsSpentOnceATakeIsRefused) {
    ByteBudget budget(10);
    EXPECT_TRUE(budget.take(6));
    EXPECT_FALSE(budget.isSpent());
    EXPECT_FALSE(budget.take(5));
    EXPECT_TRUE(budget.isSpent());
    EXPECT_EQ(budget.remaining(), 4u);  // a refused take takes nothing
    EXPECT_TRUE(budget.take(4));
}

TEST(ByteBudget, LoadsSharingABudgetStopAtItWhoeverServesThem) {
    httplib::Server server;
    server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(bodyBytes, 'x'), "text/html");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serverThread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();  // stop() only ends a loop that has begun

    const auto file = std::filesystem::temp_directory_path() / ("byte-budget-" + std::to_string(::getpid()) + ".html");
    std::ofstream(file) << std::string(bodyBytes, 'x');

    for (const auto& url : {"http://127.0.0.1:" + std::to_string(port) + "/big", Url::fileUrl(file.string()).absoluteString()}) {
        SCOPED_TRACE(url);
        UrlRequest request(Url::parse(url));
        request.timeoutInterval = 30;
        request.byteBudget = std::make_shared<ByteBudget>(budgetBytes);

        const auto first = loadElsewhere(request);
        ASSERT_FALSE(first.error) << first.error->description();
        EXPECT_EQ(first.data.size(), bodyBytes);
        EXPECT_FALSE(request.byteBudget->isSpent());

        const auto second = loadElsewhere(request);
        ASSERT_TRUE(second.error);
        EXPECT_EQ(second.error->code(), UrlErrorCode::resourceUnavailable);
        EXPECT_LE(second.data.size(), budgetBytes - bodyBytes);
        EXPECT_TRUE(request.byteBudget->isSpent());

        // Without a budget the same body loads again: the bound is the budget's, not the loader's.
        request.byteBudget.reset();
        EXPECT_FALSE(loadElsewhere(request).error);
    }

    std::filesystem::remove(file);
    server.stop();
    serverThread.join();
}

} // namespace
} // namespace platform
