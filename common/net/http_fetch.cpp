// Plain HTTP GET through libcurl (see http_fetch.h).
#include "common/net/http_fetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#include "common/ini/ini.h"
#include "common/platform/files.h"
#include "common/text/text.h"

namespace qx {

namespace {

std::once_flag g_curlInit;
CURLcode g_curlInitCode = CURLE_OK;

bool CurlReady() {
    std::call_once(g_curlInit, [] { g_curlInitCode = curl_global_init(CURL_GLOBAL_DEFAULT); });
    return g_curlInitCode == CURLE_OK;
}

// A host name or address: letters, digits, '-', '.', or an IPv6 literal in brackets. Anything
// else (a '/', '@', ':' or blank) could change which server or path the request reaches.
bool IsPlainHost(const std::string& host) {
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        return std::all_of(host.begin() + 1, host.end() - 1,
                           [](unsigned char c) { return std::isxdigit(c) || c == ':' || c == '.'; });
    return std::all_of(host.begin(), host.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '.'; });
}

bool IsPlainPath(const std::string& path) {
    return !path.empty() && path.front() == '/' &&
           std::none_of(path.begin(), path.end(), [](unsigned char c) { return c <= ' ' || c == 0x7F; });
}

struct Sink {
    std::string body;
    bool overflow = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    size_t n = size * count;
    if (sink->body.size() + n > kHttpBodyMax) {
        sink->overflow = true;
        return 0;  // makes the transfer fail
    }
    sink->body.append(data, n);
    return n;
}

struct CurlHandles {
    CURL* curl = curl_easy_init();
    curl_slist* headers = nullptr;
    ~CurlHandles() {
        curl_slist_free_all(headers);
        if (curl) curl_easy_cleanup(curl);
    }
};

void Configure(CurlHandles& h, const WebServer& server, const std::string& url, Sink& sink, char* errorText) {
    h.headers = curl_slist_append(h.headers, "Cache-Control: no-cache");
    h.headers = curl_slist_append(h.headers, "Pragma: no-cache");
    curl_easy_setopt(h.curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h.curl, CURLOPT_HTTPHEADER, h.headers);
    curl_easy_setopt(h.curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h.curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h.curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h.curl, CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, server.connectTimeoutMs));
    curl_easy_setopt(h.curl, CURLOPT_TIMEOUT_MS, std::max(1L, server.totalTimeoutMs));
    curl_easy_setopt(h.curl, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(h.curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(h.curl, CURLOPT_ERRORBUFFER, errorText);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(h.curl, CURLOPT_PROTOCOLS_STR, "http");
#else
    curl_easy_setopt(h.curl, CURLOPT_PROTOCOLS, CURLPROTO_HTTP);
#endif
}

}  // namespace

WebServer LoadWebServerSetting(const std::string& install) {
    WebServer server;
    server.host = kDefaultWebHost;
    auto bin = FindCaseInsensitive(install, "Bin");
    auto file = bin ? FindCaseInsensitive(*bin, "QXTOOLS.INI") : std::nullopt;
    if (!file) return server;
    auto ini = IniDocument::Load(file->string());
    if (!ini) return server;
    if (auto host = ini->GetRaw("Web", "Host")) server.host = *host;
    server.port = ini->GetInt("Web", "Port", server.port);
    server.connectTimeoutMs = ini->GetInt("Web", "ConnectTimeoutMs", static_cast<int>(server.connectTimeoutMs));
    server.totalTimeoutMs = ini->GetInt("Web", "TotalTimeoutMs", static_cast<int>(server.totalTimeoutMs));
    return server;
}

Result<HttpReply> HttpGet(const WebServer& server, const std::string& path) {
    if (server.host.empty()) return Result<HttpReply>::Fail(Text("net.no_host"));
    if (!IsPlainHost(server.host)) return Result<HttpReply>::Fail(TextF("net.bad_host", server.host.c_str()));
    if (server.port < 1 || server.port > 65535) return Result<HttpReply>::Fail(TextF("net.bad_port", server.port));
    if (!IsPlainPath(path)) return Result<HttpReply>::Fail(TextF("net.bad_path", path.c_str()));
    if (!CurlReady()) return Result<HttpReply>::Fail(TextF("net.failed", server.host.c_str(), "libcurl"));

    std::string url = "http://" + server.host + ":" + std::to_string(server.port) + path;
    CurlHandles handles;
    if (!handles.curl) return Result<HttpReply>::Fail(TextF("net.failed", url.c_str(), "libcurl"));
    Sink sink;
    char errorText[CURL_ERROR_SIZE] = {};
    Configure(handles, server, url, sink, errorText);
    CURLcode code = curl_easy_perform(handles.curl);
    if (sink.overflow) return Result<HttpReply>::Fail(TextF("net.too_big", url.c_str(), static_cast<int>(kHttpBodyMax)));
    if (code != CURLE_OK) {
        const char* why = errorText[0] ? errorText : curl_easy_strerror(code);
        return Result<HttpReply>::Fail(TextF("net.failed", url.c_str(), why), static_cast<int>(code));
    }
    HttpReply reply;
    curl_easy_getinfo(handles.curl, CURLINFO_RESPONSE_CODE, &reply.status);
    reply.body = std::move(sink.body);
    return reply;
}

}  // namespace qx
