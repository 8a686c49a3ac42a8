// Fetching a small text file from the maker's web server by plain HTTP GET.
// The server (host, port, time-outs) is an installation setting, section [Web] of Bin/QXTOOLS.INI;
// the default host lies under the reserved ".example" domain, so an installation makes no network
// traffic until it is configured.
// HttpGet never throws and may be called from any thread. It returns a failed Result when the
// host is empty or malformed, the path does not start with "/", the connection fails or times out,
// or the body exceeds kHttpBodyMax; a reply of any HTTP status (404 included) is a success whose
// `status` the caller checks.
#pragma once

#include <cstddef>
#include <string>

#include "common/platform/result.h"

namespace qx {

inline constexpr const char* kDefaultWebHost = "updates.qxtools.example";
inline constexpr std::size_t kHttpBodyMax = 1024 * 1024;

struct WebServer {
    std::string host;
    int port = 80;
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 15000;
};

// Bin/QXTOOLS.INI [Web]: Host, Port, ConnectTimeoutMs, TotalTimeoutMs; a missing file or key
// gives the default. An explicitly empty Host turns every fetch off.
WebServer LoadWebServerSetting(const std::string& install);

struct HttpReply {
    long status = 0;
    std::string body;
};

Result<HttpReply> HttpGet(const WebServer& server, const std::string& path);

}  // namespace qx
