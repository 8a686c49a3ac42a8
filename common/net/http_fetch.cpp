// Plain HTTP GET through libcurl (see http_fetch.h).
#include "common/net/http_fetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#include "common/ini/ini.h"
#include "common/platform/dynamic_library.h"
#include "common/platform/files.h"
#include "common/platform/install_folder.h"
#include "common/text/text.h"

namespace qx {

namespace {

// libcurl and the two dozen libraries it pulls in are loaded on the first fetch, not when a
// program starts: most runs never fetch anything, and loading them costs more than the IDE's
// whole window set-up.
struct CurlApi {
    // LoadCurl binds each pointer to the libcurl function of the same name; all of them stay null
    // until then.
    CURLcode (*global_init)(long) = nullptr;
    CURL* (*easy_init)() = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_perform)(CURL*) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
    void (*slist_free_all)(curl_slist*) = nullptr;
};

// Shared by every thread: g_curlInit lets only one thread load the library, and after that g_curl
// and g_curlReady are only read.
std::once_flag g_curlInit;
CurlApi g_curl;
bool g_curlReady = false;

// The versioned name is tried first. When no library loads, LibrarySymbol gives null for every
// name, so the chain stops at the first BindSymbol; otherwise it stops at the first missing symbol
// and leaves the later pointers null.
bool LoadCurl(CurlApi& api) {
    void* library = OpenLibrary({"libcurl.so.4", "libcurl.so"});
    return BindSymbol(library, "curl_global_init", api.global_init) && BindSymbol(library, "curl_easy_init", api.easy_init) &&
           BindSymbol(library, "curl_easy_cleanup", api.easy_cleanup) &&
           BindSymbol(library, "curl_easy_setopt", api.easy_setopt) &&
           BindSymbol(library, "curl_easy_perform", api.easy_perform) &&
           BindSymbol(library, "curl_easy_getinfo", api.easy_getinfo) &&
           BindSymbol(library, "curl_easy_strerror", api.easy_strerror) &&
           BindSymbol(library, "curl_slist_append", api.slist_append) &&
           BindSymbol(library, "curl_slist_free_all", api.slist_free_all);
}

// The library, loaded and initialised once for every thread; null when it cannot be.
const CurlApi* Curl() {
    // A failed load or curl_global_init is not tried again: every later call returns null for the
    // rest of the run.
    std::call_once(g_curlInit, [] {
        g_curlReady = LoadCurl(g_curl) && g_curl.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    });
    return g_curlReady ? &g_curl : nullptr;
}

// A host name or address: letters, digits, '-', '.', or an IPv6 literal in brackets. Anything
// else (a '/', '@', ':' or blank) could change which server or path the request reaches.
bool IsPlainHost(const std::string& host) {
    // "[::1]" is longer than 2 and bracketed, and "::1" holds only hex digits and colons, so it
    // passes; "[]" falls through to the second test and fails on '['.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        return std::all_of(host.begin() + 1, host.end() - 1,
                           [](unsigned char c) { return std::isxdigit(c) || c == ':' || c == '.'; });
    return std::all_of(host.begin(), host.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '.'; });
}

// "/files/list.txt" passes; "", "list.txt" and "/a b" fail, because spaces and control bytes could
// end or split the request line.
bool IsPlainPath(const std::string& path) {
    return !path.empty() && path.front() == '/' &&
           std::none_of(path.begin(), path.end(), [](unsigned char c) { return c <= ' ' || c == 0x7F; });
}

// Collects the reply body for WriteBody; overflow tells HttpGet why a transfer stopped.
struct Sink {
    std::string body;
    bool overflow = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    size_t n = size * count;
    // With kHttpBodyMax at 1048576, a body holding 1048000 bytes and a new 1000-byte chunk make
    // 1049000, so the chunk is refused and nothing of it is kept.
    if (sink->body.size() + n > kHttpBodyMax) {
        sink->overflow = true;
        return 0;  // makes the transfer fail
    }
    sink->body.append(data, n);
    return n;
}

// Owns the easy handle and the header list for one request and frees them when it goes out of
// scope, on every return path of HttpGet; copying is deleted so that neither is freed twice.
struct CurlHandles {
    explicit CurlHandles(const CurlApi& api) : api(api), curl(api.easy_init()) {}
    ~CurlHandles() {
        api.slist_free_all(headers);
        if (curl) api.easy_cleanup(curl);
    }
    CurlHandles(const CurlHandles&) = delete;
    CurlHandles& operator=(const CurlHandles&) = delete;
    const CurlApi& api;
    CURL* curl;
    curl_slist* headers = nullptr;
};

// libcurl keeps pointers to headers, url, sink and errorText, so all of them must outlive
// easy_perform; HttpGet keeps them on its own stack until it returns.
void Configure(CurlHandles& h, const WebServer& server, const std::string& url, Sink& sink, char* errorText) {
    const CurlApi& api = h.api;
    h.headers = api.slist_append(h.headers, "Cache-Control: no-cache");
    h.headers = api.slist_append(h.headers, "Pragma: no-cache");
    api.easy_setopt(h.curl, CURLOPT_URL, url.c_str());
    api.easy_setopt(h.curl, CURLOPT_HTTPHEADER, h.headers);
    api.easy_setopt(h.curl, CURLOPT_HTTPGET, 1L);
    // Stops libcurl from using signals for its time-outs, which is needed when fetches run on
    // several threads.
    api.easy_setopt(h.curl, CURLOPT_NOSIGNAL, 1L);
    // A redirect is not followed to another host; it comes back as a reply with its 3xx status.
    api.easy_setopt(h.curl, CURLOPT_FOLLOWLOCATION, 0L);
    // libcurl reads a time-out of 0 as no time-out at all, so a setting of 0 or below becomes 1
    // ms.
    api.easy_setopt(h.curl, CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, server.connectTimeoutMs));
    api.easy_setopt(h.curl, CURLOPT_TIMEOUT_MS, std::max(1L, server.totalTimeoutMs));
    api.easy_setopt(h.curl, CURLOPT_WRITEFUNCTION, &WriteBody);
    api.easy_setopt(h.curl, CURLOPT_WRITEDATA, &sink);
    api.easy_setopt(h.curl, CURLOPT_ERRORBUFFER, errorText);
#if LIBCURL_VERSION_NUM >= 0x075500
    // Both branches restrict the transfer to plain http.
    api.easy_setopt(h.curl, CURLOPT_PROTOCOLS_STR, "http");
#else
    api.easy_setopt(h.curl, CURLOPT_PROTOCOLS, CURLPROTO_HTTP);
#endif
}

}  // namespace

WebServer LoadWebServerSetting(const std::string& install) {
    WebServer server;
    server.host = kDefaultWebHost;
    auto ini = ReadInstallSettings(install);
    if (!ini) return server;
    // GetRaw tells an explicitly empty Host from a missing one, so an empty value reaches HttpGet
    // and stops the fetch.
    if (auto host = ini->GetRaw("Web", "Host")) server.host = *host;
    server.port = ini->GetInt("Web", "Port", server.port);
    server.connectTimeoutMs = ini->GetInt("Web", "ConnectTimeoutMs", static_cast<int>(server.connectTimeoutMs));
    server.totalTimeoutMs = ini->GetInt("Web", "TotalTimeoutMs", static_cast<int>(server.totalTimeoutMs));
    return server;
}

Result<HttpReply> HttpGet(const WebServer& server, const std::string& path) {
    // The host, port and path are checked before libcurl is loaded, so a rejected setting never
    // loads the library.
    if (server.host.empty()) return Result<HttpReply>::Fail(Text("net.no_host"));
    if (!IsPlainHost(server.host)) return Result<HttpReply>::Fail(TextF("net.bad_host", server.host.c_str()));
    if (server.port < 1 || server.port > 65535) return Result<HttpReply>::Fail(TextF("net.bad_port", server.port));
    if (!IsPlainPath(path)) return Result<HttpReply>::Fail(TextF("net.bad_path", path.c_str()));
    const CurlApi* api = Curl();
    if (!api) return Result<HttpReply>::Fail(TextF("net.failed", server.host.c_str(), "libcurl"));

    std::string url = "http://" + server.host + ":" + std::to_string(server.port) + path;
    CurlHandles handles(*api);
    if (!handles.curl) return Result<HttpReply>::Fail(TextF("net.failed", url.c_str(), "libcurl"));
    Sink sink;
    char errorText[CURL_ERROR_SIZE] = {};
    Configure(handles, server, url, sink, errorText);
    CURLcode code = api->easy_perform(handles.curl);
    // Checked before the result code, because the refused chunk makes libcurl report a write
    // error, and the size limit is the more useful message.
    if (sink.overflow) return Result<HttpReply>::Fail(TextF("net.too_big", url.c_str(), static_cast<int>(kHttpBodyMax)));
    if (code != CURLE_OK) {
        // libcurl's detailed message when it wrote one into the zeroed buffer, otherwise its
        // generic text for the code.
        const char* why = errorText[0] ? errorText : api->easy_strerror(code);
        return Result<HttpReply>::Fail(TextF("net.failed", url.c_str(), why), static_cast<int>(code));
    }
    HttpReply reply;
    // CURLINFO_RESPONSE_CODE writes a long, which is why status is long.
    api->easy_getinfo(handles.curl, CURLINFO_RESPONSE_CODE, &reply.status);
    reply.body = std::move(sink.body);
    return reply;
}

}  // namespace qx
