// The writer firmware notice: when the status reply advises an update, the notice text is made
// of texts 162 and 163 around the device entry's Notice; with the catalogue's FWUPDATANOTICE on,
// a background check fetches the writer's update log from the [Web] server (100 ms connect
// time-out) and shows the notice when the published version is newer than the writer's.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/net/http_fetch.h"

namespace qx::writer {

inline constexpr const char* kWriterUpdateLogPath = "/gongju/qx-writer/QX-Writer_UpdateLog.txt";
inline constexpr long kNoticeConnectTimeoutMs = 100;
inline constexpr auto kNoticeShutdownWait = std::chrono::seconds(10);

// "<text 162><notice> <text 163>".
std::string FirmwareNoticeText(const std::string& entryNotice);

// The published version of the writer's update log: the text after the first "V" when a digit
// follows that "V", otherwise the text from the next "V" on; up to, not including, the next blank
// or "-". Empty when there is no "V".
std::string WriterPublishedVersion(std::string_view log);

class WriterNoticeCheck {
public:
    // `show` is called on the check's thread with the notice text; a window posts it to its own
    // thread (the notice dialog, centred on the screen).
    using Show = std::function<void(const std::string& notice)>;
    WriterNoticeCheck(WebServer server, Show show);
    ~WriterNoticeCheck();  // waits up to kNoticeShutdownWait for a running check
    WriterNoticeCheck(const WriterNoticeCheck&) = delete;
    WriterNoticeCheck& operator=(const WriterNoticeCheck&) = delete;

    // Starts the check on a background thread (nothing when one is running).
    void Start(const std::string& writerVersion, const std::string& notice);
    // True when no check is running any more.
    bool Wait(std::chrono::milliseconds limit);
    // The version the last check found ("" when none).
    std::string Published() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    WebServer server_;
};

}  // namespace qx::writer
