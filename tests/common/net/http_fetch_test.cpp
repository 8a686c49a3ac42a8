/*
 * Runs HttpGet against LocalHttpServer on loopback. It checks a successful fetch and its no-cache
 * headers, any status code returned as a reply, refused, slow and oversized answers returned as
 * failed results, malformed host, port or path refused before any connection, and calls from
 * parallel threads. It also checks that LoadWebServerSetting falls back to defaults without an
 * installation file and takes the [Web] values from bin/qxtools.ini when there is one.
 */
#include "common/net/http_fetch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <vector>

#include "tests/common/net/local_http_server.h"
#include "tests/common/temp_dir.h"

namespace qx {
namespace {

using test::LocalHttpServer;

// The fields are host, port, connect time-out and total time-out in milliseconds, so the connect
// limit here is 2000 ms.
WebServer Local(int port, long totalMs = 5000) {
    return WebServer{"127.0.0.1", port, 2000, totalMs};
}

TEST(HttpGet, ReturnsStatusAndWholeBodyAndAsksPastCaches) {
    // The 200000-byte body cannot arrive in one read, and the marker at its end shows that the
    // whole body was gathered.
    std::string body(200000, 'x');
    body += "V1.2.3-end\r\n";
    LocalHttpServer server(200, body);
    auto reply = HttpGet(Local(server.port()), "/gongju/log.txt");
    ASSERT_TRUE(reply.ok()) << reply.message();
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, body);
    std::string request = server.lastRequest();
    // rfind from position 0 returning 0 means the request starts with this request line.
    EXPECT_EQ(request.rfind("GET /gongju/log.txt HTTP/1.1\r\n", 0), 0u) << request;
    EXPECT_NE(request.find("Cache-Control: no-cache"), std::string::npos);
    EXPECT_NE(request.find("Pragma: no-cache"), std::string::npos);
}

TEST(HttpGet, OtherStatusIsAReplyNotAnError) {
    LocalHttpServer server(404, "missing");
    auto reply = HttpGet(Local(server.port()), "/x.txt");
    ASSERT_TRUE(reply.ok()) << reply.message();
    EXPECT_EQ(reply->status, 404);
}

TEST(HttpGet, FailuresAreResults) {
    auto refused = HttpGet(Local(LocalHttpServer::FreePort()), "/x.txt");
    EXPECT_FALSE(refused.ok());

    // The server waits 3000 ms before answering, but the total limit is 300 ms, so the call must
    // fail well before the reply.
    LocalHttpServer slow(200, "late", 3000);
    auto start = std::chrono::steady_clock::now();
    auto timedOut = HttpGet(Local(slow.port(), 300), "/x.txt");
    EXPECT_FALSE(timedOut.ok());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

    // A body one byte over kHttpBodyMax makes the call fail.
    LocalHttpServer big(200, std::string(kHttpBodyMax + 1, 'b'));
    EXPECT_FALSE(HttpGet(Local(big.port()), "/x.txt").ok());
}

TEST(HttpGet, RefusesBadRequestsWithoutNetworkAccess) {
    LocalHttpServer server(200, "ok");
    struct Case {
        WebServer web;
        std::string path;
    };
    // The cases are an empty host, a host with a path, a host with user info, port 0, a path
    // without a leading slash, and a path containing a space.
    std::vector<Case> cases = {
        {WebServer{"", server.port()}, "/x.txt"},
        {WebServer{"127.0.0.1/evil", server.port()}, "/x.txt"},
        {WebServer{"user@127.0.0.1", server.port()}, "/x.txt"},
        {WebServer{"127.0.0.1", 0}, "/x.txt"},
        {WebServer{"127.0.0.1", server.port()}, "x.txt"},
        {WebServer{"127.0.0.1", server.port()}, "/a b.txt"},
    };
    for (const auto& c : cases) EXPECT_FALSE(HttpGet(c.web, c.path).ok()) << c.web.host << " " << c.path;
    // The server counts every connection it accepts, even one that sends nothing, so zero hits
    // shows that no case connected.
    EXPECT_EQ(server.hits(), 0);
}

TEST(HttpGet, ParallelCallsFromThreads) {
    LocalHttpServer server(200, "same");
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            auto reply = HttpGet(Local(server.port()), "/x.txt");
            if (reply.ok() && reply->body == "same") ++good;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(good, 4);
}

TEST(WebServerSetting, DefaultsAndInstallationFile) {
    test::TempDir dir;
    // There is no installation file yet, so every field takes its default.
    WebServer none = LoadWebServerSetting(dir.path().string());
    EXPECT_EQ(none.host, kDefaultWebHost);
    EXPECT_EQ(none.port, 80);
    EXPECT_EQ(none.connectTimeoutMs, 5000);
    EXPECT_EQ(none.totalTimeoutMs, 15000);

    std::filesystem::create_directories(dir.path() / "bin");
    // The file and section names are lower-case here and the keys use mixed case. "0x10" is read
    // as hex and gives 16.
    std::ofstream(dir.path() / "bin" / "qxtools.ini")
        << "[Protect]\r\n[web]\r\nhost=files.local\r\nPort=8080\r\nConnectTimeoutMs=0x10\r\nTotalTimeoutMs=900\r\n";
    WebServer set = LoadWebServerSetting(dir.path().string());
    EXPECT_EQ(set.host, "files.local");
    EXPECT_EQ(set.port, 8080);
    EXPECT_EQ(set.connectTimeoutMs, 16);
    EXPECT_EQ(set.totalTimeoutMs, 900);

    // An empty Host value gives an empty host instead of the default.
    std::ofstream(dir.path() / "bin" / "qxtools.ini") << "[Web]\nHost=\n";
    EXPECT_EQ(LoadWebServerSetting(dir.path().string()).host, "");
}

}  // namespace
}  // namespace qx
