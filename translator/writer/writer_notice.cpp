/*
 * Builds the writer firmware notice text, pulls a version number out of an update-log text, and
 * runs a background check that fetches the update log and shows the notice when the writer's
 * version is lower than the published one. The check object and its detached thread share one
 * Shared block through a shared_ptr, so the mutex, flags and callback stay alive for the thread
 * after the object is gone. The destructor waits a bounded time and then sets abandoned, which
 * keeps a late thread from calling show. Start, Wait and Published all lock the same mutex.
 */
#include "translator/writer/writer_notice.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/text/text.h"
#include "ide/emulator/firmware_version.h"

namespace qx::writer {

std::string FirmwareNoticeText(const std::string& entryNotice) {
    return Text("tr.162") + entryNotice + " " + Text("tr.163");
}

// For "QX V1.2.3 - notes" a digit follows the "V", so from is 4 and the result is "1.2.3". For
// "Version V2.0" the first "V" is followed by 'e', so the next "V" at index 8 is used and the
// result keeps it: "V2.0".
std::string WriterPublishedVersion(std::string_view log) {
    std::size_t v = log.find('V');
    if (v == std::string_view::npos) return {};
    std::size_t from;
    if (v + 1 < log.size() && log[v + 1] >= '0' && log[v + 1] <= '9') {
        from = v + 1;
    } else {
        from = log.find('V', v + 1);
        if (from == std::string_view::npos) return {};
    }
    std::size_t end = log.find_first_of(" -", from);
    return std::string(log.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
}

struct WriterNoticeCheck::Shared {
    std::mutex mutex;
    std::condition_variable done;
    bool running = false;
    bool abandoned = false;
    std::string published;
    Show show;
};

WriterNoticeCheck::WriterNoticeCheck(WebServer server, Show show)
    : shared_(std::make_shared<Shared>()), server_(std::move(server)) {
    shared_->show = std::move(show);
    server_.connectTimeoutMs = kNoticeConnectTimeoutMs;
}

WriterNoticeCheck::~WriterNoticeCheck() {
    Wait(std::chrono::duration_cast<std::chrono::milliseconds>(kNoticeShutdownWait));
    std::lock_guard lock(shared_->mutex);
    shared_->abandoned = true;  // a check still running never shows anything now
}

void WriterNoticeCheck::Start(const std::string& writerVersion, const std::string& notice) {
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->running) return;
        shared_->running = true;
    }
    // The lambda captures copies of the shared_ptr and the server, so the detached thread never
    // touches this object.
    std::thread([shared = shared_, server = server_, writerVersion, notice] {
        auto reply = HttpGet(server, kWriterUpdateLogPath);
        // A failed fetch, a non-200 status or a log with no "V" all give an empty version, which
        // skips the notice.
        std::string published = reply && reply->status == 200 ? WriterPublishedVersion(reply->body) : "";
        std::lock_guard lock(shared->mutex);
        shared->published = published;
        // show runs while the mutex is held, after the destructor's abandoned flag has been
        // checked.
        if (!published.empty() && FirmwareVersionLower(writerVersion, published) && !shared->abandoned && shared->show)
            shared->show(notice);
        // running is cleared and waiters are notified under the lock, so Wait's predicate sees the
        // finished state.
        shared->running = false;
        shared->done.notify_all();
    }).detach();
}

bool WriterNoticeCheck::Wait(std::chrono::milliseconds limit) {
    std::unique_lock lock(shared_->mutex);
    // Returns true at once when no check was started, and false when the limit passes with a check
    // still running.
    return shared_->done.wait_for(lock, limit, [&] { return !shared_->running; });
}

std::string WriterNoticeCheck::Published() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->published;
}

}  // namespace qx::writer
