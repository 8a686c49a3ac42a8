#include "ide/shell/touch_tasks.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace qx {

struct TouchNoticeTasks::Shared {
    std::mutex mutex;
    std::mutex runMutex;  // one task at a time: they all pass through lnk/TouchCheck.txt
    std::condition_variable idle;
    int running = 0;
    QObject* receiver = nullptr;  // cleared when the owner goes
    Show show;
};

TouchNoticeTasks::TouchNoticeTasks(QObject* receiver, Show show) : shared_(std::make_shared<Shared>()) {
    shared_->receiver = receiver;
    shared_->show = std::move(show);
}

TouchNoticeTasks::~TouchNoticeTasks() {
    WaitAll(kExitWait);
    std::lock_guard lock(shared_->mutex);
    shared_->receiver = nullptr;
}

void TouchNoticeTasks::Start(TouchTask task, TouchFetch fetch) {
    {
        std::lock_guard lock(shared_->mutex);
        ++shared_->running;
    }
    std::thread([shared = shared_, task = std::move(task), fetch = std::move(fetch)] {
        std::string message;
        {
            std::lock_guard run(shared->runMutex);
            message = RunTouchNoticeTask(task, fetch);
        }
        std::lock_guard lock(shared->mutex);
        if (!message.empty() && shared->receiver) {
            // Posted, not called: the box opens on the receiver's thread; a receiver deleted
            // before the event is delivered drops it.
            QMetaObject::invokeMethod(shared->receiver, [show = shared->show, message] { show(message); },
                                      Qt::QueuedConnection);
        }
        --shared->running;
        shared->idle.notify_all();
    }).detach();
}

bool TouchNoticeTasks::WaitAll(std::chrono::milliseconds limit) {
    std::unique_lock lock(shared_->mutex);
    return shared_->idle.wait_for(lock, limit, [this] { return shared_->running == 0; });
}

}  // namespace qx
